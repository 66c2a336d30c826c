/*
 * Builds the picture form once and refills it in place. setContext stores the context and the
 * optional group binding, then loads the primary cue's values into the widgets. A change by the
 * operator leaves on one of two paths: output and scaling become a CueEdit that sendEdit passes to
 * the context's handler, while the crossfade is written as a whole CueGroup through the binding.
 * Either write can bring a new setContext before it returns.
 */
#include "Features/Inspector/InspectorPictureTab.h"

#include "Features/CueList/CueFieldEditors.h"
#include "Foundation/Tr.h"
#include "UI/DurationField.h"
#include "UI/Theme.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace vorlane {

namespace {

constexpr double pictureCrossfadeStep = 0.1;

QString scalingTitle(ContentScaling scaling)
{
    switch (scaling) {
    case ContentScaling::fit:
        return vtr("Einpassen");
    case ContentScaling::fill:
        return vtr("Füllen");
    }
    return QString();
}

} // namespace

InspectorPictureTab::InspectorPictureTab(QWidget* parent)
    : QWidget(parent), m_form(new QFormLayout(this)), m_output(nullptr), m_scaling(new QComboBox),
      m_crossfade(new DurationField(CueGroup::crossfadeRange.lower, CueGroup::crossfadeRange.upper,
          pictureCrossfadeStep, cueDurationFieldWidth)),
      m_crossfadeNote(new QLabel(vtr("Nur in Gruppen, sonst „Blende ein“")))
{
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    // Made once and updated in place, so that it keeps the keyboard focus.
    m_output = new CueOutputPicker(InspectorContext().model, [this](const CueEdit& edit) { sendEdit(edit); });
    // The enum value travels as item data, so selecting and reading back depend neither on the
    // order of the list nor on the translated titles.
    for (const RawName<ContentScaling>& scaling : contentScalingNames) {
        m_scaling->addItem(scalingTitle(scaling.value), int(scaling.value));
    }
    m_crossfadeNote->setTextFormat(Qt::PlainText);
    QPalette palette = m_crossfadeNote->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_crossfadeNote->setPalette(palette);

    m_form->addRow(vtr("Ausgang"), m_output);
    m_form->addRow(vtr("Skalierung"), m_scaling);
    m_form->addRow(vtr("Überblendung"), m_crossfade);
    m_form->addRow(vtr("Überblendung"), m_crossfadeNote);

    // Qt emits activated only for a choice by the operator, so the setCurrentIndex in setContext
    // sends no edit.
    connect(m_scaling, &QComboBox::activated, this, [this](int index) {
        sendEdit({CueEdit::Scaling{ContentScaling(m_scaling->itemData(index).toInt())}});
    });
    connect(m_crossfade, &DurationField::secondsEdited, this, [this](double seconds) {
        // A copy: the write shows the tab again, with a new binding.
        const std::optional<Binding<CueGroup>> group = m_group;
        if (!group) {
            return;
        }
        // The group is read at the moment of the edit and only its crossfade is replaced, so its
        // other fields go back as they are now.
        CueGroup changed = group->get();
        changed.crossfade = seconds;
        group->set(changed);
    });
}

void InspectorPictureTab::setContext(const InspectorContext& context, std::optional<Binding<CueGroup>> group)
{
    m_context = context;
    m_group = std::move(group);
    const CueRowModel& model = context.model;

    m_output->setModel(model);

    const QSignalBlocker blocker(m_scaling);
    // A scaling without an entry gives -1 from findData, which leaves the picker blank.
    m_scaling->setCurrentIndex(m_scaling->findData(int(model.cue.scaling)));

    // Exactly one of the two rows is visible, since both conditions test the same optional.
    m_form->setRowVisible(m_crossfade, m_group.has_value());
    m_form->setRowVisible(m_crossfadeNote, !m_group.has_value());
    if (m_group) {
        const CueGroup shown = m_group->get();
        m_crossfade->setSeconds(shown.crossfade);
        m_crossfade->setToolTip(vtr("Überblendung zwischen den Cues von „%1“").arg(shown.name));
    }
}

// A widget that is not in the form leaves row at -1, which reads as not shown.
bool InspectorPictureTab::isRowShown(QWidget* field) const
{
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    m_form->getWidgetPosition(field, &row, &role);
    return row >= 0 && m_form->isRowVisible(row);
}

void InspectorPictureTab::sendEdit(const CueEdit& edit) const
{
    // Copied before the call, because a setContext made during it overwrites m_context and would
    // destroy the running handler.
    const CueEditHandler handler = m_context.onEdit;
    if (handler) {
        handler(edit);
    }
}

} // namespace vorlane

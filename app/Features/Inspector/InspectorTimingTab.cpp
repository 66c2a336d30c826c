/*
 * Shows the timing values of the primary cue and turns each change into one CueEdit. The editors
 * are made once in the constructor with an empty context, and each setContext loads new values
 * into them. Every edit passes through sendEdit, which looks up the handler of the current context
 * at that moment, so the editors need no rewiring when the context changes. The rows for the
 * schedule and the blends come and go with the selection.
 */
#include "Features/Inspector/InspectorTimingTab.h"

#include "Features/CueList/CueFieldEditors.h"
#include "Features/Inspector/FormLabelColumn.h"
#include "Features/Inspector/ScheduleEditor.h"
#include "Foundation/Tr.h"
#include "UI/DurationField.h"

#include <QFormLayout>
#include <QLabel>

#include <algorithm>

namespace vorlane {

namespace {

constexpr double timingStep = 0.5;
constexpr double timingBlendStep = 0.1;
// Both blend fields run from 0 to this many seconds in steps of 0.1; the wait field takes its
// limits from Cue::waitRange instead.
constexpr double timingBlendUpper = 10.0;

} // namespace

InspectorTimingTab::InspectorTimingTab(const Clock& clock, CalendarSource calendar, QWidget* parent)
    : QWidget(parent), m_calendar(std::move(calendar)), m_form(new QFormLayout(this)),
      m_wait(new DurationField(Cue::waitRange.lower, Cue::waitRange.upper, timingStep, cueDurationFieldWidth)),
      m_duration(nullptr), m_follow(nullptr), m_postWait(nullptr), m_schedule(new ScheduleEditor(clock)),
      m_blendIn(new DurationField(0.0, timingBlendUpper, timingBlendStep, cueDurationFieldWidth)),
      m_blendOut(new DurationField(0.0, timingBlendUpper, timingBlendStep, cueDurationFieldWidth))
{
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);

    // Made once and updated in place: an editor made anew on every change
    // would take the keyboard focus and the text being typed with it.
    const InspectorContext none;
    // Captures the tab, not a handler, so these editors reach whichever handler m_context holds
    // when the edit happens.
    const CueEditHandler send = [this](const CueEdit& edit) { sendEdit(edit); };
    m_duration = new CueDurationField(none.model, send, timingStep);
    m_follow = new CueFollowPicker(none.model, send);
    m_postWait = new CuePostWaitField(none.model, send, timingStep);

    m_blendIn->setToolTip(
        vtr("Überblendung beim Erscheinen (außerhalb von Gruppen; dort gilt die Überblendung der Gruppe)"));
    m_blendOut->setToolTip(vtr("Blende auf Schwarz, wenn ein Video endet"));

    m_form->addRow(vtr("Warten"), m_wait);
    m_form->addRow(vtr("Dauer"), m_duration);
    m_form->addRow(vtr("Danach"), m_follow);
    m_form->addRow(vtr("Nachwarten"), m_postWait);
    // Added without a label, the schedule spans both columns and brings its own labels, which is
    // why the widths are matched below.
    m_form->addRow(m_schedule);
    m_form->addRow(vtr("Blende ein"), m_blendIn);
    m_form->addRow(vtr("Blende aus"), m_blendOut);
    // The schedule's rows share the label column of the tab's rows.
    const QStringList labels = QStringList{vtr("Warten"), vtr("Dauer"), vtr("Danach"), vtr("Nachwarten"),
                                   vtr("Blende ein"), vtr("Blende aus")}
        + ScheduleEditor::rowLabels();
    const int labelWidth = widestLabel(fontMetrics(), labels);
    setLabelColumn(*m_form, labelWidth, Qt::AlignRight | Qt::AlignVCenter);
    m_schedule->setLabelWidth(labelWidth);

    connect(
        m_wait, &DurationField::secondsEdited, this, [this](double seconds) { sendEdit({CueEdit::Wait{seconds}}); });
    connect(m_blendIn, &DurationField::secondsEdited, this,
        [this](double seconds) { sendEdit({CueEdit::BlendIn{seconds}}); });
    connect(m_blendOut, &DurationField::secondsEdited, this,
        [this](double seconds) { sendEdit({CueEdit::BlendOut{seconds}}); });
}

void InspectorTimingTab::setContext(const InspectorContext& context)
{
    m_context = context;
    const CueRowModel& model = context.model;
    const Cue& cue = model.cue;
    const CueEditHandler send = [this](const CueEdit& edit) { sendEdit(edit); };

    m_wait->setSeconds(cue.wait);
    m_duration->setModel(model);
    m_follow->setModel(model);
    m_postWait->setModel(model);

    // A daily start time belongs to one cue.
    const bool isSingle = context.count <= 1;
    m_form->setRowVisible(m_schedule, isSingle);
    // With several cues selected the hidden editor is not updated and keeps the schedule it had;
    // the next single selection replaces that together with its handler.
    if (isSingle) {
        m_schedule->setSchedule(cue.schedule, m_calendar(),
            [send](const std::optional<CueSchedule>& schedule) { send({CueEdit::Schedule{schedule}}); });
    }

    // A sound has no picture to blend.
    const bool hasBlends = !model.isAudio();
    m_form->setRowVisible(m_blendIn, hasBlends);
    m_form->setRowVisible(m_blendOut, hasBlends);
    m_blendIn->setSeconds(cue.blendIn);
    m_blendOut->setSeconds(cue.blendOut);
}

// A widget outside the form leaves row at -1 and counts as not shown, without asking the form
// about an invalid row.
bool InspectorTimingTab::isRowShown(QWidget* field) const
{
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    m_form->getWidgetPosition(field, &row, &role);
    return row >= 0 && m_form->isRowVisible(row);
}

void InspectorTimingTab::sendEdit(const CueEdit& edit) const
{
    // A copy: applying the edit hands the tab a new context, and with it a
    // new handler, while this one still runs.
    const CueEditHandler handler = m_context.onEdit;
    // Without a handler the edit is dropped, and the control keeps what it shows until the next
    // setContext.
    if (handler) {
        handler(edit);
    }
}

} // namespace vorlane

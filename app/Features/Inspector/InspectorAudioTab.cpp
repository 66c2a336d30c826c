/*
 * Shows one cue's volume, fades and mute, and sends each operator change as a single edit to the
 * handler in the last context. setContext fills the controls and the constructor's connections
 * send the edits. Volume and mute signals also fire when code sets them, so setContext blocks
 * them. Until the first setContext the tab works on a default context.
 */
#include "Features/Inspector/InspectorAudioTab.h"

#include "Features/CueList/CueFieldEditors.h"
#include "Foundation/Tr.h"
#include "UI/DurationField.h"
#include "UI/Theme.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

constexpr double audioFadeStep = 0.5;
// A fixed width keeps the slider's length steady while the text changes between "5 %" and "100 %".
constexpr int audioPercentWidth = 44;

int audioPercent(double volume)
{
    // Clamping would let a NaN through, and rounding one gives no usable number, so anything not
    // finite counts as 0. Finite values are clamped first: 1.7 becomes 100 and -0.2 becomes 0.
    if (!std::isfinite(volume)) {
        return 0;
    }
    return int(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0));
}

} // namespace

QString InspectorAudioTab::percentText(double volume)
{
    return QStringLiteral("%1 %").arg(audioPercent(volume));
}

InspectorAudioTab::InspectorAudioTab(QWidget* parent)
    : QWidget(parent), m_form(new QFormLayout(this)), m_volume(new QSlider(Qt::Horizontal)), m_percent(new QLabel),
      m_volumeRow(new QWidget),
      m_fadeIn(new DurationField(Cue::fadeRange.lower, Cue::fadeRange.upper, audioFadeStep, cueDurationFieldWidth)),
      m_fadeOut(new DurationField(Cue::fadeRange.lower, Cue::fadeRange.upper, audioFadeStep, cueDurationFieldWidth)),
      m_muted(new QCheckBox(vtr("Stumm"))),
      m_note(new QLabel(vtr("Audio-Cues sind hörbar, sobald die Audio-Wiedergabe da ist; die Werte gelten dann schon.")))
{
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_volume->setRange(0, 100);
    m_volume->setSingleStep(1);
    m_volume->setPageStep(10);
    m_percent->setFixedWidth(audioPercentWidth);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* volumeRow = new QHBoxLayout(m_volumeRow);
    volumeRow->setContentsMargins(0, 0, 0, 0);
    volumeRow->setSpacing(8);
    volumeRow->addWidget(m_volume, 1);
    volumeRow->addWidget(m_percent);

    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setFont(Theme::font(Theme::TextStyle::Caption));
    QPalette palette = m_note->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_note->setPalette(palette);

    m_form->addRow(vtr("Lautstärke"), m_volumeRow);
    m_form->addRow(vtr("Fade ein"), m_fadeIn);
    m_form->addRow(vtr("Fade aus"), m_fadeOut);
    m_form->addRow(QString(), m_muted);
    m_form->addRow(m_note);

    // Every value passed while dragging, and each arrow key or click on the
    // groove: the value itself is the edit, pressing and releasing are none.
    connect(m_volume, &QSlider::valueChanged, this, [this](int percent) {
        // The text is updated here at once, without waiting for a new context; position 55 shows
        // "55 %" and is sent as 0.55.
        m_percent->setText(QStringLiteral("%1 %").arg(percent));
        sendEdit({CueEdit::Volume{percent / 100.0}});
    });
    connect(m_fadeIn, &DurationField::secondsEdited, this,
        [this](double seconds) { sendEdit({CueEdit::FadeIn{seconds}}); });
    connect(m_fadeOut, &DurationField::secondsEdited, this,
        [this](double seconds) { sendEdit({CueEdit::FadeOut{seconds}}); });
    connect(m_muted, &QCheckBox::toggled, this, [this](bool isMuted) { sendEdit({CueEdit::Muted{isMuted}}); });
}

void InspectorAudioTab::setContext(const InspectorContext& context, const std::optional<Cue>& level)
{
    m_context = context;
    // Only the shown values come from level; whether the note is visible still depends on the
    // context's own cue.
    const Cue& cue = level ? *level : context.model.cue;
    {
        // Without the blocker a stored volume of 0.333 would set the slider to 33 and be sent back
        // as 0.33.
        const QSignalBlocker blocker(m_volume);
        m_volume->setValue(audioPercent(cue.volume));
    }
    // Written directly, since the blocked signal does not reach the connection that normally
    // updates the text.
    m_percent->setText(percentText(cue.volume));
    m_volume->setEnabled(!cue.isMuted);
    m_percent->setEnabled(!cue.isMuted);
    m_fadeIn->setSeconds(cue.fadeIn);
    m_fadeOut->setSeconds(cue.fadeOut);
    {
        // The switch is connected through toggled, which setChecked emits too, so showing a muted
        // cue would otherwise send an edit.
        const QSignalBlocker blocker(m_muted);
        m_muted->setChecked(cue.isMuted);
    }
    m_form->setRowVisible(m_note, context.model.isAudio());
}

bool InspectorAudioTab::isRowShown(QWidget* field) const
{
    int row = -1;
    QFormLayout::ItemRole role = QFormLayout::FieldRole;
    // The row stays -1 for a widget the form does not hold directly. The volume slider sits inside
    // its own row widget, so asking for the slider itself gives false.
    m_form->getWidgetPosition(field, &row, &role);
    return row >= 0 && m_form->isRowVisible(row);
}

void InspectorAudioTab::sendEdit(const CueEdit& edit) const
{
    // A copy: applying the edit hands the tab a new context while this runs.
    const CueEditHandler handler = m_context.onEdit;
    // Calling an empty std::function would throw; without a handler the edit is dropped.
    if (handler) {
        handler(edit);
    }
}

} // namespace vorlane

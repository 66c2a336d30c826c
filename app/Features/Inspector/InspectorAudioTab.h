#pragma once

#include "Features/Inspector/InspectorContext.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class QFormLayout;
class QLabel;
class QSlider;

namespace vorlane {

class DurationField;

// The audio tab of the inspector: volume, fades and mute of the selected cues,
// each change one edit through the context. The volume is shown and dragged in
// whole percent; every value the slider takes while dragged is one edit, so
// the sound follows the drag (and the undo history merges the run into one
// step).
class InspectorAudioTab final : public QWidget {
    Q_OBJECT
public:
    explicit InspectorAudioTab(QWidget* parent = nullptr);

    // level: the cue whose volume, fades and mute are shown, when the
    // primary cue has no sound (an image before a video): the first selected
    // cue with sound, which the edits reach. Showing the primary's level then
    // would leave the slider where no edit can move it.
    void setContext(const InspectorContext& context, const std::optional<Cue>& level = std::nullopt);

    QSlider* volumeSlider() const { return m_volume; }
    QLabel* volumeText() const { return m_percent; }
    DurationField* fadeInField() const { return m_fadeIn; }
    DurationField* fadeOutField() const { return m_fadeOut; }
    QCheckBox* muteSwitch() const { return m_muted; }
    // Shown only for a sound cue.
    QLabel* soundNote() const { return m_note; }
    bool isRowShown(QWidget* field) const;

    // The volume in whole percent as the tab writes it: "80 %"; halves round
    // away from zero.
    static QString percentText(double volume);

private:
    void sendEdit(const CueEdit& edit) const;

    InspectorContext m_context;
    QFormLayout* m_form;
    QSlider* m_volume;
    QLabel* m_percent;
    QWidget* m_volumeRow;
    DurationField* m_fadeIn;
    DurationField* m_fadeOut;
    QCheckBox* m_muted;
    QLabel* m_note;
};

} // namespace vorlane

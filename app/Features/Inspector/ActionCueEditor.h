#pragma once

#include "Model/Cue.h"
#include "Model/CueAction.h"
#include "Model/Project.h"

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QSlider;

namespace vorlane {

class DurationField;

// The cues a control cue can act on, in list order, with their labels: every
// cue but the control cue itself that names a medium (even one that is gone)
// and is no control cue.
struct ActionTargetCue {
    QUuid id;
    QString label;
    friend bool operator==(const ActionTargetCue&, const ActionTargetCue&) = default;
};
std::vector<ActionTargetCue> actionTargetCues(const Project& project, const QUuid& editedCueID);

// A level as the level rows show it: the whole percentage, halves away from
// zero, and "%" ("13 %" for 0.125).
QString levelPercentText(double level);

// A level row: a switch, and while it is on a slider over 0…100 and the level
// as a percentage. Switching on writes the default level, switching off writes
// none (the target keeps its level).
class ActionLevelRow final : public QWidget {
    Q_OBJECT
public:
    ActionLevelRow(const QString& title, double defaultLevel, QWidget* parent = nullptr);
    // Shows a level set elsewhere; emits nothing.
    void setLevel(std::optional<double> level);

    QCheckBox* toggle() const { return m_toggle; }
    QSlider* slider() const { return m_slider; }
    QLabel* percent() const { return m_percent; }

Q_SIGNALS:
    void levelEdited(std::optional<double> level);

private:
    double m_default;
    QCheckBox* m_toggle;
    QSlider* m_slider;
    QLabel* m_percent;
};

// The fields of a control cue's action. It keeps nothing of its own: it shows
// the action it was last given and hands every change back as the whole new
// action, of the same case, with one field changed. A stored target that is no
// longer among the choices stays stored (the picker then shows no entry).
class ActionCueEditor final : public QWidget {
    Q_OBJECT
public:
    using ChangeHandler = std::function<void(const CueAction& action)>;

    ActionCueEditor(ChangeHandler onChange, QWidget* parent = nullptr);

    // Shows the action of the cue; the project names the targets. Controls
    // keep their place when the case stays, so that a slider being dragged
    // goes on.
    void setAction(const CueAction& action, const Cue& cue, const Project& project);
    // The labels of the rows of both cases, so that the form around the editor
    // can give its own labels the same column.
    static QStringList rowLabels();
    // Lines the rows' labels up with the form around the editor.
    void setLabelWidth(int width);
    const CueAction& action() const { return m_action; }

    // The fade's fields; null while a stop is shown.
    QComboBox* fadeTargetPicker() const { return m_fadeTarget; }
    ActionLevelRow* volumeRow() const { return m_volume; }
    ActionLevelRow* opacityRow() const { return m_opacity; }
    DurationField* fadeDurationField() const { return m_fadeDuration; }
    QCheckBox* stopsTargetToggle() const { return m_stopsTarget; }
    // The stop's fields; null while a fade is shown.
    QComboBox* stopTargetPicker() const { return m_stopTarget; }
    DurationField* stopFadeOutField() const { return m_stopFadeOut; }

private:
    void buildFadeEditor();
    void buildStopEditor();
    void clearRows();
    void alignLabels();
    void showFade(const FadeAction& fade, const std::vector<ActionTargetCue>& targets);
    void showStop(const StopAction& stop, const std::vector<ActionTargetCue>& targets, const Project& project);
    void changeFade(const std::function<void(FadeAction&)>& change);
    void changeStop(const std::function<void(StopAction&)>& change);

    ChangeHandler m_onChange;
    CueAction m_action;
    QFormLayout* m_form;
    int m_labelWidth = 0;
    // The targets of the entries of the pickers, by entry index; section
    // titles stand for nothing.
    std::vector<std::optional<QUuid>> m_fadeTargets;
    std::vector<std::optional<std::optional<StopAction::Target>>> m_stopTargets;
    QComboBox* m_fadeTarget = nullptr;
    ActionLevelRow* m_volume = nullptr;
    ActionLevelRow* m_opacity = nullptr;
    DurationField* m_fadeDuration = nullptr;
    QCheckBox* m_stopsTarget = nullptr;
    QComboBox* m_stopTarget = nullptr;
    DurationField* m_stopFadeOut = nullptr;
};

} // namespace vorlane

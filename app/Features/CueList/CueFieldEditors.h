#pragma once

#include "Features/CueList/CueRowModel.h"
#include "Model/CueEdit.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;

namespace vorlane {

class DurationField;

// The least width of a duration field, in a painted row and in its editor
// alike; a field is wider where the longest value of its range needs it.
inline constexpr int cueDurationFieldWidth = 64;

// Every editor reports a change as exactly one edit; its owner applies it.
using CueEditHandler = std::function<void(const CueEdit& edit)>;

// What the four editable cells of a cue show, decided from its row model
// alone, so that the painted rows of the list and the editor widgets of the
// inspector follow the same rules.

// An output picker, or "–" for a sound cue, which has no output.
struct OutputCell {
    bool isAudio = false;
    // The chosen entry's index in the model's outputs; none when the cue has no
    // output or one that is gone.
    std::optional<int> chosen;
    QString text; // the chosen output's name, "–" for a sound cue, else empty
};
OutputCell outputCell(const CueRowModel& model);

struct DurationCell {
    enum class Kind {
        unknown,  // "–": the length is not known (yet)
        readOnly, // the duration as grey text: a cue without medium, a missing medium
        editable,
    };
    Kind kind = Kind::unknown;
    QString text;
    // Why there is no value, for a length that cannot be read; else empty.
    QString help;
    double seconds = 0.0;
    double lower = 0.0; // the editable range
    double upper = 0.0;
};
DurationCell durationCell(const CueRowModel& model);

// The widths of the time fields that show every value of their range whole:
// wait and post-wait (up to 60:00.00); an editable duration by its range; the
// widest duration, that of a played medium (up to 24 hours).
int cueWaitFieldWidth();
int cueDurationEditorWidth(const DurationCell& cell);
int cueDurationFieldWidestWidth();

struct PostWaitCell {
    bool isEnabled = false;
    QString help;
};
PostWaitCell postWaitCell(const CueRowModel& model);

struct FollowCell {
    FollowAction chosen = FollowAction::hold; // followOnEnd inside a group
    bool isEnabled = false;
    QString help;
};
FollowCell followCell(const CueRowModel& model);

// "Halten", "Weiter nach Ende", "Mit nächstem starten".
QString followTitle(FollowAction action);

// The editors as widgets, for the cells of the list and the inspector's rows.
// Each shows its model and sends edits to onEdit; it never changes its model:
// its owner hands in the model rebuilt from the edited project with setModel,
// which updates the editor in place, so that the keyboard focus, an open list
// and text being typed stay where they are. Committing an editor sends its
// edit even when the value equals the one shown: with several cues selected,
// that is how the primary cue's value reaches the others.

class CueOutputPicker final : public QWidget {
    Q_OBJECT
public:
    CueOutputPicker(const CueRowModel& model, CueEditHandler onEdit, QWidget* parent = nullptr);
    void setModel(const CueRowModel& model);
    // The picker; null for a sound cue.
    QComboBox* comboBox() const { return m_isAudio ? nullptr : m_picker; }

private:
    CueEditHandler m_onEdit;
    QLabel* m_none;
    QComboBox* m_picker;
    bool m_isAudio = false;
};

class CueDurationField final : public QWidget {
    Q_OBJECT
public:
    // step: the stepper's step in seconds; none shows no stepper.
    CueDurationField(const CueRowModel& model, CueEditHandler onEdit, std::optional<double> step,
        QWidget* parent = nullptr);
    void setModel(const CueRowModel& model);
    // The field; null when the duration is shown as text.
    DurationField* field() const { return m_isEditable ? m_field : nullptr; }
    // The text in place of the field; null when the field is shown.
    QLabel* label() const { return m_isEditable ? nullptr : m_label; }

private:
    CueEditHandler m_onEdit;
    DurationField* m_field;
    QLabel* m_label;
    bool m_isEditable = false;
};

class CuePostWaitField final : public QWidget {
    Q_OBJECT
public:
    CuePostWaitField(const CueRowModel& model, CueEditHandler onEdit, std::optional<double> step,
        QWidget* parent = nullptr);
    void setModel(const CueRowModel& model);
    DurationField* field() const { return m_field; }

private:
    CueEditHandler m_onEdit;
    DurationField* m_field;
};

class CueFollowPicker final : public QWidget {
    Q_OBJECT
public:
    CueFollowPicker(const CueRowModel& model, CueEditHandler onEdit, QWidget* parent = nullptr);
    void setModel(const CueRowModel& model);
    QComboBox* comboBox() const { return m_picker; }

private:
    CueEditHandler m_onEdit;
    QComboBox* m_picker;
};

} // namespace vorlane

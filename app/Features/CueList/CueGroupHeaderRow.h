#pragma once

#include "Features/CueList/CueStatus.h"
#include "Features/CueList/DocumentBindings.h"
#include "Model/CueGroup.h"
#include "Model/OutputDefinition.h"
#include "Playback/RunningCue.h"

#include <QIcon>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace vorlane {

class DurationField;
class SymbolCache;

// What a group header shows besides the group itself; the panel computes it.
struct CueGroupHeaderValues {
    std::optional<CueStatus> status;  // of the group as a whole
    std::optional<QUuid> outputID;    // the one output all its picture cues share
    std::vector<OutputDefinition> outputs;
    std::optional<double> totalDuration; // none when the project gives none
    std::optional<LoopEnding> ending;    // a requested end of the running loop
    friend bool operator==(const CueGroupHeaderValues&, const CueGroupHeaderValues&) = default;
};

// The top end of the group bracket: from the right edge to the middle, then
// down through the bottom, where the first member's bracket goes on.
class GroupBracketTop final : public QWidget {
    Q_OBJECT
public:
    explicit GroupBracketTop(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The header row of a loop group: its status, the top of its bracket, its
// name, mode, shuffle switch, loop-ending badge, crossfade, common output,
// total length and collapse button, all in one line. Name, mode, shuffle,
// crossfade and collapse are written into the group through the binding, the
// output goes to onSetOutput (the panel moves every picture cue of the group
// to it). It does not follow the column choice: its status place and bracket
// are always there.
class CueGroupHeaderRow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int inset = 16; // as the cue rows, so that the brackets meet

    using SetOutput = std::function<void(const std::optional<QUuid>& outputID)>;

    CueGroupHeaderRow(Binding<CueGroup> group, CueGroupHeaderValues values, SetOutput onSetOutput,
        QWidget* parent = nullptr);
    ~CueGroupHeaderRow() override;

    // Shows another group or new values (the list reuses one header to draw
    // every group row).
    void setGroup(Binding<CueGroup> group, CueGroupHeaderValues values, SetOutput onSetOutput);
    // Reads the group again through the binding.
    void refresh();

    QLineEdit* nameField() const { return m_name; }
    QComboBox* modePicker() const { return m_mode; }
    QSpinBox* repeatStepper() const { return m_repeat; }
    QToolButton* shuffleSwitch() const { return m_shuffle; }
    QWidget* endingBadge() const { return m_badge; }
    QLabel* endingText() const { return m_badgeText; }
    DurationField* crossfadeField() const { return m_crossfade; }
    QComboBox* outputPicker() const { return m_output; }
    QLabel* totalLabel() const { return m_total; }
    QToolButton* collapseButton() const { return m_collapse; }
    QWidget* statusIcon() const { return m_status; }
    GroupBracketTop* bracketTop() const { return m_bracketTop; }

private:
    void write(const CueGroup& group);
    void display(const CueGroup& group);
    QIcon tinted(const QString& symbol, const QColor& color);

    Binding<CueGroup> m_group;
    CueGroupHeaderValues m_values;
    SetOutput m_onSetOutput;
    QWidget* m_status;
    GroupBracketTop* m_bracketTop;
    QLineEdit* m_name;
    QComboBox* m_mode;
    QSpinBox* m_repeat;
    QToolButton* m_shuffle;
    QWidget* m_badge;
    QLabel* m_badgeText;
    DurationField* m_crossfade;
    QComboBox* m_output;
    QLabel* m_total;
    QToolButton* m_collapse;
    std::unique_ptr<SymbolCache> m_symbols;
    std::optional<std::pair<std::optional<QUuid>, std::vector<OutputDefinition>>> m_shownOutputs;
};

} // namespace vorlane

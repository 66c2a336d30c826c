/*
 * Checks the editor for control cues: which cues it offers as targets, how it shows the levels,
 * and which action it sends for each change. The fixture shows an action, operates a control and
 * reads the last action the callback received. The editor does not get its own result back unless
 * a test shows it again, so each change is built on the action shown last. Picker positions follow
 * from the cues and outputs of the sample project.
 */
#include "Features/Inspector/ActionCueEditor.h"
#include "Model/CueTitles.h"

#include "UI/DurationField.h"
#include "support/EditingProjects.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = Medium::Kind;
using test::uuid;

// Cue 1 is the edited control cue; 2 video "Trailer", 3 a missing medium,
// 4 another control cue, 5 no medium, 6 sound. Outputs 30 "Bühne", 31 "Foyer".
Project actionProject()
{
    Project project;
    project.outputs = {OutputDefinition(uuid(30), QStringLiteral("Bühne")),
        OutputDefinition(uuid(31), QStringLiteral("Foyer"))};
    project.media = {test::medium(10, Kind::video), test::medium(12, Kind::audio)};
    // Cue 3 names medium 99, which the media list does not hold. It still counts as a cue with a
    // medium, unlike cue 5, which names none.
    project.cues = {test::cue(1), test::cue(2, 10), test::cue(3, 99), test::cue(4), test::cue(5), test::cue(6, 12)};
    project.cues[1].name = QStringLiteral("Trailer");
    project.cues[0].action = CueAction{FadeAction{}};
    project.cues[3].action = CueAction{StopAction{}};
    return project;
}

class ActionCueEditorTest : public ::testing::Test {
protected:
    // Puts the action into the project as well, so that the cue and the action handed to the
    // editor agree.
    void show(const CueAction& action)
    {
        project.cues[0].action = action;
        editor.setAction(action, project.cues[0], project);
    }
    // The last action the editor sent.
    CueAction lastSent()
    {
        EXPECT_FALSE(sent.empty());
        // The empty action avoids reading the back of an empty vector, as the check above does not
        // end the test.
        return sent.empty() ? CueAction{} : sent.back();
    }
    QStringList entries(QComboBox* picker) const
    {
        QStringList titles;
        for (int i = 0; i < picker->count(); ++i) {
            titles.append(picker->itemText(i));
        }
        return titles;
    }

    Project project = actionProject();
    std::vector<CueAction> sent;
    // Declared after sent, so the list exists before the callback can run and outlives the editor.
    ActionCueEditor editor{[this](const CueAction& action) { sent.push_back(action); }};
};

TEST_F(ActionCueEditorTest, TargetsAreOtherCuesWithAMediumThatAreNoControlCues)
{
    const std::vector<ActionTargetCue> targets = actionTargetCues(project, uuid(1));
    std::vector<int> numbers;
    for (const ActionTargetCue& target : targets) {
        numbers.push_back(test::number(target.id));
    }
    // Cue 1 is the edited one, 4 is a control cue and 5 has no medium. Cue 3 stays although its
    // medium is gone.
    EXPECT_EQ(numbers, (std::vector<int>{2, 3, 6}));
    EXPECT_EQ(targets[0].label, cueLabel(project, uuid(2)));

    show(CueAction{FadeAction{}});
    // Three targets and the entry for no target in front of them.
    EXPECT_EQ(entries(editor.fadeTargetPicker()).size(), 4);
    EXPECT_EQ(editor.fadeTargetPicker()->itemText(0), QStringLiteral("Kein Ziel"));

    // Only control cues besides it: nothing but "Kein Ziel".
    Project controls = test::withCues({1, 4});
    controls.cues[0].action = CueAction{FadeAction{}};
    controls.cues[1].action = CueAction{StopAction{}};
    editor.setAction(*controls.cues[0].action, controls.cues[0], controls);
    EXPECT_EQ(entries(editor.fadeTargetPicker()), QStringList{QStringLiteral("Kein Ziel")});
}

TEST_F(ActionCueEditorTest, SwitchingALevelOnStoresItsDefaultAndOffStoresNone)
{
    FadeAction fade;
    fade.volume = std::nullopt;
    fade.opacity = std::nullopt;
    show(CueAction{fade});
    struct LevelCase {
        const char* name;
        // Fetched once and used through several calls of show, so the editor must keep its rows
        // while the kind of action stays the same.
        ActionLevelRow* row;
        double defaultLevel;
        // The lambdas capture nothing, so they convert to plain function pointers.
        std::optional<double> (*read)(const FadeAction&);
    };
    const LevelCase cases[] = {
        {"volume", editor.volumeRow(), 0.3, [](const FadeAction& a) { return a.volume.value(); }},
        {"opacity", editor.opacityRow(), 0.0, [](const FadeAction& a) { return a.opacity.value(); }},
    };
    for (const LevelCase& item : cases) {
        SCOPED_TRACE(item.name);
        // Starts each case with both levels off, free of what the case before has sent.
        show(CueAction{fade});
        EXPECT_FALSE(item.row->toggle()->isChecked());
        // isVisibleTo asks whether the part would be seen if the row were, which works although no
        // window is shown.
        EXPECT_FALSE(item.row->slider()->isVisibleTo(item.row));
        EXPECT_FALSE(item.row->percent()->isVisibleTo(item.row));
        item.row->toggle()->click();
        // The default of the opacity is 0.0, a stored level that must be told apart from none.
        EXPECT_EQ(item.read(*lastSent().fade()), item.defaultLevel);
        // Feeds the sent action back, as the owner of the cue would do; only then are slider and
        // percent checked.
        show(lastSent());
        EXPECT_TRUE(item.row->slider()->isVisibleTo(item.row));
        EXPECT_EQ(item.row->percent()->text(), QStringLiteral("%1 %").arg(std::lround(item.defaultLevel * 100)));
        item.row->toggle()->click();
        EXPECT_EQ(item.read(*lastSent().fade()), std::nullopt);
    }
}

TEST_F(ActionCueEditorTest, LevelsShowWholePercentsAndTheSliderWritesHundredths)
{
    // Halves round up: 0.125 is 12.5 percent and reads 13, while 0.994 is 99.4 and reads 99.
    const std::pair<double, const char*> cases[] = {{0.125, "13 %"}, {0.0, "0 %"}, {1.0, "100 %"}, {0.994, "99 %"}};
    for (const auto& [level, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(levelPercentText(level), QString::fromUtf8(text));
    }
    FadeAction fade;
    fade.volume = 0.125;
    show(CueAction{fade});
    EXPECT_EQ(editor.volumeRow()->percent()->text(), QStringLiteral("13 %"));
    // The slider counts whole percents, so 57 is stored as 0.57, and the finer 0.125 is lost once
    // it is moved.
    editor.volumeRow()->slider()->setValue(57);
    EXPECT_DOUBLE_EQ(*lastSent().fade()->volume, 0.57);
}

TEST_F(ActionCueEditorTest, EveryChangeSendsTheWholeFade)
{
    FadeAction fade;
    fade.targetCueID = uuid(2);
    fade.volume = 0.4;
    fade.opacity = 0.0;
    fade.duration = 3.0;
    fade.stopsTarget = true;
    show(CueAction{fade});
    // Entry 0 is no target, so cue 2 as the first target is entry 1.
    EXPECT_EQ(editor.fadeTargetPicker()->currentIndex(), 1);
    // One step is half a second: 3.0 becomes 3.5, and all other values must come back as shown.
    editor.fadeDurationField()->stepBy(1);
    FadeAction expected = fade;
    expected.duration = 3.5;
    EXPECT_EQ(lastSent(), CueAction{expected});

    // QComboBox emits activated only for a choice by the user, not for setCurrentIndex, so the
    // signal is sent directly. Entry 3 is cue 6.
    Q_EMIT editor.fadeTargetPicker()->activated(3);
    // Back to the shown fade with 3.0 seconds: the step to 3.5 was sent but never shown again, so
    // the editor still works from the old duration.
    expected = fade;
    expected.targetCueID = uuid(6);
    EXPECT_EQ(lastSent(), CueAction{expected});
    Q_EMIT editor.fadeTargetPicker()->activated(0);
    expected.targetCueID = std::nullopt;
    EXPECT_EQ(lastSent(), CueAction{expected});
}

TEST_F(ActionCueEditorTest, AStopListsOutputsBeforeCuesAndStoresTheChosenTarget)
{
    show(CueAction{StopAction{}});
    ASSERT_NE(editor.stopTargetPicker(), nullptr);
    // Only the picker of the shown kind of action exists; the other one is null.
    EXPECT_EQ(editor.fadeTargetPicker(), nullptr);
    // The entries count from 0 with the section titles included: 1 and 4 are titles, 2 and 3 the
    // outputs, 5 to 7 the cues 2, 3 and 6. The positions activated below rest on this.
    const QStringList expected = {QStringLiteral("Kein Ziel"), QStringLiteral("Ausgang"), QStringLiteral("Bühne"),
        QStringLiteral("Foyer"), QStringLiteral("Cue"), cueLabel(project, uuid(2)), cueLabel(project, uuid(3)),
        cueLabel(project, uuid(6))};
    EXPECT_EQ(entries(editor.stopTargetPicker()), expected);
    Q_EMIT editor.stopTargetPicker()->activated(3);
    EXPECT_EQ(lastSent().stop()->target, StopAction::Target(StopAction::Output{uuid(31)}));
    Q_EMIT editor.stopTargetPicker()->activated(7);
    EXPECT_EQ(lastSent().stop()->target, StopAction::Target(StopAction::Cue{uuid(6)}));
    const std::size_t before = sent.size();
    Q_EMIT editor.stopTargetPicker()->activated(1); // a section title
    // Compares the count, because the last action would look the same whether or not something was
    // sent.
    EXPECT_EQ(sent.size(), before);

    // A stored target that is gone stays stored and matches no entry.
    StopAction gone;
    gone.target = StopAction::Cue{uuid(77)};
    show(CueAction{gone});
    EXPECT_EQ(editor.stopTargetPicker()->currentIndex(), -1);
}

TEST_F(ActionCueEditorTest, TheFadeOutOfAStopIsHeldToAMinute)
{
    StopAction stop;
    stop.target = StopAction::Output{uuid(30)};
    show(CueAction{stop});
    // Typing goes to the line edit inside the field, so the way from text to seconds is tested as
    // well.
    auto* text = editor.stopFadeOutField()->findChild<QLineEdit*>();
    ASSERT_NE(text, nullptr);
    // Selects the old text so that the keys replace it instead of adding to it.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("90"));
    QTest::keyClick(text, Qt::Key_Return);
    ASSERT_TRUE(lastSent().stop());
    // 90 seconds are cut to 60, and the target must survive the change of time.
    EXPECT_EQ(double(lastSent().stop()->fadeOut), 60.0);
    EXPECT_EQ(lastSent().stop()->target, stop.target);

    // The time reader refuses a sign; a negative write still ends at 0.
    show(CueAction{stop});
    // Refused text sends nothing, which only the count can show.
    const std::size_t before = sent.size();
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("-1"));
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(sent.size(), before);
    // The signal goes past the text reader, so the lower limit is reached: -1 becomes 0, and 90
    // below becomes 60.
    Q_EMIT editor.stopFadeOutField()->secondsEdited(-1.0);
    EXPECT_EQ(double(lastSent().stop()->fadeOut), 0.0);
    Q_EMIT editor.stopFadeOutField()->secondsEdited(90.0);
    EXPECT_EQ(double(lastSent().stop()->fadeOut), 60.0);
}

} // namespace
} // namespace vorlane

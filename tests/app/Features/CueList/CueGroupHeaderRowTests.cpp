/*
 * Exercises the header row of a cue group against a group held by the fixture. Most controls read
 * and write that group through a binding, while the output picker reports its choice through a
 * separate callback, because outputs belong to the cues and not to the group. Status, output,
 * total and loop ending are handed in ready made and are only displayed. Counting the writes shows
 * not only that a change arrives but also that a pointless action stays silent. The last test
 * binds a row to a group that its document does not contain.
 */
#include "Features/CueList/CueGroupHeaderRow.h"

#include "Features/CueList/CueStatusIcon.h"
#include "UI/DurationField.h"
#include "support/EditingProjects.h"
#include "support/QtPrinters.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::uuid;

// A header over a group kept in the test, as the panel binds it.
class CueGroupHeaderRowTest : public ::testing::Test {
protected:
    CueGroupHeaderRowTest()
    {
        group = test::group(20, 1, 3);
        outputs = {OutputDefinition(uuid(30), QStringLiteral("Bühne"), std::nullopt),
            OutputDefinition(uuid(31), QStringLiteral("Foyer"), std::nullopt)};
    }

    // Reading returns the fixture's group and writing replaces it whole and counts. Both functions
    // capture the fixture, so a row must not outlive the test that made it.
    Binding<CueGroup> binding()
    {
        return Binding<CueGroup>{[this] { return group; },
            [this](const CueGroup& written) {
                group = written;
                ++writes;
            }};
    }

    // Fills in the two outputs when a test gives none, so tests that are not about outputs can
    // pass nothing. A row with a truly empty output list cannot be built through this helper.
    std::unique_ptr<CueGroupHeaderRow> header(CueGroupHeaderValues values = {})
    {
        if (values.outputs.empty()) {
            values.outputs = outputs;
        }
        return std::make_unique<CueGroupHeaderRow>(binding(), values,
            [this](const std::optional<QUuid>& output) { chosenOutputs.push_back(output); });
    }

    CueGroup group;
    std::vector<OutputDefinition> outputs;
    // Counts every write, including one that would store an equal group; comparing the group alone
    // could not reveal that.
    int writes = 0;
    std::vector<std::optional<QUuid>> chosenOutputs;
};

TEST_F(CueGroupHeaderRowTest, CountingStartsAtTwoPassesAndStaysWithinOneToNinetyNine)
{
    auto row = header();
    EXPECT_EQ(row->modePicker()->currentText(), QStringLiteral("Loop ∞"));
    EXPECT_EQ(row->modePicker()->itemText(1), QStringLiteral("n-mal"));
    // isHidden is asked instead of isVisible, because the row is never shown here and isVisible
    // would be false for all of its parts.
    EXPECT_TRUE(row->repeatStepper()->isHidden());

    Q_EMIT row->modePicker()->activated(1);
    EXPECT_EQ(group.mode.repeatCount(), 2);
    EXPECT_EQ(writes, 1);
    EXPECT_FALSE(row->repeatStepper()->isHidden());
    EXPECT_EQ(row->repeatStepper()->text(), QStringLiteral("2×"));
    EXPECT_EQ(row->repeatStepper()->toolTip(),
        QStringLiteral("Wie oft die Gruppe läuft, danach gilt „Danach“ des letzten Cues"));

    struct Step {
        int steps;
        qint64 count;
    };
    // Starting from 2, the counts go 1, 1, 99, 99, 1. Each step continues from the one before, so
    // the order of the rows matters.
    for (const Step step : {Step{-1, 1}, Step{-5, 1}, Step{200, 99}, Step{1, 99}, Step{-98, 1}}) {
        SCOPED_TRACE(step.steps);
        row->repeatStepper()->stepBy(step.steps);
        EXPECT_EQ(group.mode.repeatCount(), step.count);
    }
    // One write for the switch to counting and three for the steps that moved the count: -1, 200
    // and -98.
    EXPECT_EQ(writes, 4); // stepping at an end writes nothing

    // Back to the loop forgets the count; counting again starts at two.
    Q_EMIT row->modePicker()->activated(0);
    // The mode holds either a loop or a count, so choosing the loop leaves no place for the old
    // number.
    EXPECT_EQ(group.mode.value(), CueGroup::Mode(CueGroup::Loop{}));
    EXPECT_TRUE(row->repeatStepper()->isHidden());
    Q_EMIT row->modePicker()->activated(1);
    EXPECT_EQ(group.mode.repeatCount(), 2);
    Q_EMIT row->modePicker()->activated(1); // already counting
    EXPECT_EQ(group.mode.repeatCount(), 2);
    // Back to the loop and counting again add two writes to the four. Choosing the mode that is
    // already set adds none.
    EXPECT_EQ(writes, 6);
}

TEST_F(CueGroupHeaderRowTest, NameShuffleCrossfadeAndCollapseAreWrittenIntoTheGroup)
{
    auto row = header();
    EXPECT_EQ(row->nameField()->text(), QStringLiteral("Gruppe 20"));
    EXPECT_EQ(row->nameField()->placeholderText(), QStringLiteral("Gruppenname"));
    row->nameField()->selectAll();
    QTest::keyClicks(row->nameField(), QStringLiteral("Ab"));
    EXPECT_EQ(group.name, QStringLiteral("Ab"));
    // The first key replaces the selected name and the second adds to it, so the group is written
    // on each key and does not wait for Return.
    EXPECT_EQ(writes, 2); // one write per change of the text

    EXPECT_EQ(row->shuffleSwitch()->toolTip(), QStringLiteral("Zufällige Reihenfolge aus: Cues laufen in Listenfolge"));
    EXPECT_EQ(row->shuffleSwitch()->accessibleName(), QStringLiteral("Zufällige Reihenfolge"));
    row->shuffleSwitch()->click();
    EXPECT_TRUE(group.isShuffled);
    EXPECT_EQ(row->shuffleSwitch()->toolTip(),
        QStringLiteral("Zufällige Reihenfolge an: jeder Durchlauf neu gemischt"));

    struct Fade {
        const char* typed;
        double held;
    };
    // Values are held between 0 and 5 seconds, and a comma works as the decimal sign. "1:60" is no
    // valid time, so the 0 from the rows before it stays.
    for (const Fade fade : {Fade{"2,5", 2.5}, Fade{"9", 5.0}, Fade{"0", 0.0}, Fade{"-1", 0.0}, Fade{"1:60", 0.0}}) {
        SCOPED_TRACE(fade.typed);
        QLineEdit* text = row->crossfadeField()->findChild<QLineEdit*>();
        text->selectAll();
        QTest::keyClicks(text, QString::fromUtf8(fade.typed));
        QTest::keyClick(text, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(group.crossfade, fade.held);
    }
    EXPECT_EQ(row->crossfadeField()->toolTip(),
        QStringLiteral("Überblendung zwischen den Cues der Gruppe (0 = harter Schnitt)"));

    // The tooltip names what the next click will do, so it changes together with the state.
    EXPECT_EQ(row->collapseButton()->toolTip(), QStringLiteral("Gruppe zuklappen"));
    EXPECT_EQ(row->collapseButton()->size(), QSize(28, 28));
    row->collapseButton()->click();
    EXPECT_TRUE(group.isCollapsed);
    EXPECT_EQ(row->collapseButton()->toolTip(), QStringLiteral("Gruppe aufklappen"));
    row->collapseButton()->click();
    EXPECT_FALSE(group.isCollapsed);
}

TEST_F(CueGroupHeaderRowTest, OutputPickerOffersGemischtOnlyWithoutACommonOutput)
{
    // The values are, in order: status, common output, outputs, total and loop ending. Leaving the
    // second empty means that the cues do not share one output.
    auto mixed = header(CueGroupHeaderValues{std::nullopt, std::nullopt, outputs, std::nullopt, std::nullopt});
    QComboBox* picker = mixed->outputPicker();
    // "gemischt" takes the first place and moves the outputs down by one, so index 2 is "Foyer"
    // here and index 1 would be in a picker without it.
    ASSERT_EQ(picker->count(), 3);
    EXPECT_EQ(picker->currentText(), QStringLiteral("gemischt"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Bühne"));
    EXPECT_EQ(picker->toolTip(), QStringLiteral("Ausgang für alle Cues der Gruppe"));
    Q_EMIT picker->activated(0); // "gemischt" as it is
    // The mixed entry stands for no single output, so choosing it must not reach the callback.
    EXPECT_TRUE(chosenOutputs.empty());
    Q_EMIT picker->activated(2);
    ASSERT_EQ(chosenOutputs.size(), 1u);
    EXPECT_EQ(chosenOutputs[0], uuid(31));
    EXPECT_EQ(writes, 0); // the output goes to the panel, not into the group

    auto common = header(CueGroupHeaderValues{std::nullopt, uuid(31), outputs, std::nullopt, std::nullopt});
    ASSERT_EQ(common->outputPicker()->count(), 2);
    EXPECT_EQ(common->outputPicker()->currentText(), QStringLiteral("Foyer"));
    Q_EMIT common->outputPicker()->activated(0);
    // Both rows report into the same list, so the choice from the first row is still at the front.
    ASSERT_EQ(chosenOutputs.size(), 2u);
    EXPECT_EQ(chosenOutputs[1], uuid(30));
}

TEST_F(CueGroupHeaderRowTest, AnOutputGoneFromTheProjectShowsNoOutputUntilOneIsChosen)
{
    // The ID is set but is in neither output. That is not the mixed case, so the picker gets no
    // "gemischt" entry and simply selects nothing.
    auto row = header(CueGroupHeaderValues{std::nullopt, uuid(39), outputs, std::nullopt, std::nullopt});
    QComboBox* picker = row->outputPicker();
    row->show();
    // Keyboard focus needs a window that is really on screen, unlike the tests that emit the
    // signals directly.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(row.get()));
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->currentIndex(), -1);
    EXPECT_EQ(picker->currentText(), QString());

    // The first entry is a real choice now, not the one already shown.
    picker->setFocus(Qt::TabFocusReason);
    // From index -1 the key moves to entry 0. A real key press is used because it both changes the
    // selection and reports the choice.
    QTest::keyClick(picker, Qt::Key_Down);
    EXPECT_EQ(picker->currentText(), QStringLiteral("Bühne"));
    ASSERT_EQ(chosenOutputs.size(), 1u);
    EXPECT_EQ(chosenOutputs[0], uuid(30));
}

TEST_F(CueGroupHeaderRowTest, ShowsTotalEndingBadgeAndStatusAsGiven)
{
    // An unknown total and a total of zero must look different: a dash for the first and "0:00.00"
    // for the second. 95.25 seconds appear as 1:35.25.
    struct Case {
        std::optional<double> total;
        const char* totalText;
        std::optional<LoopEnding> ending;
        const char* endingText;
        std::optional<CueStatus> status;
    };
    const Case cases[] = {
        {std::nullopt, "Σ –", std::nullopt, "", std::nullopt},
        {95.25, "Σ 1:35.25", LoopEnding::afterCue, "endet nach Cue", CueStatus::running},
        {0.0, "Σ 0:00.00", LoopEnding::afterPass, "endet nach Durchlauf", CueStatus::playhead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.totalText);
        auto row = header(CueGroupHeaderValues{c.status, std::nullopt, outputs, c.total, c.ending});
        EXPECT_EQ(row->totalLabel()->text(), QString::fromUtf8(c.totalText));
        EXPECT_EQ(row->totalLabel()->toolTip(), QStringLiteral("Summe von Warten und Dauer aller Cues der Gruppe"));
        EXPECT_EQ(row->endingBadge()->isHidden(), !c.ending);
        if (c.ending) {
            EXPECT_EQ(row->endingText()->text(), QString::fromUtf8(c.endingText));
            EXPECT_EQ(row->endingBadge()->toolTip(),
                QStringLiteral("„Loop beenden“: danach gilt „Danach“ des letzten Cues der Gruppe"));
        }
        // The cast is not checked at run time, so statusIcon() must really return a CueStatusIcon.
        EXPECT_EQ(static_cast<CueStatusIcon*>(row->statusIcon())->status(), c.status);
        EXPECT_EQ(row->statusIcon()->toolTip(), c.status ? help(*c.status) : QString());
    }
}

TEST_F(CueGroupHeaderRowTest, AGroupThatWasRemovedShowsThePlaceholderAndWritesNothing)
{
    ProjectDocument document;
    document.project = test::withCues({1, 2, 3});
    int documentWrites = 0;
    // Reads and writes go to a whole document, and groupBinding narrows them to one group by its
    // ID.
    const DocumentBinding binding{[&]() -> const ProjectDocument& { return document; },
        [&](ProjectDocument written) {
            document = std::move(written);
            ++documentWrites;
        }};
    // The document has no group with this ID, so the row must cope with a binding that finds
    // nothing. The output callback is empty, as no output is chosen here.
    CueGroupHeaderRow row(groupBinding(binding, uuid(20)), CueGroupHeaderValues{}, {});
    EXPECT_EQ(row.nameField()->text(), QString());
    row.shuffleSwitch()->click();
    Q_EMIT row.modePicker()->activated(1);
    EXPECT_EQ(documentWrites, 0);
    // Checked besides the write count, so that a click cannot bring the removed group back.
    EXPECT_TRUE(document.project.groups.empty());
}

} // namespace
} // namespace vorlane

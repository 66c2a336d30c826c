/*
 * Drives the picture tab through the inspector panel: each test sets a selection, reads or
 * operates the tab's widgets and looks up the outcome in the open project. The fixture gives every
 * test a new project and panel, so edits do not carry over from one test to the next. Scaling is
 * stored on the selected cues, but the crossfade is stored on the group around them, so the two
 * edits are verified in different places.
 */
#include "Features/Inspector/InspectorPictureTab.h"

#include "App/DocumentController.h"
#include "Features/CueList/CueFieldEditors.h"
#include "Features/Inspector/InspectorPanel.h"
#include "System/SettingsHub.h"
#include "UI/DurationField.h"
#include "app/Features/Inspector/InspectorTabFixture.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = Medium::Kind;
using test::uuid;

// Media 10 (image), 11 (video); cues 1 image, 2 and 3 video inside the group
// 20 "Loop A", 4 video outside groups.
Project pictureProject()
{
    Project project;
    project.media = {test::medium(10, Kind::image), test::medium(11, Kind::video)};
    project.cues = {test::cue(1, 10), test::cue(2, 11), test::cue(3, 11), test::cue(4, 11)};
    CueGroup loop = test::group(20, 2, 3);
    loop.name = QStringLiteral("Loop A");
    // Lies below the field's upper limit of 5.0, so a clamped value can be told from the starting
    // one.
    loop.crossfade = 1.5;
    project.groups = {loop};
    return project;
}

class InspectorPictureTabTest : public test::InspectorTabFixture {
protected:
    InspectorPictureTabTest()
    {
        open(pictureProject(), InspectorTab::picture);
    }

    InspectorPictureTab* tab() const { return panel->pictureTab(); }
    // Needs at least one group in the project, because front() on an empty list is undefined.
    // Looks the group up on each call, so a check after an edit reads the current state.
    const CueGroup& loop() const { return project->project().groups.front(); }

};

TEST_F(InspectorPictureTabTest, ScalingIsChosenForEverySelectedCue)
{
    // Cue 3 stays unselected and serves as the control: its scaling must remain at fit throughout.
    panel->setSelection(test::ids({2, 4}));
    ASSERT_EQ(panel->shownTab(), InspectorTab::picture);
    EXPECT_FALSE(tab()->isHidden());
    QComboBox* picker = tab()->scalingPicker();
    ASSERT_EQ(picker->count(), 2);
    EXPECT_EQ(picker->itemText(0), QStringLiteral("Einpassen"));
    EXPECT_EQ(picker->itemText(1), QStringLiteral("Füllen"));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Einpassen"));

    // Fill comes first because the cues start at fit. With fit first, that step would pass even if
    // nothing were written.
    const struct {
        int index;
        ContentScaling stored;
    } choices[] = {{1, ContentScaling::fill}, {0, ContentScaling::fit}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.index);
        // Emitting activated() does not move the combo box's own index, so the index check below
        // passes only if the stored value came back to the picker.
        picker->activated(choice.index);
        EXPECT_EQ(cue(2).scaling, choice.stored);
        EXPECT_EQ(cue(4).scaling, choice.stored);
        EXPECT_EQ(cue(3).scaling, ContentScaling::fit);
        EXPECT_EQ(tab()->scalingPicker()->currentIndex(), choice.index);
    }
}

TEST_F(InspectorPictureTabTest, CrossfadeWritesTheGroupHeldToFiveSecondsWhicheverCueIsPrimary)
{
    const struct {
        const char* name;
        QSet<QUuid> selection;
    } cases[] = {{"first cue of the group", test::ids({2})}, {"last cue of the group", test::ids({3})},
        {"both cues and one outside", test::ids({3, 4})}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Undoes the edit of the previous case, which left the crossfade at 5.0, so that each case
        // starts from 1.5 again.
        project->undo().stack().setIndex(0);
        panel->setSelection(item.selection);
        ASSERT_TRUE(tab()->isRowShown(tab()->crossfadeField()));
        EXPECT_FALSE(tab()->isRowShown(tab()->crossfadeNote()));
        EXPECT_EQ(tab()->crossfadeField()->seconds(), 1.5);
        EXPECT_EQ(tab()->crossfadeField()->upper(), 5.0);
        EXPECT_EQ(tab()->crossfadeField()->toolTip(), QStringLiteral("Überblendung zwischen den Cues von „Loop A“"));

        // 8 is above the limit of 5.0, so both the stored crossfade and the field must end at 5.0.
        test::typeIntoDurationField(tab()->crossfadeField(), QStringLiteral("8"));
        EXPECT_EQ(double(loop().crossfade), 5.0);
        EXPECT_EQ(tab()->crossfadeField()->seconds(), 5.0);
        // The group changed, none of its cues.
        EXPECT_EQ(project->project().cues, pictureProject().cues);
    }
}

TEST_F(InspectorPictureTabTest, TheHelpNamesTheGroupAsItIsNow)
{
    panel->setSelection(test::ids({2}));
    // The selection is set before the rename and not touched afterwards, so the tooltip has to
    // follow the project change by itself.
    Project renamed = project->project();
    renamed.groups.front().name = QStringLiteral("Foyer");
    project->setProject(renamed);
    EXPECT_EQ(tab()->crossfadeField()->toolTip(), QStringLiteral("Überblendung zwischen den Cues von „Foyer“"));
}

TEST_F(InspectorPictureTabTest, OutsideGroupsTheCrossfadeRowOnlyExplains)
{
    // Cues 1 and 4 both lie outside the group. The note takes the place of the field, so exactly
    // one of the two rows is shown.
    const QSet<QUuid> selections[] = {test::ids({4}), test::ids({1}), test::ids({4, 1})};
    for (const QSet<QUuid>& selection : selections) {
        panel->setSelection(selection);
        EXPECT_FALSE(tab()->isRowShown(tab()->crossfadeField()));
        ASSERT_TRUE(tab()->isRowShown(tab()->crossfadeNote()));
        EXPECT_EQ(tab()->crossfadeNote()->text(), QStringLiteral("Nur in Gruppen, sonst „Blende ein“"));
    }
}

TEST_F(InspectorPictureTabTest, TheOutputPickerShowsThePrimaryCue)
{
    Project withOutput = project->project();
    // Index 3 is cue 4, the one selected below. pictureProject() sets no outputs, so front()
    // relies on the open project having one already.
    withOutput.cues[3].outputID = withOutput.outputs.front().id;
    project->setProject(withOutput);
    panel->setSelection(test::ids({4}));
    QComboBox* outputs = tab()->outputEditor()->comboBox();
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->currentText(), withOutput.outputs.front().name);
}

} // namespace
} // namespace vorlane

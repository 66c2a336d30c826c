/*
 * Exercises the timing tab inside a real inspector panel: the tests select cues, type durations,
 * pick a follow action or click the schedule toggle, then compare the project's cues with what the
 * widgets show. Wait and follow edits reach all selected cues. Which rows appear depends on the
 * selection, so one group of cases covers the schedule and blend rows for single and mixed
 * selections.
 */
#include "Features/Inspector/InspectorTimingTab.h"

#include "App/DocumentController.h"
#include "Features/CueList/CueFieldEditors.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Features/Inspector/ScheduleEditor.h"
#include "System/SettingsHub.h"
#include "UI/DurationField.h"
#include "app/Features/Inspector/InspectorTabFixture.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = Medium::Kind;
using test::uuid;

// Media 10 (image), 11 (video), 12 (sound); cues 1 image, 2 video, 3 sound,
// 4 a control cue without medium.
Project timingProject()
{
    Project project;
    project.media = {test::medium(10, Kind::image), test::medium(11, Kind::video), test::medium(12, Kind::audio)};
    project.cues = {test::cue(1, 10), test::cue(2, 11), test::cue(3, 12), test::cue(4)};
    // Indexes are zero-based, so this is cue 4, whose fade targets cue 2. The two lines below give
    // cue 2 its timing values.
    project.cues[3].action = CueAction{FadeAction{uuid(2)}};
    project.cues[1].wait = 1.0;
    project.cues[1].blendIn = 2.0;
    return project;
}

class InspectorTimingTabTest : public test::InspectorTabFixture {
protected:
    InspectorTimingTabTest()
    {
        open(timingProject(), InspectorTab::timing);
    }

    InspectorTimingTab* tab() const { return panel->timingTab(); }

};

TEST_F(InspectorTimingTabTest, TheTimingTabShowsThePrimaryCuesValues)
{
    // Cue 2 has a wait of 1.0 and a blend-in of 2.0. As the two differ, fields bound to the wrong
    // value would be noticed.
    panel->setSelection(test::ids({2}));
    ASSERT_EQ(panel->shownTab(), InspectorTab::timing);
    EXPECT_FALSE(tab()->isHidden());
    EXPECT_EQ(tab()->waitField()->seconds(), 1.0);
    EXPECT_EQ(tab()->blendInField()->seconds(), 2.0);
    EXPECT_EQ(tab()->postWaitEditor()->field()->step(), std::optional<double>(0.5));
    EXPECT_EQ(tab()->waitField()->upper(), 3600.0);
    EXPECT_EQ(tab()->blendOutField()->upper(), 10.0);
    EXPECT_EQ(tab()->blendInField()->toolTip(),
        QStringLiteral("Überblendung beim Erscheinen (außerhalb von "
                       "Gruppen; dort gilt die Überblendung der Gruppe)"));
}

TEST_F(InspectorTimingTabTest, TypedValuesAreHeldToTheRowsRange)
{
    panel->setSelection(test::ids({1}));
    // Pairs a pointer to the field's getter with a function that reads the stored value, so one
    // loop can cover all three rows. The lambdas capture nothing, which lets them convert to plain
    // function pointers.
    struct Case {
        const char* name;
        DurationField* (InspectorTimingTab::*field)() const;
        QString text;
        double (*stored)(const Cue&);
    };
    const Case cases[] = {
        {"wait", &InspectorTimingTab::waitField, QStringLiteral("5000"), [](const Cue& c) { return c.wait; }},
        {"blend in", &InspectorTimingTab::blendInField, QStringLiteral("12"),
            [](const Cue& c) { return double(c.blendIn); }},
        {"blend out", &InspectorTimingTab::blendOutField, QStringLiteral("3,5"),
            [](const Cue& c) { return double(c.blendOut); }},
    };
    // Runs parallel to cases, so both must keep the same order. 5000 is cut to 3600 and 12 to 10,
    // while "3,5" is within range and is read with a decimal comma as 3.5.
    const double expected[] = {3600.0, 10.0, 3.5};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        test::typeIntoDurationField((tab()->*cases[i].field)(), cases[i].text);
        EXPECT_EQ(cases[i].stored(cue(1)), expected[i]);
        EXPECT_EQ((tab()->*cases[i].field)()->seconds(), expected[i]);
    }
}

TEST_F(InspectorTimingTabTest, RowsFollowTheSelection)
{
    struct Case {
        const char* name;
        QSet<QUuid> selection;
        bool showsSchedule;
        bool showsBlends;
    };
    // The schedule row needs a single selected cue. QSet keeps no order, so {4, 3} says nothing
    // about precedence; cue 3 comes first in the project. Its blend rows are hidden as for a sound
    // alone, although cue 4 by itself would show them.
    const Case cases[] = {
        {"one video", test::ids({2}), true, true},
        {"a sound", test::ids({3}), true, false},
        {"a control cue without medium", test::ids({4}), true, true},
        {"two cues", test::ids({1, 2}), false, true},
        {"a sound before a control cue", test::ids({4, 3}), false, false},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        panel->setSelection(item.selection);
        ASSERT_EQ(panel->shownTab(), InspectorTab::timing);
        EXPECT_EQ(tab()->isRowShown(tab()->scheduleEditor()), item.showsSchedule);
        EXPECT_EQ(tab()->isRowShown(tab()->blendInField()), item.showsBlends);
        EXPECT_EQ(tab()->isRowShown(tab()->blendOutField()), item.showsBlends);
        EXPECT_TRUE(tab()->isRowShown(tab()->postWaitEditor()));
    }
}

TEST_F(InspectorTimingTabTest, WaitReachesEverySelectedCue)
{
    panel->setSelection(test::ids({1, 2}));
    // Cue 2 starts with a wait of 1.0 and must end at 2.5, not 3.5: the typed value replaces the
    // old one. Cue 3 is not selected and keeps 0.0.
    test::typeIntoDurationField(tab()->waitField(), QStringLiteral("2,5"));
    EXPECT_EQ(cue(1).wait, 2.5);
    EXPECT_EQ(cue(2).wait, 2.5);
    EXPECT_EQ(cue(3).wait, 0.0);
}

TEST_F(InspectorTimingTabTest, TheFieldEditorsShowTheNewValueAfterAnEdit)
{
    panel->setSelection(test::ids({2, 1}));
    QComboBox* follow = tab()->followEditor()->comboBox();
    ASSERT_TRUE(follow->isEnabled());
    // Looks the entry up by its title, so the test does not depend on the order of the list.
    // findText() gives -1 when nothing matches, which the next check stops.
    const int index = follow->findText(followTitle(FollowAction::followOnEnd));
    ASSERT_GE(index, 0);
    follow->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice by the user, so
    // the signal is sent by hand to trigger the edit.
    Q_EMIT follow->activated(index);
    EXPECT_EQ(cue(1).followAction, FollowAction::followOnEnd);
    EXPECT_EQ(cue(2).followAction, FollowAction::followOnEnd);
    EXPECT_EQ(tab()->followEditor()->comboBox()->currentText(), followTitle(FollowAction::followOnEnd));
}

TEST_F(InspectorTimingTabTest, TheScheduleReachesThePrimaryCueOnly)
{
    panel->setSelection(test::ids({2}));
    // The first click turns the schedule on with the default value, and the second one further
    // down clears the optional again.
    tab()->scheduleEditor()->toggle()->click();
    // Must be an ASSERT, because the next line dereferences the optional, which is undefined when
    // it is empty.
    ASSERT_TRUE(cue(2).schedule.has_value());
    EXPECT_EQ(*cue(2).schedule, ScheduleEditor::defaultSchedule());
    EXPECT_TRUE(tab()->scheduleEditor()->toggle()->isChecked());
    EXPECT_FALSE(cue(1).schedule.has_value());

    tab()->scheduleEditor()->toggle()->click();
    EXPECT_FALSE(cue(2).schedule.has_value());
    EXPECT_FALSE(tab()->scheduleEditor()->toggle()->isChecked());
}

} // namespace
} // namespace vorlane

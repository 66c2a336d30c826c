/*
 * Drives the audio tab inside an inspector panel over an open project and checks both directions:
 * project values showing in the slider, text and switches, and input on those widgets coming back
 * as cue edits. The fixture opens the project with the audio tab asked for; a test then selects
 * cues through the panel, works the widgets and reads the cues back from that same project. A
 * selection is a set, so the primary cue follows from the order of the project's cue list and not
 * from the order of the ids in a test.
 */
#include "Features/Inspector/InspectorAudioTab.h"

#include "App/DocumentController.h"
#include "Features/Inspector/InspectorPanel.h"
#include "System/SettingsHub.h"
#include "UI/DurationField.h"
#include "app/Features/Inspector/InspectorTabFixture.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using Kind = Medium::Kind;
using test::uuid;

// Media 10 (image), 11 (video), 12 (sound); cue 5 an image, cue 1 sound at
// 0.5, cues 2 and 3 video.
Project audioProject()
{
    Project project;
    project.media = {test::medium(10, Kind::image), test::medium(11, Kind::video), test::medium(12, Kind::audio)};
    // The list order differs from the numbers: the still 5 stands first and so is primary whenever
    // it is selected, and cue 1 comes ahead of 2 and 3.
    project.cues = {test::cue(5, 10), test::cue(1, 12), test::cue(2, 11), test::cue(3, 11)};
    // Index 1 is cue 1. The other cues keep the default volume, which the tests below rely on
    // being 1.0.
    project.cues[1].volume = 0.5;
    return project;
}

// Where the slider's handle sits for a value, in the slider's coordinates.
QPoint audioHandleCentre(QSlider* slider, int value)
{
    QStyleOptionSlider option;
    // initFrom fills in what widgets have in common, such as rect, state and palette. The slider's
    // own fields have to follow by hand, or the style would place the handle in a default range.
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    // The option carries the asked-for value and not the slider's current one, so a position can
    // be worked out without moving the slider.
    option.sliderPosition = value;
    option.sliderValue = value;
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    return handle.center();
}

class InspectorAudioTabTest : public test::InspectorTabFixture {
protected:
    InspectorAudioTabTest()
    {
        open(audioProject(), InspectorTab::audio);
    }

    InspectorAudioTab* tab() const { return panel->audioTab(); }
    // Changes a cue from outside the tab: the whole project is copied, edited and set again. The
    // tab has to learn of it through the project, as with an undo. A number without a cue sets the
    // project back unchanged.
    void setVolume(int n, double volume)
    {
        Project changed = project->project();
        for (Cue& item : changed.cues) {
            if (item.id == uuid(n)) {
                item.volume = volume;
            }
        }
        project->setProject(changed);
    }

};

// The case 0.005 tells the rounding rules apart: times 100 it is 0.5, which becomes 1, where
// rounding to the even neighbour would give 0. 0.0049 is 0.49 and stays 0; 0.375 is 37.5 and
// becomes 38.
TEST(InspectorAudioPercentTest, RoundsHalvesAwayFromZero)
{
    const struct {
        double volume;
        const char* text;
    } cases[] = {{0.5, "50 %"}, {0.005, "1 %"}, {0.0049, "0 %"}, {0.0, "0 %"}, {1.0, "100 %"}, {0.375, "38 %"},
        {0.8, "80 %"}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.volume);
        EXPECT_EQ(InspectorAudioTab::percentText(item.volume), QString::fromUtf8(item.text));
    }
}

TEST_F(InspectorAudioTabTest, TheSliderShowsThePrimaryCuesVolumeInPercent)
{
    const struct {
        double volume;
        int position;
        const char* text;
    } cases[] = {{0.5, 50, "50 %"}, {0.005, 1, "1 %"}, {1.0, 100, "100 %"}};
    // Cue 1 stands before cue 3 in the list, so its volume fills the slider.
    panel->setSelection(test::ids({1, 3}));
    ASSERT_EQ(panel->shownTab(), InspectorTab::audio);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.volume);
        // The selection stays as it is, so the slider has to follow the project change itself.
        setVolume(1, item.volume);
        EXPECT_EQ(tab()->volumeSlider()->value(), item.position);
        EXPECT_EQ(tab()->volumeText()->text(), QString::fromUtf8(item.text));
    }
    // Showing a value sends nothing back.
    EXPECT_EQ(cue(3).volume, 1.0);
}

TEST_F(InspectorAudioTabTest, DraggingSendsOneEditPerValuePassedAsOneUndoStep)
{
    panel->setSelection(test::ids({3, 1, 2}));
    panel->show();
    // The handle positions below come from the slider's real geometry, so the window has to be
    // laid out and exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    QSlider* slider = tab()->volumeSlider();
    ASSERT_EQ(slider->value(), 50);
    const int stepsBefore = int(project->undo().stack().count());
    std::vector<double> sent;
    // Index 1 is cue 1, the primary cue. Each project change is recorded, so a value sent twice
    // would show up as a repeat.
    QObject::connect(project.get(), &OpenProject::projectChanged, slider,
        [&sent](const Project& changed) { sent.push_back(changed.cues[1].volume); });

    const QPoint from = audioHandleCentre(slider, 50);
    const QPoint to = audioHandleCentre(slider, 37);
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_TRUE(sent.empty()) << "pressing the handle is no edit";
    // Both ends are included, so the last move already reaches the pixel of 37 and the release at
    // that spot has no new value to bring.
    for (int x = from.x(); x >= to.x(); --x) {
        QTest::mouseMove(slider, QPoint(x, from.y()));
    }
    const std::size_t whileDragging = sent.size();
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, to);

    EXPECT_EQ(sent.size(), whileDragging) << "releasing the handle is no edit";
    // Moved a pixel at a time over a slider wider than its 100 values: every
    // value from 49 down to 37 is passed.
    ASSERT_GE(slider->width(), 100);
    // The values 49 down to 37 are 49 - 37 + 1 = 13 edits.
    ASSERT_EQ(sent.size(), 13u);
    EXPECT_DOUBLE_EQ(sent.front(), 0.49);
    EXPECT_DOUBLE_EQ(sent.back(), 0.37);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        EXPECT_LT(sent[i], sent[i - 1]) << "every value is sent once";
    }
    // Cues 2 and 3 started at 1.0 and not at 0.5: the edit sets the value outright and does not
    // shift each cue by the distance dragged.
    for (int n : {1, 2, 3}) {
        EXPECT_DOUBLE_EQ(cue(n).volume, 0.37);
    }
    EXPECT_EQ(tab()->volumeText()->text(), QStringLiteral("37 %"));
    // The 13 edits of one drag are merged, so a single undo takes the whole drag back.
    EXPECT_EQ(int(project->undo().stack().count()), stepsBefore + 1);
}

TEST_F(InspectorAudioTabTest, AStillBeforeASoundShowsTheLevelTheEditsChange)
{
    panel->setSelection(test::ids({5, 1}));
    ASSERT_EQ(panel->shownTab(), InspectorTab::audio);
    QSlider* slider = tab()->volumeSlider();
    // The still is primary, but the slider shows the 0.5 of the sound behind it and not the
    // still's own 1.0.
    EXPECT_EQ(slider->value(), 50);
    // Setting the value from code counts as an edit just as a drag does. It passes over the still,
    // which keeps 1.0.
    slider->setValue(42);
    EXPECT_DOUBLE_EQ(cue(1).volume, 0.42);
    EXPECT_DOUBLE_EQ(cue(5).volume, 1.0);
    EXPECT_EQ(tab()->volumeSlider()->value(), 42);
    EXPECT_EQ(tab()->volumeText()->text(), QStringLiteral("42 %"));
    tab()->muteSwitch()->click();
    EXPECT_TRUE(cue(1).isMuted);
    EXPECT_TRUE(tab()->muteSwitch()->isChecked());
    EXPECT_FALSE(tab()->volumeSlider()->isEnabled());
    // The note goes by the primary cue, a still.
    EXPECT_FALSE(tab()->isRowShown(tab()->soundNote()));
}

TEST_F(InspectorAudioTabTest, MutedCuesKeepTheirVolumeSliderStill)
{
    Project muted = project->project();
    for (Cue& item : muted.cues) {
        item.isMuted = true;
    }
    project->setProject(muted);
    panel->setSelection(test::ids({1, 2, 3}));
    EXPECT_FALSE(tab()->volumeSlider()->isEnabled());
    EXPECT_FALSE(tab()->volumeText()->isEnabled());
    // Muting locks the volume alone; the fades can still be edited.
    EXPECT_TRUE(tab()->fadeInField()->isEnabled());
    EXPECT_TRUE(tab()->fadeOutField()->isEnabled());
    ASSERT_TRUE(tab()->muteSwitch()->isEnabled());
    EXPECT_TRUE(tab()->muteSwitch()->isChecked());
    EXPECT_EQ(tab()->muteSwitch()->text(), QStringLiteral("Stumm"));

    // The switch is on because the cues are muted, so one click turns it off for all three.
    tab()->muteSwitch()->click();
    for (int n : {1, 2, 3}) {
        EXPECT_FALSE(cue(n).isMuted);
    }
    EXPECT_TRUE(tab()->volumeSlider()->isEnabled());
    EXPECT_TRUE(tab()->volumeText()->isEnabled());
}

TEST_F(InspectorAudioTabTest, FadesReachEverySelectedCueHeldToTheirRange)
{
    panel->setSelection(test::ids({2, 1}));
    const struct {
        const char* name;
        // A pointer to the getter lets both fields run through the same steps.
        DurationField* (InspectorAudioTab::*field)() const;
        QString text;
        double expected;
    } cases[] = {
        {"fade in", &InspectorAudioTab::fadeInField, QStringLiteral("70"), 60.0},
        {"fade out", &InspectorAudioTab::fadeOutField, QStringLiteral("2,5"), 2.5},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        auto* edit = (tab()->*item.field)()->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        // Without selecting first, the typed digits would join the text already shown. Return
        // commits the field.
        edit->selectAll();
        QTest::keyClicks(edit, item.text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ((tab()->*item.field)()->seconds(), item.expected);
    }
    for (int n : {1, 2}) {
        EXPECT_EQ(double(cue(n).fadeIn), 60.0);
        EXPECT_EQ(double(cue(n).fadeOut), 2.5);
    }
    // Cue 3 is not selected and keeps its zero fade.
    EXPECT_EQ(double(cue(3).fadeIn), 0.0);
}

TEST_F(InspectorAudioTabTest, TheNoteStandsOnlyUnderASoundCue)
{
    const struct {
        const char* name;
        QSet<QUuid> selection;
        bool showsNote;
    } cases[] = {{"a sound", test::ids({1}), true}, {"a video", test::ids({2}), false},
        {"a sound before a video", test::ids({1, 3}), true}, {"two videos", test::ids({2, 3}), false}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        panel->setSelection(item.selection);
        EXPECT_EQ(tab()->isRowShown(tab()->soundNote()), item.showsNote);
    }
    EXPECT_EQ(tab()->soundNote()->text(),
        QStringLiteral("Audio-Cues sind hörbar, sobald die Audio-Wiedergabe da ist; die Werte gelten dann schon."));
}

} // namespace
} // namespace vorlane

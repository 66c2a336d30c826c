/*
 * Exercises the timeline pane against a real engine on manually advanced time: when it repeats its
 * dry run, how clicks and outside changes affect the selection, where tooltips get their labels,
 * and which bars may be dragged while cues run. The bars come from a show and the labels from a
 * project document; both are built here and meet through ids derived from the cue names. The
 * engine and the panel each get their own equal copy of the show. Tests that need bars or their
 * rectangles show the panel first, because there is no layout before that.
 */
#include "Features/Timeline/TimelinePanel.h"

#include "Features/Timeline/TimelineChart.h"
#include "Playback/CueEngine.h"
#include "support/FakeWebArchiveUnpacker.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"
#include "support/Utf8.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using test::testID;
using test::u;

// Two outputs, a still on each and a sound; "Intro" waits 5 s before it
// comes up, so that started by hand it stays in the engine.
CueShow timelinePanelShow()
{
    // The order matters: tests change the second cue, Logo, by its index 1. Logo is moved to
    // output 2, so that two outputs and the sound give three lanes.
    test::ShowBuilder builder(2);
    builder.image(u("Intro"), 8.0).wait = 5.0;
    builder.image(u("Logo"), 4.0).outputID = builder.output(2);
    builder.sound(u("Musik"), 6.0);
    return builder.show();
}

// The project the labels come from: the show's cues, numbered.
ProjectDocument timelinePanelDocument()
{
    ProjectDocument document;
    int number = 1;
    for (const QString& name : {u("Intro"), u("Logo"), u("Musik")}) {
        // The id has to be the one the show builder gives the same name, otherwise the panel finds
        // no label for the bar.
        Cue cue(testID(name), QString::number(number++), std::nullopt, std::nullopt);
        cue.name = name;
        document.project.cues.push_back(cue);
    }
    return document;
}

class TimelinePanelTest : public ::testing::Test {
protected:
    TimelinePanelTest()
    {
        engine.load(timelinePanelShow(), std::nullopt);
        // The binding reads and replaces the fixture's own document, so an edit made through the
        // panel would be seen by later reads.
        DocumentBinding binding{[this]() -> const ProjectDocument& { return document; },
            [this](ProjectDocument changed) { document = std::move(changed); }};
        panel = std::make_unique<TimelinePanel>(
            TimelinePanel::Context{binding, [] { return std::optional<QString>(); }, engine, nullptr, unpacker},
            std::make_shared<const CueShow>(timelinePanelShow()));
        panel->resize(900, 300);
    }

    // A failed ASSERT leaves only this helper, not the calling test. The helper can be called
    // again after hide() to bring the panel back.
    void showPanel()
    {
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    }

    test::FakeWebArchiveUnpacker unpacker;
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    ProjectDocument document = timelinePanelDocument();
    // Declared last and so destroyed first, while the engine, unpacker and document it refers to
    // still exist.
    std::unique_ptr<TimelinePanel> panel;
};

TEST_F(TimelinePanelTest, RunsTheDryRunWhenFirstShownAndForDifferentShowsOnly)
{
    EXPECT_EQ(panel->dryRunCount(), 0);
    EXPECT_FALSE(panel->timelineLayout());
    showPanel();
    EXPECT_EQ(panel->dryRunCount(), 1);
    ASSERT_TRUE(panel->timelineLayout());
    EXPECT_EQ(panel->timelineLayout()->lanes.size(), 3U);
    EXPECT_EQ(panel->timeline().bars.size(), 3U);

    // A new pointer to an equal show must not count as a change, so shows have to be compared by
    // content. The repaint runs at once and would bring out a dry run put off until painting.
    panel->setShow(std::make_shared<const CueShow>(timelinePanelShow())); // equal
    panel->chart()->viewport()->repaint();
    EXPECT_EQ(panel->dryRunCount(), 1);

    CueShow changed = timelinePanelShow();
    changed.cues[1].duration = 20.0;
    panel->setShow(std::make_shared<const CueShow>(changed));
    EXPECT_EQ(panel->dryRunCount(), 2);
    EXPECT_EQ(panel->timeline().bar(testID(u("Logo")))->end, panel->timeline().bar(testID(u("Logo")))->start + 20.0);
}

TEST_F(TimelinePanelTest, HiddenPaneRunsAChangedShowOnlyWhenShownAgain)
{
    showPanel();
    panel->hide();
    CueShow changed = timelinePanelShow();
    // Two changes while hidden cost a single run on showing, and that run uses the last one, 30 s
    // rather than 20 s.
    changed.cues[1].duration = 20.0;
    panel->setShow(std::make_shared<const CueShow>(changed));
    changed.cues[1].duration = 30.0;
    panel->setShow(std::make_shared<const CueShow>(changed));
    EXPECT_EQ(panel->dryRunCount(), 1);
    showPanel();
    EXPECT_EQ(panel->dryRunCount(), 2);
    EXPECT_EQ(panel->timeline().bar(testID(u("Logo")))->end, panel->timeline().bar(testID(u("Logo")))->start + 30.0);
    // Hiding and showing with an unchanged show does not run it again.
    panel->hide();
    showPanel();
    EXPECT_EQ(panel->dryRunCount(), 2);
}

TEST_F(TimelinePanelTest, HintNamesTheLinuxKeys)
{
    EXPECT_EQ(panel->hint()->text(),
        u("Simulation ab dem ersten Cue, jedes GO sofort · Balken ziehen verschiebt den Cue, Medien auf eine "
          "Spur ziehen legt einen an (Alt oder Strg: ohne Einrasten)"));
}

TEST_F(TimelinePanelTest, ClickSelectsExactlyTheBarsCue)
{
    showPanel();
    // Two other cues are selected beforehand, which proves that the click replaces the selection
    // instead of adding to it. The spy comes after this call and so counts only what follows.
    panel->setSelection({testID(u("Logo")), testID(u("Musik"))});
    QSignalSpy changes(panel.get(), &TimelinePanel::selectionChanged);
    TimelineChart& chart = *panel->chart();
    const QRectF bar = *chart.itemRect(panel->timeline().bar(testID(u("Intro")))->id());
    // The bar's rectangle is in chart coordinates, while the mouse event goes to the viewport,
    // hence the conversion.
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.viewportPoint(bar.center()).toPoint());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes[0][0].value<QSet<QUuid>>(), QSet<QUuid>{testID(u("Intro"))});
    EXPECT_EQ(panel->selection(), QSet<QUuid>{testID(u("Intro"))});
    // Set from outside, the selection is not reported back.
    panel->setSelection({});
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(TimelinePanelTest, TooltipsUseTheProjectsCueLabels)
{
    showPanel();
    TimelineChart& chart = *panel->chart();
    const TimelineBar& bar = *panel->timeline().bar(testID(u("Intro")));
    const QRectF rect = *chart.itemRect(bar.id());
    // The end is the 5 s wait plus the 8 s duration, 13 s. The number and name come from the
    // document.
    EXPECT_EQ(chart.helpText(chart.viewportPoint(rect.center())), u("Cue 1 Intro: 0:00.00 – 0:13.00"));
}

TEST_F(TimelinePanelTest, RunningCuesAreLockedUntilTheyEndWithoutANewDryRun)
{
    showPanel();
    const QUuid intro = testID(u("Intro"));
    // Copies of the bars, asked about again and again below: the answer changes with the engine's
    // running cues and not with the bar.
    const TimelineBar introBar = *panel->timeline().bar(intro);
    const TimelineBar logoBar = *panel->timeline().bar(testID(u("Logo")));
    EXPECT_TRUE(panel->dragContext().canDrag(introBar));

    // No time passes here, so the cue is still in its 5 s wait, and that already counts as running
    // and locks its bar.
    engine.start(intro);
    ASSERT_TRUE(engine.running().contains(intro));
    EXPECT_FALSE(panel->dragContext().canDrag(introBar));
    EXPECT_TRUE(panel->dragContext().canDrag(logoBar));
    // The chart holds a drag context of its own, which is checked after a repaint, separately from
    // the panel's.
    panel->chart()->viewport()->repaint();
    EXPECT_FALSE(panel->chart()->dragContext().canDrag(introBar));

    engine.stop(intro);
    // Virtual time has to move on after the stop before the cue is expected to be gone from the
    // running ones.
    scheduler.advance(1.0);
    ASSERT_FALSE(engine.running().contains(intro));
    EXPECT_TRUE(panel->dragContext().canDrag(introBar));
    panel->chart()->viewport()->repaint();
    EXPECT_TRUE(panel->chart()->dragContext().canDrag(introBar));
    EXPECT_EQ(panel->dryRunCount(), 1);
}

} // namespace
} // namespace vorlane

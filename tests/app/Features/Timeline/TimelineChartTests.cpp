/*
 * Checks the timeline chart's geometry, painting, clicks, tooltips and scrolling by laying out
 * small hand-made timelines and reading the widget back. A test fills a ShowTimeline with bars,
 * loops or GO times, hands it to show(), then asks the chart for its scale, item rectangles or
 * help text, or grabs the viewport as an image. Positions are written in content pixels, with the
 * ruler in the top 18 and lanes of 26 below it. viewportPoint() turns them into viewport
 * coordinates, which differ once the chart is scrolled.
 */
#include "Features/Timeline/TimelineChart.h"

#include "Features/Timeline/TimelineRuler.h"
#include "Model/OutputDefinition.h"
#include "UI/Theme.h"
#include "app/Features/Timeline/TimelineTestBars.h"
#include "support/EditingProjects.h"
#include "support/Utf8.h"

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;

// Names count from 1 and ids from 50, so index 0 gives "Ausgang 1" with id 50.
std::vector<OutputDefinition> timelineChartOutputs(int count)
{
    std::vector<OutputDefinition> outputs;
    for (int index = 0; index < count; ++index) {
        outputs.emplace_back(test::uuid(50 + index), u("Ausgang %1").arg(index + 1));
    }
    return outputs;
}

// The chart laid out with its time area `available` pixels wide.
class TimelineChartTest : public ::testing::Test {
protected:
    // The label column is added on top of `available`, so the viewport itself gets that width. The
    // height of 300 does not stick: the chart settles at what its lanes need, 70 for one output. A
    // failed ASSERT leaves only this function, and the calling test still runs on.
    void show(const ShowTimeline& timeline, int outputs, int available)
    {
        chart.setTimelineLayout(TimelineLayout(timeline, timelineChartOutputs(outputs)));
        chart.resize(int(TimelineChart::labelWidth) + available, 300);
        chart.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    }

    QImage grabViewport() { return chart.viewport()->grab().toImage(); }

    TimelineChart chart;
};

TEST_F(TimelineChartTest, OneOutputWithoutCuesHasTwoLanesAndSeventyPixels)
{
    show({}, 1, 612);
    const TimelineLayout& layout = chart.timelineLayout();
    ASSERT_EQ(layout.lanes.size(), 2U);
    EXPECT_EQ(layout.lanes[1].name, u("Ton"));
    EXPECT_EQ(TimelineChart::laneHeight(layout.lanes[0]), 26.0);
    // 18 for the ruler plus two lanes of 26 make 70.
    EXPECT_EQ(TimelineChart::contentHeight(layout), 70.0);
    // Even without cues the layout spans 30 seconds, so the scale never divides by an empty length
    // here.
    EXPECT_EQ(layout.length, 30.0);
    EXPECT_EQ(chart.height(), 70);
    EXPECT_EQ(chart.viewport()->height(), 70);
}

TEST_F(TimelineChartTest, ThirtySecondsFillTheAvailableWidthWithoutScrolling)
{
    show({}, 1, 612);
    EXPECT_EQ(chart.viewport()->width(), 612);
    // 12 of the 612 pixels stay free behind the time area, which leaves 600 for 30 seconds, or 20
    // pixels a second.
    EXPECT_EQ(chart.scale(), (TrimScale{30.0, 600.0}));
    EXPECT_EQ(chart.horizontalScrollBar()->maximum(), 0);
}

TEST_F(TimelineChartTest, HundredSecondsTakeTwelvePixelsEachAndScroll)
{
    ShowTimeline timeline;
    // The length ends five seconds after the last GO, 95 + 5 = 100. Squeezed into 600 pixels that
    // would be 6 a second, so the minimum of 12 applies and the chart grows to 1200.
    timeline.goTimes = {0.0, 95.0};
    show(timeline, 1, 612);
    ASSERT_EQ(chart.timelineLayout().length, 100.0);
    EXPECT_EQ(chart.scale().width, 1200.0);
    EXPECT_GT(chart.horizontalScrollBar()->maximum(), 0);
    EXPECT_TRUE(chart.horizontalScrollBar()->isVisible());
    // The scroll bar sits below the lanes and takes none of their height.
    EXPECT_EQ(chart.viewport()->height(), 70);
}

TEST_F(TimelineChartTest, TenLanesShowTwoHundredTwentyPixelsAndScroll)
{
    show({}, 9, 612);
    // Nine outputs and the sound lane are ten lanes: 18 + 10 * 26 = 278. The viewport stops at 220
    // and the other 58 pixels become the scroll range.
    EXPECT_EQ(TimelineChart::contentHeight(chart.timelineLayout()), 278.0);
    EXPECT_EQ(chart.viewport()->height(), 220);
    EXPECT_EQ(chart.verticalScrollBar()->maximum(), 58);
}

TEST_F(TimelineChartTest, FifthOutputTakesTheFirstColourAndSoundItsOwn)
{
    show({}, 6, 612);
    const auto& lanes = chart.timelineLayout().lanes;
    EXPECT_EQ(TimelineChart::color(lanes[4]), TimelineChart::color(lanes[0]));
    EXPECT_NE(TimelineChart::color(lanes[1]), TimelineChart::color(lanes[0]));
    // With six outputs at indices 0 to 5, the sound lane is index 6.
    EXPECT_EQ(TimelineChart::color(lanes[6]), Theme::audioLane());
}

TEST_F(TimelineChartTest, BarSitsAtItsStartWithItsSegmentsPainted)
{
    ShowTimeline timeline;
    timeline.bars.push_back(test::timelineBar(1, 2, 3, 8, 8));
    show(timeline, 1, 612);
    const std::optional<QRectF> rect = chart.itemRect(timeline.bars[0].id());
    ASSERT_TRUE(rect);
    // At 20 pixels a second the start at 2 gives x = 40, and the six seconds up to 8 give a width
    // of 120. The bar is 18 high and sits 2 pixels below the top of its lane.
    EXPECT_EQ(*rect, QRectF(40, 18 + 2, 120, 18));

    const QImage image = grabViewport();
    const QColor lane = TimelineChart::color(chart.timelineLayout().lanes[0]);
    // The three samples lie at 2.5, 7.5 and 15 seconds: in the wait between 2 and 3, in the
    // running time between 3 and 8, and past the end of the bar.
    const QColor wait = image.pixelColor(50, 29);
    const QColor duration = image.pixelColor(150, 24);
    const QColor empty = image.pixelColor(300, 29);
    // The running time is nearly the lane colour; the wait only a tint of it.
    EXPECT_NEAR(duration.red(), lane.red(), 40);
    EXPECT_NEAR(duration.green(), lane.green(), 40);
    EXPECT_NEAR(duration.blue(), lane.blue(), 40);
    EXPECT_NE(wait, duration);
    EXPECT_NE(wait, empty);
}

TEST_F(TimelineChartTest, ClickOnABarOrABandReportsItsCueOrGroup)
{
    ShowTimeline timeline;
    timeline.bars.push_back(test::timelineBar(1, 2, 3, 8, 8));
    TimelineLoop loop;
    loop.groupID = test::uuid(20);
    loop.lane = TimelineLane::audio();
    loop.start = 10.0;
    loop.mode = CueGroup::Loop{};
    timeline.loops.push_back(loop);
    show(timeline, 1, 612);
    QSignalSpy clicks(&chart, &TimelineChart::itemClicked);

    // The clicks land at 5 seconds on the bar, at 15 seconds in the sound lane, which spans y 44
    // to 70 and whose loop starts at 10, and at 1 second, before the bar begins. The third adds no
    // signal, hence the count of two.
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.viewportPoint({100, 29}).toPoint());
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.viewportPoint({300, 55}).toPoint());
    QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, chart.viewportPoint({20, 29}).toPoint()); // nothing
    ASSERT_EQ(clicks.count(), 2);
    EXPECT_EQ(clicks[0][0].value<QUuid>(), test::uuid(1));
    EXPECT_EQ(clicks[1][0].value<QUuid>(), test::uuid(20));
}

TEST_F(TimelineChartTest, TooltipsNameItemsAndGoMarks)
{
    ShowTimeline timeline;
    timeline.bars.push_back(test::timelineBar(1, 5, 5, std::nullopt, std::nullopt));
    timeline.goTimes = {0.0};
    chart.setCueLabels([](const QUuid&) { return u("<b>Cue 1</b>"); });
    show(timeline, 1, 612);
    // A bar without an end shows "…" in place of its end time. The label comes back unescaped
    // here; escaping happens only when the tooltip is shown.
    EXPECT_EQ(chart.helpText(chart.viewportPoint({150, 29})), u("<b>Cue 1</b>: 0:05.00 – …"));
    EXPECT_EQ(chart.helpText(chart.viewportPoint({2, 15})), u("GO bei 0:00.00"));
    EXPECT_EQ(chart.helpText(chart.viewportPoint({300, 5})), QString());
}

// A cue named like markup must show its name, not bold text.
TEST_F(TimelineChartTest, TooltipShowsProjectTextsAsPlainText)
{
    ShowTimeline timeline;
    timeline.bars.push_back(test::timelineBar(1, 5, 5, std::nullopt, std::nullopt));
    chart.setCueLabels([](const QUuid&) { return u("<b>Cue 1</b>"); });
    show(timeline, 1, 612);
    const QPoint point = chart.viewportPoint({150, 29}).toPoint();
    // A real help event goes through the chart's own event handling, which calling helpText()
    // would bypass.
    QHelpEvent help(QEvent::ToolTip, point, chart.viewport()->mapToGlobal(point));
    QApplication::sendEvent(chart.viewport(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(u("&lt;b&gt;Cue 1&lt;/b&gt;")));
    // The tooltip is shared by the whole application, so it is hidden before another test can find
    // it.
    QToolTip::hideText();
}

TEST_F(TimelineChartTest, LabelsAreAskedOnceForBarsOnScreen)
{
    ShowTimeline timeline;
    for (int n = 0; n < 100; ++n) {
        timeline.bars.push_back(test::timelineBar(n + 1, 10.0 * n, 10.0 * n, 10.0 * n + 10, 10.0 * n + 10));
    }
    QList<QUuid> asked;
    chart.setCueLabels([&](const QUuid& id) {
        asked.append(id);
        return u("Cue");
    });
    // The label callback is set before this call because showing the chart may already paint and
    // ask for labels.
    show(timeline, 1, 612);
    grabViewport();
    grabViewport();
    // 612 pixels at 12 a second show about 51 of 1005 seconds: six bars.
    EXPECT_GE(asked.size(), 5);
    EXPECT_LE(asked.size(), 7);
    // No id may appear twice although the viewport was painted at least twice, so a label has to
    // be kept between paints.
    EXPECT_EQ(QSet<QUuid>(asked.begin(), asked.end()).size(), asked.size());
}

// 400 stills of an hour each: 1,440,005 seconds at 12 pixels a second make a
// chart of 17.3 million pixels, beyond what any widget may be wide.
TEST_F(TimelineChartTest, ChartOfFourHundredHoursPaintsToItsEnd)
{
    ShowTimeline timeline;
    for (int n = 0; n < 400; ++n) {
        const double start = 3600.0 * n;
        timeline.bars.push_back(test::timelineBar(n + 1, start, start, start + 3600, start + 3600));
        timeline.goTimes.push_back(start);
    }
    show(timeline, 1, 612);
    EXPECT_GT(chart.scale().width, 17'000'000.0);
    chart.horizontalScrollBar()->setValue(chart.horizontalScrollBar()->maximum());
    const QImage image = grabViewport();
    const QColor lane = TimelineChart::color(chart.timelineLayout().lanes[0]);
    // The last bar runs up to 60 pixels before the trailing space.
    const QColor last = image.pixelColor(612 - 12 - 60 - 100, 24);
    // The sample is at x = 440, 100 pixels left of the last bar's end at 540. It fails if painting
    // breaks down at content positions above 17 million.
    EXPECT_NEAR(last.red(), lane.red(), 40);
    EXPECT_NEAR(last.green(), lane.green(), 40);
    const std::optional<QRectF> rect = chart.itemRect(timeline.bars.back().id());
    ASSERT_TRUE(rect);
    EXPECT_NEAR(rect->right(), chart.scale().x(1'440'000.0), 1e-6);
    // The bar is 43,200 pixels wide, so its centre lies far left of the viewport and helpText()
    // must still find it. 399 hours are 23940 minutes. No label callback is set, so the text
    // starts at the colon.
    EXPECT_EQ(chart.helpText(chart.viewportPoint({rect->center().x(), 29})), u(": 23940:00.00 – 24000:00.00"));
}

} // namespace
} // namespace vorlane

/*
 * Checks the arithmetic of dragging a timeline bar without a widget. A drag is built from a bar
 * and a press point, fed pointer positions through move() and closed with end(); the context
 * supplies the timeline to snap to and the callbacks for highlights and the final move. Pixel
 * distances become seconds through the scale, so the expected times follow from the press point,
 * the bar's come-up time of 4.0 and the seconds per pixel. The last tests ask the context directly
 * which bars may be dragged and where a drop lands.
 */
#include "Features/Timeline/TimelineBarDrag.h"

#include "app/Features/Timeline/TimelineTestBars.h"
#include "support/EditingProjects.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorlane {
namespace {

using test::u;

TimelineBar barDragBar(int cue, double start, std::optional<double> appear, std::optional<double> end)
{
    return test::timelineBar(cue, start, appear, end, end);
}

// Cue 1 starts at 3.0, comes up at 4.0 and ends at 5.45; the other bars
// are the case's.
TimelineDragContext barDragContext(std::vector<TimelineBar> others, std::vector<double> goTimes = {})
{
    // Cue 1's bar goes in first: the tests drag bars.front(), and which bar of a cue comes first
    // decides whether it can be dragged.
    ShowTimeline timeline;
    timeline.bars.push_back(barDragBar(1, 3.0, 4.0, 5.45));
    for (TimelineBar& bar : others) {
        timeline.bars.push_back(std::move(bar));
    }
    timeline.goTimes = std::move(goTimes);
    TimelineDragContext context;
    context.timeline = std::make_shared<const ShowTimeline>(std::move(timeline));
    return context;
}

// The target after one step of `pixels` to the right.
double barDragTarget(const TimelineDragContext& context, double pixels, bool freely, TrimScale scale = {30.0, 600.0})
{
    TimelineBarDrag drag(context.timeline->bars.front(), QPointF(100.0, 10.0), 0.0);
    EXPECT_TRUE(drag.move(QPointF(100.0 + pixels, 10.0), context, scale, freely, {}));
    // -1 stands for no target. It can't pass for a real one here, since targets stop at 0.
    return drag.target().value_or(-1.0);
}

// pixels is counted from the press point; expected is the new come-up time in seconds, compared
// exactly.
struct BarDragCase {
    const char* name;
    double pixels;
    bool freely;
    std::vector<TimelineBar> others;
    std::vector<double> goTimes;
    double expected;
};

class TimelineBarDragSnapTest : public ::testing::TestWithParam<BarDragCase> {};

// 600 pixels for 30 s: 0.05 s a pixel, snapping within 0.3 s.
TEST_P(TimelineBarDragSnapTest, LandsWhereTheRuleSays)
{
    const BarDragCase& c = GetParam();
    EXPECT_EQ(barDragTarget(barDragContext(c.others, c.goTimes), c.pixels, c.freely), c.expected);
}

// 32 pixels are 1.6 s and carry the come-up point from 4.0 to 5.6. The other cue's end at 5.4 is
// 0.2 s away and the GO time at 5.5 is 0.1 s away, so both catch it; a start at 6.1 is 0.5 s away
// and doesn't. 5000 pixels to the left would give -246 and are held at 0.
INSTANTIATE_TEST_SUITE_P(Cases, TimelineBarDragSnapTest,
    ::testing::Values(BarDragCase{"AltOrCtrlRoundsToATenth", 32.0, true, {barDragBar(2, 0.0, 0.0, 5.4)}, {}, 5.6},
        BarDragCase{"OtherCuesEndIsNear", 32.0, false, {barDragBar(2, 0.0, 0.0, 5.4)}, {}, 5.4},
        BarDragCase{"GoTimeIsATarget", 32.0, false, {}, {5.5}, 5.5},
        BarDragCase{"NearestTargetHalfASecondAway", 32.0, false, {barDragBar(2, 6.1, 6.1, 9.0)}, {}, 5.6},
        BarDragCase{"ThirtyPixelsWithoutTarget", 30.0, false, {}, {}, 5.5},
        // Its own end at 5.45 would be within reach.
        BarDragCase{"OwnEdgesAreNoTargets", 30.0, false, {}, {}, 5.5},
        BarDragCase{"FarLeftIsZero", -5000.0, false, {}, {}, 0.0},
        BarDragCase{"FarLeftFreelyIsZero", -5000.0, true, {}, {}, 0.0}),
    [](const ::testing::TestParamInfo<BarDragCase>& info) { return std::string(info.param.name); });

TEST(TimelineBarDragTest, OfTwoEquallyNearTargetsTheEarlierWins)
{
    // 1/16 s a pixel, so that every time here is exact: 16 pixels make 5.0.
    const TimelineDragContext context
        = barDragContext({barDragBar(2, 0.0, 0.0, 5.25), barDragBar(3, 0.0, 0.0, 4.75)});
    // Both ends lie 0.25 s, or 4 pixels, from 5.0. The later one is listed first, so the result
    // comes from the time and not from the order of the bars.
    EXPECT_EQ(barDragTarget(context, 16.0, false, TrimScale{32.0, 512.0}), 4.75);
}

TEST(TimelineBarDragTest, BecomesADragAtThreePixelsAndSelectsOnlyOnTheFirstStep)
{
    const TimelineDragContext context = barDragContext({});
    TimelineBarDrag drag(context.timeline->bars.front(), QPointF(100.0, 10.0), 0.0);
    std::vector<QUuid> selected;
    const auto select = [&](const QUuid& id) { selected.push_back(id); };
    const TrimScale scale{30.0, 600.0};
    EXPECT_FALSE(drag.move(QPointF(102.0, 12.0), context, scale, false, select)); // 2.8 pixels
    EXPECT_FALSE(drag.isDragging());
    // The distance is measured in both directions and exactly 3 pixels are enough. This step goes
    // straight down, so the drag begins while the target is still the bar's own 4.0.
    EXPECT_TRUE(drag.move(QPointF(100.0, 13.0), context, scale, false, select));
    EXPECT_EQ(drag.target(), 4.0);
    EXPECT_TRUE(drag.move(QPointF(140.0, 13.0), context, scale, false, select));
    EXPECT_EQ(drag.target(), 6.0);
    EXPECT_EQ(selected, std::vector<QUuid>{test::uuid(1)});
}

TEST(TimelineBarDragTest, HighlightsTheReferenceOnlyWhenItChangesAndClearsItAtTheEnd)
{
    TimelineDragContext context = barDragContext({});
    std::vector<std::optional<QUuid>> highlights;
    std::vector<std::pair<QUuid, double>> moves;
    // Cue 7 started at 2.0 is the reference from 5.0 on.
    context.parallelReference = [](const QUuid&, double time) -> std::optional<TimelineReference> {
        if (time < 5.0) {
            return std::nullopt;
        }
        return TimelineReference{test::uuid(7), 2.0};
    };
    context.onHighlight = [&](std::optional<QUuid> id) {
        highlights.push_back(id);
        // Written back into the context, so that the next step is handed the highlight the last
        // one asked for.
        context.highlightedCueID = id;
    };
    context.onMove = [&](const QUuid& id, double time, const ShowTimeline&) { moves.emplace_back(id, time); };
    const TrimScale scale{30.0, 600.0};
    TimelineBarDrag drag(context.timeline->bars.front(), QPointF(100.0, 10.0), 0.0);
    drag.move(QPointF(110.0, 10.0), context, scale, true, {});
    EXPECT_TRUE(highlights.empty());
    EXPECT_EQ(drag.labelText(), u("0:04.50"));
    // 10 pixels gave 4.5, before the reference applies. 32 pixels give 5.6 and bring in cue 7; 40
    // give 6.0 with the same cue, so no second highlight is reported. The label then adds the
    // distance to the reference, 6.0 - 2.0 = 4.0.
    drag.move(QPointF(132.0, 10.0), context, scale, true, {});
    drag.move(QPointF(140.0, 10.0), context, scale, true, {});
    EXPECT_EQ(highlights, (std::vector<std::optional<QUuid>>{test::uuid(7)}));
    EXPECT_EQ(drag.referenceStart(), 2.0);
    EXPECT_EQ(drag.labelText(), u("0:06.00 · +0:04.00"));

    drag.end(context);
    EXPECT_EQ(highlights, (std::vector<std::optional<QUuid>>{test::uuid(7), std::nullopt}));
    ASSERT_EQ(moves.size(), 1U);
    EXPECT_EQ(moves[0], std::make_pair(test::uuid(1), 6.0));
    EXPECT_FALSE(drag.isDragging());
    EXPECT_FALSE(drag.referenceStart());
    EXPECT_TRUE(drag.labelText().isEmpty());
}

TEST(TimelineBarDragTest, ReleasedAtItsOwnComeUpTimeMovesNothing)
{
    TimelineDragContext context = barDragContext({});
    int moves = 0;
    int highlights = 0;
    context.onMove = [&](const QUuid&, double, const ShowTimeline&) { ++moves; };
    context.onHighlight = [&](std::optional<QUuid>) { ++highlights; };
    TimelineBarDrag drag(context.timeline->bars.front(), QPointF(100.0, 10.0), 0.0);
    drag.move(QPointF(160.0, 10.0), context, {30.0, 600.0}, true, {});
    drag.move(QPointF(100.0, 10.0), context, {30.0, 600.0}, true, {});
    // The first step went out to 7.0 and the second came back to 4.0, where the bar already is, so
    // no move is reported. The highlight is cleared even though none was set.
    drag.end(context);
    EXPECT_EQ(moves, 0);
    EXPECT_EQ(highlights, 1); // the clearing at the end
}

TEST(TimelineBarDragTest, TheWholeBarMovesAndItsLabelStartsAtTheComeUpPoint)
{
    const TimelineDragContext context = barDragContext({});
    const TrimScale scale{30.0, 600.0};
    TimelineBarDrag drag(context.timeline->bars.front(), QPointF(100.0, 10.0), 0.0);
    EXPECT_EQ(drag.offset(scale), 0.0);
    drag.move(QPointF(140.0, 10.0), context, scale, true, {});
    // The offset is the pointer's travel of 40 pixels. The label's position adds the 20 pixels
    // between the bar's start at 3.0 and its come-up point at 4.0, which makes 60.
    EXPECT_DOUBLE_EQ(drag.offset(scale), 40.0);
    // The wait of 1 s is 20 pixels before the come-up point.
    EXPECT_DOUBLE_EQ(drag.labelX(scale), 60.0);
    // A scale that spans no time has no pixels per second; the offset is then 0 instead of a
    // division by zero.
    EXPECT_EQ(drag.offset(TrimScale{0.0, 600.0}), 0.0);
}

TEST(TimelineDragContextTest, OnlyTheFirstBarOfACueThatIsNotRunningCanBeDragged)
{
    TimelineDragContext context = barDragContext({barDragBar(1, 10.0, 10.0, 11.0), barDragBar(2, 0.0, 0.0, 2.0)});
    const std::vector<TimelineBar>& bars = context.timeline->bars;
    EXPECT_TRUE(context.canDrag(bars[0]));
    EXPECT_FALSE(context.canDrag(bars[1])); // the second pass of a loop
    EXPECT_TRUE(context.canDrag(bars[2]));
    context.lockedCueIDs = {test::uuid(2)};
    EXPECT_FALSE(context.canDrag(bars[2]));
    // A context without a timeline lets no bar be dragged.
    EXPECT_FALSE(TimelineDragContext{}.canDrag(bars[0]));
}

TEST(TimelineDragContextTest, DropsSnapToEveryBarAndGoTime)
{
    const TimelineDragContext context = barDragContext({}, {8.0});
    const TrimScale scale{30.0, 600.0};
    // 5.3 is 0.15 s from that end. In a drag of cue 1 the same edge is left out, while a drop has
    // no bar of its own to exclude.
    EXPECT_EQ(context.snapped(5.3, std::nullopt, scale, false), 5.45); // cue 1's end counts
    EXPECT_EQ(context.snapped(7.8, std::nullopt, scale, false), 8.0);
    EXPECT_EQ(context.snapped(7.8, std::nullopt, scale, true), 7.8);
    EXPECT_EQ(context.snapped(-2.0, std::nullopt, scale, false), 0.0);
}

TEST(TimelineDragContextTest, AltAndCtrlBothTurnSnappingOff)
{
    EXPECT_TRUE(TimelineDragging::snapsFreely(Qt::AltModifier));
    EXPECT_TRUE(TimelineDragging::snapsFreely(Qt::ControlModifier));
    EXPECT_TRUE(TimelineDragging::snapsFreely(Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(TimelineDragging::snapsFreely(Qt::ShiftModifier));
    EXPECT_FALSE(TimelineDragging::snapsFreely(Qt::MetaModifier));
    EXPECT_FALSE(TimelineDragging::snapsFreely(Qt::NoModifier));
}

} // namespace
} // namespace vorlane

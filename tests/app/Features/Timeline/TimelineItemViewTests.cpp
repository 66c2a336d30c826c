/*
 * Checks the static helpers that turn a timeline bar or loop into pixel widths, a title, a tooltip
 * and the id that a click selects. Two small builders make the inputs, bars for cue 1 and loops
 * for group 20, and the geometry is worked out on a scale of 30 seconds over 600 pixels. Nothing
 * is shared between the tests, so a case can be added or changed on its own.
 */
#include "Features/Timeline/TimelineItemView.h"

#include "Foundation/Uuid.h"
#include "app/Features/Timeline/TimelineTestBars.h"
#include "support/EditingProjects.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

#include <optional>

namespace vorlane {
namespace {

using test::u;

// The cue number is fixed at 1, which the selection test relies on. The shared builder takes no
// holds flag, so it is set afterwards.
TimelineBar timelineItemBar(double start, std::optional<double> appear, std::optional<double> end,
    std::optional<double> visibleUntil, bool holds = false)
{
    TimelineBar bar = test::timelineBar(1, start, appear, end, visibleUntil);
    bar.holds = holds;
    return bar;
}

// The name becomes the suffix of the generated test, so it has to be unique and made of letters,
// digits or underscores.
struct TimelineBarShapeCase {
    const char* name;
    TimelineBar bar;
    TimelineItemView::BarShape shape;
};

class TimelineBarShapeTest : public ::testing::TestWithParam<TimelineBarShapeCase> {};

// 30 seconds over 600 pixels: 20 pixels a second.
TEST_P(TimelineBarShapeTest, SegmentsFollowTheScale)
{
    const TrimScale scale{30.0, 600.0};
    EXPECT_EQ(TimelineItemView::barShape(GetParam().bar, scale), GetParam().shape);
}

// The four numbers are the left edge, then the widths from start to appear, appear to end, and end
// to visibleUntil. With start 2, appear 3 and end 8 that is 40, 20 and 100. A missing time runs to
// the chart's end: (30 - 8) * 20 = 440 for a picture still shown, (30 - 3) * 20 = 540 for a cue
// still running. Without an appear time the first width takes the whole bar, (6 - 2) * 20 = 80 or
// (30 - 2) * 20 = 560.
INSTANTIATE_TEST_SUITE_P(Bars, TimelineBarShapeTest,
    ::testing::Values(
        TimelineBarShapeCase{"allTimesSet", timelineItemBar(2, 3, 8, 8), {40, 20, 100, 0, false, false}},
        TimelineBarShapeCase{"pictureStays", timelineItemBar(2, 3, 8, 10), {40, 20, 100, 40, false, false}},
        TimelineBarShapeCase{
            "pictureStillShown", timelineItemBar(2, 3, 8, std::nullopt), {40, 20, 100, 440, true, true}},
        TimelineBarShapeCase{
            "stillRunning", timelineItemBar(2, 3, std::nullopt, std::nullopt), {40, 20, 540, 0, true, true}},
        TimelineBarShapeCase{"holds", timelineItemBar(2, 3, 8, 8, true), {40, 20, 100, 0, false, true}},
        TimelineBarShapeCase{"neverCameUp", timelineItemBar(2, std::nullopt, 6, 6), {40, 80, 0, 0, false, false}},
        TimelineBarShapeCase{"neverCameUpNorEnded", timelineItemBar(2, std::nullopt, std::nullopt, std::nullopt),
            {40, 560, 0, 0, false, false}},
        TimelineBarShapeCase{"neverCameUpButHolds", timelineItemBar(2, std::nullopt, std::nullopt, std::nullopt, true),
            {40, 560, 0, 0, false, true}},
        // A picture that left before its cue ended gives no negative segment.
        TimelineBarShapeCase{"leftEarly", timelineItemBar(2, 3, 8, 5), {40, 20, 100, 0, false, false}}),
    [](const auto& info) { return std::string(info.param.name); });

// Loops start at 5 s throughout, which is pixel 100 on the scale used here.
TimelineLoop timelineItemLoop(CueGroup::Mode mode, bool isShuffled, std::optional<double> end, bool holds = false)
{
    TimelineLoop loop;
    loop.groupID = test::uuid(20);
    loop.lane = TimelineLane::audio();
    loop.start = 5.0;
    loop.end = end;
    loop.mode = mode;
    loop.isShuffled = isShuffled;
    loop.holds = holds;
    return loop;
}

TEST(TimelineItemViewTest, LoopTitlesNameModeAndShuffling)
{
    EXPECT_EQ(TimelineItemView::loopTitle(timelineItemLoop(CueGroup::Loop{}, false, 9.0)), u("Loop"));
    EXPECT_EQ(TimelineItemView::loopTitle(timelineItemLoop(CueGroup::RepeatCount{3}, true, 9.0)),
        u("3 Durchläufe · Zufall"));
    EXPECT_EQ(TimelineItemView::loopTitle(timelineItemLoop(CueGroup::Loop{}, true, 9.0)), u("Loop · Zufall"));
}

TEST(TimelineItemViewTest, LoopBandWithoutEndReachesTheEndWithTheArrow)
{
    const TrimScale scale{30.0, 600.0};
    // Without an end the band takes the remaining (30 - 5) * 20 = 500 pixels; with an end at 9 s
    // it is 4 * 20 = 80 wide.
    EXPECT_EQ(TimelineItemView::loopShape(timelineItemLoop(CueGroup::Loop{}, false, std::nullopt), scale),
        (TimelineItemView::LoopShape{100, 500, true}));
    EXPECT_EQ(TimelineItemView::loopShape(timelineItemLoop(CueGroup::RepeatCount{2}, false, 9.0), scale),
        (TimelineItemView::LoopShape{100, 80, false}));
    // A loop that holds shows the arrow although its end is known.
    EXPECT_TRUE(TimelineItemView::loopShape(timelineItemLoop(CueGroup::RepeatCount{2}, false, 9.0, true), scale)
                    .showsArrow);
}

TEST(TimelineItemViewTest, TooltipsGiveLabelAndTimes)
{
    // An open end is written as an ellipsis instead of a time.
    EXPECT_EQ(TimelineItemView::helpText(TimelineItem::bar(timelineItemBar(5, 5, std::nullopt, std::nullopt)),
                  u("Cue 3 Intro")),
        u("Cue 3 Intro: 0:05.00 – …"));
    EXPECT_EQ(TimelineItemView::helpText(TimelineItem::bar(timelineItemBar(2, 3, 62.5, 62.5)), u("Cue 1")),
        u("Cue 1: 0:02.00 – 1:02.50"));
    // A loop's tooltip uses its own title and gives only the start, so the label can be empty and
    // the end of 9 s does not appear.
    EXPECT_EQ(TimelineItemView::helpText(TimelineItem::loop(timelineItemLoop(CueGroup::RepeatCount{3}, true, 9.0)),
                  QString()),
        u("3 Durchläufe · Zufall ab 0:05.00"));
}

TEST(TimelineItemViewTest, ClickSelectsTheCueOrTheGroup)
{
    EXPECT_EQ(TimelineItemView::selectionID(TimelineItem::bar(timelineItemBar(2, 3, 8, 8))), test::uuid(1));
    EXPECT_EQ(TimelineItemView::selectionID(TimelineItem::loop(timelineItemLoop(CueGroup::Loop{}, false, 9.0))),
        test::uuid(20));
}

} // namespace
} // namespace vorlane

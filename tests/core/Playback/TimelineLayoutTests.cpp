/*
 * Checks how a show timeline becomes lanes of rows for display. The helpers build bars and loops
 * from small numbers, the layout packs them, and numbers() turns the packed rows back into those
 * numbers so that a whole layout compares as nested lists. Packing depends on start, end and given
 * order. An open end needs the layout's length to become a span, so the length is tested as well.
 */
#include "Playback/TimelineLayout.h"

#include "support/EditingProjects.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorlane {
namespace {

using test::uuid;
using Rows = std::vector<std::vector<int>>; // item numbers per row

// Default lane of bar() and loop(). Its ID has to match the first output in
// HasOneLanePerOutputThenTheSoundLane, or those items would fall out of the layout.
const TimelineLane stage = TimelineLane::output(uuid(100));

// The end of the cue and the end of its visibility get the same value, so a test that needs them
// apart overwrites end afterwards. Without a value both stay open.
TimelineBar bar(int n, double start, std::optional<double> visibleUntil, TimelineLane lane = stage)
{
    return TimelineBar{uuid(n), lane, start, start, visibleUntil, visibleUntil};
}

TimelineLoop loop(int n, double start, std::optional<double> end, TimelineLane lane = stage)
{
    return TimelineLoop{uuid(n), lane, start, end, CueGroup::Loop{}};
}

// An item is either a bar or a loop: a null asBar() means that asLoop() may be dereferenced.
Rows numbers(const std::vector<TimelineLayout::Row>& rows)
{
    Rows result;
    for (const TimelineLayout::Row& row : rows) {
        // Added before the items are read, so a row without items stays visible as {} and {{}}
        // differs from no rows.
        result.emplace_back();
        for (const TimelineItem& item : row) {
            const TimelineBar* asBar = item.asBar();
            result.back().push_back(test::number(asBar ? asBar->cueID : item.asLoop()->groupID));
        }
    }
    return result;
}

TEST(TimelineLayoutTest, ItemsTellTheirSpanLaneAndId)
{
    TimelineBar picture = bar(1, 2.0, 9.0);
    picture.end = 6.0; // the cue ended, its picture stayed until 9
    const TimelineItem shown = TimelineItem::bar(picture);
    EXPECT_EQ(shown.start(), 2.0);
    // The span follows the picture, not the cue: 9, although the cue ended at 6.
    EXPECT_EQ(shown.end(30.0), 9.0);
    EXPECT_EQ(shown.lane(), stage);
    EXPECT_EQ(shown.id(), picture.id());
    // An open end takes the value passed in, here 30.
    EXPECT_EQ(TimelineItem::bar(bar(1, 2.0, std::nullopt)).end(30.0), 30.0);

    const TimelineItem band = TimelineItem::loop(loop(2, 4.0, 12.0, TimelineLane::audio()));
    EXPECT_EQ(band.start(), 4.0);
    EXPECT_EQ(band.end(30.0), 12.0);
    EXPECT_EQ(band.lane(), TimelineLane::audio());
    // The loop compared with lies in the stage lane and the band in the sound lane, so the ID must
    // not depend on the lane.
    EXPECT_EQ(band.id(), loop(2, 4.0, 12.0).id());
    EXPECT_EQ(TimelineItem::loop(loop(2, 4.0, std::nullopt)).end(45.0), 45.0);
}

// Items are taken by start, then by end, then in the given order, and each goes to the first row
// whose last item has ended. In the last case item 4 starts at 5, when rows one (ended at 4) and
// two (ended at 3) are both free, and it takes row one. Without items there is still one empty
// row.
TEST(TimelineLayoutTest, PacksEachItemIntoTheTopmostRowFreeAtItsStart)
{
    const struct {
        const char* name;
        std::vector<TimelineItem> items;
        Rows rows;
    } cases[] = {
        {"nothing", {}, {{}}},
        {"touching ends share a row, overlaps do not",
            {TimelineItem::bar(bar(1, 0.0, 10.0)), TimelineItem::bar(bar(2, 10.0, 12.0)),
                TimelineItem::bar(bar(3, 9.9, 11.0))},
            {{1, 2}, {3}}},
        {"by start, whatever the given order",
            {TimelineItem::bar(bar(1, 5.0, 6.0)), TimelineItem::bar(bar(2, 0.0, 5.0))}, {{2, 1}}},
        {"on equal starts the earlier end first",
            {TimelineItem::bar(bar(1, 0.0, 8.0)), TimelineItem::bar(bar(2, 0.0, 3.0)),
                TimelineItem::bar(bar(3, 3.0, 4.0))},
            {{2, 3}, {1}}},
        {"equal spans keep their order",
            {TimelineItem::bar(bar(3, 1.0, 2.0)), TimelineItem::bar(bar(1, 1.0, 2.0)),
                TimelineItem::bar(bar(2, 1.0, 2.0))},
            {{3}, {1}, {2}}},
        {"open ends keep their rows to the end",
            {TimelineItem::bar(bar(1, 0.0, std::nullopt)), TimelineItem::loop(loop(2, 1.0, std::nullopt)),
                TimelineItem::bar(bar(3, 25.0, 28.0)), TimelineItem::bar(bar(4, 29.0, 30.0))},
            {{1}, {2}, {3, 4}}},
        {"a freed upper row is taken before a lower one",
            {TimelineItem::bar(bar(1, 0.0, 4.0)), TimelineItem::bar(bar(2, 1.0, 3.0)),
                TimelineItem::bar(bar(3, 2.0, 9.0)), TimelineItem::bar(bar(4, 5.0, 6.0))},
            {{1, 4}, {2}, {3}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 30 stands in for the open ends, so such an item blocks its row for the items after it.
        EXPECT_EQ(numbers(TimelineLayout::pack(c.items, 30.0)), c.rows);
    }
}

// Item 1 ends at 5 but is visible until 8. Item 2 at 6 therefore needs a second row, while item 3
// at exactly 8 returns to the first.
TEST(TimelineLayoutTest, APictureTakesItsRowUntilItLeavesTheOutput)
{
    TimelineBar staying = bar(1, 0.0, 8.0);
    staying.end = 5.0;
    const auto rows = TimelineLayout::pack(
        {TimelineItem::bar(staying), TimelineItem::bar(bar(2, 6.0, 7.0)), TimelineItem::bar(bar(3, 8.0, 9.0))}, 30.0);
    EXPECT_EQ(numbers(rows), (Rows{{1, 3}, {2}}));
}

TEST(TimelineLayoutTest, HasOneLanePerOutputThenTheSoundLane)
{
    const std::vector<OutputDefinition> outputs{
        OutputDefinition(uuid(100), QStringLiteral("Bühne")), OutputDefinition(uuid(101), QStringLiteral("Foyer"))};

    const TimelineLayout empty(ShowTimeline(), outputs);

    // The lanes are indexed next, so a wrong count has to stop the test here.
    ASSERT_EQ(empty.lanes.size(), 3U);
    EXPECT_EQ(empty.lanes[0], (TimelineLayout::Lane{stage, 0, QStringLiteral("Bühne"), {{}}}));
    EXPECT_EQ(empty.lanes[1], (TimelineLayout::Lane{TimelineLane::output(uuid(101)), 1, QStringLiteral("Foyer"), {{}}}));
    EXPECT_EQ(empty.lanes[2], (TimelineLayout::Lane{TimelineLane::audio(), std::nullopt, QStringLiteral("Ton"), {{}}}));
    EXPECT_EQ(empty.length, 30.0);
    EXPECT_TRUE(empty.goTimes.empty());

    ShowTimeline timeline;
    // Bar 4 starts when bar 1 ends and shares its row. Loop 5 overlaps bar 1 and opens a second
    // row in the same lane.
    timeline.bars = {bar(1, 0.0, 4.0), bar(2, 0.0, 6.0, TimelineLane::audio()),
        bar(3, 2.0, 3.0, TimelineLane::output(uuid(999))), bar(4, 4.0, 40.0)};
    timeline.loops = {loop(5, 1.0, 3.0)};
    timeline.goTimes = {0.0, 0.0, 4.0};

    const TimelineLayout layout(timeline, outputs);

    ASSERT_EQ(layout.lanes.size(), 3U);
    // The bar on an output that is not in the list is in no lane.
    EXPECT_EQ(numbers(layout.lanes[0].rows), (Rows{{1, 4}, {5}}));
    EXPECT_EQ(numbers(layout.lanes[1].rows), (Rows{{}}));
    EXPECT_EQ(numbers(layout.lanes[2].rows), (Rows{{2}}));
    // Bar 4 ends last, at 40, and 5 are added after it.
    EXPECT_EQ(layout.length, 45.0);
    EXPECT_EQ(layout.goTimes, timeline.goTimes);

    // Without outputs the stage bars and the loop have no lane, and just the sound lane with bar 2
    // is left.
    const TimelineLayout soundOnly(timeline, {});
    ASSERT_EQ(soundOnly.lanes.size(), 1U);
    EXPECT_EQ(soundOnly.lanes[0].name, QStringLiteral("Ton"));
    EXPECT_EQ(numbers(soundOnly.lanes[0].rows), (Rows{{2}}));
}

TEST(TimelineLayoutTest, TheLengthLeavesATailAfterTheLastEventAndIsNeverShort)
{
    // The length is the last event plus 5, but at least 30. So 25 still gives 30, and 25.5 is the
    // first case to exceed it with 30.5.
    const struct {
        double lastEvent;
        double length;
    } cases[] = {{0.0, 30.0}, {20.0, 30.0}, {25.0, 30.0}, {25.5, 30.5}, {40.0, 45.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lastEvent);
        ShowTimeline timeline;
        timeline.goTimes = {0.0, c.lastEvent};
        EXPECT_EQ(TimelineLayout(timeline, {}).length, c.length);
    }
}

} // namespace
} // namespace vorlane

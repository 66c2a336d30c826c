#include "Playback/ShowTimeline.h"

#include "support/EditingProjects.h"

#include <gtest/gtest.h>

#include <QSet>

namespace vorlane {
namespace {

using test::uuid;

TEST(ShowTimelineTest, ABarOfACueIsItsFirstInBarOrder)
{
    ShowTimeline timeline;
    timeline.bars = {TimelineBar{uuid(1), TimelineLane::audio(), 0.0},
        TimelineBar{uuid(2), TimelineLane::audio(), 3.0}, TimelineBar{uuid(1), TimelineLane::audio(), 9.0}};
    ASSERT_NE(timeline.bar(uuid(1)), nullptr);
    EXPECT_EQ(timeline.bar(uuid(1))->start, 0.0);
    EXPECT_EQ(timeline.bar(uuid(2))->start, 3.0);
    EXPECT_EQ(timeline.bar(uuid(3)), nullptr);
}

TEST(ShowTimelineTest, LanesAreEqualByKindAndOutput)
{
    const TimelineLane one = TimelineLane::output(uuid(1));
    EXPECT_EQ(one, TimelineLane::output(uuid(1)));
    EXPECT_NE(one, TimelineLane::output(uuid(2)));
    EXPECT_NE(one, TimelineLane::audio());
    EXPECT_EQ(TimelineLane::audio(), TimelineLane::audio());
    EXPECT_EQ(one.outputID(), uuid(1));
    EXPECT_EQ(TimelineLane::audio().outputID(), std::nullopt);
    const QSet<TimelineLane> lanes{one, TimelineLane::output(uuid(1)), TimelineLane::audio(), TimelineLane::audio(),
        TimelineLane::output(QUuid())};
    EXPECT_EQ(lanes.size(), 3);
}

} // namespace
} // namespace vorlane

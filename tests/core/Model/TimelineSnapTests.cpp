/*
 * Checks how snap targets are gathered from a timeline and how a time is then pulled onto one of
 * them. The two steps are tested apart: the first builds a sorted list without repeats, the second
 * takes such a list as given. The times are exact binary fractions, so the comparisons hold
 * without rounding error.
 */
#include "Model/TimelineSnap.h"

#include "Playback/ShowTimeline.h"
#include "support/EditingProjects.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::uuid;

TEST(TimelineSnapTest, TargetsAreTheBarEdgesAndGoTimesOnceEachAscending)
{
    const TimelineLane lane = TimelineLane::output(uuid(1));
    ShowTimeline timeline;
    timeline.bars = {
        TimelineBar{uuid(1), lane, 10.0, 10.5, 15.0, 15.0, false},
        TimelineBar{uuid(2), lane, 0.0, 2.0, 10.0, 12.0, false}, // visible until 12: no target
        TimelineBar{uuid(3), TimelineLane::audio(), 4.0, std::nullopt, std::nullopt, std::nullopt, false},
        TimelineBar{uuid(1), lane, 30.0, 31.0, std::nullopt, std::nullopt, false}, // the cue again, still running
    };
    // The loop's 40 and 50 turn up in neither list below, so a loop offers no targets.
    timeline.loops = {TimelineLoop{uuid(50), lane, 40.0, 50.0, CueGroup::Loop{}, false, false}};
    timeline.goTimes = {0.0, 10.0, 20.0};

    EXPECT_EQ(TimelineSnap::targets(timeline),
        (std::vector<double>{0.0, 2.0, 4.0, 10.0, 10.5, 15.0, 20.0, 30.0, 31.0}));
    // Leaving out uuid(1) drops both of its bars, and with them 10.5, 15, 30 and 31. 10 stays
    // because the second bar and a GO time still supply it.
    EXPECT_EQ(TimelineSnap::targets(timeline, uuid(1)), (std::vector<double>{0.0, 2.0, 4.0, 10.0, 20.0}));
    EXPECT_TRUE(TimelineSnap::targets(ShowTimeline{}).empty());
}

TEST(TimelineSnapTest, ATimeSnapsToTheNearestTargetWithinTheTolerance)
{
    const std::vector<double> targets{1.0, 2.0, 3.0, 8.0};
    struct Case {
        const char* name;
        double time;
        double tolerance;
        std::optional<double> snapped;
    };
    // -0.25 is 1.25 away from the target 1, inside its tolerance of 1.5.
    const Case cases[] = {
        {"the nearest", 2.75, 1.0, 3.0},
        {"halfway: the smaller", 2.5, 1.0, 2.0},
        {"exactly at the tolerance", 7.5, 0.5, 8.0},
        {"just beyond the tolerance", 7.25, 0.5, std::nullopt},
        {"no tolerance, on a target", 3.0, 0.0, 3.0},
        {"no tolerance, off every target", 3.125, 0.0, std::nullopt},
        {"before the first target", -0.25, 1.5, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TimelineSnap::snap(c.time, targets, c.tolerance), c.snapped);
    }
    EXPECT_EQ(TimelineSnap::snap(1.0, {}, 10.0), std::nullopt);
}

} // namespace
} // namespace vorlane

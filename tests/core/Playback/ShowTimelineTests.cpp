/*
 * Checks the timeline types on values filled in by hand, without running a show: finding a cue's
 * bar, comparing and hashing lanes, building IDs and taking the latest time. Times left out of a
 * bar or band stay open, and several tests rely on that.
 */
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
    // Cue 1 has bars at 0 and 9, and the lookup must return the one at 0. A cue without a bar
    // gives a null pointer, so callers have to check before using it.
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
    // Five entries collapse to three: output 1, audio, and an output with a null ID. The last must
    // stay distinct from audio, which has no output ID at all. Equal lanes must also hash alike,
    // or the duplicates would remain.
    const QSet<TimelineLane> lanes{one, TimelineLane::output(uuid(1)), TimelineLane::audio(), TimelineLane::audio(),
        TimelineLane::output(QUuid())};
    EXPECT_EQ(lanes.size(), 3);
}

TEST(ShowTimelineTest, IdsJoinTheUuidAndTheShortestTextOfTheStart)
{
    const QUuid cue = QUuid::fromString(QStringLiteral("{6f1c2a3e-5b7d-4e8f-9a0b-1c2d3e4f5a6b}"));
    const QString prefix = QStringLiteral("6F1C2A3E-5B7D-4E8F-9A0B-1C2D3E4F5A6B-");
    // Whole numbers keep ".0", and the text has as many digits as it takes to read back the same
    // double, which is why 0.1 + 0.2 is so long. Exponents appear for 0.00001 but not for 0.0001,
    // and for 1.5e20 but not for 9007199254740992. Negative zero keeps its sign, so its ID differs
    // from that of 0.0 although the two compare equal.
    const struct {
        double start;
        const char* text;
    } cases[] = {
        {0.0, "0.0"},
        {12.5, "12.5"},
        {3.0, "3.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {1234567.25, "1234567.25"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.000012, "1.2e-05"},
        {1e15, "1000000000000000.0"},
        {9007199254740992.0, "9007199254740992.0"},
        {1.5e20, "1.5e+20"},
        {-0.0, "-0.0"},
        {-2.5, "-2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TimelineBar({cue, TimelineLane::audio(), c.start}).id(), prefix + QLatin1String(c.text));
        EXPECT_EQ(TimelineLoop({cue, TimelineLane::audio(), c.start}).id(), prefix + QLatin1String(c.text));
    }
}

TEST(ShowTimelineTest, TheLastEventIsTheLatestTimeOfAnyKind)
{
    EXPECT_EQ(ShowTimeline().lastEvent(), 0.0);

    // Builds a fresh timeline for each call, so changes do not add up. Its latest time is 3.0 and
    // each change moves a single field to 7.0; a field that lastEvent skipped would still give 3.0
    // and fail. The second bar and the band have open times, which must not count.
    const auto latestWith = [](auto change) {
        ShowTimeline timeline;
        timeline.bars = {TimelineBar{uuid(1), TimelineLane::audio(), 1.0, 2.0, 3.0, 3.0},
            TimelineBar{uuid(2), TimelineLane::output(uuid(9)), 2.0}};
        timeline.loops = {TimelineLoop{uuid(3), TimelineLane::audio(), 2.5}};
        timeline.goTimes = {0.0, 2.0};
        change(timeline);
        return timeline.lastEvent();
    };
    EXPECT_EQ(latestWith([](ShowTimeline&) {}), 3.0);
    EXPECT_EQ(latestWith([](ShowTimeline& t) { t.bars[1].start = 7.0; }), 7.0);
    EXPECT_EQ(latestWith([](ShowTimeline& t) { t.bars[1].appear = 7.0; }), 7.0);
    EXPECT_EQ(latestWith([](ShowTimeline& t) { t.bars[1].end = 7.0; }), 7.0);
    EXPECT_EQ(latestWith([](ShowTimeline& t) { t.bars[1].visibleUntil = 7.0; }), 7.0);
    EXPECT_EQ(latestWith([](ShowTimeline& t) { t.loops[0].start = 7.0; }), 7.0);
    EXPECT_EQ(latestWith([](ShowTimeline& t) { t.loops[0].end = 7.0; }), 7.0);
    EXPECT_EQ(latestWith([](ShowTimeline& t) { t.goTimes.push_back(7.0); }), 7.0);
}

} // namespace
} // namespace vorlane

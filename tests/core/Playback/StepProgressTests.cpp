/*
 * Checks how much time a step has left while it runs, while it is paused and after it resumes. A
 * StepProgress is filled in as start, duration and optional pause time, and resumed returns a new
 * value instead of changing the old one.
 */
#include "Playback/StepProgress.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

constexpr Instant startedAt = 5'000.0;

TEST(StepProgressTest, RemainingIsNeverNegativeAndStandsStillWhilePaused)
{
    struct Case {
        const char* name;
        StepProgress progress;
        Instant now;
        double expected;
    };
    // Only the lower bound is clamped: a clock 2 seconds before the start gives 12 of 10. While
    // paused, the pause time stands in for now, so 10 - 3 = 7 whenever it is asked.
    const Case cases[] = {
        {"running", {startedAt, 10.0, std::nullopt}, startedAt + 3.0, 7.0},
        {"at the startedAt", {startedAt, 10.0, std::nullopt}, startedAt, 10.0},
        {"clock set back before the startedAt", {startedAt, 10.0, std::nullopt}, startedAt - 2.0, 12.0},
        {"exactly at the end", {startedAt, 10.0, std::nullopt}, startedAt + 10.0, 0.0},
        {"long after the end", {startedAt, 10.0, std::nullopt}, startedAt + 60.0, 0.0},
        {"paused, asked later", {startedAt, 10.0, startedAt + 3.0}, startedAt + 100.0, 7.0},
        {"paused, asked before the pause", {startedAt, 10.0, startedAt + 3.0}, startedAt + 1.0, 7.0},
        {"paused after the end", {startedAt, 10.0, startedAt + 12.0}, startedAt + 20.0, 0.0},
        {"zero duration", {startedAt, 0.0, std::nullopt}, startedAt, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.progress.remaining(c.now), c.expected);
    }
}

TEST(StepProgressTest, ResumingKeepsExactlyTheTimeLeftAtThePause)
{
    StepProgress progress{startedAt, 10.0, std::nullopt};
    progress.pausedAt = startedAt + 3.0;
    const Instant resumeAt = startedAt + 8.0;

    const StepProgress resumed = progress.resumed(resumeAt);

    // The pause lasted from 3 to 8, so the start moves on by 5 and the pause time is cleared.
    EXPECT_EQ(resumed, (StepProgress{startedAt + 5.0, 10.0, std::nullopt}));
    EXPECT_DOUBLE_EQ(resumed.remaining(resumeAt), 7.0);
    EXPECT_DOUBLE_EQ(resumed.remaining(resumeAt + 7.0), 0.0);
}

TEST(StepProgressTest, ResumingARunningStepChangesNothing)
{
    const StepProgress running{startedAt, 10.0, std::nullopt};
    EXPECT_EQ(running.resumed(startedAt + 4.0), running);
}

} // namespace
} // namespace vorlane

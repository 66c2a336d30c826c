#include "Playback/StepProgress.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

constexpr Instant start = 5'000.0;

TEST(StepProgressTest, RemainingIsNeverNegativeAndStandsStillWhilePaused)
{
    struct Case {
        const char* name;
        StepProgress progress;
        Instant now;
        double expected;
    };
    const Case cases[] = {
        {"running", {start, 10.0, std::nullopt}, start + 3.0, 7.0},
        {"at the start", {start, 10.0, std::nullopt}, start, 10.0},
        {"clock set back before the start", {start, 10.0, std::nullopt}, start - 2.0, 12.0},
        {"exactly at the end", {start, 10.0, std::nullopt}, start + 10.0, 0.0},
        {"long after the end", {start, 10.0, std::nullopt}, start + 60.0, 0.0},
        {"paused, asked later", {start, 10.0, start + 3.0}, start + 100.0, 7.0},
        {"paused, asked before the pause", {start, 10.0, start + 3.0}, start + 1.0, 7.0},
        {"paused after the end", {start, 10.0, start + 12.0}, start + 20.0, 0.0},
        {"zero duration", {start, 0.0, std::nullopt}, start, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(c.progress.remaining(c.now), c.expected);
    }
}

TEST(StepProgressTest, ResumingKeepsExactlyTheTimeLeftAtThePause)
{
    StepProgress progress{start, 10.0, std::nullopt};
    progress.pausedAt = start + 3.0;
    const Instant resumeAt = start + 8.0;

    const StepProgress resumed = progress.resumed(resumeAt);

    EXPECT_EQ(resumed, (StepProgress{start + 5.0, 10.0, std::nullopt}));
    EXPECT_DOUBLE_EQ(resumed.remaining(resumeAt), 7.0);
    EXPECT_DOUBLE_EQ(resumed.remaining(resumeAt + 7.0), 0.0);
}

TEST(StepProgressTest, ResumingARunningStepChangesNothing)
{
    const StepProgress running{start, 10.0, std::nullopt};
    EXPECT_EQ(running.resumed(start + 4.0), running);
}

} // namespace
} // namespace vorlane

/*
 * Checks that a fade takes its value from a clock and not from the number of frames drawn. The
 * fixture keeps the time in `now`, which the fade reads through a callback: a test sets a target,
 * moves `now` on, then calls advance() before it reads value() and isFading(). Cuts show in
 * setTarget() itself, with no advance(). The parameterised suite reuses the fixture to check both
 * curves.
 */
#include "Rendering/TimedFade.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlane {
namespace {

// A fade outside any window, with a time the test sets; advance() stands for
// one frame.
class TimedFadeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fade.setTimeSource([this] { return now; });
        fade.setSeconds(0.5);
        // Uses up the first target, which shows at once; otherwise a test's own setTarget(1.0)
        // would cut instead of fading.
        fade.setTarget(0.0);
    }

    double now = 100.0;
    TimedFade fade;
};

TEST_F(TimedFadeTest, TheFirstTargetShowsAtOnce)
{
    TimedFade fresh;
    fresh.setTimeSource([this] { return now; });
    fresh.setSeconds(0.5);
    fresh.setTarget(1.0);
    EXPECT_EQ(fresh.value(), 1.0);
    EXPECT_FALSE(fresh.isFading());
}

TEST_F(TimedFadeTest, FramesWithoutTimePassingDoNotMoveIt)
{
    fade.setTarget(1.0);
    for (int frame = 0; frame < 100; ++frame) {
        fade.advance();
    }
    EXPECT_EQ(fade.value(), 0.0);
    EXPECT_TRUE(fade.isFading());
}

TEST_F(TimedFadeTest, OneLateFrameShowsTheFadeWhereTheClockHasIt)
{
    fade.setTarget(1.0);
    now += 0.45; // nothing drawn for most of the fade
    fade.advance();
    // 0.45 s of 0.5 s is 0.9 of the way; the eased curve's second half gives 1 - 2 * 0.1² = 0.98.
    EXPECT_NEAR(fade.value(), 1.0 - 2.0 * 0.1 * 0.1, 1e-9);
    now += 0.05;
    fade.advance();
    EXPECT_EQ(fade.value(), 1.0);
    EXPECT_FALSE(fade.isFading());
}

TEST_F(TimedFadeTest, AChangeDuringAFadeGoesOnFromWhatShows)
{
    fade.setTarget(1.0);
    now += 0.25;
    fade.advance();
    ASSERT_NEAR(fade.value(), 0.5, 1e-9);
    fade.setSeconds(1.0); // a change takes the seconds given with it
    fade.setTarget(0.0);
    now += 0.5;
    fade.advance();
    // Half of the new 1.0 s has passed, so the value is halfway from 0.5 to 0.0.
    EXPECT_NEAR(fade.value(), 0.25, 1e-9);
    now += 0.5;
    fade.advance();
    EXPECT_EQ(fade.value(), 0.0);
}

TEST_F(TimedFadeTest, AHeadStartBeginsTheFadeThatFarIn)
{
    fade.setHeadStart(0.2);
    fade.setTarget(1.0);
    fade.advance();
    // The clock has not moved: 0.2 s of 0.5 s is 0.4 of the way, and the curve's first half gives
    // 2 * 0.4² = 0.32.
    EXPECT_NEAR(fade.value(), 2.0 * 0.4 * 0.4, 1e-9);
    now += 0.3;
    fade.advance();
    EXPECT_EQ(fade.value(), 1.0);

    fade.setHeadStart(0.5); // as late as the fade is long: a cut
    fade.setTarget(0.0);
    EXPECT_EQ(fade.value(), 0.0);
    EXPECT_FALSE(fade.isFading());
}

TEST_F(TimedFadeTest, NoSecondsSwitchAtOnce)
{
    fade.setSeconds(0.0);
    fade.setTarget(1.0);
    EXPECT_EQ(fade.value(), 1.0);
    EXPECT_FALSE(fade.isFading());
}

struct FadeStep {
    const char* name;
    bool isLinear;
    double elapsed;
    double value;
};

class TimedFadeCurveTest : public TimedFadeTest, public ::testing::WithParamInterface<FadeStep> {};

TEST_P(TimedFadeCurveTest, FollowsItsCurveByTheClock)
{
    fade.setLinear(GetParam().isLinear);
    fade.setTarget(1.0);
    now += GetParam().elapsed;
    fade.advance();
    // A quarter in, at 0.125 s, the eased curve gives 2 * 0.25² = 0.125, the even one 0.25.
    EXPECT_NEAR(fade.value(), GetParam().value, 1e-9);
}

// Of 0.5 s: eased slow at both ends (a cross-fade), or even (a level fade).
INSTANTIATE_TEST_SUITE_P(Curves, TimedFadeCurveTest,
    ::testing::Values(FadeStep{"easedAtTheStart", false, 0.0, 0.0}, FadeStep{"easedAQuarterIn", false, 0.125, 0.125},
        FadeStep{"easedHalfway", false, 0.25, 0.5}, FadeStep{"easedThreeQuartersIn", false, 0.375, 0.875},
        FadeStep{"easedPastTheEnd", false, 0.6, 1.0}, FadeStep{"evenAQuarterIn", true, 0.125, 0.25},
        FadeStep{"evenHalfway", true, 0.25, 0.5}, FadeStep{"evenThreeQuartersIn", true, 0.375, 0.75}),
    [](const ::testing::TestParamInfo<FadeStep>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vorlane

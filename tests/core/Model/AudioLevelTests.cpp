/*
 * Pins down how an AudioLevel turns volume, fades and mute into what is heard. The target volume
 * comes first, then the fades that fit a given length, and both feed the volume at a moment and
 * the ramps for players. A VolumeRamp is then checked alone as a straight line between two values.
 * A missing length means an open end, which differs from a length of 0.
 */
#include "Model/AudioLevel.h"
#include "support/SampleValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using test::nan;

TEST(AudioLevelTest, TargetIsTheClampedVolumeOrSilenceWhenMuted)
{
    struct Case {
        AudioLevel level;
        double target;
    };
    // Volume is held to 0 to 1, so 1.7 becomes 1.0, and NaN falls to silence instead of spreading
    // into later sums.
    const Case cases[] = {
        {{0.8}, 0.8},
        {{1.7}, 1.0},
        {{-0.2}, 0.0},
        {{nan}, 0.0},
        {{1.0, 0, 0, true}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level.volume);
        EXPECT_EQ(c.level.target(), c.target);
    }
    EXPECT_EQ(AudioLevel{}, (AudioLevel{1.0, 0.0, 0.0, false}));
}

TEST(AudioLevelTest, EffectiveFades)
{
    struct Case {
        const char* name;
        AudioLevel level;
        std::optional<double> length;
        AudioLevel::Fades fades;
    };
    // Fades are first held to 0 to 60, then shrunk by one common factor if they exceed the length
    // together: 6 + 4 in a length of 5 is halved to 3 and 2. In the case with length 120, a
    // fade-out of 90 would fit, so its result of 60 shows the clamp itself.
    const Case cases[] = {
        {"both fit", {0.8, 2, 3}, 10.0, {2, 3}},
        {"scaled down in proportion", {1, 6, 4}, 5.0, {3, 2}},
        {"no length: no fade-out, fade-in clamped", {1, 90, 4}, std::nullopt, {60, 0}},
        {"zero length", {1, 2, 3}, 0.0, {0, 0}},
        {"negative length", {1, 2, 3}, -4.0, {0, 0}},
        {"negative fades", {1, -2, -3}, 10.0, {0, 0}},
        {"fade-out clamped before scaling", {1, 0, 90}, 120.0, {0, 60}},
        {"length of NaN counts as 0", {1, 2, 3}, nan, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.level.fades(c.length), c.fades);
    }
}

TEST(AudioLevelTest, VolumeAtChosenMoments)
{
    const AudioLevel faded{0.8, 2, 3};
    const AudioLevel longFadeIn{1.0, 90};
    const AudioLevel muted{1.0, 2, 3, true};
    const AudioLevel plain{0.5, 2, 3};
    struct Case {
        const char* name;
        // A reference, so the levels above must outlive the table.
        const AudioLevel& level;
        double time;
        std::optional<double> length;
        double volume;
    };
    // With length 10 the fade-out of 3 starts at 7, so 8.5 is half way and gives 0.4 of 0.8. A
    // length of 0 leaves no room for fades, and the target applies throughout.
    const Case cases[] = {
        {"inside the fade-in", faded, 1, 10.0, 0.4},
        {"between the fades", faded, 5, 10.0, 0.8},
        {"inside the fade-out", faded, 8.5, 10.0, 0.4},
        {"at the end", faded, 10, 10.0, 0.0},
        {"after the end", faded, 12, 10.0, 0.0},
        {"negative time is the start", faded, -1, 10.0, 0.0},
        {"half of a clamped fade-in", longFadeIn, 30, std::nullopt, 0.5},
        {"no length: the end is never reached", faded, 100, std::nullopt, 0.8},
        {"muted", muted, 5, 10.0, 0.0},
        {"zero length: the target at any time", plain, 0, 0.0, 0.5},
        {"zero length: the target later too", plain, 7, 0.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.level.volumeAt(c.time, c.length), c.volume, 1e-12);
    }
}

TEST(AudioLevelTest, RampsForThePlayers)
{
    // Ramps are placed on the player's timeline: start 100 plus length 10 minus fade-out 3 gives
    // 107. A fade of 0 yields no ramp.
    EXPECT_EQ((AudioLevel{0.8, 2, 3}.ramps(100, 10.0)),
        (std::vector<VolumeRamp>{{100, 2, 0, 0.8}, {107, 3, 0.8, 0}}));
    EXPECT_EQ((AudioLevel{1.0, 90, 3}.ramps(0, std::nullopt)), (std::vector<VolumeRamp>{{0, 60, 0, 1.0}}));
    EXPECT_EQ((AudioLevel{1.0, 0, 3}.ramps(5, 10.0)), (std::vector<VolumeRamp>{{12, 3, 1.0, 0}}));
    EXPECT_TRUE((AudioLevel{1.0, 2, 3}.ramps(0, 0.0)).empty());
    EXPECT_TRUE((AudioLevel{1.0, 2, 3}.ramps(0, -1.0)).empty());
    // Muted sound keeps its ramps, silent at both ends.
    EXPECT_EQ((AudioLevel{1.0, 2, 3, true}.ramps(0, 10.0)), (std::vector<VolumeRamp>{{0, 2, 0, 0}, {7, 3, 0, 0}}));
}

TEST(VolumeRampTest, ValueAlongTheRamp)
{
    const VolumeRamp rising{10, 4, 0.2, 1.0};
    // With a length of 0 the ramp is a step that already has its end value at the start time, and
    // a NaN length steps as well.
    const VolumeRamp jump{5, 0, 0.3, 0.9};
    const VolumeRamp undefinedLength{5, nan, 0.3, 0.9};
    struct Case {
        const char* name;
        const VolumeRamp& ramp;
        double time;
        double value;
    };
    // Half way through the rising ramp is 0.2 + 0.8 * 2 / 4 = 0.6. Outside the ramp the nearer end
    // value holds.
    const Case cases[] = {
        {"before", rising, 9, 0.2},
        {"at the start", rising, 10, 0.2},
        {"half way", rising, 12, 0.6},
        {"at the end", rising, 14, 1.0},
        {"after", rising, 20, 1.0},
        {"no length, before", jump, 4, 0.3},
        {"no length, at the start", jump, 5, 0.9},
        {"no length, after", jump, 6, 0.9},
        {"NaN length, before", undefinedLength, 4, 0.3},
        {"NaN length, after", undefinedLength, 6, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.ramp.value(c.time), c.value, 1e-12);
    }
}

} // namespace
} // namespace vorlane

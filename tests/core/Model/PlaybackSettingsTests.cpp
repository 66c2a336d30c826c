/*
 * Checks how PlaybackSettings turns a playback position into a volume, and when new settings start
 * a volume ramp. volume() follows the fade envelope until the position reaches the ramp's start
 * and the ramp from then on. adjustment() takes the volume audible at that moment as the start of
 * the next ramp. Both get the running ramp as an argument, so the caller has to keep it between
 * calls.
 */
#include "Model/PlaybackSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

// In point 10 s, 10 s long, volume 0.8 with a 2 s fade-in and a 3 s fade-out.
PlaybackSettings enveloped()
{
    PlaybackSettings settings;
    settings.audio = AudioLevel{0.8, 2.0, 3.0, false};
    settings.playLength = 10.0;
    settings.startTime = 10.0;
    return settings;
}

TEST(PlaybackSettingsTest, VolumeFollowsTheEnvelopeUntilARampStarts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double position;
        std::optional<VolumeRamp> ramp;
        double expected;
    };
    // The envelope spans positions 10 to 20. At 11 the 2 s fade-in is half done, and at 18.5 half
    // of the 3 s fade-out is left, so both give 0.8 · 0.5 = 0.4. A ramp length that is zero,
    // negative or NaN cannot yield a usable progress fraction, hence the jump to the target.
    const Case cases[] = {
        {"envelope counted from the in point", 11.0, std::nullopt, 0.4},
        {"envelope at full level", 15.0, std::nullopt, 0.8},
        {"envelope in the fade-out", 18.5, std::nullopt, 0.4},
        {"before the ramp's start the envelope applies", 11.0, VolumeRamp{12.0, 2.0, 1.0, 0.0}, 0.4},
        {"inside the ramp", 13.0, VolumeRamp{12.0, 2.0, 1.0, 0.0}, 0.5},
        {"a finished ramp holds its target, also over the fade-out", 19.0, VolumeRamp{12.0, 2.0, 1.0, 0.3}, 0.3},
        {"a ramp without length jumps at its start", 12.0, VolumeRamp{12.0, 0.0, 1.0, 0.2}, 0.2},
        {"a ramp of negative length jumps too", 14.0, VolumeRamp{12.0, -1.0, 1.0, 0.2}, 0.2},
        {"a ramp whose length is not a number jumps too", 12.5, VolumeRamp{12.0, nan, 1.0, 0.2}, 0.2},
    };
    const PlaybackSettings settings = enveloped();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(settings.volume(c.position, c.ramp), c.expected, 1e-12);
    }
}

TEST(PlaybackSettingsTest, OnlyANewLevelFadeWithAVolumeStartsARamp)
{
    const VolumeRamp running{0.0, 4.0, 1.0, 0.2}; // at 2 s the player is at 0.6
    PlaybackSettings old;
    old.levelFade = LevelFade{7, 0.2, std::nullopt, 4.0};

    struct Case {
        const char* name;
        std::optional<LevelFade> next;
        std::optional<VolumeRamp> expected;
    };
    // The id decides, not the values: id 8 with the old values restarts the ramp, while id 8
    // without a volume leaves the running one alone.
    const Case cases[] = {
        {"the same settings keep the ramp", old.levelFade, running},
        {"no level fade keeps the ramp", std::nullopt, running},
        {"an opacity-only change keeps the ramp", LevelFade{8, std::nullopt, 0.0, 1.0}, running},
        {"equal values under a new id ramp from the audible volume", LevelFade{8, 0.2, std::nullopt, 4.0},
            VolumeRamp{2.0, 4.0, 0.6, 0.2}},
        {"the target is not clamped", LevelFade{9, 1.5, std::nullopt, 0.0}, VolumeRamp{2.0, 0.0, 0.6, 1.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaybackSettings next = old;
        next.levelFade = c.next;
        EXPECT_EQ(old.adjustment(next, 2.0, running), c.expected);
    }
}

TEST(PlaybackSettingsTest, FirstFadeRampsFromTheEnvelope)
{
    // No ramp runs yet, so the new one has to start at the envelope's 0.4 for position 11;
    // starting at the full 0.8 would make the sound jump.
    const PlaybackSettings old = enveloped();
    PlaybackSettings next = old;
    next.levelFade = LevelFade{3, 0.0, std::nullopt, 2.0};
    EXPECT_EQ(old.adjustment(next, 11.0, std::nullopt), (VolumeRamp{11.0, 2.0, 0.4, 0.0}));
    EXPECT_EQ(old.adjustment(old, 11.0, std::nullopt), std::nullopt);
}

} // namespace
} // namespace vorlane

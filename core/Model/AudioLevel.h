#pragma once

#include <optional>
#include <vector>

namespace vorlane {

// A linear volume change that a player carries out: from `from` at `start` to
// `to` after `duration` seconds, on the caller's clock.
struct VolumeRamp {
    double start = 0.0;
    double duration = 0.0;
    double from = 0.0;
    double to = 0.0;

    // Before the start `from`, after the end `to`; a ramp without length
    // (duration 0, negative or NaN) jumps at its start.
    double value(double time) const;

    friend bool operator==(const VolumeRamp&, const VolumeRamp&) = default;
};

// A cue's sound settings. The fields store what they are given (a cue read
// from a file may hold any value); every computation clamps what it reads to
// the cue's ranges: the volume to 0…1, the fades to 0…60 s.
struct AudioLevel {
    double volume = 1.0;
    double fadeIn = 0.0; // seconds
    double fadeOut = 0.0; // seconds
    bool isMuted = false;

    struct Fades {
        double in = 0.0;
        double out = 0.0;
        friend bool operator==(const Fades&, const Fades&) = default;
    };

    // The level the sound settles at: 0 when muted.
    double target() const;
    // The fade times that really apply to a medium playing `length` seconds.
    // Without a length there is no fade-out; when both fades together exceed
    // the length they are scaled down in proportion, so they never overlap.
    Fades fades(std::optional<double> length) const;
    // The fade-in ramp (when there is one), then the fade-out ramp (only with a
    // length), for playback starting at `start`.
    std::vector<VolumeRamp> ramps(double start, std::optional<double> length) const;
    // The volume `time` seconds after the in point; negative times count as 0.
    double volumeAt(double time, std::optional<double> length) const;

    friend bool operator==(const AudioLevel&, const AudioLevel&) = default;
};

} // namespace vorlane

#pragma once

#include "Model/AudioLevel.h"
#include "Model/Cue.h"

#include <QtGlobal>

#include <optional>

namespace vorlane {

// A live change of a cue's level, made by a fade control cue. Every change gets
// a new id (an engine step number), so a repeated change with equal values is
// still a new one.
struct LevelFade {
    qint64 id = 0;
    std::optional<double> volume; // target volume; none leaves the volume
    std::optional<double> opacity; // target picture opacity; none leaves it
    double duration = 0.0; // seconds

    friend bool operator==(const LevelFade&, const LevelFade&) = default;
};

// How one cue's medium plays. Every field has a default.
struct PlaybackSettings {
    ContentScaling scaling = ContentScaling::fit;
    AudioLevel audio; // the cue's level envelope
    std::optional<double> playLength; // the cue's duration; none while unknown
    double startTime = 0.0; // the in point, seconds into the medium
    std::optional<double> endTime; // the out point; none: the medium's end
    std::optional<LevelFade> levelFade;

    // The volume at `position` (seconds into the medium). A ramp overrides the
    // envelope from its start on, also after it has finished; before its start
    // the envelope applies.
    double volume(double position, const std::optional<VolumeRamp>& adjustment) const;

    // Called on the settings a player has while it is handed `next`: the ramp
    // to keep from now on. `position` is the player's position in the medium.
    // Only a new level fade with a volume starts a ramp, from the volume heard
    // at that moment; anything else keeps `current`. The target is not clamped.
    std::optional<VolumeRamp> adjustment(
        const PlaybackSettings& next, double position, const std::optional<VolumeRamp>& current) const;

    friend bool operator==(const PlaybackSettings&, const PlaybackSettings&) = default;
};

} // namespace vorlane

/*
 * Turns a cue's stored sound settings into usable levels, either as ramps for a player or as the
 * volume at one moment. Both ways take the settled level from target() and the fitted fades from
 * fades(), so they describe the same curve.
 */
#include "Model/AudioLevel.h"

#include "Foundation/Clamped.h"
#include "Model/Cue.h"

namespace vorlane {

namespace {

// max(value, 0) that also turns NaN into 0.
double notNegative(double value)
{
    return value > 0.0 ? value : 0.0;
}

} // namespace

double VolumeRamp::value(double time) const
{
    // Written as a negated comparison so that a NaN duration lands here too and never reaches the
    // division.
    if (!(duration > 0.0)) {
        return time >= start ? to : from;
    }
    const double progress = clampedTo((time - start) / duration, 0.0, 1.0);
    return from + (to - from) * progress;
}

double AudioLevel::target() const
{
    return isMuted ? 0.0 : clampedTo(volume, Cue::volumeRange);
}

AudioLevel::Fades AudioLevel::fades(std::optional<double> length) const
{
    const double in = clampedTo(fadeIn, Cue::fadeRange);
    if (!length) {
        return {in, 0.0};
    }
    const double out = clampedTo(fadeOut, Cue::fadeRange);
    const double available = notNegative(*length);
    const double total = in + out;
    // Fades of 4 s and 6 s on a 5 s medium give a factor of 0.5, so 2 s in and 3 s out fill it
    // exactly.
    if (total > available && total > 0.0) {
        const double factor = available / total;
        return {in * factor, out * factor};
    }
    return {in, out};
}

std::vector<VolumeRamp> AudioLevel::ramps(double start, std::optional<double> length) const
{
    const Fades effective = fades(length);
    const double level = target();
    std::vector<VolumeRamp> result;
    if (effective.in > 0.0) {
        result.push_back({start, effective.in, 0.0, level});
    }
    if (length && effective.out > 0.0) {
        // The fade-out ends with the medium: start 10, length 20 and a fade of 3 s put its
        // beginning at 27.
        result.push_back({start + notNegative(*length) - effective.out, effective.out, level, 0.0});
    }
    return result;
}

double AudioLevel::volumeAt(double time, std::optional<double> length) const
{
    const double position = notNegative(time);
    const Fades effective = fades(length);
    const double level = target();
    if (effective.in > 0.0 && position < effective.in) {
        return level * position / effective.in;
    }
    if (length && effective.out > 0.0) {
        const double remaining = notNegative(*length) - position;
        if (remaining <= 0.0) {
            return 0.0;
        }
        if (remaining < effective.out) {
            return level * remaining / effective.out;
        }
    }
    return level;
}

} // namespace vorlane

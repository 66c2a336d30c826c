/*
 * Picks between level envelope and volume ramp; the caller keeps the ramp and passes it back in.
 */
#include "Model/PlaybackSettings.h"

namespace vorlane {

double PlaybackSettings::volume(double position, const std::optional<VolumeRamp>& adjustment) const
{
    if (adjustment && position >= adjustment->start) {
        return adjustment->value(position);
    }
    return audio.volumeAt(position - startTime, playLength);
}

std::optional<VolumeRamp> PlaybackSettings::adjustment(
    const PlaybackSettings& next, double position, const std::optional<VolumeRamp>& current) const
{
    if (!next.levelFade || next.levelFade == levelFade || !next.levelFade->volume) {
        return current;
    }
    // The start volume is read with the running ramp, so a fade begun mid-ramp continues from
    // there without a jump.
    return VolumeRamp{position, next.levelFade->duration, volume(position, current), *next.levelFade->volume};
}

} // namespace vorlane

#pragma once

#include "Playback/AudioCueOutput.h"

namespace vorlane::bench {

// Sound cues that play in silence: benchmarks of windows and servers measure
// everything but the sound.
class SilentAudioOutput final : public AudioCueOutput {
public:
    void play(const AudioCuePlayback&, std::function<void(MediaEnd)>) override {}
    void update(const QUuid&, const PlaybackSettings&) override {}
    void stop(const QUuid&, double) override {}
    void setPaused(bool) override {}
    void setPaused(bool, const QUuid&) override {}
};

} // namespace vorlane::bench

#pragma once

#include "Playback/AudioMixer.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

// Plays one sound file for one cue as a voice of the mixer: starts on a mixer
// frame from the in point, ends by itself at the out point or the file's end,
// follows live level changes, fades out when stopped, and reports its end or
// its failure once. Main thread only; the owner keeps the mixer alive longer.
class AudioCuePlayer final : private AudioMixer::Listener {
public:
    // Begins decoding at once; makes no sound until started.
    AudioCuePlayer(AudioMixer& mixer, const QUrl& url, const PlaybackSettings& playback,
        std::function<void(MediaEnd)> onFinish);
    ~AudioCuePlayer() override;
    AudioCuePlayer(const AudioCuePlayer&) = delete;
    AudioCuePlayer& operator=(const AudioCuePlayer&) = delete;

    // Sounds from `frame` on: from the in point the first time, where it was
    // paused later. A player whose file is not decoded by then starts when it is.
    void start(qint64 frame);
    // Holds it where it is; a start that has not sounded yet is withdrawn.
    void pause();
    // A live change of the level or the out point; equal settings change nothing.
    void apply(const PlaybackSettings& playback);
    // Drops the end report, fades a sounding player out from the level heard
    // over `fadeOut` seconds (one that is not sounding stops at once) and calls
    // `completion` when it is silent. Later calls only replace the completion.
    void stop(double fadeOut, std::function<void()> completion);

    const PlaybackSettings& playback() const { return m_playback; }
    // Its decoder can add nothing now (all decoded, failed, or a full buffer).
    bool isLoaded() const { return m_feed->isPrimed(); }
    // The mixer frame of its first sample, once it has sounded.
    std::optional<qint64> firstFrame() const { return m_firstFrame; }
    bool isStopped() const { return m_isStopped; }

private:
    void voiceStarted(qint64 frame) override;
    void voiceEnded(MediaEnd end) override;
    void voiceReleased() override;

    AudioMixer& m_mixer;
    std::shared_ptr<VoiceFeed> m_feed;
    AudioMix::Voice* m_voice = nullptr;
    PlaybackSettings m_playback;
    std::function<void(MediaEnd)> m_onFinish;
    std::function<void()> m_completion;
    std::optional<qint64> m_firstFrame;
    bool m_isStopped = false;
    bool m_isReleased = false;
};

} // namespace vorlane

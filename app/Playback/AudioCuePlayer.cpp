/*
 * Turns commands for one sound into calls on a mixer voice, and the mixer's listener callbacks
 * into two one-shot callbacks: the end report and the completion of a stop. Two flags order its
 * life: once stopped, it ignores start, pause and apply; once released, the destructor and stop
 * leave the voice alone.
 */
#include "Playback/AudioCuePlayer.h"

#include <utility>

namespace vorlane {

AudioCuePlayer::AudioCuePlayer(
    AudioMixer& mixer, const QUrl& url, const PlaybackSettings& playback, std::function<void(MediaEnd)> onFinish)
    : m_mixer(mixer), m_playback(playback), m_onFinish(std::move(onFinish))
{
    // Only files: any other address names no file and fails as missing.
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    m_voice = m_mixer.addVoice(path, playback, this, m_feed);
}

AudioCuePlayer::~AudioCuePlayer()
{
    if (m_isReleased) {
        return;
    }
    // A stopped player has already released its voice and only has to be forgotten as its
    // listener.
    if (!m_isStopped) {
        m_mixer.mix().release(m_voice, 0.0);
    }
    m_mixer.forget(m_voice, this);
}

void AudioCuePlayer::start(qint64 frame)
{
    if (!m_isStopped) {
        m_mixer.mix().start(m_voice, frame);
    }
}

void AudioCuePlayer::pause()
{
    if (!m_isStopped) {
        m_mixer.mix().pause(m_voice);
    }
}

void AudioCuePlayer::apply(const PlaybackSettings& playback)
{
    if (m_isStopped || playback == m_playback) {
        return;
    }
    m_playback = playback;
    m_mixer.mix().apply(m_voice, playback);
}

void AudioCuePlayer::stop(double fadeOut, std::function<void()> completion)
{
    m_onFinish = nullptr;
    if (m_isReleased) {
        if (completion) {
            completion();
        }
        return;
    }
    // A second stop, say with 0.0 during a 3-second fade, swaps the completion here but leaves the
    // running fade as it is.
    m_completion = std::move(completion);
    if (!m_isStopped) {
        m_isStopped = true;
        m_mixer.mix().release(m_voice, fadeOut);
    }
}

void AudioCuePlayer::voiceStarted(qint64 frame)
{
    m_firstFrame = frame;
}

void AudioCuePlayer::voiceEnded(MediaEnd end)
{
    // Once: a later report of the same start would be a second end.
    const std::function<void(MediaEnd)> report = std::exchange(m_onFinish, nullptr);
    if (report) {
        report(end);
    }
}

void AudioCuePlayer::voiceReleased()
{
    m_isReleased = true;
    // Moved into a local first, because the completion may destroy this player, as the one from
    // AudioCuePlayers does; no member may be used after the call.
    const std::function<void()> completion = std::exchange(m_completion, nullptr);
    if (completion) {
        completion();
    }
}

} // namespace vorlane

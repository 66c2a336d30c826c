/*
 * Plays one URL at a time as a voice of the mixer and turns the mixer's frame count into a place
 * in the medium. play() drops an earlier player before it makes the next, and a player's end
 * report finishes in stop(). A player is made only after the mixer was found non-null, so
 * position() uses the mixer unchecked.
 */
#include "Features/Trim/TrimPreview.h"

#include "Playback/AudioCuePlayer.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace vorlane {

TrimPreview::TrimPreview(AudioMixer* mixer, QObject* parent) : QObject(parent), m_mixer(mixer) {}

TrimPreview::~TrimPreview() = default;

std::optional<double> TrimPreview::position() const
{
    if (!m_isPlaying || !m_player) {
        return std::nullopt;
    }
    const PlaybackSettings& playback = m_player->playback();
    const std::optional<qint64> first = m_player->firstFrame();
    const qint64 now = m_mixer->mix().position();
    if (!first || now < *first) {
        return playback.startTime;
    }
    // Frames since the first one become seconds: with a start of 12 s, 24000 frames at a rate of
    // 48000 give 12.5 s.
    const double seconds = playback.startTime + double(now - *first) / m_mixer->rate();
    return playback.endTime ? std::min(seconds, *playback.endTime) : seconds;
}

void TrimPreview::play(const QUrl& url, const PlaybackSettings& playback)
{
    if (m_player) {
        m_player->stop(0.0, {});
        m_player.reset();
    }
    if (!m_mixer) {
        setPlaying(false);
        return;
    }
    m_mixer->requestDevice();
    m_player = std::make_unique<AudioCuePlayer>(
        *m_mixer, url, playback, [preview = QPointer<TrimPreview>(this)](MediaEnd) {
            if (preview) {
                preview->stop();
            }
        });
    // Set before start(), so that an end reported from within start() leaves the preview idle.
    setPlaying(true);
    m_player->start(m_mixer->startFrame());
}

void TrimPreview::stop()
{
    // Halts at once; the player is dropped here, even from inside its own end
    // report, which touches nothing of it after calling out.
    if (std::unique_ptr<AudioCuePlayer> player = std::move(m_player)) {
        player->stop(0.0, {});
    }
    setPlaying(false);
}

void TrimPreview::setPlaying(bool isPlaying)
{
    if (isPlaying != m_isPlaying) {
        m_isPlaying = isPlaying;
        Q_EMIT isPlayingChanged(isPlaying);
    }
}

} // namespace vorlane

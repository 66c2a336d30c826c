/*
 * Keeps one player per cue ID and sets stopped players aside until their voices are released. A
 * cue is started only when neither the global pause nor its own pause mark holds it, so the two
 * can be set and lifted in any order. A player whose sound ends by itself stays listed until its
 * cue is stopped or played again.
 */
#include "Playback/AudioCuePlayers.h"

#include <QPointer>

#include <utility>

namespace vorlane {

AudioCuePlayers::AudioCuePlayers(AudioMixer::Options options, QObject* parent)
    : QObject(parent), m_mixer(std::make_unique<AudioMixer>(options))
{
}

AudioCuePlayers::~AudioCuePlayers()
{
    // The players leave before the mixer they play in.
    m_players.clear();
    m_releasing.clear();
}

void AudioCuePlayers::play(const AudioCuePlayback& playback, std::function<void(MediaEnd)> onEnd)
{
    // Also drops the old player's end report and the cue's pause mark, so the new player begins
    // without a pause of its own.
    stop(playback.cueID, 0.0);
    m_mixer->requestDevice();
    auto player = std::make_unique<AudioCuePlayer>(*m_mixer, playback.item.url, playback.playback, std::move(onEnd));
    AudioCuePlayer& started = *player;
    m_players[playback.cueID] = std::move(player);
    if (!m_isPaused) {
        started.start(sharedFrame());
    }
}

void AudioCuePlayers::update(const QUuid& cueID, const PlaybackSettings& playback)
{
    const auto found = m_players.find(cueID);
    if (found != m_players.end()) {
        found->second->apply(playback);
    }
}

void AudioCuePlayers::stop(const QUuid& cueID, double fadeOut)
{
    const auto found = m_players.find(cueID);
    if (found == m_players.end()) {
        return;
    }
    std::unique_ptr<AudioCuePlayer> player = std::move(found->second);
    m_players.erase(found);
    // Erased with the player: a mark left behind would hold back a later player of the same cue on
    // a global resume.
    const bool wasPausedAlone = m_pausedCueIDs.erase(cueID) > 0;
    const double fade = m_isPaused || wasPausedAlone ? 0.0 : fadeOut;
    AudioCuePlayer& stopped = *player;
    // Stored before the stop, since an already released player runs the completion inside stop(),
    // which erases this entry and destroys the player.
    m_releasing[&stopped] = std::move(player);
    stopped.stop(fade, [players = QPointer<AudioCuePlayers>(this), key = &stopped] {
        if (players) {
            players->m_releasing.erase(key);
        }
    });
}

void AudioCuePlayers::setPaused(bool paused)
{
    if (paused == m_isPaused) {
        return;
    }
    m_isPaused = paused;
    if (paused) {
        for (const auto& [cueID, player] : m_players) {
            player->pause();
        }
        return;
    }
    m_mixer->requestDevice();
    const qint64 frame = sharedFrame();
    for (const auto& [cueID, player] : m_players) {
        if (!m_pausedCueIDs.contains(cueID)) {
            player->start(frame);
        }
    }
}

void AudioCuePlayers::setPaused(bool paused, const QUuid& cueID)
{
    const auto found = m_players.find(cueID);
    if (found == m_players.end()) {
        return;
    }
    if (paused) {
        // The mark is set even during a global pause: pause all, pause A, resume all leaves A held
        // until its own resume.
        if (m_pausedCueIDs.insert(cueID).second && !m_isPaused) {
            found->second->pause();
        }
        return;
    }
    if (m_pausedCueIDs.erase(cueID) > 0 && !m_isPaused) {
        m_mixer->requestDevice();
        found->second->start(sharedFrame());
    }
}

const AudioCuePlayer* AudioCuePlayers::player(const QUuid& cueID) const
{
    const auto found = m_players.find(cueID);
    return found != m_players.end() ? found->second.get() : nullptr;
}

qint64 AudioCuePlayers::sharedFrame()
{
    // If three cues start in one turn and the first call reads frame 48000, the other two get
    // 48000 as well, even if the mixer has moved on.
    if (m_batchFrame) {
        return *m_batchFrame;
    }
    m_batchFrame = m_mixer->startFrame();
    // Runs once the current turn of the event loop is over: the next command reads the mixer afresh.
    QMetaObject::invokeMethod(this, [this] { m_batchFrame.reset(); }, Qt::QueuedConnection);
    return *m_batchFrame;
}

} // namespace vorlane

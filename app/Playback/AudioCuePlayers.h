#pragma once

#include "Playback/AudioCueOutput.h"
#include "Playback/AudioCuePlayer.h"
#include "Playback/AudioMixer.h"

#include <QObject>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace vorlane {

// The engine's sound output: one player per sounding cue, all voices of one
// mixer. Every start and resume asked for within one turn of the event loop is
// placed on one mixer frame, so that cues fired together by one GO, a chain of
// cues that start with the next, or a resume begin on the same sample.
// Main thread only; made once by the application, before the engine.
class AudioCuePlayers final : public QObject, public AudioCueOutput {
    Q_OBJECT
public:
    explicit AudioCuePlayers(AudioMixer::Options options, QObject* parent = nullptr);
    ~AudioCuePlayers() override;

    void play(const AudioCuePlayback& playback, std::function<void(MediaEnd)> onEnd) override;
    void update(const QUuid& cueID, const PlaybackSettings& playback) override;
    // A cue that is paused, alone or with everything, is cut instead of faded.
    void stop(const QUuid& cueID, double fadeOut) override;
    void setPaused(bool paused) override;
    void setPaused(bool paused, const QUuid& cueID) override;

    AudioMixer& mixer() { return *m_mixer; }
    // The sounding (or paused, or loading) player of a cue; null when none.
    const AudioCuePlayer* player(const QUuid& cueID) const;
    // Stopped players still fading out.
    size_t releasingCount() const { return m_releasing.size(); }
    bool isPaused() const { return m_isPaused; }
    const std::set<QUuid>& pausedCueIDs() const { return m_pausedCueIDs; }

private:
    qint64 sharedFrame();

    std::unique_ptr<AudioMixer> m_mixer;
    std::map<QUuid, std::unique_ptr<AudioCuePlayer>> m_players;
    std::map<const AudioCuePlayer*, std::unique_ptr<AudioCuePlayer>> m_releasing;
    bool m_isPaused = false;
    std::set<QUuid> m_pausedCueIDs;
    std::optional<qint64> m_batchFrame; // the frame of this turn's starts
};

} // namespace vorlane

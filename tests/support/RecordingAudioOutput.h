#pragma once

#include "Playback/AudioCueOutput.h"

#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vorlane::test {

// An audio output that only records: every call with its arguments, in order.
// The end action of each play is kept, so a test can report a sound's end as
// the real players would (finish), or deliver a stale one on purpose.
class RecordingAudioOutput final : public AudioCueOutput {
public:
    enum class Kind { play, update, stop, pauseAll, pauseCue };

    struct Call {
        Kind kind = Kind::play;
        std::optional<QUuid> cueID; // none for pauseAll
        std::optional<AudioCuePlayback> playback; // play
        std::optional<PlaybackSettings> settings; // update
        double fadeOut = 0.0; // stop
        bool paused = false; // pauseAll, pauseCue
        std::function<void(MediaEnd)> onEnd; // play
    };

    void play(const AudioCuePlayback& playback, std::function<void(MediaEnd)> onEnd) override;
    void update(const QUuid& cueID, const PlaybackSettings& playback) override;
    void stop(const QUuid& cueID, double fadeOut) override;
    void setPaused(bool paused) override;
    void setPaused(bool paused, const QUuid& cueID) override;

    const std::vector<Call>& calls() const { return m_calls; }
    void clear() { m_calls.clear(); }

    // The calls as short texts, with cue ids replaced by the given names:
    // "play A 3" (cue, step), "update A", "stop A 0.2", "pause all",
    // "resume all", "pause A", "resume A".
    QStringList log(const std::map<QUuid, QString>& names = {}) const;

    // Whether a sound of the cue is playing: played and neither stopped,
    // replaced nor finished.
    bool isPlaying(const QUuid& cueID) const { return m_endActions.contains(cueID); }
    // Reports the end (or the failure) of the cue's current sound once; false
    // when none plays.
    bool finish(const QUuid& cueID, MediaEnd end = MediaEnd::played);

private:
    std::vector<Call> m_calls;
    std::map<QUuid, std::function<void(MediaEnd)>> m_endActions;
};

} // namespace vorlane::test

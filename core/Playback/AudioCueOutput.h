#pragma once

#include "Model/PlayableMedium.h"
#include "Model/PlaybackSettings.h"

#include <QUuid>
#include <QtGlobal>

#include <functional>

namespace vorlane {

// How a medium's playback ended: it played to its end, or it could not be
// played at all (missing, unreadable, no sound). A failed medium ends its cue
// at once but does not count as played, so a loop of broken files stops.
enum class MediaEnd { played, failed };

// What one sound cue plays.
struct AudioCuePlayback {
    QUuid cueID;
    PlayableMedium item;
    qint64 step = 0; // the engine step of this start
    PlaybackSettings playback;

    friend bool operator==(const AudioCuePlayback&, const AudioCuePlayback&) = default;
};

// Where the engine's sound goes: the application's audio cue players, or the
// dry run's simulated output. Keeps one sound per cue id. All calls come from
// the main thread; none fails.
class AudioCueOutput {
public:
    virtual ~AudioCueOutput() = default;

    // Starts the cue's sound now, replacing (without a fade) one that is still
    // sounding for the same cue. Calls `onEnd` once, on the main thread, when
    // the sound has played to its end by itself or has failed; stopping is not
    // an end. Never from inside play(), also for a sound of no length: the end
    // starts what follows, and a chain of such sounds would nest one call per
    // cue. The engine ignores calls that come late or belong to a replaced start.
    virtual void play(const AudioCuePlayback& playback, std::function<void(MediaEnd)> onEnd) = 0;
    // Applies new settings to a playing cue; a cue that is not playing is ignored.
    virtual void update(const QUuid& cueID, const PlaybackSettings& playback) = 0;
    // Fades the cue out over `fadeOut` seconds and ends it.
    virtual void stop(const QUuid& cueID, double fadeOut) = 0;
    // Pauses (true) or resumes every sound.
    virtual void setPaused(bool paused) = 0;
    // Pauses or resumes the sound of one cue.
    virtual void setPaused(bool paused, const QUuid& cueID) = 0;
};

} // namespace vorlane

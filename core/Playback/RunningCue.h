#pragma once

#include "Foundation/Clock.h"
#include "Playback/StepProgress.h"

#include <QList>
#include <QUuid>
#include <QtGlobal>

#include <optional>

namespace vorlane {

// Where a started cue is.
enum class CuePhase {
    waiting, // its wait has not run out
    loading, // its web page has not reported ready; not yet on an output
    running, // it has come up: on its output, sounding, or its action ran
};

// How the operator ends a loop.
enum class LoopEnding {
    afterPass, // when the current pass is over
    afterCue, // when the cue now playing finishes
};

// One pass of a loop group being played. Every started cue of the pass holds
// its own copy; the next cue gets an advanced one.
struct GroupRun {
    QUuid groupID;
    qint64 pass = 1; // 1 for the first
    // Some cue of the pass came up with a positive duration or ends with its
    // medium. A pass in which nothing played is never repeated.
    bool hasPlayed = false;
    QList<QUuid> order; // the pass's cue ids in playing order (shared, not copied, between cues)
    qsizetype position = 0; // index in order of the cue now playing
    std::optional<LoopEnding> ending; // a requested end; none loops on as the mode says

    // The id after the current position, if the order has one.
    std::optional<QUuid> nextCueID() const
    {
        return position + 1 >= 0 && position + 1 < order.size() ? std::optional(order.at(position + 1)) : std::nullopt;
    }

    friend bool operator==(const GroupRun&, const GroupRun&) = default;
};

// A started cue that has not ended.
struct RunningCue {
    QUuid cueID;
    CuePhase phase = CuePhase::waiting;
    // What is being timed in the current phase: the wait, the load time-out or
    // the cue's known duration. None while the duration is unknown.
    std::optional<StepProgress> progress;
    std::optional<GroupRun> groupRun; // none outside groups
    qint64 step = 0; // taken when the cue was started
    std::optional<Instant> appearedAt; // moved later by pauses
    std::optional<Instant> pausedAt;
    bool isMediaReady = false; // its web page reported ready while loading
    // Its coming up set its pass's hasPlayed; a failure of its medium takes
    // that back.
    bool hasMarkedPass = false;
    // While loading: the moment it was due to come up, when a timed step (not
    // the operator) started it; coming up later still counts from then.
    std::optional<Instant> dueAt;

    friend bool operator==(const RunningCue&, const RunningCue&) = default;
};

} // namespace vorlane

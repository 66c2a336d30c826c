#pragma once

// Private to the engine's sources.

#include "Playback/CueEngine.h"

#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace vorlane {

// Starting and ending cues is one cycle: a cue that ends as it comes up ends
// inside the call that started it, and its follow-on starts inside that end.
// Done by plain recursion, a long list of cues that end at once would need a
// stack frame per cue. Instead every step of the cycle runs from this stack of
// pending steps: a step that would call another pushes what it still has to do
// afterwards, then the call, so the last pushed runs next and the order is
// exactly that of the nested calls.
struct CueEngine::Work {
    struct StartChain {
        qsizetype index;
        bool manual;
        bool keepsFirstCue;
    };
    // Launch cue e of a chain that began at `first`, then ContinueChain.
    struct LaunchInChain {
        qsizetype first;
        qsizetype e;
        bool manual;
        bool keepsFirstCue;
    };
    // After cue e of a chain was launched: the next cue, a post-wait, or the playhead.
    struct ContinueChain {
        qsizetype first;
        qsizetype e;
        bool manual;
        bool keepsFirstCue;
    };
    struct Launch {
        qsizetype index;
        std::optional<GroupRun> groupRun;
        bool manual;
    };
    struct Appear {
        QUuid cueID;
    };
    struct End {
        QUuid cueID;
    };
    // The rest of an end after the follow-on has started.
    struct BlankEndedVideo {
        std::optional<QUuid> outputID; // the cue's own output, if any
        double blendOut;
        qint64 step;
    };
    struct Finish {
        qsizetype index;
        std::optional<GroupRun> groupRun;
    };
    using Step = std::variant<StartChain, LaunchInChain, ContinueChain, Launch, Appear, End, BlankEndedVideo, Finish>;

    std::vector<Step> pending; // the last one runs next
    // When the timer or end report that set this work off was due. Starts it
    // makes count from then, so that the time a player or the event loop took
    // to report is not added to the show cue after cue.
    std::optional<Instant> plannedAt;

    void push(Step step) { pending.push_back(std::move(step)); }
};

} // namespace vorlane

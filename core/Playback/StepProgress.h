#pragma once

#include "Foundation/Clock.h"

#include <optional>

namespace vorlane {

// How far a timed step (a wait, a load time-out, a cue's duration, a post-wait)
// has got, kept so that its remaining time can be shown and a paused step can
// be resumed with exactly the time it had left. The owner pauses it by setting
// pausedAt to the moment of the pause.
struct StepProgress {
    Instant startedAt = 0.0; // shifted later by every pause
    double duration = 0.0;   // seconds
    std::optional<Instant> pausedAt;

    // Seconds left at `now`, never negative; constant while paused. A clock
    // set back before startedAt gives more than the duration.
    double remaining(Instant now) const noexcept;

    // The running progress after resuming at `now`: the start moves later by
    // the time spent paused. A running progress comes back unchanged.
    StepProgress resumed(Instant now) const noexcept;

    friend bool operator==(const StepProgress&, const StepProgress&) = default;
};

} // namespace vorlane

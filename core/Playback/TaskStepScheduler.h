#pragma once

#include "Playback/StepScheduler.h"

#include <chrono>

namespace vorlane {

// The real-time step scheduler: one single-shot precise QTimer per step on the
// calling (main) thread's event loop. It holds no state of its own; pending
// steps live on with their timers when the scheduler object is destroyed.
class TaskStepScheduler final : public StepScheduler {
public:
    Cancellation schedule(double seconds, std::function<void()> action) override;

    // The longest delay a timer can wait (its interval is a 32-bit count of
    // milliseconds), about 24.8 days.
    static constexpr std::chrono::milliseconds maximumInterval{2'147'483'647};

    // The timer interval for a delay: NaN and anything not positive give 0
    // (the next event-loop turn), fractions of a millisecond round up so that
    // a step never fires early, and anything longer than maximumInterval
    // (a huge value read from a file, infinity) waits maximumInterval instead
    // of overflowing into an immediate expiry.
    static std::chrono::milliseconds interval(double seconds) noexcept;
};

} // namespace vorlane

#pragma once

#include "Foundation/Clock.h"
#include "Playback/StepScheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vorlane {

// Time that moves only when told to: the scheduler and clock of the dry run
// (and of tests). Steps run only inside runNext() and advance(), in the order
// of their due time and, on equal due times, in the order they were
// scheduled, so every run of the same steps gives the same result. Actions may
// schedule and cancel further steps while they run; those take part at once.
// Main thread only; nothing runs in the background.
class VirtualClock : public StepScheduler, public Clock {
public:
    explicit VirtualClock(Instant now);
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    // The virtual time: set by the constructor, moved only by firing steps
    // and by advance(), never backwards.
    Instant now() const override { return m_now; }
    int pendingCount() const { return static_cast<int>(m_pending->steps.size()); }

    // Due `seconds` from now. A negative delay makes the step due in the past:
    // it fires before everything due at or after now and leaves the time as it
    // is. NaN counts as 0, as on the real scheduler. A cancellation that runs
    // after the step fired, or after the clock is gone, does nothing.
    Cancellation schedule(double seconds, std::function<void()> action) override;

    // Fires the step due next, moving the time to it; false when none is pending.
    bool runNext();
    // Fires every step due within the next `seconds` (one due exactly at the
    // end included, and those that actions schedule into the span), then sets
    // the time to the end of the span.
    void advance(double seconds);

private:
    struct Step {
        std::int64_t id = 0; // grows with scheduling order, the first is 1
        Instant fireAt = 0.0;
        std::function<void()> action;
    };
    // Shared weakly with the cancellations, so that they outlive the clock harmlessly.
    struct Pending {
        std::vector<Step> steps; // in scheduling order
    };

    // The step due next, or steps.end().
    std::vector<Step>::iterator nextPending() const;
    void fire(std::vector<Step>::iterator step);

    Instant m_now;
    std::shared_ptr<Pending> m_pending = std::make_shared<Pending>();
    std::int64_t m_nextID = 0;
};

} // namespace vorlane

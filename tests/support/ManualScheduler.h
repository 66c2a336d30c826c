#pragma once

#include "Foundation/Clock.h"
#include "Playback/StepScheduler.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vorlane::test {

// A step scheduler on virtual time, and the clock that tells that time. Steps
// run only inside advance() and runNext(), in the order of their due time and,
// on equal due times, in the order they were scheduled. Actions may schedule
// and cancel further steps; those take part at once. A negative delay makes a
// step due in the past (it runs first and leaves the time as it is); NaN counts
// as 0, as on the real scheduler.
class ManualScheduler final : public StepScheduler, public Clock {
public:
    explicit ManualScheduler(Instant start = 1'000'000.0);

    Cancellation schedule(double seconds, std::function<void()> action) override;
    Instant now() const override { return m_now; }

    // Runs every step due within the next `seconds` (one due exactly at the
    // end included), then sets the time to the end of the span.
    void advance(double seconds);
    // Runs the step due next, moving the time to it; false when none is pending.
    bool runNext();
    int pendingCount() const;

private:
    struct Step {
        std::int64_t id;
        Instant fireAt;
        std::function<void()> action;
    };
    // Shared with the handles (weakly), so that cancelling after the scheduler
    // is gone does nothing.
    struct Queue {
        std::vector<Step> steps;
    };

    bool runNextDueBy(Instant limit);

    Instant m_now;
    std::int64_t m_lastID = 0;
    std::shared_ptr<Queue> m_queue = std::make_shared<Queue>();
};

} // namespace vorlane::test

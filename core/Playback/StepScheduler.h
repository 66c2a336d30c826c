#pragma once

#include <functional>
#include <memory>

namespace vorlane {

// The handle of one scheduled step. Copies share it: cancelling any copy
// withdraws the same step. cancel() is idempotent and does nothing once the
// step has run. Dropping every copy without cancelling leaves the step
// pending. A default-constructed handle withdraws nothing.
class Cancellation {
public:
    Cancellation() = default;
    // `withdraw` is called at most once, by the first cancel() of any copy.
    explicit Cancellation(std::function<void()> withdraw);

    void cancel() const;

private:
    struct State {
        std::function<void()> withdraw;
    };
    std::shared_ptr<State> m_state;
};

// Where every timed step of playback is scheduled: the real-time scheduler in
// the application, a virtual clock in tests and in the dry run.
class StepScheduler {
public:
    virtual ~StepScheduler() = default;

    // Runs `action` once, `seconds` from now, on the main thread, and never
    // inside this call (also for zero, negative or NaN delays). After the
    // returned handle is cancelled the action does not run at all. The action
    // must itself hold its owner weakly: the scheduler keeps it alive until it
    // runs or is cancelled. Main thread only.
    virtual Cancellation schedule(double seconds, std::function<void()> action) = 0;
};

} // namespace vorlane

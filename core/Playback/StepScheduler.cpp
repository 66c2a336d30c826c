#include "Playback/StepScheduler.h"

#include <utility>

namespace vorlane {

Cancellation::Cancellation(std::function<void()> withdraw)
    : m_state(std::make_shared<State>(State{std::move(withdraw)}))
{
}

void Cancellation::cancel() const
{
    if (!m_state) {
        return;
    }
    // Taken out before the call, so that a cancel from inside `withdraw`
    // (or from any copy) finds nothing left to do.
    const std::function<void()> withdraw = std::exchange(m_state->withdraw, nullptr);
    if (withdraw) {
        withdraw();
    }
}

} // namespace vorlane

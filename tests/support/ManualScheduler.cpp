/*
 * Runs scheduled actions in order of their due time as the caller moves the time forward, without
 * real waiting. advance and runNext both go through runNextDueBy, which sets the time to a step's
 * due time before calling it, so delays scheduled inside an action count from there.
 */
#include "support/ManualScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vorlane::test {

ManualScheduler::ManualScheduler(Instant start) : m_now(start) {}

Cancellation ManualScheduler::schedule(double seconds, std::function<void()> action)
{
    const std::int64_t id = ++m_lastID;
    // NaN counts as no delay, because it would break the ordering by due time.
    m_queue->steps.push_back(Step{id, m_now + (std::isnan(seconds) ? 0.0 : seconds), std::move(action)});
    // The weak pointer makes cancelling harmless after the scheduler is gone.
    return Cancellation([weakQueue = std::weak_ptr<Queue>(m_queue), id] {
        if (const std::shared_ptr<Queue> queue = weakQueue.lock()) {
            std::erase_if(queue->steps, [id](const Step& step) { return step.id == id; });
        }
    });
}

void ManualScheduler::advance(double seconds)
{
    const Instant target = m_now + seconds;
    // Also runs steps added on the way: in advance(5), an action at 2 that schedules another 3
    // seconds later sees it run at 5.
    while (runNextDueBy(target)) {
    }
    m_now = target;
}

bool ManualScheduler::runNext()
{
    return runNextDueBy(std::numeric_limits<double>::infinity());
}

int ManualScheduler::pendingCount() const
{
    return static_cast<int>(m_queue->steps.size());
}

bool ManualScheduler::runNextDueBy(Instant limit)
{
    std::vector<Step>& steps = m_queue->steps;
    // Ids grow with scheduling order, so (fireAt, id) puts the earlier scheduled first on ties.
    const auto next = std::min_element(steps.begin(), steps.end(),
        [](const Step& a, const Step& b) { return std::pair(a.fireAt, a.id) < std::pair(b.fireAt, b.id); });
    if (next == steps.end() || next->fireAt > limit) {
        return false;
    }
    // Taken out before the call, since the action may schedule or cancel steps and so invalidate
    // the iterator.
    Step step = std::move(*next);
    steps.erase(next);
    m_now = std::max(m_now, step.fireAt);
    step.action();
    return true;
}

} // namespace vorlane::test

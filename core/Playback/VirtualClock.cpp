#include "Playback/VirtualClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vorlane {

VirtualClock::VirtualClock(Instant now) : m_now(now) {}

Cancellation VirtualClock::schedule(double seconds, std::function<void()> action)
{
    const std::int64_t id = ++m_nextID;
    // A NaN due time would compare false with everything and break the order of all steps.
    const Instant fireAt = m_now + (std::isnan(seconds) ? 0.0 : seconds);
    m_pending->steps.push_back(Step{id, fireAt, std::move(action)});
    return Cancellation([weakPending = std::weak_ptr<Pending>(m_pending), id] {
        if (const std::shared_ptr<Pending> pending = weakPending.lock()) {
            std::erase_if(pending->steps, [id](const Step& step) { return step.id == id; });
        }
    });
}

bool VirtualClock::runNext()
{
    const auto next = nextPending();
    if (next == m_pending->steps.end()) {
        return false;
    }
    fire(next);
    return true;
}

void VirtualClock::advance(double seconds)
{
    const Instant target = m_now + seconds;
    for (auto next = nextPending(); next != m_pending->steps.end() && !(next->fireAt > target); next = nextPending()) {
        fire(next);
    }
    m_now = target;
}

std::vector<VirtualClock::Step>::iterator VirtualClock::nextPending() const
{
    std::vector<Step>& steps = m_pending->steps;
    return std::min_element(steps.begin(), steps.end(),
        [](const Step& a, const Step& b) { return std::pair(a.fireAt, a.id) < std::pair(b.fireAt, b.id); });
}

void VirtualClock::fire(std::vector<Step>::iterator step)
{
    // Taken out before it runs: the action may schedule and cancel, which
    // changes the list under any iterator into it.
    Step fired = std::move(*step);
    m_pending->steps.erase(step);
    m_now = std::max(m_now, fired.fireAt);
    fired.action();
}

} // namespace vorlane

#include "Playback/MediaTaskPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace vorlane {

MediaTaskPool::MediaTaskPool(QObject& owner, int threads) : m_owner(owner)
{
    m_threads.setMaxThreadCount(threads);
    // Idle workers are not kept for long: lengths arrive in bursts when a
    // project opens, waveforms when a cue is trimmed.
    m_threads.setExpiryTimeout(30000);
}

MediaTaskPool::~MediaTaskPool()
{
    m_closing->store(true, std::memory_order_relaxed);
    m_threads.clear();
    m_threads.waitForDone();
}

void MediaTaskPool::yieldToInteractiveThreads()
{
    // Linux keeps a nice value per thread; raising one's own needs no right.
    // A process started nicer than that stays as it is.
    constexpr int workerNice = 10;
    thread_local const bool isLowered = [] {
        const auto thread = id_t(gettid());
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, thread);
        return errno == 0 && (nice >= workerNice || setpriority(PRIO_PROCESS, thread, workerNice) == 0);
    }();
    (void)isLowered;
}

} // namespace vorlane

#include "Playback/MediaTaskPool.h"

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

} // namespace vorlane

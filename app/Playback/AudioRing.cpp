/*
 * Passes sound between two threads through a fixed buffer and two frame counters that only grow.
 * The writer copies samples in and then publishes its count; the reader copies them out, or skips
 * them, and then publishes its own. Each side stores only its own counter and loads the other's
 * with acquire, so samples are in place before they are counted and a slot is reused only after it
 * was read.
 */
#include "Playback/AudioRing.h"

#include <algorithm>
#include <cstring>

namespace vorlane {

// At least one frame, so that the modulo by the capacity never divides by zero.
AudioRing::AudioRing(qint64 capacityFrames)
    : m_capacity(std::max<qint64>(capacityFrames, 1)), m_samples(new float[size_t(m_capacity) * channels]())
{
}

qint64 AudioRing::available() const
{
    return m_written.load(std::memory_order_acquire) - m_read.load(std::memory_order_relaxed);
}

qint64 AudioRing::space() const
{
    return m_capacity - (m_written.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
}

qint64 AudioRing::write(const float* samples, qint64 frames)
{
    const qint64 written = m_written.load(std::memory_order_relaxed);
    const qint64 count = std::min(frames, m_capacity - (written - m_read.load(std::memory_order_acquire)));
    // A negative request ends here too, before it could become a huge size in memcpy.
    if (count <= 0) {
        return 0;
    }
    // With capacity 10, 8 frames written and 5 to put, two go to slots 8 and 9 and three to slots
    // 0 to 2.
    const qint64 at = written % m_capacity;
    const qint64 first = std::min(count, m_capacity - at);
    std::memcpy(m_samples.get() + at * channels, samples, size_t(first * channels) * sizeof(float));
    std::memcpy(m_samples.get(), samples + first * channels, size_t((count - first) * channels) * sizeof(float));
    m_written.store(written + count, std::memory_order_release);
    return count;
}

qint64 AudioRing::read(float* samples, qint64 frames)
{
    const qint64 read = m_read.load(std::memory_order_relaxed);
    const qint64 count = std::min(frames, m_written.load(std::memory_order_acquire) - read);
    if (count <= 0) {
        return 0;
    }
    const qint64 at = read % m_capacity;
    const qint64 first = std::min(count, m_capacity - at);
    std::memcpy(samples, m_samples.get() + at * channels, size_t(first * channels) * sizeof(float));
    std::memcpy(samples + first * channels, m_samples.get(), size_t((count - first) * channels) * sizeof(float));
    m_read.store(read + count, std::memory_order_release);
    return count;
}

qint64 AudioRing::discard(qint64 frames)
{
    const qint64 read = m_read.load(std::memory_order_relaxed);
    const qint64 count = std::min(frames, m_written.load(std::memory_order_acquire) - read);
    if (count <= 0) {
        return 0;
    }
    // Moving the count is enough: the skipped samples stay until the writer overwrites them.
    m_read.store(read + count, std::memory_order_release);
    return count;
}

} // namespace vorlane

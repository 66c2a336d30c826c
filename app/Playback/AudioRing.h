#pragma once

#include <QtGlobal>

#include <atomic>
#include <memory>

namespace vorlane {

// A ring of interleaved stereo float frames between one writing thread (a
// voice's decoder) and one reading thread (the mixer). Neither side locks or
// waits: a full ring takes nothing more, an empty one gives nothing.
class AudioRing final {
public:
    static constexpr int channels = 2;

    explicit AudioRing(qint64 capacityFrames);

    qint64 capacity() const { return m_capacity; }
    qint64 available() const; // frames the reader can take now
    qint64 space() const; // frames the writer can put now

    // Writer side: copies up to `frames` frames; returns how many it took.
    qint64 write(const float* samples, qint64 frames);
    // Reader side: copies up to `frames` frames out; returns how many.
    qint64 read(float* samples, qint64 frames);
    // Reader side: drops up to `frames` frames; returns how many.
    qint64 discard(qint64 frames);

private:
    const qint64 m_capacity;
    std::unique_ptr<float[]> m_samples;
    // Frame counts since the start; the difference is the fill.
    alignas(64) std::atomic<qint64> m_written{0};
    alignas(64) std::atomic<qint64> m_read{0};
};

} // namespace vorlane

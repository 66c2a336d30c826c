#pragma once

#include "Playback/AudioRing.h"
#include "Playback/SpscQueue.h"

#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

class QThreadPool;

namespace vorlane {

Q_DECLARE_LOGGING_CATEGORY(audioLog)

// When the sound of a picture is due. Its writer (a video pipeline's sound
// sink) stamps the first frame of each stretch it puts into the ring with the
// stretch's running time and its place in the medium; the pipeline's base
// time on the host clock (CLOCK_MONOTONIC, nanoseconds) turns a running time
// into the moment it must be heard. The mixer follows these moments rather
// than its own frame count, so the sound stays with the picture whatever the
// sound device's clock does.
struct VoiceTiming {
    struct Stamp {
        qint64 frame = 0; // frames written before this stretch
        qint64 runningNs = 0;
        qint64 streamNs = 0; // place in the medium
    };
    SpscQueue<Stamp, 1024> stamps;
    // Host time of running time 0; negative while the pipeline does not play.
    std::atomic<qint64> baseNs{-1};
    // Frames ever written; and the count at the last flush: what lies before
    // it was made stale by a seek and is never heard.
    std::atomic<qint64> written{0};
    std::atomic<qint64> flushedTo{0};
};

// The decoded sound of one voice, shared by its decoder (writing), the mixer
// (reading) and the player (asking whether it is loaded). The ring holds
// frames from the in point on, interleaved stereo float at the mixer's rate.
struct VoiceFeed {
    enum class State {
        loading, // opening the file and seeking to the in point
        decoding, // frames are coming
        finished, // every frame of the file is in the ring or was read
        failed, // the file cannot be played; nothing came and nothing will
    };

    explicit VoiceFeed(qint64 capacityFrames) : ring(capacityFrames) {}

    // The decoder can add nothing now: finished, failed, or the ring is full.
    bool isPrimed() const;

    // The owner, on any thread, without locking: the decoder stops soon after
    // and leaves its waits at once (within `sleepUntil`'s limit if the wake-up
    // crosses the moment it begins to wait).
    void cancel();
    bool isCancelled() const { return m_isCancelled.load(std::memory_order_acquire); }

    // Decoder threads only: wait until `isDone()` holds or the feed is
    // cancelled, at most `limit`; true unless the limit ran out. A change that
    // `isDone` reads is made inside `wake`, so that it cannot slip between the
    // test and the wait.
    template <typename Done>
    bool sleepUntil(Done isDone, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_sleepLock);
        return m_wake.wait_for(lock, limit, [&] { return isCancelled() || isDone(); });
    }
    template <typename Change>
    void wake(Change change)
    {
        {
            const std::lock_guard lock(m_sleepLock);
            change();
        }
        m_wake.notify_all();
    }

    AudioRing ring;
    std::atomic<State> state{State::loading};
    // Set for the sound of a picture, before the voice is added.
    std::unique_ptr<VoiceTiming> timing;

private:
    std::atomic<bool> m_isCancelled{false};
    std::mutex m_sleepLock; // taken by decoder threads only
    std::condition_variable m_wake;
};

// Decodes one sound file into a feed on a thread of the pool: every audio
// stream the file has is mixed to stereo and resampled to `rate`; pictures and
// video streams are never decoded. Returns at once. A missing, unreadable or
// soundless file marks the feed failed and logs one German line naming it.
namespace AudioDecoder {
// Loads GStreamer and its plugins on a thread of the pool ahead of the first
// start, which would otherwise wait for them.
void prepare(QThreadPool& pool, int rate);
void start(QThreadPool& pool, std::shared_ptr<VoiceFeed> feed, const QString& path, double inPoint, int rate);
}

} // namespace vorlane

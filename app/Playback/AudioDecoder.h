#pragma once

#include "Playback/AudioRing.h"

#include <QLoggingCategory>
#include <QString>

#include <atomic>
#include <memory>

class QThreadPool;

namespace vorlane {

Q_DECLARE_LOGGING_CATEGORY(audioLog)

// The decoded sound of one voice, shared by its decoder thread (writing), the
// mixer (reading) and the player (asking whether it is loaded). The ring holds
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

    AudioRing ring;
    std::atomic<State> state{State::loading};
    std::atomic<bool> isCancelled{false}; // set by the owner; the decoder stops soon after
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

#pragma once

#include "Playback/MediaTaskPool.h"
#include "Playback/Waveform.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vorlane {

// Gives the waveform of a media file for the trim track. Decoding a whole
// sound track takes noticeable time, so each result is kept twice: in memory
// for the life of the process (by URL alone: a file that changes on disk in
// the same run keeps the waveform found first), and as a small file in the
// cache folder that outlives the run and is found again while the file keeps
// its path, size and modification time (see WaveformCache).
//
// Nothing here reports an error: an unreadable file, no sound track, a corrupt
// cache file or an unwritable cache folder end in no waveform or in computing
// it again; the caller shows its own text.
//
// Main thread only, except the compute function.
class WaveformService final : public QObject {
    Q_OBJECT
public:
    // Computes one file's waveform on a worker thread (the default decodes it
    // with GStreamer); none when it has no sound. Should give up soon after
    // the token is cancelled.
    using Compute = std::function<std::optional<Waveform>(const QUrl& file, const CancelToken& token)>;
    using Done = std::function<void(std::optional<Waveform> waveform)>;

    // cacheFolder: where the cache files go (made when needed), for the
    // application WaveformCache::defaultFolder().
    explicit WaveformService(QString cacheFolder, Compute compute = {}, QObject* parent = nullptr);
    ~WaveformService() override;

    // The waveform of a media file, given to `done` on the main thread: inside
    // this call when it is in memory or in the cache folder, else after it has
    // been computed (none when the file has no readable sound). Nothing is
    // delivered once the returned task is cancelled (the computation then stops
    // at its next buffer and leaves nothing in memory or on disk) or when
    // `receiver` is gone; cancel when the answer is no longer wanted. Two
    // requests for one file that overlap both compute; the later result stands.
    MediaTask waveform(const QUrl& file, QObject* receiver, Done done);

    const QString& cacheFolder() const { return m_cacheFolder; }
    // For tests and benchmarks: waits until no computation runs.
    void waitForIdle() { m_pool.waitForIdle(); }

private:
    void finish(const QUrl& file, const std::optional<QString>& cacheFile, std::optional<Waveform> waveform,
        const QPointer<QObject>& receiver, const Done& done);

    QString m_cacheFolder;
    Compute m_compute;
    QHash<QUrl, Waveform> m_memory;
    MediaTaskPool m_pool;
};

} // namespace vorlane

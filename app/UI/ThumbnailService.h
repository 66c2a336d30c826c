#pragma once

#include "Playback/StepScheduler.h"
#include "UI/ThumbnailDecoder.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

// Small preview pictures of media files: one thumbnail per file for lists, and
// filmstrips of evenly spaced video frames for trimming. Decoding runs on the
// service's own low-priority worker threads; results come back on the GUI
// thread, queued, never inside the asking call. Two requests for the same
// picture while it is being made share one decode. Both caches are bounded by
// bytes and drop the least recently used entry first; failures are never
// cached, so the next request tries again. Nothing is written to disk.
//
// Made once by the application and handed to the views that need it. GUI
// thread only.
class ThumbnailService final : public QObject {
    Q_OBJECT
public:
    // 160 × 90 points at scale 2.
    static constexpr QSize pixelSize{320, 180};
    // Filmstrip frames may come from the nearest key frame this close to
    // their time.
    static constexpr double frameTolerance = 0.5;
    static constexpr qsizetype defaultThumbnailBytes = 64 * 1024 * 1024;
    static constexpr qsizetype defaultFilmstripBytes = 64 * 1024 * 1024;

    using ThumbnailDone = std::function<void(const QImage&)>;       // null: none can be made
    using FilmstripDone = std::function<void(const QList<QImage>&)>; // in the order of the times

    explicit ThumbnailService(QObject* parent = nullptr);
    // Tests give their own decoder and cache sizes.
    ThumbnailService(std::shared_ptr<const ThumbnailDecoder> decoder, qsizetype thumbnailBytes,
        qsizetype filmstripBytes, QObject* parent = nullptr);
    // Cancels the work under way and waits for the workers to stop.
    ~ThumbnailService() override;

    // The thumbnail of the file: a still scaled down, a video's frame 1 s in
    // (the middle of a shorter one), the symbol picture of its kind for a
    // sound file or web page; null for a missing file, one of no known kind or
    // one that does not decode. `done` runs later on the GUI thread, unless
    // the handle is cancelled or `context` is gone first.
    Cancellation thumbnail(const QUrl& url, QObject* context, ThumbnailDone done);
    // The cached thumbnail, without decoding; null when there is none.
    QImage cachedThumbnail(const QUrl& url);

    // `count` frames of a video of `length` seconds, at the centres of equal
    // slices of the length. The list ends at the first frame that cannot be
    // decoded; it is cached when not empty and not cancelled. A count or
    // length that is not positive gives the empty list.
    Cancellation filmstrip(const QUrl& url, int count, double length, QObject* context, FilmstripDone done);

    // The times (seconds) of the frames of a filmstrip: the centres of
    // `count` equal slices of `length`.
    static std::vector<double> filmstripTimes(int count, double length);

    // The picture that stands for a kind of medium without a picture of its
    // own: the kind's symbol on the quiet Subtle ground, at `pixelSize`.
    static QImage symbolPicture(ThumbnailDecoder::Kind kind);

private:
    struct Waiter {
        std::shared_ptr<bool> isWithdrawn;
        QPointer<QObject> context;
        ThumbnailDone thumbnailDone;
        FilmstripDone filmstripDone;
    };
    struct Job {
        quint64 id = 0;
        std::shared_ptr<std::atomic<bool>> isCancelled;
        std::vector<Waiter> waiters;
    };
    using Jobs = QHash<QString, Job>;

    Cancellation join(Jobs& jobs, const QString& key, Waiter waiter, const std::function<void(const Job&)>& start);
    void withdraw(bool isFilmstrip, const QString& key, quint64 jobId);
    void finishThumbnail(const QString& key, quint64 jobId, const ThumbnailDecoder::Thumbnail& result);
    void finishFilmstrip(const QString& key, quint64 jobId, const std::vector<QImage>& frames);
    Cancellation deliverLater(Waiter waiter, std::function<void(const Waiter&)> deliver);

    std::shared_ptr<const ThumbnailDecoder> m_decoder;
    QCache<QString, QImage> m_thumbnails;
    QCache<QString, QList<QImage>> m_filmstrips;
    Jobs m_thumbnailJobs;
    Jobs m_filmstripJobs;
    quint64 m_nextJobId = 1;
    QThreadPool m_workers;
};

} // namespace vorlane

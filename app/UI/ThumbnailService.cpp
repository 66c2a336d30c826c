/*
 * Answers requests for thumbnails and filmstrips from two caches limited by bytes, and lets
 * requests with the same key share one decoding job. A cached answer is posted through the event
 * loop; otherwise the request joins a job, a worker decodes, and the result is posted back to the
 * service's thread, where the job is removed, the cache filled and the waiters called. Caches and
 * job tables have no lock, so requests and cancellations belong on that thread; workers share only
 * the decoder and an atomic cancel flag. Job ids tell a late result from a newer job with the same
 * key.
 */
#include "UI/ThumbnailService.h"

#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QPainter>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// Two workers keep a media library responsive without taking the processor
// from playback; they run below normal priority for the same reason.
constexpr int workerCount = 2;

qsizetype costOf(const QImage& image)
{
    // A cost of at least 1 keeps an image without bytes from counting as free in the cache.
    return std::max<qsizetype>(image.sizeInBytes(), 1);
}

QString thumbnailKey(const QUrl& url)
{
    // Different spellings of a path meet in one key: "a/./b.png" and "a/c/../b.png" both become
    // "a/b.png".
    return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
}

// The length belongs to the key: a strip made for another length shows the
// wrong moments.
QString filmstripKey(const QUrl& url, int count, double length)
{
    // An encoded URL contains no line break, so the three parts cannot run into each other.
    // Seventeen significant digits tell any two different lengths apart.
    return thumbnailKey(url) + u'\n' + QString::number(count) + u'\n' + QString::number(length, 'g', 17);
}

} // namespace

ThumbnailService::ThumbnailService(QObject* parent)
    : ThumbnailService(std::make_shared<MediaFileDecoder>(), defaultThumbnailBytes, defaultFilmstripBytes, parent)
{
}

ThumbnailService::ThumbnailService(std::shared_ptr<const ThumbnailDecoder> decoder, qsizetype thumbnailBytes,
    qsizetype filmstripBytes, QObject* parent)
    : QObject(parent), m_decoder(std::move(decoder)), m_thumbnails(thumbnailBytes), m_filmstrips(filmstripBytes)
{
    m_workers.setMaxThreadCount(workerCount);
    m_workers.setThreadPriority(QThread::LowPriority);
}

ThumbnailService::~ThumbnailService()
{
    // The order matters: the flags make running workers give up early, clear() drops the tasks not
    // yet started, and the wait lets the rest end. The tasks use `this` to post their result, so
    // none may outlive the service. Results already posted are discarded together with the object.
    for (Jobs* jobs : {&m_thumbnailJobs, &m_filmstripJobs}) {
        for (const Job& job : std::as_const(*jobs)) {
            job.isCancelled->store(true);
        }
    }
    m_workers.clear();
    m_workers.waitForDone();
}

std::vector<double> ThumbnailService::filmstripTimes(int count, double length)
{
    std::vector<double> times;
    if (count <= 0 || !std::isfinite(length) || length <= 0) {
        return times;
    }
    times.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Each time is the middle of one of `count` equal slices: 4 frames over 8 s stand at 1, 3,
        // 5 and 7 s. Thus neither the very start nor the very end is asked for.
        times.push_back((i + 0.5) * length / count);
    }
    return times;
}

QImage ThumbnailService::symbolPicture(ThumbnailDecoder::Kind kind)
{
    QImage picture(pixelSize, QImage::Format_RGB32);
    // A new QImage has undefined pixels. The fill also serves as the whole picture when the theme
    // lacks the icon, so the result is not null and can be cached.
    picture.fill(Theme::subtle());
    const QStringView symbol = kind == ThumbnailDecoder::Kind::sound ? QStringView(u"waveform") : QStringView(u"globe");
    const int side = pixelSize.height() / 2;
    const QImage image = systemSymbolImage(symbol, side, Theme::textSecondary());
    if (!image.isNull()) {
        QPainter painter(&picture);
        // The icon's own size is used for centring, as it may be smaller than `side`.
        painter.drawImage(QPoint((pixelSize.width() - image.width()) / 2, (pixelSize.height() - image.height()) / 2),
            image);
    }
    return picture;
}

QImage ThumbnailService::cachedThumbnail(const QUrl& url)
{
    const QImage* image = m_thumbnails.object(thumbnailKey(url));
    // The copy shares its pixels with the cached image and remains valid when the cache drops its
    // entry.
    return image != nullptr ? *image : QImage();
}

Cancellation ThumbnailService::thumbnail(const QUrl& url, QObject* context, ThumbnailDone done)
{
    // Without a context the service itself takes its place, so the check before delivery passes.
    // The callback for filmstrips stays empty here.
    Waiter waiter{std::make_shared<bool>(false), context != nullptr ? context : this, std::move(done), {}};
    const QString key = thumbnailKey(url);
    if (const QImage* cached = m_thumbnails.object(key)) {
        // The image is copied into the closure because the cache may drop its entry before the
        // event loop delivers it.
        return deliverLater(std::move(waiter),
            [image = *cached](const Waiter& w) { w.thumbnailDone(image); });
    }
    return join(m_thumbnailJobs, key, std::move(waiter), [this, url, key](const Job& job) {
        // The task copies the id and the cancel flag instead of referring to the job, which may be
        // erased while the worker is still busy.
        m_workers.start([this, decoder = m_decoder, url, key, id = job.id, isCancelled = job.isCancelled] {
            ThumbnailDecoder::Thumbnail result
                = decoder->thumbnail(url, pixelSize, [isCancelled] { return isCancelled->load(); });
            // The queued call moves the result to the service's thread; the job tables and caches
            // must not be touched from the worker.
            QMetaObject::invokeMethod(
                this, [this, key, id, result] { finishThumbnail(key, id, result); }, Qt::QueuedConnection);
        });
    });
}

Cancellation ThumbnailService::filmstrip(const QUrl& url, int count, double length, QObject* context, FilmstripDone done)
{
    Waiter waiter{std::make_shared<bool>(false), context != nullptr ? context : this, {}, std::move(done)};
    std::vector<double> times = filmstripTimes(count, length);
    // A count or length that allows no times is answered with an empty strip, also through the
    // event loop, so the caller need not treat it specially.
    if (times.empty()) {
        return deliverLater(std::move(waiter), [](const Waiter& w) { w.filmstripDone({}); });
    }
    const QString key = filmstripKey(url, count, length);
    if (const QList<QImage>* cached = m_filmstrips.object(key)) {
        return deliverLater(std::move(waiter), [frames = *cached](const Waiter& w) { w.filmstripDone(frames); });
    }
    return join(m_filmstripJobs, key, std::move(waiter), [this, url, key, times = std::move(times)](const Job& job) {
        m_workers.start([this, decoder = m_decoder, url, key, times, id = job.id, isCancelled = job.isCancelled] {
            std::vector<QImage> frames = decoder->frames(
                url, times, pixelSize, frameTolerance, [isCancelled] { return isCancelled->load(); });
            QMetaObject::invokeMethod(
                this, [this, key, id, frames = std::move(frames)] { finishFilmstrip(key, id, frames); },
                Qt::QueuedConnection);
        });
    });
}

Cancellation ThumbnailService::join(
    Jobs& jobs, const QString& key, Waiter waiter, const std::function<void(const Job&)>& start)
{
    // The table is remembered as a flag, so that the cancellation can find it again through the
    // service later.
    const bool isFilmstrip = &jobs == &m_filmstripJobs;
    std::shared_ptr<bool> isWithdrawn = waiter.isWithdrawn;
    auto found = jobs.find(key);
    if (found == jobs.end()) {
        Job job{m_nextJobId++, std::make_shared<std::atomic<bool>>(false), {}};
        found = jobs.insert(key, std::move(job));
        // Starting before the waiter is added is no race: the result arrives through the event
        // loop, which cannot run before this function returns.
        start(*found);
    }
    found->waiters.push_back(std::move(waiter));
    // The guarded pointer lets the cancellation be used after the service is gone. The flag is set
    // before withdraw(), which removes exactly the waiters whose flag is set.
    return Cancellation([service = QPointer<ThumbnailService>(this), isFilmstrip, key, id = found->id, isWithdrawn] {
        *isWithdrawn = true;
        if (service) {
            service->withdraw(isFilmstrip, key, id);
        }
    });
}

void ThumbnailService::withdraw(bool isFilmstrip, const QString& key, quint64 jobId)
{
    Jobs& jobs = isFilmstrip ? m_filmstripJobs : m_thumbnailJobs;
    const auto found = jobs.find(key);
    // The job may have finished meanwhile and another may have begun under the same key; the id
    // keeps this withdrawal from touching it.
    if (found == jobs.end() || found->id != jobId) {
        return;
    }
    std::erase_if(found->waiters, [](const Waiter& waiter) { return *waiter.isWithdrawn; });
    if (found->waiters.empty()) {
        // Nobody waits any more: the worker stops at its next look, and what
        // it made is dropped.
        found->isCancelled->store(true);
        jobs.erase(found);
    }
}

void ThumbnailService::finishThumbnail(const QString& key, quint64 jobId, const ThumbnailDecoder::Thumbnail& result)
{
    const auto found = m_thumbnailJobs.find(key);
    // If job 7 was cancelled and job 8 now runs for the same key, the late result of 7 ends here
    // and 8 keeps its waiters.
    if (found == m_thumbnailJobs.end() || found->id != jobId) {
        return;
    }
    // The waiters are taken out and the job erased before any callback runs, because a callback
    // may request the same key again or cancel, and both change the table.
    const std::vector<Waiter> waiters = std::move(found->waiters);
    m_thumbnailJobs.erase(found);
    QImage image;
    switch (result.kind) {
    case ThumbnailDecoder::Kind::picture:
        image = result.image;
        break;
    case ThumbnailDecoder::Kind::sound:
    case ThumbnailDecoder::Kind::webPage:
        image = symbolPicture(result.kind);
        break;
    case ThumbnailDecoder::Kind::none:
        break;
    }
    // A failure is not cached, so the next request decodes again; the present waiters still get
    // their call, with a null image.
    if (!image.isNull()) {
        // The cache owns the new object and deletes it at once if its cost exceeds the limit, so
        // the code below uses the local image.
        m_thumbnails.insert(key, new QImage(image), costOf(image));
    }
    for (const Waiter& waiter : waiters) {
        // Checked just before each call, because an earlier callback in this loop may have
        // withdrawn a later waiter or destroyed its context.
        if (!*waiter.isWithdrawn && waiter.context) {
            waiter.thumbnailDone(image);
        }
    }
}

void ThumbnailService::finishFilmstrip(const QString& key, quint64 jobId, const std::vector<QImage>& frames)
{
    const auto found = m_filmstripJobs.find(key);
    if (found == m_filmstripJobs.end() || found->id != jobId) {
        return;
    }
    const std::vector<Waiter> waiters = std::move(found->waiters);
    m_filmstripJobs.erase(found);
    const QList<QImage> strip(frames.begin(), frames.end());
    // A strip that ended early is cached and delivered with the frames it has, so receivers must
    // not count on the number they asked for. An empty one is only delivered.
    if (!strip.isEmpty()) {
        qsizetype cost = 0;
        for (const QImage& frame : strip) {
            cost += costOf(frame);
        }
        m_filmstrips.insert(key, new QList<QImage>(strip), cost);
    }
    for (const Waiter& waiter : waiters) {
        if (!*waiter.isWithdrawn && waiter.context) {
            waiter.filmstripDone(strip);
        }
    }
}

Cancellation ThumbnailService::deliverLater(Waiter waiter, std::function<void(const Waiter&)> deliver)
{
    std::shared_ptr<bool> isWithdrawn = waiter.isWithdrawn;
    // The queued call makes a cached answer arrive after the request has returned, just like a
    // decoded one, and leaves the caller time to withdraw it.
    QMetaObject::invokeMethod(
        this,
        [waiter = std::move(waiter), deliver = std::move(deliver)] {
            if (!*waiter.isWithdrawn && waiter.context) {
                deliver(waiter);
            }
        },
        Qt::QueuedConnection);
    // No job is involved here, so setting the flag is all a cancellation has to do.
    return Cancellation([isWithdrawn] { *isWithdrawn = true; });
}

} // namespace vorlane

/*
 * Drives the thumbnail service with two decoders of the tests' own: one passes calls on to the
 * real decoder and counts them, the other blocks its callers until a test lets them go. A request
 * names a file, a context object and a callback; the decoding runs on a worker and the result
 * comes back through the event loop of the test's thread. The tests therefore pump events until a
 * callback has run. Whether the cache answered is read from the decoder's counters, which stay put
 * when nothing was decoded. The blocking decoder fixes the order of cancelling, destroying and
 * decoding, so these tests need no sleeps.
 */
#include "UI/ThumbnailService.h"

#include "app/UI/ThumbnailTestMedia.h"

#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace vorlane {
namespace {

// Hands every call to the real decoder and records it.
class RecordingDecoder final : public ThumbnailDecoder {
public:
    Thumbnail thumbnail(const QUrl& url, QSize box, const IsCancelled& isCancelled) const override
    {
        // Counted before decoding, so a call that fails counts as well; the test of the missing
        // file relies on this.
        ++thumbnails;
        {
            // The lock covers only the note of the thread and is gone before the decoding starts,
            // so the recorder never makes parallel decodes wait for each other.
            std::lock_guard lock(m_mutex);
            m_threads.push_back(QThread::currentThread());
        }
        return m_real.thumbnail(url, box, isCancelled);
    }

    std::vector<QImage> frames(const QUrl& url, const std::vector<double>& times, QSize box, double tolerance,
        const IsCancelled& isCancelled) const override
    {
        ++filmstrips;
        {
            std::lock_guard lock(m_mutex);
            m_times.push_back(times);
            m_threads.push_back(QThread::currentThread());
        }
        return m_real.frames(url, times, box, tolerance, isCancelled);
    }

    std::vector<std::vector<double>> askedTimes() const
    {
        std::lock_guard lock(m_mutex);
        return m_times;
    }
    std::vector<QThread*> threads() const
    {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

    // Mutable because the decoder's methods are const, atomic because a worker counts while the
    // test's thread reads.
    mutable std::atomic<int> thumbnails{0};
    mutable std::atomic<int> filmstrips{0};

private:
    MediaFileDecoder m_real;
    mutable std::mutex m_mutex;
    mutable std::vector<std::vector<double>> m_times;
    mutable std::vector<QThread*> m_threads;
};

// Holds every call until the test opens the gate; then makes flat frames (or
// a flat thumbnail) of a grey named by the file, looking at the cancellation
// before every frame.
class GatedDecoder final : public ThumbnailDecoder {
public:
    Thumbnail thumbnail(const QUrl& url, QSize box, const IsCancelled&) const override
    {
        waitAtGate();
        if (url.fileName() == u"fails") {
            return {};
        }
        QImage image(box, QImage::Format_RGB32);
        image.fill(QColor(grey(url), grey(url), grey(url)));
        return {Kind::picture, image};
    }

    std::vector<QImage> frames(const QUrl& url, const std::vector<double>& times, QSize box, double,
        const IsCancelled& isCancelled) const override
    {
        // The call is held before its first frame, so a test can cancel it here and know that no
        // frame exists yet.
        waitAtGate();
        std::vector<QImage> frames;
        for (std::size_t i = 0; i < times.size(); ++i) {
            // A cancelled call returns the frames made so far and still counts as finished below,
            // so a test can wait for its end either way.
            if (isCancelled()) {
                break;
            }
            QImage frame(box, QImage::Format_RGB32);
            frame.fill(QColor(grey(url), grey(url), grey(url)));
            frames.push_back(frame);
            ++framesMade;
        }
        {
            // Changed under the mutex the waiter holds while testing its condition; otherwise the
            // notification could fall between that test and its sleep and be lost.
            std::lock_guard lock(m_mutex);
            ++m_finished;
        }
        m_changed.notify_all();
        return frames;
    }

    // The gate never closes again: calls that arrive later pass straight through.
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_isOpen = true;
        }
        m_changed.notify_all();
    }
    // Waits until `count` calls stand at the gate.
    void waitForCallers(int count) const
    {
        std::unique_lock lock(m_mutex);
        // The counter only grows, so this counts calls that have ever reached the gate, including
        // those already let through.
        m_changed.wait(lock, [&] { return m_waiting >= count; });
    }
    void waitForFinishedFilmstrips(int count) const
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_finished >= count; });
    }

    mutable std::atomic<int> framesMade{0};

private:
    // Only "b" gets the light grey; "a", "c" and other names share the dark one and cannot be told
    // apart by their pixels.
    static int grey(const QUrl& url) { return url.fileName() == u"b" ? 200 : 50; }

    void waitAtGate() const
    {
        // Arrival is counted and announced before sleeping, all under one lock. The wait then
        // releases the mutex, which lets waitForCallers() see the new count and open() set the
        // flag.
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_isOpen; });
    }

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_isOpen = false;
    mutable int m_waiting = 0;
    mutable int m_finished = 0;
};

// No such file has to exist, since the gated decoder looks only at the file name.
QUrl fakeMediaUrl(const char* name)
{
    return QUrl::fromLocalFile(QStringLiteral("/fake/") + QString::fromUtf8(name));
}

// Gives each test a fresh folder, recorder and service, so counters start at zero and the cache is
// empty. The service is declared last and hence destroyed first, while the callbacks' context and
// the folder still exist.
class ThumbnailServiceTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    QUrl url(const char* name) const { return QUrl::fromLocalFile(path(name)); }

    // Asks for a thumbnail and waits for it.
    std::optional<QImage> thumbnailOf(ThumbnailService& service, const QUrl& address)
    {
        // Keeps two outcomes apart: an empty optional means nothing was delivered before the
        // timeout, a null image inside it means the service answered that it has no picture.
        std::optional<QImage> result;
        service.thumbnail(address, &m_context, [&result](const QImage& image) { result = image; });
        test::waitForEvents([&] { return result.has_value(); });
        return result;
    }

    // As thumbnailOf(), with an empty list inside the optional when the service answers without
    // frames.
    std::optional<QList<QImage>> filmstripOf(ThumbnailService& service, const QUrl& address, int count, double length)
    {
        std::optional<QList<QImage>> result;
        service.filmstrip(address, count, length, &m_context, [&result](const QList<QImage>& frames) { result = frames; });
        test::waitForEvents([&] { return result.has_value(); });
        return result;
    }

    QTemporaryDir m_dir;
    QObject m_context;
    std::shared_ptr<RecordingDecoder> m_recorder = std::make_shared<RecordingDecoder>();
    ThumbnailService m_service{m_recorder, ThumbnailService::defaultThumbnailBytes,
        ThumbnailService::defaultFilmstripBytes};
};

TEST_F(ThumbnailServiceTest, DecodesAFileOnceForRequestsAtOnceAndLater)
{
    ASSERT_TRUE(test::writeStill(path("still.jpg"), {3840, 2160}, Qt::red));
    std::vector<QImage> results;
    // Stays false until both requests are made, so a callback run from within thumbnail() fails
    // the test.
    bool isReturned = false;
    for (int i = 0; i < 2; ++i) {
        m_service.thumbnail(url("still.jpg"), &m_context, [&](const QImage& image) {
            EXPECT_TRUE(isReturned) << "delivered inside the call";
            results.push_back(image);
        });
    }
    isReturned = true;
    ASSERT_TRUE(test::waitForEvents([&] { return results.size() == 2; }));
    // 3840 × 2160 divided by 12 is 320 × 180, so the proportions are kept.
    EXPECT_EQ(results[0].size(), QSize(320, 180));
    EXPECT_EQ(results[1].size(), QSize(320, 180));
    const std::optional<QImage> later = thumbnailOf(m_service, url("still.jpg"));
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->size(), QSize(320, 180));
    // Three requests, one decode: the second joined the first while it was pending, the third came
    // from the cache.
    EXPECT_EQ(m_recorder->thumbnails.load(), 1);
    EXPECT_EQ(m_service.cachedThumbnail(url("still.jpg")).size(), QSize(320, 180));
}

TEST_F(ThumbnailServiceTest, TriesAFailedFileAgainNextTime)
{
    EXPECT_TRUE(m_service.cachedThumbnail(url("late.jpg")).isNull());
    const std::optional<QImage> missing = thumbnailOf(m_service, url("late.jpg"));
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->isNull());
    // The file appears only after the first answer, so a remembered failure would show as a null
    // image below.
    ASSERT_TRUE(test::writeStill(path("late.jpg"), {640, 360}, Qt::blue));
    const std::optional<QImage> found = thumbnailOf(m_service, url("late.jpg"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), QSize(320, 180));
    // One decode found nothing, the other found the new file; a count of 1 would mean the failure
    // had been cached.
    EXPECT_EQ(m_recorder->thumbnails.load(), 2);
}

TEST_F(ThumbnailServiceTest, PicturesSoundFilesAndWebPagesByTheirKindAndUnknownFilesNot)
{
    ASSERT_TRUE(test::writeSound(path("tone.wav")));
    ASSERT_TRUE(test::writeBytes(path("page.html"), "<html><body>Hallo</body></html>"));
    ASSERT_TRUE(test::writeBytes(path("notes.txt"), "Nur Text"));
    const std::optional<QImage> sound = thumbnailOf(m_service, url("tone.wav"));
    const std::optional<QImage> page = thumbnailOf(m_service, url("page.html"));
    const std::optional<QImage> notes = thumbnailOf(m_service, url("notes.txt"));
    // All three must have been delivered before they are dereferenced below.
    ASSERT_TRUE(sound && page && notes);
    EXPECT_EQ(sound->size(), ThumbnailService::pixelSize);
    EXPECT_EQ(*sound, ThumbnailService::symbolPicture(ThumbnailDecoder::Kind::sound));
    EXPECT_EQ(*page, ThumbnailService::symbolPicture(ThumbnailDecoder::Kind::webPage));
    // An unknown kind is still answered, with a null image, so the caller is not left waiting.
    EXPECT_TRUE(notes->isNull());
}

TEST_F(ThumbnailServiceTest, DecodesOffTheGuiThread)
{
    // A 4K still with fine detail: the slowest kind of still to decode.
    QImage noisy(3840, 2160, QImage::Format_RGB32);
    for (int y = 0; y < noisy.height(); ++y) {
        // Format_RGB32 stores four bytes per pixel, so a scan line can be written as an array of
        // QRgb.
        auto* line = reinterpret_cast<QRgb*>(noisy.scanLine(y));
        for (int x = 0; x < noisy.width(); ++x) {
            // The masks keep each channel within 0 to 255: x = 40, y = 3 gives 283 & 255 = 27,
            // then 43 and 120.
            line[x] = qRgb((x * 7 + y) & 0xff, (x ^ y) & 0xff, (x * y) & 0xff);
        }
    }
    ASSERT_TRUE(noisy.save(path("noisy.png")));
    const std::optional<QImage> image = thumbnailOf(m_service, url("noisy.png"));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size(), QSize(320, 180));
    const std::vector<QThread*> threads = m_recorder->threads();
    // Must hold before the first entry is read, and shows that a single call did the work.
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(threads[0], QThread::currentThread());
}

TEST(ThumbnailServiceTimesTest, PlacesFramesAtTheCentresOfEqualSlices)
{
    const std::vector<double> times = ThumbnailService::filmstripTimes(12, 60);
    ASSERT_EQ(times.size(), 12u);
    for (std::size_t i = 0; i < times.size(); ++i) {
        // Twelve slices of 60 s are 5 s long, so the centres run from 2.5 to 57.5.
        EXPECT_DOUBLE_EQ(times[i], 2.5 + 5.0 * static_cast<double>(i));
    }
    EXPECT_EQ(ThumbnailService::filmstripTimes(1, 10), std::vector<double>{5.0});
    // No frames, or a length that is not positive and finite, gives no times. NaN needs its own
    // case because it compares false with everything, so a plain test for length <= 0 would let it
    // pass.
    for (const auto& [count, length] : {std::pair{0, 60.0}, {-3, 60.0}, {12, 0.0}, {12, -1.0}, {12, std::nan("")},
             {12, std::numeric_limits<double>::infinity()}}) {
        SCOPED_TRACE(count);
        SCOPED_TRACE(length);
        EXPECT_TRUE(ThumbnailService::filmstripTimes(count, length).empty());
    }
}

TEST_F(ThumbnailServiceTest, MakesAStripOnceForOneLengthAndAgainForAnother)
{
    // Sixty seconds use greys 0 to 236 in steps of 4, below the wrap at 256, so each second has
    // its own grey.
    ASSERT_TRUE(test::writeGreyMjpegVideo(path("minute.avi"), 60));
    const std::optional<QList<QImage>> first = filmstripOf(m_service, url("minute.avi"), 12, 60);
    ASSERT_TRUE(first.has_value());
    ASSERT_EQ(first->size(), 12);
    for (qsizetype i = 0; i < first->size(); ++i) {
        SCOPED_TRACE(i);
        const double at = 2.5 + 5.0 * static_cast<double>(i);
        const int second = test::secondOfFrame(first->at(i));
        // A frame of second s covers s to s + 1, and that span must come within half a second of
        // the wanted time. For 2.5 s the seconds 1 to 3 pass.
        EXPECT_GE(second + 1, at - 0.5);
        EXPECT_LE(second, at + 0.5);
    }
    const std::optional<QList<QImage>> again = filmstripOf(m_service, url("minute.avi"), 12, 60);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *first);
    // The repeated request with equal count and length did not reach the decoder.
    EXPECT_EQ(m_recorder->filmstrips.load(), 1);

    // The same file and count with half the length makes slices of 2.5 s. A cache that ignored the
    // length would return the old strip, whose last frame is near 57.5 s.
    const std::optional<QList<QImage>> shorter = filmstripOf(m_service, url("minute.avi"), 12, 30);
    ASSERT_TRUE(shorter.has_value());
    ASSERT_EQ(shorter->size(), 12);
    EXPECT_EQ(test::secondOfFrame(shorter->back()), 28); // 28.75 s, not 57.5 s
    EXPECT_EQ(m_recorder->filmstrips.load(), 2);
    const std::vector<std::vector<double>> asked = m_recorder->askedTimes();
    // Two lists for three requests, as the repeated one asked for nothing.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], ThumbnailService::filmstripTimes(12, 60));
    EXPECT_EQ(asked[1], ThumbnailService::filmstripTimes(12, 30));
}

TEST_F(ThumbnailServiceTest, GivesAnEmptyStripForNoFramesWithoutDecodingOrCaching)
{
    for (int round = 0; round < 2; ++round) {
        const std::optional<QList<QImage>> strip = filmstripOf(m_service, url("minute.avi"), 0, 60);
        ASSERT_TRUE(strip.has_value());
        EXPECT_TRUE(strip->isEmpty());
    }
    // No video was written in this test, yet that does not matter: with a count of 0 the decoder
    // is never asked.
    EXPECT_EQ(m_recorder->filmstrips.load(), 0);
}

TEST_F(ThumbnailServiceTest, KeepsAStripCutShortButNoEmptyOne)
{
    ASSERT_TRUE(test::writeGreyMjpegVideo(path("minute.avi"), 60));
    // The length is twice the file's: the second half cannot be made.
    const std::optional<QList<QImage>> cut = filmstripOf(m_service, url("minute.avi"), 12, 120);
    ASSERT_TRUE(cut.has_value());
    // Slices of 10 s have their centres at 5, 15 and so on up to 115; the six from 5 to 55 lie
    // inside the 60 s of video.
    EXPECT_EQ(cut->size(), 6);
    EXPECT_EQ(filmstripOf(m_service, url("minute.avi"), 12, 120)->size(), 6);
    // The short strip was kept, so asking again cost no decode.
    EXPECT_EQ(m_recorder->filmstrips.load(), 1);

    for (int round = 0; round < 2; ++round) {
        const std::optional<QList<QImage>> none = filmstripOf(m_service, url("missing.avi"), 12, 60);
        ASSERT_TRUE(none.has_value());
        EXPECT_TRUE(none->isEmpty());
    }
    // One call for the cut strip and one for each round with the missing file, since an empty
    // strip is not kept.
    EXPECT_EQ(m_recorder->filmstrips.load(), 3);
}

TEST(ThumbnailServiceGateTest, ACancelledStripStopsBeforeItsNextFrameAndCachesNothing)
{
    auto decoder = std::make_shared<GatedDecoder>();
    ThumbnailService service(decoder, 1 << 24, 1 << 24);
    QObject context;
    bool isDelivered = false;
    Cancellation request
        = service.filmstrip(fakeMediaUrl("a"), 12, 60, &context, [&](const QList<QImage>&) { isDelivered = true; });
    // The decode must have started before the cancel, or the test would only show that a request
    // not yet begun can be dropped. Cancelling before the gate opens makes the first look at the
    // cancellation find it.
    decoder->waitForCallers(1);
    request.cancel();
    decoder->open();
    decoder->waitForFinishedFilmstrips(1);
    // The wait above handles no events, so a delivery already queued would run here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(isDelivered);
    // Nothing was kept: the next request decodes anew.
    std::optional<QList<QImage>> next;
    // The returned handle is dropped and the strip is still expected: letting go of it must not
    // cancel the request.
    service.filmstrip(fakeMediaUrl("a"), 12, 60, &context, [&](const QList<QImage>& frames) { next = frames; });
    ASSERT_TRUE(test::waitForEvents([&] { return next.has_value(); }));
    EXPECT_EQ(next->size(), 12);
    EXPECT_EQ(decoder->framesMade.load(), 12); // none for the cancelled one
}

TEST(ThumbnailServiceGateTest, KeepsDecodingWhileOneOfTwoRequestsRemains)
{
    auto decoder = std::make_shared<GatedDecoder>();
    ThumbnailService service(decoder, 1 << 24, 1 << 24);
    QObject context;
    bool isFirstDelivered = false;
    std::optional<QList<QImage>> second;
    Cancellation first
        = service.filmstrip(fakeMediaUrl("a"), 4, 8, &context, [&](const QList<QImage>&) { isFirstDelivered = true; });
    // File, count and length match the first request, so both can share one decode.
    service.filmstrip(fakeMediaUrl("a"), 4, 8, &context, [&](const QList<QImage>& frames) { second = frames; });
    // The gate is still shut, so the cancel surely comes before any frame is made.
    first.cancel();
    decoder->open();
    ASSERT_TRUE(test::waitForEvents([&] { return second.has_value(); }));
    EXPECT_EQ(second->size(), 4);
    EXPECT_FALSE(isFirstDelivered);
}

TEST(ThumbnailServiceGateTest, DeliversNothingToAContextThatIsGone)
{
    auto decoder = std::make_shared<GatedDecoder>();
    ThumbnailService service(decoder, 1 << 24, 1 << 24);
    QObject survivor;
    bool isDeliveredToTheGone = false;
    std::optional<QImage> delivered;
    {
        QObject gone;
        // The context dies at the end of this block with its request still held at the gate.
        service.thumbnail(fakeMediaUrl("a"), &gone, [&](const QImage&) { isDeliveredToTheGone = true; });
    }
    // Waiting for this second request for the same file shows that decoding did go on, so the
    // untouched flag of the first means something.
    service.thumbnail(fakeMediaUrl("a"), &survivor, [&](const QImage& image) { delivered = image; });
    decoder->open();
    ASSERT_TRUE(test::waitForEvents([&] { return delivered.has_value(); }));
    EXPECT_FALSE(isDeliveredToTheGone);
}

TEST(ThumbnailServiceGateTest, DropsTheLeastRecentlyUsedThumbnailsBeyondItsBytes)
{
    auto decoder = std::make_shared<GatedDecoder>();
    decoder->open();
    // Four bytes for each of 320 × 180 pixels, 230400 in all. The budget of 460800 holds two
    // pictures, and a third exceeds it.
    const qsizetype oneThumbnail = 320 * 180 * 4;
    ThumbnailService service(decoder, oneThumbnail * 2, 1 << 24);
    QObject context;
    int delivered = 0;
    for (const char* name : {"a", "b"}) {
        service.thumbnail(fakeMediaUrl(name), &context, [&](const QImage&) { ++delivered; });
        // Waiting for each name in turn fixes the order of use: "a" first, then "b".
        ASSERT_TRUE(test::waitForEvents([&] { return delivered == 1; }));
        delivered = 0;
    }
    // "a" was used last; "c" pushes out "b".
    EXPECT_FALSE(service.cachedThumbnail(fakeMediaUrl("a")).isNull());
    // The look at "a" just above counts as a use; without it "a" would be the oldest and be
    // dropped instead of "b".
    service.thumbnail(fakeMediaUrl("c"), &context, [&](const QImage&) { ++delivered; });
    ASSERT_TRUE(test::waitForEvents([&] { return delivered == 1; }));
    EXPECT_FALSE(service.cachedThumbnail(fakeMediaUrl("a")).isNull());
    EXPECT_TRUE(service.cachedThumbnail(fakeMediaUrl("b")).isNull());
    EXPECT_FALSE(service.cachedThumbnail(fakeMediaUrl("c")).isNull());
}

TEST(ThumbnailServiceGateTest, StopsItsWorkWhenDestroyed)
{
    auto decoder = std::make_shared<GatedDecoder>();
    bool isDelivered = false;
    QObject context;
    {
        ThumbnailService service(decoder, 1 << 24, 1 << 24);
        service.filmstrip(fakeMediaUrl("a"), 12, 60, &context, [&](const QList<QImage>&) { isDelivered = true; });
        // Makes sure a worker is inside the decoder; otherwise the service might go before the
        // work began.
        decoder->waitForCallers(1);
        decoder->open(); // the worker now runs while the service goes
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(isDelivered);
    // The decoder is owned outside the block and outlives the service, so it can still be asked.
    // The call must return, whether it stopped early or made all its frames.
    decoder->waitForFinishedFilmstrips(1);
}

} // namespace
} // namespace vorlane

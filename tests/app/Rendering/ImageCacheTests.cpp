/*
 * Loads small pictures from a temporary folder through an ImageCache and checks decoding, failure,
 * eviction and retaining. A request ends in imageReady or imageFailed, so the tests wait on a
 * QSignalSpy, whose wait runs the event loop. Budgets are multiples of one picture's bytes, which
 * makes it predictable which picture has to go.
 */
#include "Rendering/ImageCache.h"

#include "app/RenderTestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::writePicture;

// A 100 × 100 picture decodes to 40 000 bytes.
constexpr qint64 pictureBytes = 100 * 100 * 4;

class ImageCacheTest : public ::testing::Test {
protected:
    QUrl picture(const QString& name) { return writePicture(folder, name, QSize(100, 100), Qt::red); }

    // Requests one picture and waits up to five seconds for it. The spy takes a signal for any
    // url, so load one picture at a time. A picture already cached brings no new signal, so
    // loading it again would run into the timeout and return false.
    bool load(ImageCache& cache, const QUrl& url)
    {
        QSignalSpy ready(&cache, &ImageCache::imageReady);
        cache.request(url);
        return ready.wait(5000) && cache.contains(url);
    }

    QTemporaryDir folder;
};

TEST_F(ImageCacheTest, DecodesOffTheMainThreadAndHandsTheImageOut)
{
    ImageCache cache;
    const QUrl url = picture(QStringLiteral("a.png"));
    cache.request(url);
    EXPECT_TRUE(cache.isLoading(url));
    EXPECT_TRUE(cache.image(url).isNull()); // not before the worker is done
    // Attached after the request, the spy counts on the signal coming through the event loop,
    // which has not run since.
    QSignalSpy ready(&cache, &ImageCache::imageReady);
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(ready.first().first().toUrl(), url);
    EXPECT_EQ(cache.image(url).size(), QSize(100, 100));
    // 100 × 100 pixels of 4 bytes each make 40 000.
    EXPECT_EQ(cache.usedBytes(), pictureBytes);
    EXPECT_FALSE(cache.isLoading(url));
}

TEST_F(ImageCacheTest, AnUnreadableFileFailsAndCachesNothing)
{
    // A file that does not exist is reported through imageFailed and leaves neither an entry nor
    // used bytes behind.
    ImageCache cache;
    const QUrl missing = QUrl::fromLocalFile(folder.filePath(QStringLiteral("fehlt.png")));
    QSignalSpy failed(&cache, &ImageCache::imageFailed);
    cache.request(missing);
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_FALSE(cache.contains(missing));
    EXPECT_EQ(cache.usedBytes(), 0);
}

TEST_F(ImageCacheTest, EvictsTheLeastRecentlyUsedBeyondItsBudget)
{
    // Room for two pictures, 80 000 bytes; the third would make it 120 000.
    ImageCache cache(2 * pictureBytes);
    const QUrl a = picture(QStringLiteral("a.png"));
    const QUrl b = picture(QStringLiteral("b.png"));
    const QUrl c = picture(QStringLiteral("c.png"));
    ASSERT_TRUE(load(cache, a));
    ASSERT_TRUE(load(cache, b));
    // Reading an image counts as use. Without this line a would be the oldest and would go in
    // place of b.
    cache.image(a); // a is now more recent than b
    ASSERT_TRUE(load(cache, c));
    EXPECT_TRUE(cache.contains(a));
    EXPECT_FALSE(cache.contains(b));
    EXPECT_TRUE(cache.contains(c));
    EXPECT_EQ(cache.usedBytes(), 2 * pictureBytes);
}

TEST_F(ImageCacheTest, NeverEvictsARetainedImageEvenPastItsBudget)
{
    // Room for one picture, while two are retained and loaded: the cache then holds 80 000 bytes
    // on a budget of 40 000.
    ImageCache cache(pictureBytes);
    const QUrl onScreen = picture(QStringLiteral("a.png"));
    const QUrl next = picture(QStringLiteral("b.png"));
    // Retaining works on the url before its picture is loaded, so the image is protected from the
    // moment it arrives.
    cache.retain(onScreen);
    cache.retain(next);
    ASSERT_TRUE(load(cache, onScreen));
    ASSERT_TRUE(load(cache, next));
    EXPECT_TRUE(cache.contains(onScreen));
    EXPECT_TRUE(cache.contains(next));

    // Once released, the older one goes to get back under the budget.
    cache.release(onScreen);
    // Checked without running the event loop: release() itself evicts, and 80 000 - 40 000 bytes
    // fit the budget again.
    EXPECT_FALSE(cache.contains(onScreen));
    EXPECT_TRUE(cache.contains(next));
    EXPECT_EQ(cache.usedBytes(), pictureBytes);
}

TEST_F(ImageCacheTest, DecodesEachFileOnceWhileItIsCachedOrLoading)
{
    ImageCache cache;
    const QUrl url = picture(QStringLiteral("a.png"));
    QSignalSpy ready(&cache, &ImageCache::imageReady);
    cache.request(url);
    // This request meets a picture still loading, the one after the wait meets a cached one;
    // neither may decode again.
    cache.request(url);
    ASSERT_TRUE(ready.wait(5000));
    cache.request(url);
    // Gives a signal queued by the third request the chance to arrive before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.size(), 1);
}

} // namespace
} // namespace vorlane

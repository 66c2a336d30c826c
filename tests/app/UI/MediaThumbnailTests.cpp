/*
 * Checks the states a MediaThumbnail goes through and the pixels it paints. A real
 * ThumbnailService feeds the view, but its decoder is a fake that returns flat colours, so a
 * single pixel tells which file's picture is shown. The fake can hold one file back, which lets a
 * test change the view's file while the old one is still being decoded. Results arrive through the
 * event loop, so tests wait for a state and then look at the image.
 */
#include "UI/MediaThumbnail.h"

#include "UI/Theme.h"
#include "UI/ThumbnailService.h"
#include "app/UI/ThumbnailTestMedia.h"

#include "support/QtPrinters.h"

#include <QIcon>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace vorlane {
namespace {

// Pictures every file in one flat colour named by the file, holding back the
// file named "slow" until the test lets it go.
class ColourDecoder final : public ThumbnailDecoder {
public:
    // Runs away from the test's thread, which has to stay free to call releaseSlow(). The cancel
    // check is ignored, so a held file ends only by that call.
    Thumbnail thumbnail(const QUrl& url, QSize box, const IsCancelled&) const override
    {
        if (url.fileName() == u"slow") {
            std::unique_lock lock(m_mutex);
            // The flag, and not the notification alone, ends the wait: a release that came before
            // the wait began still counts, and a stray wake-up does not.
            m_changed.wait(lock, [&] { return m_isSlowReleased; });
        }
        if (url.fileName() == u"missing") {
            // A thumbnail without an image is the decoder's way to report failure; the view then
            // turns to failed.
            return {};
        }
        QImage image(box, QImage::Format_RGB32);
        image.fill(url.fileName() == u"slow" ? Qt::red : Qt::blue);
        return {Kind::picture, image};
    }
    std::vector<QImage> frames(const QUrl&, const std::vector<double>&, QSize, double, const IsCancelled&) const override
    {
        return {};
    }
    void releaseSlow()
    {
        {
            std::lock_guard lock(m_mutex);
            m_isSlowReleased = true;
        }
        // Notified after the lock is given up, so a woken decoder can take the mutex at once.
        m_changed.notify_all();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_isSlowReleased = false;
};

QUrl fakeUrl(const char* name)
{
    return QUrl::fromLocalFile(QStringLiteral("/fake/") + QString::fromUtf8(name));
}

class MediaThumbnailTest : public ::testing::Test {
protected:
    MediaThumbnailTest()
    {
        // The offscreen platform knows no icon folders of its own.
        m_searchPaths = QIcon::themeSearchPaths();
        m_themeName = QIcon::themeName();
        QIcon::setThemeSearchPaths(m_searchPaths + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
        // The pixel positions in the tests below count on this size.
        m_view.resize(160, 90);
    }
    ~MediaThumbnailTest() override
    {
        // Members are destroyed after this body, so a decoder still held by a test that ended
        // early is let go before the view and the service are torn down. The icon theme applies to
        // the whole process and is put back for later tests.
        m_decoder->releaseSlow();
        QIcon::setThemeName(m_themeName);
        QIcon::setThemeSearchPaths(m_searchPaths);
    }

    bool waitForState(MediaThumbnail::State state)
    {
        return test::waitForEvents([&] { return m_view.state() == state; });
    }

    QStringList m_searchPaths;
    QString m_themeName;
    // The order matters: the service takes the decoder and the view takes the service, and
    // destruction runs the other way round, view first.
    std::shared_ptr<ColourDecoder> m_decoder = std::make_shared<ColourDecoder>();
    ThumbnailService m_service{m_decoder, 1 << 24, 1 << 24};
    MediaThumbnail m_view{m_service};
};

TEST_F(MediaThumbnailTest, ShowsTheFailureAtOnceWithoutAFile)
{
    EXPECT_EQ(m_view.state(), MediaThumbnail::State::failed);
    m_view.setUrl(fakeUrl("a"));
    EXPECT_EQ(m_view.state(), MediaThumbnail::State::loading);
    m_view.setUrl(std::nullopt);
    EXPECT_EQ(m_view.state(), MediaThumbnail::State::failed);
    // The warning symbol, in Critical, in the middle of the black box.
    const QImage shown = m_view.grab().toImage();
    // The symbol's exact shape comes from the icon theme and its edges may be blended, so one
    // pixel of the pure colour near the middle is enough.
    bool hasCritical = false;
    for (int y = 30; y < 60 && !hasCritical; ++y) {
        for (int x = 60; x < 100 && !hasCritical; ++x) {
            hasCritical = QColor(shown.pixel(x, y)) == Theme::critical();
        }
    }
    EXPECT_TRUE(hasCritical);
    EXPECT_EQ(QColor(shown.pixel(20, 20)), QColor(Qt::black));
}

TEST_F(MediaThumbnailTest, LoadsWhenShownAndTakesACachedPictureAtOnce)
{
    m_view.setUrl(fakeUrl("a"));
    QCoreApplication::processEvents();
    EXPECT_EQ(m_view.state(), MediaThumbnail::State::loading); // not shown yet
    m_view.show();
    ASSERT_TRUE(waitForState(MediaThumbnail::State::picture));
    EXPECT_EQ(QColor(m_view.image().pixel(5, 5)), QColor(Qt::blue));
    EXPECT_EQ(QColor(m_view.grab().toImage().pixel(80, 45)), QColor(Qt::blue));

    // The second view is never shown and no events run, so its picture can only come from what the
    // service already holds.
    MediaThumbnail second(m_service);
    second.setUrl(fakeUrl("a"));
    EXPECT_EQ(second.state(), MediaThumbnail::State::picture);
}

TEST_F(MediaThumbnailTest, ShowsTheFailureForAFileWithoutPicture)
{
    m_view.show();
    m_view.setUrl(fakeUrl("missing"));
    // Unlike a view without a file, this one has to ask first and fails only once the decoder has
    // answered.
    EXPECT_EQ(m_view.state(), MediaThumbnail::State::loading);
    EXPECT_TRUE(waitForState(MediaThumbnail::State::failed));
}

TEST_F(MediaThumbnailTest, NeverShowsThePictureOfAFileItNoLongerShows)
{
    m_view.show();
    m_view.setUrl(fakeUrl("slow"));
    // Another view still wants the slow file, so its picture is made.
    QObject other;
    bool isSlowMade = false;
    m_service.thumbnail(fakeUrl("slow"), &other, [&](const QImage&) { isSlowMade = true; });
    m_view.setUrl(fakeUrl("b"));
    // The blue picture has to arrive while "slow" is still held, so the service must be able to
    // decode one file while another is stuck.
    ASSERT_TRUE(waitForState(MediaThumbnail::State::picture));
    // Watching starts after the blue picture is in, so a state change counted here could only come
    // from the late red one.
    QSignalSpy changes(&m_view, &MediaThumbnail::stateChanged);
    m_decoder->releaseSlow();
    ASSERT_TRUE(test::waitForEvents([&] { return isSlowMade; }));
    // Gives a delivery still queued for the view its chance to arrive before the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(QColor(m_view.image().pixel(5, 5)), QColor(Qt::blue));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(m_view.url(), fakeUrl("b"));
}

TEST_F(MediaThumbnailTest, FramesALiveMediumInLive)
{
    m_view.setUrl(std::nullopt);
    const QImage quiet = m_view.grab().toImage();
    m_view.setLive(true);
    const QImage live = m_view.grab().toImage();
    // The middle of the left edge: black when quiet, Live when live.
    EXPECT_EQ(QColor(quiet.pixel(0, 45)), QColor(Qt::black));
    EXPECT_EQ(QColor(live.pixel(0, 45)), Theme::live());
    // The frame covers at least the two outermost pixels and has ended by the fourth; the third is
    // left open.
    EXPECT_EQ(QColor(live.pixel(1, 45)), Theme::live());
    EXPECT_EQ(QColor(live.pixel(3, 45)), QColor(Qt::black));
}

TEST_F(MediaThumbnailTest, KeepsSixteenToNine)
{
    EXPECT_TRUE(m_view.hasHeightForWidth());
    // 320 * 9 / 16 = 180.
    EXPECT_EQ(m_view.heightForWidth(320), 180);
    EXPECT_EQ(m_view.sizeHint(), QSize(160, 90));
}

} // namespace
} // namespace vorlane

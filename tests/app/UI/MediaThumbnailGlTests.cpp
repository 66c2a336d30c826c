#include "UI/MediaThumbnail.h"

#include "UI/Theme.h"
#include "UI/ThumbnailService.h"
#include "app/UI/ThumbnailTestMedia.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// A row of thumbnails as the media library shows them, on the X server: a
// still, a video, a sound file, a missing file and a live still. With
// VORLANE_SCREENSHOT_DIR set, the row is also saved as it appears on the
// screen, for a person to look at.
TEST(MediaThumbnailRowTest, ShowsEveryKindOfThumbnailOnTheScreen)
{
    QTemporaryDir dir;
    const auto file = [&dir](const char* name) { return dir.filePath(QString::fromUtf8(name)); };
    ASSERT_TRUE(test::writeStill(file("buehne.jpg"), {1920, 1080}, QColor(230, 120, 30)));
    ASSERT_TRUE(test::writeStill(file("lounge.jpg"), {1080, 1080}, QColor(40, 90, 200)));
    ASSERT_TRUE(test::writeColourBarsVideo(file("trailer.avi")));
    ASSERT_TRUE(test::writeSound(file("jingle.wav")));

    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    QIcon::setThemeSearchPaths(searchPaths + QStringList{QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("breeze-dark"));

    ThumbnailService service;
    QWidget row;
    row.setPalette(Theme::darkPalette());
    row.setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    std::vector<MediaThumbnail*> views;
    for (const char* name : {"buehne.jpg", "trailer.avi", "jingle.wav", "fehlt.mp4", "lounge.jpg"}) {
        auto* view = new MediaThumbnail(service, &row);
        view->setFixedSize(160, 90);
        view->setUrl(QUrl::fromLocalFile(file(name)));
        layout->addWidget(view);
        views.push_back(view);
    }
    views.back()->setLive(true);
    row.move(40, 40);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    ASSERT_TRUE(test::waitForEvents([&] {
        return std::all_of(views.begin(), views.end(),
            [](const MediaThumbnail* view) { return view->state() != MediaThumbnail::State::loading; });
    }));
    EXPECT_EQ(views[0]->state(), MediaThumbnail::State::picture);
    EXPECT_EQ(views[1]->state(), MediaThumbnail::State::picture);
    EXPECT_EQ(views[2]->state(), MediaThumbnail::State::picture);
    EXPECT_EQ(views[3]->state(), MediaThumbnail::State::failed);
    EXPECT_EQ(views[4]->state(), MediaThumbnail::State::picture);
    QCoreApplication::processEvents();

    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QImage shot = screen->grabWindow(0, row.x(), row.y(), row.width(), row.height()).toImage();
    ASSERT_FALSE(shot.isNull());
    const auto at = [&](const MediaThumbnail* view, int x, int y) {
        const QPoint point = view->mapTo(&row, QPoint(x, y));
        return QColor(shot.pixel(point));
    };
    // The orange still fills its box; the video shows its colour bars; the
    // sound file its symbol picture on Subtle; the live still its frame.
    EXPECT_GT(at(views[0], 120, 60).red(), 180);
    EXPECT_LT(at(views[0], 120, 60).blue(), 80);
    EXPECT_NE(at(views[1], 10, 30), at(views[1], 150, 30));
    EXPECT_EQ(at(views[2], 20, 20), Theme::subtle());
    EXPECT_EQ(at(views[4], 0, 45), Theme::live());
    EXPECT_EQ(at(views[4], 80, 1), Theme::live());
    // The square still is letterboxed in black.
    EXPECT_EQ(at(views[4], 20, 45), QColor(Qt::black));

    const QByteArray shots = qgetenv("VORLANE_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("thumbnail-row.png"))));
    }
    QIcon::setThemeName(themeName);
    QIcon::setThemeSearchPaths(searchPaths);
}

} // namespace
} // namespace vorlane

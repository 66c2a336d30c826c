#include "App/QmlModule.h"
#include "Features/Output/OutputPresentation.h"
#include "Features/Output/OutputStage.h"
#include "Playback/CueEngine.h"
#include "Playback/VideoPlayback.h"
#include "app/Playback/GeneratedMedia.h"
#include "app/RenderTestSupport.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QDir>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

// The barcode a picture shows, read in a part of a grab: `bars` bars across
// `area`, sampled on the row one sixteenth down the video. None when a bar
// is neither clearly bright green nor clearly dark.
std::optional<int> videoSurfaceBars(const QImage& image, const QRect& area, int bars)
{
    int number = 0;
    const int y = area.top() + area.height() / 16;
    for (int k = 0; k < bars; ++k) {
        const QColor c = image.pixelColor(area.left() + area.width() * (2 * k + 1) / (2 * bars), y);
        const bool isSet = c.green() > 128 && c.red() < 80;
        if (!isSet && c.green() > 60) {
            return std::nullopt;
        }
        number = (number << 1) | (isSet ? 1 : 0);
    }
    return number;
}

// Output views of the real video playback in one window, over an engine on a
// manual clock: what they show is what the service plays.
class VideoSurfaceWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(test::makeBarcodeVideo(video(), 25 * 30, 25, 320, 180, false));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static QString video() { return folder->filePath(QStringLiteral("takt.mkv")); }

    void SetUp() override { render.services.setVideos(&videos); }

    ShowCue& videoCue(const QString& name)
    {
        ShowCue& cue = builder.video(name, 30.0);
        std::get<ShowCue::Media>(cue.content).item.edit().url = QUrl::fromLocalFile(video());
        return cue;
    }

    // An output view at `frame` in the window; with a region it is a segment
    // window's view, without one a preview.
    void addView(const QRect& frame, std::optional<Rect> region)
    {
        auto view = std::make_unique<View>();
        if (region) {
            view->presentation = std::make_unique<OutputPresentation>(nullptr);
            view->presentation->setOnScreen(true);
            view->presentation->setRegion(*region);
        }
        view->stage = std::make_unique<OutputStage>(
            engine, builder.output(1), view->presentation.get(), render.services, time, nullptr);
        QQmlComponent component(window.engine(), qmlModuleUrl(u"Features/Output/OutputView.qml"));
        view->item = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("stage"), QVariant::fromValue(view->stage.get())}}));
        ASSERT_TRUE(view->item) << component.errorString().toStdString();
        view->item->setParentItem(window.contentItem());
        view->item->setPosition(frame.topLeft());
        view->item->setSize(frame.size());
        views.push_back(std::move(view));
    }

    void show(QSize size)
    {
        window.setColor(QColor(128, 128, 128));
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QImage grab(const char* name)
    {
        QImage image = window.grabWindow();
        if (const QByteArray dir = qgetenv("VORLANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
            image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("VideoSurface-%1.png").arg(QString::fromLatin1(name))));
        }
        return image;
    }

    struct View {
        std::unique_ptr<OutputPresentation> presentation;
        std::unique_ptr<OutputStage> stage;
        QQuickItem* item = nullptr;
        ~View() { delete item; }
    };

    static inline QTemporaryDir* folder = nullptr;
    test::ManualScheduler time;
    test::RecordingAudioOutput audio;
    test::ShowBuilder builder;
    CueEngine engine{time, time, audio, GroupOrder::Shuffle()};
    VideoPlayback videos{engine};
    test::TestRenderServices render;
    std::vector<std::unique_ptr<View>> views;
    QQuickView window;
};

TEST_F(VideoSurfaceWindow, TwoSegmentWindowsAndAPreviewShowTheSameFrame)
{
    videoCue(QStringLiteral("V"));
    engine.load(builder.show(), std::nullopt);
    // A wall of two windows 320 × 360 (the surface 640 × 360, like the
    // video) and the preview of the output below it.
    addView(QRect(0, 0, 320, 360), Rect{0.0, 0.0, 0.5, 1.0});
    addView(QRect(320, 0, 320, 360), Rect{0.5, 0.0, 0.5, 1.0});
    addView(QRect(0, 380, 640, 360), std::nullopt);
    show(QSize(660, 760));
    engine.start(test::testID(QStringLiteral("V")));
    videos.sync();
    int grabs = 0;
    int agreeing = 0;
    std::optional<int> first;
    std::optional<int> latest;
    // Every grab holds one rendering of all three views.
    while (grabs < 40 && agreeing < 5) {
        ++grabs;
        QTest::qWait(60);
        const QImage image = grab("wall");
        const std::optional<int> left = videoSurfaceBars(image, QRect(0, 0, 320, 360), 8);
        const std::optional<int> right = videoSurfaceBars(image, QRect(320, 0, 320, 360), 8);
        const std::optional<int> preview = videoSurfaceBars(image, QRect(0, 380, 640, 360), 16);
        if (!left || !right || !preview) {
            continue;
        }
        SCOPED_TRACE(grabs);
        EXPECT_EQ((*left << 8) | *right, *preview);
        ++agreeing;
        first = first ? first : preview;
        latest = preview;
    }
    EXPECT_EQ(agreeing, 5);
    ASSERT_TRUE(first && latest);
    EXPECT_GT(*latest, *first) << "the pictures advance";
    // One source serves all three views.
    EXPECT_EQ(videos.sourceCount(), 1u);
}

TEST_F(VideoSurfaceWindow, FitShowsTheWholePictureAndFillCropsIt)
{
    videoCue(QStringLiteral("fit"));
    videoCue(QStringLiteral("fill")).scaling = ContentScaling::fill;
    engine.load(builder.show(), std::nullopt);
    // A 4:3 window for a 16:9 video.
    addView(QRect(0, 0, 480, 360), Rect{0.0, 0.0, 1.0, 1.0});
    show(QSize(480, 360));
    const auto isBlack = [](const QColor& c) { return c.red() < 8 && c.green() < 8 && c.blue() < 8; };
    // The video's lower half is a grey that steps with the frame.
    const auto isGrey = [](const QColor& c) {
        return c.green() > 35 && std::abs(c.red() - c.green()) < 12 && std::abs(c.blue() - c.green()) < 12;
    };

    engine.start(test::testID(QStringLiteral("fit")));
    videos.sync();
    // Fitted: 480 × 270 in the middle, black above and below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return isGrey(grab("fit").pixelColor(240, 250)); }, 5000));
    QImage image = grab("fit");
    EXPECT_TRUE(isBlack(image.pixelColor(240, 20)));
    EXPECT_TRUE(isBlack(image.pixelColor(240, 340)));
    EXPECT_TRUE(videoSurfaceBars(image, QRect(0, 45, 480, 270), 16));

    engine.start(test::testID(QStringLiteral("fill")));
    videos.sync();
    // Filled: 640 × 360 with its sides cut off, no black below any more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return isGrey(grab("fill").pixelColor(240, 340)); }, 5000));
    image = grab("fill");
    EXPECT_TRUE(isGrey(image.pixelColor(5, 340)));
    // The outer bars are cut off: the bar under x = 0 is the window's third.
    EXPECT_TRUE(videoSurfaceBars(image, QRect(-80, 0, 640, 360), 16));
}

} // namespace
} // namespace vorlane

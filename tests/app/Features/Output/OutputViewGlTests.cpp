#include "App/QmlModule.h"
#include "Features/Output/CornerPinView.h"
#include "Features/Output/OutputPresentation.h"
#include "Features/Output/OutputStage.h"
#include "Features/Output/StageContent.h"
#include "Playback/CueEngine.h"
#include "Playback/WebPagePreloader.h"
#include "Playback/VideoPlayback.h"
#include "Rendering/FrameContent.h"
#include "Rendering/QRCodeLayerView.h"
#include "Rendering/TextLayerView.h"
#include "Rendering/WebPageSource.h"
#include "Rendering/WebPageSourcePool.h"
#include "UI/Theme.h"
#include "app/RenderTestSupport.h"
#include "app/Rendering/WebTestSupport.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace vorlane {
namespace {

using test::testID;

const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor black(0, 0, 0);
const QColor white(255, 255, 255);

// An output view in a window of its own, over an engine with a manual clock.
class OutputViewWindow : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // Loads the show and opens the view; with a presentation the view is a
    // segment window's, without one a preview.
    void open(QSize size, bool withPresentation = false)
    {
        render.services.setVideos(&videos);
        engine.load(builder.show(), std::nullopt);
        if (withPresentation) {
            presentation = std::make_unique<OutputPresentation>(nullptr);
            presentation->setOnScreen(true);
        }
        stage = std::make_unique<OutputStage>(
            engine, builder.output(1), presentation.get(), render.services, time, nullptr);
        QQmlComponent component(window.engine(), qmlModuleUrl(u"Features/Output/OutputView.qml"));
        content = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{QStringLiteral("stage"), QVariant::fromValue(stage.get())}}));
        ASSERT_TRUE(content) << component.errorString().toStdString();
        pinView = new CornerPinView(content, window.contentItem());
        window.setColor(QColor(128, 128, 128));
        window.resize(size);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // A still cue whose picture file exists.
    ShowCue& still(const QString& name, QSize size, const QColor& colour, const QColor& left = QColor())
    {
        ShowCue& cue = builder.image(name, 60.0);
        std::get<ShowCue::Media>(cue.content).item.edit().url = test::writePicture(folder, name + ".png", size, colour, left);
        return cue;
    }

    // Lets the stage read the engine and every picture decode.
    void settle()
    {
        QCoreApplication::processEvents();
        for (int i = 0; i < 100 && render.images.isLoading(shownURL()); ++i) {
            QSignalSpy ready(&render.images, &ImageCache::imageReady);
            ready.wait(100);
        }
        QCoreApplication::processEvents();
    }

    // Web pages in fake engine views, and the pages loaded ahead of them.
    void useFakeWebPages()
    {
        webServices.makeView = webViews.factory();
        webServices.scheduler = &time;
        webServices.images = &render.images;
        webPages = std::make_unique<WebPageSourcePool>(webServices, &webPreloads);
        render.services.setWebPages(webPages.get());
    }

    QUrl shownURL() const
    {
        const StageContent* current = stage ? stage->current() : nullptr;
        return current && current->frame() ? current->frame()->url() : QUrl();
    }

    QImage grab()
    {
        QImage image = window.grabWindow();
        if (const QByteArray dir = qgetenv("VORLANE_SCREENSHOT_DIR"); !dir.isEmpty()) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            image.save(QDir(QString::fromLocal8Bit(dir)).filePath(
                QStringLiteral("%1-%2-%3.png").arg(QString::fromLatin1(info->test_suite_name()),
                    QString::fromLatin1(info->name())).arg(++shots)));
        }
        return image;
    }

    // The first item of that type in the view's item tree. Items made by a
    // Repeater or Loader are not QObject children of the view, so findChild
    // would miss them.
    template <class T>
    static T* find(QQuickItem* item)
    {
        if (!item) {
            return nullptr;
        }
        if (auto* found = qobject_cast<T*>(item)) {
            return found;
        }
        for (QQuickItem* child : item->childItems()) {
            if (T* found = find<T>(child)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T>
    T* find() const
    {
        return find<T>(content);
    }

    QTemporaryDir folder;
    test::ManualScheduler time;
    test::RecordingAudioOutput audio;
    test::ShowBuilder builder;
    CueEngine engine{time, time, audio, GroupOrder::Shuffle()};
    VideoPlayback videos{engine};
    test::TestRenderServices render;
    // Web pages, where a test uses them: fake engine views.
    test::FakeWebViews webViews;
    WebPageServices webServices;
    WebPagePreloadCache webPreloads;
    std::unique_ptr<WebPageSourcePool> webPages;
    std::unique_ptr<OutputPresentation> presentation;
    std::unique_ptr<OutputStage> stage;
    QQuickView window;
    QQuickItem* content = nullptr;
    CornerPinView* pinView = nullptr;
    int shots = 0;
};

TEST_F(OutputViewWindow, ShowsTheWordMarkWhileIdle)
{
    open(QSize(800, 450));
    const QImage image = grab();
    EXPECT_EQ(image.pixel(5, 5), Theme::surfaceDark().rgb());
    // The mark in the middle is lighter than the surface.
    int light = 0;
    for (int x = 200; x < 600; x += 2) {
        light += image.pixelColor(x, 225).lightness() > 150 ? 1 : 0;
    }
    EXPECT_GT(light, 10);
}

TEST_F(OutputViewWindow, FitsAStillOnBlackOrFillsTheWindowWithIt)
{
    // A 2:1 picture, red on the left and blue on the right, in a 4:3 window.
    still(QStringLiteral("fit"), QSize(200, 100), blue, red);
    still(QStringLiteral("fill"), QSize(200, 100), blue, red).scaling = ContentScaling::fill;
    open(QSize(800, 600));

    engine.start(testID(QStringLiteral("fit")));
    settle();
    QImage image = grab();
    EXPECT_EQ(image.pixelColor(400, 50), black); // letterboxed: 800 × 400 from y 100
    EXPECT_EQ(image.pixelColor(10, 300), red);
    EXPECT_EQ(image.pixelColor(790, 300), blue);
    EXPECT_EQ(image.pixelColor(200, 110), red); // just below the upper bar
    EXPECT_EQ(image.pixelColor(600, 490), blue); // just above the lower bar

    engine.start(testID(QStringLiteral("fill")));
    settle();
    image = grab();
    EXPECT_EQ(image.pixelColor(10, 10), red); // 1200 × 600, cut at both sides
    EXPECT_EQ(image.pixelColor(790, 590), blue);
    EXPECT_EQ(image.pixelColor(390, 300), red);
    EXPECT_EQ(image.pixelColor(410, 300), blue);
}

TEST_F(OutputViewWindow, AnUnreadableStillStaysBlackWithoutEndingTheCue)
{
    ShowCue& cue = builder.image(QStringLiteral("fehlt"), 60.0);
    std::get<ShowCue::Media>(cue.content).item.edit().url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("fehlt.png")));
    open(QSize(400, 300));
    QSignalSpy failed(&render.images, &ImageCache::imageFailed);
    engine.start(testID(QStringLiteral("fehlt")));
    settle();
    ASSERT_TRUE(failed.size() > 0 || failed.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(grab().pixelColor(200, 150), black);
    // Still on air: a report would have ended it, and a loop of missing
    // files would spin without pause.
    EXPECT_EQ(engine.state(builder.output(1)).content.frame()->cueID, testID(QStringLiteral("fehlt")));
}

TEST_F(OutputViewWindow, BlackCoversAtOnceAndUncoversWithoutANewFade)
{
    still(QStringLiteral("A"), QSize(40, 30), red);
    open(QSize(400, 300));
    engine.start(testID(QStringLiteral("A")));
    settle();
    ASSERT_EQ(stage->contents()->items().size(), 1u);
    EXPECT_EQ(grab().pixelColor(200, 150), red);
    engine.toggleBlack();
    settle();
    EXPECT_EQ(grab().pixelColor(200, 150), black);
    engine.toggleBlack();
    settle();
    EXPECT_EQ(grab().pixelColor(200, 150), red);
}

TEST_F(OutputViewWindow, ANewContentStartsUnderTheOldOneAndReplacesIt)
{
    still(QStringLiteral("A"), QSize(40, 30), red);
    still(QStringLiteral("B"), QSize(40, 30), blue).blendIn = 3600.0;
    open(QSize(400, 300));
    engine.start(testID(QStringLiteral("A")));
    settle();
    EXPECT_EQ(grab().pixelColor(200, 150), red);
    engine.start(testID(QStringLiteral("B")));
    settle();
    // The new picture fades in over an hour: it has barely begun.
    ASSERT_EQ(stage->contents()->items().size(), 2u);
    const QColor during = grab().pixelColor(200, 150);
    EXPECT_GT(during.red(), 240);
    EXPECT_LT(during.blue(), 15);
    // The clock says the fade is over, the screen shows it barely begun: what
    // lies beneath stays until the new picture shows at full strength.
    time.advance(3600.0);
    settle();
    EXPECT_EQ(stage->contents()->items().size(), 2u);
    EXPECT_GT(grab().pixelColor(200, 150).red(), 240);
}

TEST_F(OutputViewWindow, ACrossFadeBlendsTheTwoPicturesWithoutDarkeningBetween)
{
    // Both pictures are equally green: any blend of them stays as green, a
    // dip towards black shows at once.
    still(QStringLiteral("A"), QSize(40, 30), QColor(200, 200, 0));
    still(QStringLiteral("B"), QSize(40, 30), QColor(0, 200, 200)).blendIn = 0.6;
    open(QSize(400, 300));
    engine.start(testID(QStringLiteral("A")));
    settle();
    engine.start(testID(QStringLiteral("B")));
    settle();
    int greenMin = 255;
    int blends = 0;
    QElapsedTimer fading;
    fading.start();
    while (fading.elapsed() < 800) {
        const QColor seen = grab().pixelColor(200, 150);
        greenMin = std::min(greenMin, seen.green());
        blends += seen.red() > 40 && seen.blue() > 40 ? 1 : 0;
        QTest::qWait(15);
    }
    EXPECT_GE(greenMin, 196) << "darker than both pictures during the change";
    EXPECT_GT(blends, 0) << "both pictures showed at once";
    EXPECT_TRUE(QTest::qWaitFor([&] { return grab().pixelColor(200, 150) == QColor(0, 200, 200); }, 5000));
    // Faded in on the screen: the old picture goes when its time is over.
    time.advance(0.6);
    EXPECT_EQ(stage->contents()->items().size(), 1u);
}

TEST_F(OutputViewWindow, ACrossFadeKeepsToItsTimeWhenTheMachineFallsBehind)
{
    still(QStringLiteral("A"), QSize(40, 30), red);
    still(QStringLiteral("B"), QSize(40, 30), blue).blendIn = 0.6;
    open(QSize(400, 300));
    engine.start(testID(QStringLiteral("A")));
    settle();
    engine.start(testID(QStringLiteral("B")));
    settle();
    ASSERT_EQ(stage->contents()->items().size(), 2u);
    // The program's thread is held for most of the fade, as on a busy
    // machine: the next pictures must show the fade where its time has it,
    // not a frame further than the last one.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    QTest::qWait(40);
    const QColor seen = grab().pixelColor(200, 150);
    EXPECT_GT(seen.blue(), 200) << "red " << seen.red() << " blue " << seen.blue();
    EXPECT_LT(seen.red(), 60);
}

// A web page takes a moment to draw in the window it has just come into: its
// cross-fade waits for its picture, and what it covers stays whole meanwhile.
// Faded in at once, the page's black would cover the old picture first.
TEST_F(OutputViewWindow, AWebPageFadesInOnlyOnceItHasDrawnItsPicture)
{
    still(QStringLiteral("A"), QSize(40, 30), red);
    const QUrl address(QStringLiteral("https://example.org/"));
    ShowCue& page = builder.web(QStringLiteral("W"), 60.0);
    page.blendIn = 0.5;
    auto& media = std::get<ShowCue::Media>(page.content);
    media.item.edit().url = address;
    media.item.edit().medium.web = WebPage{WebPage::Live{address}};
    useFakeWebPages();
    open(QSize(400, 300));
    // Loaded ahead, as the preloader does, out of any window.
    auto preloaded = std::make_unique<WebPageSource>(webServices);
    preloaded->load(*media.item);
    webViews.last().client->loadFinished();
    ASSERT_EQ(preloaded->state(), WebPageLoadState::ready);
    webPreloads.insert(WebPageKey{builder.output(1), address, std::nullopt}, std::move(preloaded));
    engine.start(testID(QStringLiteral("A")));
    settle();
    engine.start(testID(QStringLiteral("W")));
    for (const LoadingMedium& loading : engine.loadingMedia()) {
        engine.mediaIsReady(loading.cueID, loading.step);
    }
    settle();
    ASSERT_EQ(webViews.made.size(), 1u) << "the page was loaded anew";
    ASSERT_TRUE(webViews.last().shown);
    QElapsedTimer waiting;
    waiting.start();
    int redMin = 255;
    while (waiting.elapsed() < 700) {
        redMin = std::min(redMin, grab().pixelColor(200, 150).red());
        QTest::qWait(20);
    }
    EXPECT_GE(redMin, 250) << "the page faded in before it had drawn";
    // Over the cue's own fade time the old picture stays: the new one is not in yet.
    time.advance(0.6);
    EXPECT_EQ(stage->contents()->items().size(), 2u);

    webViews.last().client->pictureShown();
    // The fake page draws nothing: the page's black comes in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grab().pixelColor(200, 150) == black; }, 3000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stage->contents()->items().size() == 1u; }, 3000));
}

TEST_F(OutputViewWindow, CutsTheWindowsRegionOutOfTheWholeSurface)
{
    // Red on the left, blue on the right, 2:1.
    still(QStringLiteral("A"), QSize(200, 100), blue, red);
    open(QSize(800, 600), true);
    presentation->setRegion(Rect{0.5, 0.0, 0.5, 1.0});
    EXPECT_EQ(stage->surfaceFrame(QRectF(0.5, 0, 0.5, 1), 800, 600), QRectF(-800, 0, 1600, 600));
    engine.start(testID(QStringLiteral("A")));
    settle();
    // The 1600 × 600 surface holds the picture at 1200 × 600 from x 200; this
    // window shows x 800 … 1600 of it.
    const QImage image = grab();
    EXPECT_EQ(image.pixelColor(10, 300), blue);
    EXPECT_EQ(image.pixelColor(590, 300), blue);
    EXPECT_EQ(image.pixelColor(610, 300), black);
}

TEST_F(OutputViewWindow, AWindowWithoutScreenDrawsBlackUnderItsBadge)
{
    still(QStringLiteral("A"), QSize(40, 30), red);
    open(QSize(800, 600), true);
    engine.start(testID(QStringLiteral("A")));
    settle();
    EXPECT_EQ(grab().pixelColor(20, 20), red);
    presentation->setOnScreen(false);
    presentation->setIdentification(OutputIdentification{QStringLiteral("Ausgang 2"), 5});
    const QImage image = grab();
    EXPECT_EQ(image.pixelColor(20, 20), black);
    // Index 5 takes the second colour.
    int badge = 0;
    for (int x = 0; x < 800; ++x) {
        badge += image.pixel(x, 300) == Theme::outputColor(1).rgb() ? 1 : 0;
    }
    EXPECT_GT(badge, 20);
}

TEST_F(OutputViewWindow, PlacesAQRCodeWithItsQuietZoneOnItsBackground)
{
    ShowCue& cue = still(QStringLiteral("A"), QSize(40, 30), red);
    Layer code = Layer::qrCode(QStringLiteral("Vorlane"));
    code.position = RelativePoint{0.25, 0.5};
    code.width = 0.5;
    std::get<Layer::QRCode>(code.content).style.correction = QRCodeStyle::Correction::low;
    Layer empty = Layer::qrCode(QString());
    empty.position = RelativePoint{0.75, 0.5};
    empty.width = 0.5;
    std::get<ShowCue::Media>(cue.content).layers = {RenderLayer{code, std::nullopt, {}},
        RenderLayer{empty, std::nullopt, {}}};
    open(QSize(800, 600));
    engine.start(testID(QStringLiteral("A")));
    settle();
    const QImage image = grab();
    // 400 wide around (200, 300): white from x 0 and y 100, the code from 32 in.
    EXPECT_EQ(image.pixelColor(16, 300), white);
    EXPECT_EQ(image.pixelColor(200, 116), white);
    // Version 1 has 21 modules of 16 pixels: the finder's dark ring, then its
    // light ring.
    EXPECT_EQ(image.pixelColor(32 + 8, 132 + 8), black);
    EXPECT_EQ(image.pixelColor(32 + 16 + 8, 132 + 16 + 8), white);
    EXPECT_EQ(image.pixelColor(32 + 336 - 8, 132 + 8), black);
    EXPECT_EQ(image.pixelColor(405, 300), red); // outside the layer
    // The empty code draws nothing at all.
    EXPECT_EQ(image.pixelColor(600, 300), red);
    EXPECT_EQ(image.pixelColor(450, 150), red);
}

TEST_F(OutputViewWindow, ScalesTypeWithTheHeightOfTheWholeSurface)
{
    ShowCue& cue = still(QStringLiteral("A"), QSize(40, 30), black);
    std::get<ShowCue::Media>(cue.content).layers = {RenderLayer{Layer::text(QStringLiteral("Halle")), std::nullopt, {}}};
    // The top of a wall two screens high: the surface is 2160 pixels high.
    open(QSize(1920, 1080), true);
    presentation->setRegion(Rect{0.0, 0.0, 1.0, 0.5});
    engine.start(testID(QStringLiteral("A")));
    settle();
    grab();
    const auto* text = find<TextLayerView>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->pixelSize(), 144.0);
    // Centred on the middle of the surface, which is this window's bottom edge.
    const QPointF centre = text->mapToScene(QPointF(text->width() / 2, text->height() / 2));
    EXPECT_NEAR(centre.x(), 960.0, 1.0);
    EXPECT_NEAR(centre.y(), 1080.0, 1.0);
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 && std::abs(a.blue() - b.blue()) <= 8;
}

// A 16:9 video of one colour, made with GStreamer's test source.
QUrl writeColourVideo(const QTemporaryDir& folder, quint32 argb)
{
    const QString path = folder.filePath(QStringLiteral("farbe.mkv"));
    const QString description = QStringLiteral("videotestsrc pattern=solid-color foreground-color=%1 num-buffers=250 "
                                               "! video/x-raw,width=320,height=180,framerate=25/1 ! jpegenc "
                                               "! matroskamux ! filesink location=\"%2\"")
                                    .arg(argb)
                                    .arg(path);
    gst_init(nullptr, nullptr);
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), nullptr);
    if (!pipeline) {
        return {};
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool isDone = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return isDone ? QUrl::fromLocalFile(path) : QUrl();
}

TEST_F(OutputViewWindow, VideoAndWebPicturesAreCutAndWarpedLikeStills)
{
    const QUrl video = writeColourVideo(folder, 0xff00a050);
    ASSERT_FALSE(video.isEmpty());
    std::get<ShowCue::Media>(builder.video(QStringLiteral("V"), 60.0).content).item.edit().url = video;
    // A page that fails shows its fallback picture, fitted like a still.
    const QColor webColour(0x1e, 0x50, 0xc8);
    std::get<ShowCue::Media>(builder.web(QStringLiteral("W"), 60.0).content).item.edit().fallbackImageURL =
        test::writePicture(folder, QStringLiteral("web.png"), QSize(160, 90), webColour);
    useFakeWebPages();
    open(QSize(800, 450), true);
    // The right half of a surface two screens wide, its projector pinned 10 %
    // inwards on every side.
    presentation->setRegion(Rect{0.5, 0.0, 0.5, 1.0});
    pinView->setCornerPin(CornerPin{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
    const auto onScreen = [](double x, double y) { return QPoint(int(80 + 0.8 * x), int(45 + 0.8 * y)); };

    engine.start(testID(QStringLiteral("V")));
    settle();
    // The 16:9 picture fits into the middle of the 1600 × 450 surface: this
    // window holds its right half on its left side.
    // The video's green (0, 160, 80) after its round trip through JPEG's YUV.
    const auto isVideoGreen = [](const QColor& c) {
        return c.red() < 30 && c.green() > 120 && c.blue() > 50 && c.blue() < 120;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return isVideoGreen(grab().pixelColor(onScreen(200, 225))); }, 5000));
    QImage image = grab();
    EXPECT_EQ(image.pixelColor(onScreen(600, 225)), black);
    EXPECT_EQ(image.pixelColor(20, 20), black);

    engine.start(testID(QStringLiteral("W")));
    for (const LoadingMedium& loading : engine.loadingMedia()) {
        engine.mediaIsReady(loading.cueID, loading.step);
    }
    settle();
    ASSERT_FALSE(webViews.made.empty());
    webViews.last().client->loadFailed(WebLoadError{WebLoadError::Kind::other, 0, QStringLiteral("fehlt")});
    settle();
    image = grab();
    EXPECT_TRUE(near(image.pixelColor(onScreen(200, 225)), webColour));
    EXPECT_EQ(image.pixelColor(onScreen(600, 225)), black);
    EXPECT_EQ(image.pixelColor(20, 20), black);
}

} // namespace
} // namespace vorlane

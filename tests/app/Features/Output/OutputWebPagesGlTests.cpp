#include "App/AppDelegate.h"
#include "Features/Output/OutputPreview.h"
#include "Features/Output/OutputWindowController.h"
#include "Features/Output/OutputWindowManager.h"
#include "Features/Output/SegmentWindow.h"
#include "Playback/CueEngine.h"
#include "Playback/TaskStepScheduler.h"
#include "Playback/WebPagePreloader.h"
#include "Rendering/WebPageSourcePool.h"
#include "Rendering/WebPageView.h"
#include "app/FakeScreenSource.h"
#include "app/Rendering/LoopbackHttpServer.h"
#include "support/ShowBuilder.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace vorlane {
namespace {

using test::screenFacts;
using test::testID;

// The page's colour below its heading.
bool outputWebIsGreen(const QImage& shot)
{
    if (shot.isNull()) {
        return false;
    }
    const QRgb pixel = shot.pixel(shot.width() / 2, shot.height() * 3 / 4);
    return qGreen(pixel) > 120 && qRed(pixel) < 60 && qBlue(pixel) < 60;
}

// The white heading at the page's top left: a snapshot taken before the
// page painted its text has none.
bool outputWebHasHeading(const QImage& shot)
{
    for (int y = 0; y < shot.height() / 4; ++y) {
        for (int x = 0; x < shot.width() / 4; ++x) {
            const QRgb pixel = shot.pixel(x, y);
            if (qRed(pixel) > 200 && qGreen(pixel) > 200 && qBlue(pixel) > 200) {
                return true;
            }
        }
    }
    return false;
}

void collectWebPageViews(QQuickItem* item, std::vector<WebPageView*>& found)
{
    if (auto* view = qobject_cast<WebPageView*>(item)) {
        found.push_back(view);
    }
    for (QQuickItem* child : item->childItems()) {
        collectWebPageViews(child, found);
    }
}

std::vector<WebPageView*> webPageViewsIn(QQuickItem* root)
{
    std::vector<WebPageView*> found;
    if (root) {
        collectWebPageViews(root, found);
    }
    return found;
}

// The application's own services: an output of two segment windows on two
// screens plus its preview, and a second output with the same page.
TEST(OutputWebPages, APreloadedPageIsTakenOverOnEveryOutputAndLoadedOnceEach)
{
    test::LoopbackHttpServer server;
    server.set(QStringLiteral("/seite"),
        {200, "text/html; charset=utf-8",
            "<!doctype html><html><body style=\"margin:0;background:rgb(0,160,0)\">"
            "<h1 style=\"color:white;font:120px sans-serif\">Messestand</h1></body></html>"});
    const QUrl page = server.url(QStringLiteral("/seite"));

    QTemporaryDir folder;
    auto fake = std::make_unique<test::FakeScreenSource>();
    fake->list = {screenFacts(1, "Steuerung", QPoint(0, 0), true), screenFacts(2, "HDMI-1", QPoint(1920, 0)),
        screenFacts(3, "HDMI-2", QPoint(0, 1080))};
    AppDelegate::Options options;
    options.settingsFile = folder.filePath(QStringLiteral("Vorlane.conf"));
    options.isTestHost = true;
    options.screens = std::move(fake);
    AppDelegate delegate(std::move(options));

    test::ShowBuilder builder{2};
    // An image after each page, so that the only pages loaded are the two
    // started here.
    for (const auto& [name, output] : {std::pair{QStringLiteral("Wand"), 1}, std::pair{QStringLiteral("Empfang"), 2}}) {
        ShowCue& cue = builder.web(name, 600.0);
        auto& media = std::get<ShowCue::Media>(cue.content);
        media.item.edit().url = page;
        media.item.edit().medium.web = WebPage{WebPage::Live{page}};
        cue.outputID = builder.output(output);
        builder.image(name + QStringLiteral(" danach"), 5.0).outputID = builder.output(output);
    }
    const QUuid left = testID(QStringLiteral("links"));
    const QUuid right = testID(QStringLiteral("rechts"));
    OutputSurface wall;
    wall.kind = SurfaceKind::videoWall;
    wall.size = PixelSize{3840, 1080};
    wall.segments = {OutputSegment{left, QStringLiteral("Links"), Rect{0, 0, 0.5, 1}, {}, std::nullopt},
        OutputSegment{right, QStringLiteral("Rechts"), Rect{0.5, 0, 0.5, 1}, {}, std::nullopt}};
    builder.show().outputs[0].surface = wall;
    delegate.engine().load(builder.show(), std::nullopt);
    const std::vector<Display> displays = delegate.displays().displays();
    delegate.routing().assign(left, displays[1].identity());
    delegate.routing().assign(right, displays[2].identity());
    delegate.launch();

    TaskStepScheduler previewScheduler;
    OutputPreview preview(delegate.engine(), builder.output(1), delegate.renderServices(), previewScheduler);
    preview.resize(480, 135);
    preview.show();
    // The second output has no screen: its window stays off, and only its
    // preview shows the page.
    OutputPreview secondPreview(delegate.engine(), builder.output(2), delegate.renderServices(), previewScheduler);
    secondPreview.resize(320, 180);
    secondPreview.show();

    // GO holds each page cue until the preloader has loaded its page, one
    // copy per output; the output views then take those over.
    delegate.engine().go();
    delegate.engine().start(testID(QStringLiteral("Empfang")));
    OutputWindowController* wallWindows = delegate.outputWindows().controller(builder.output(1));
    ASSERT_NE(wallWindows, nullptr);
    std::vector<WebPageView*> wallViews;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        wallViews.clear();
        for (const QUuid& segment : {left, right}) {
            for (WebPageView* view : webPageViewsIn(wallWindows->window(segment)->window().contentItem())) {
                wallViews.push_back(view);
            }
        }
        for (WebPageView* view : webPageViewsIn(preview.rootObject())) {
            wallViews.push_back(view);
        }
        return wallViews.size() == 3 && wallViews.front()->source()
            && wallViews.front()->source()->state() == WebPageLoadState::ready;
    }, 20000)) << wallViews.size() << " views, requests: " << server.requested().join(u' ').toStdString()
        << ", visible " << delegate.engine().visibleCueIDs().size() << ", loading " << delegate.engine().loadingMedia().size();
    WebPageSource* wallPage = wallViews.front()->source();
    for (WebPageView* view : wallViews) {
        EXPECT_EQ(view->source(), wallPage);
    }
    // The live page sits in one of the segment windows, never in the small preview.
    EXPECT_NE(wallPage->host(), wallViews.back());
    EXPECT_NE(wallPage->host(), nullptr);

    WebPageSourcePool* pool = delegate.renderServices().webPages();
    ASSERT_NE(pool, nullptr);
    // One page per output: the second output's cue comes up once its own copy
    // has loaded.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pool->size() == 2; }, 20000));
    EXPECT_EQ(delegate.webPagePreloads().size(), 0);
    // Taken over: each output's page was loaded once, by the preloader.
    QTest::qWait(500);
    EXPECT_EQ(server.requested().count(QStringLiteral("/seite")), 2);

    // Snapshots as wide as the whole wall take a while on a software renderer.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(wallViews.begin(), wallViews.end(),
            [&](WebPageView* view) {
                return view == wallPage->host()
                    || (outputWebIsGreen(view->picture()) && outputWebHasHeading(view->picture()));
            });
    }, 20000));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = secondPreview.grabFramebuffer();
        return outputWebIsGreen(shot) && outputWebHasHeading(shot);
    }, 20000)) << "the second output's preview";
    // There the preview itself carries the live page.
    const std::vector<WebPageView*> secondViews = webPageViewsIn(secondPreview.rootObject());
    ASSERT_EQ(secondViews.size(), 1u);
    EXPECT_EQ(secondViews.front()->source()->host(), secondViews.front());
    QTest::qWait(300);
    // Both halves of the wall and the preview show the same page: live in the
    // window that carries it, as snapshots elsewhere.
    const QImage leftHalf = wallWindows->window(left)->window().grabWindow();
    const QImage rightHalf = wallWindows->window(right)->window().grabWindow();
    const QImage previewShot = preview.grabFramebuffer();
    for (const QImage& shot : {leftHalf, rightHalf, previewShot}) {
        EXPECT_TRUE(outputWebIsGreen(shot));
    }
    const QByteArray dir = qgetenv("VORLANE_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        const QDir shots(QString::fromLocal8Bit(dir));
        leftHalf.save(shots.filePath(QStringLiteral("web-wall-left.png")));
        rightHalf.save(shots.filePath(QStringLiteral("web-wall-right.png")));
        previewShot.save(shots.filePath(QStringLiteral("web-wall-preview.png")));

    }
    delegate.engine().stopAll();
}

} // namespace
} // namespace vorlane

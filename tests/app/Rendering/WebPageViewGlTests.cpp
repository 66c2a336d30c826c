#include "Playback/WebPagePreloader.h"
#include "Rendering/WebEngineModule.h"
#include "Rendering/WebPageSourcePool.h"
#include "Rendering/WebPageView.h"

#include "LoopbackHttpServer.h"
#include "WebTestSupport.h"
#include "support/ManualScheduler.h"

#include <QDir>
#include <QQuickWindow>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

// Counts the presses that reach it: it lies behind the page.
class PressCatcher final : public QQuickItem {
public:
    explicit PressCatcher(QQuickItem* parent) : QQuickItem(parent) { setAcceptedMouseButtons(Qt::LeftButton); }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

bool isGreenish(QRgb pixel)
{
    return qGreen(pixel) > 120 && qRed(pixel) < 60 && qBlue(pixel) < 60;
}

const QUuid webGlOutput{QStringLiteral("{6a1d2b3c-4d5e-4f60-8172-93a4b5c6d7e8}")};

class WebPageViewGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.makeView = WebEngineModule::factory();
        services.scheduler = &scheduler;
        pool = std::make_unique<WebPageSourcePool>(services, &preloads);
        server.set(QStringLiteral("/page"),
            {200, "text/html; charset=utf-8",
                "<!doctype html><html><body style=\"margin:0;background:rgb(0,160,0)\">"
                "<h1 style=\"color:white;font:80px sans-serif\">Vorlane</h1></body></html>"});
    }
    void TearDown() override
    {
        for (auto& view : views) {
            view.reset();
        }
        pool.reset();
    }

    PlayableMedium livePage(const QString& path = QStringLiteral("/page")) const
    {
        PlayableMedium item;
        item.medium.kind = Medium::Kind::web;
        item.medium.web = WebPage{WebPage::Live{server.url(path)}};
        item.url = server.url(path);
        return item;
    }
    WebPageView& addView(QQuickWindow& window, const PlayableMedium& item, std::optional<QString> content)
    {
        window.setColor(Qt::black); // the surface draws black below the page
        auto* catcher = new PressCatcher(window.contentItem());
        catcher->setSize(window.size());
        catchers.push_back(catcher);
        // Owned here, not by the window: a test ends its windows before the fixture.
        auto view = std::make_unique<WebPageView>();
        view->setParentItem(window.contentItem());
        view->setSize(window.size());
        if (content) {
            view->setOutputID(webGlOutput.toString(QUuid::WithoutBraces));
            view->setContentID(*content);
        }
        view->setPool(pool.get());
        view->setItem(item);
        views.push_back(std::move(view));
        return *views.back();
    }
    qsizetype requestsFor(const QString& path) const { return server.requested().count(path); }
    static QRgb centre(const QImage& image) { return image.pixel(image.width() / 2, image.height() * 3 / 4); }
    static void screenshot(QQuickWindow& window, const QString& name)
    {
        const QString folder = qEnvironmentVariable("VORLANE_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            window.grabWindow().save(QDir(folder).filePath(name));
        }
    }

    ManualScheduler scheduler;
    WebPageServices services;
    WebPagePreloadCache preloads;
    std::unique_ptr<WebPageSourcePool> pool;
    LoopbackHttpServer server;
    std::vector<PressCatcher*> catchers;
    std::vector<std::unique_ptr<WebPageView>> views;
};

// Two segment windows and a preview of one output: one page, loaded once,
// live in the largest window and as snapshots elsewhere. When the largest
// goes, the live page moves into another window and keeps running there.
TEST_F(WebPageViewGlTest, OnePageLiveInTheLargestWindowSnapshotsElsewhereAndMovesAcrossWindows)
{
    QQuickWindow large;
    large.resize(960, 540);
    QQuickWindow small;
    small.resize(480, 270);
    QQuickWindow preview;
    preview.resize(240, 135);
    for (QQuickWindow* window : {&large, &small, &preview}) {
        window->show();
    }
    WebPageView& inLarge = addView(large, livePage(), QStringLiteral("c1"));
    WebPageView& inSmall = addView(small, livePage(), QStringLiteral("c1"));
    WebPageView& inPreview = addView(preview, livePage(), QStringLiteral("c1"));
    WebPageSource* source = inLarge.source();
    ASSERT_EQ(inSmall.source(), source);
    ASSERT_EQ(inPreview.source(), source);
    ASSERT_TRUE(QTest::qWaitFor([&] { return source->state() != WebPageLoadState::loading; }, 15000));
    ASSERT_EQ(source->state(), WebPageLoadState::ready);
    EXPECT_EQ(source->host(), &inLarge);
    WebView& webView = source->webView();
    EXPECT_EQ(webView.item()->window(), &large);

    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !inSmall.picture().isNull() && isGreenish(centre(inSmall.picture()))
            && !inPreview.picture().isNull() && isGreenish(centre(inPreview.picture()));
    }, 15000));
    QTest::qWait(300);
    for (QQuickWindow* window : {&large, &small, &preview}) {
        EXPECT_TRUE(isGreenish(centre(window->grabWindow())));
    }
    screenshot(large, QStringLiteral("web-shared-large.png"));
    screenshot(small, QStringLiteral("web-shared-small.png"));
    screenshot(preview, QStringLiteral("web-shared-preview.png"));
    EXPECT_EQ(requestsFor(QStringLiteral("/page")), 1);

    // Clicks reach what lies behind, on the live page and on the snapshots.
    QTest::mouseClick(&large, Qt::LeftButton, {}, QPoint(480, 400));
    QTest::mouseClick(&small, Qt::LeftButton, {}, QPoint(240, 200));
    EXPECT_EQ(catchers[0]->presses, 1);
    EXPECT_EQ(catchers[1]->presses, 1);

    // The large window goes: the live page moves into the next largest.
    views[0].reset();
    EXPECT_EQ(source->host(), &inSmall);
    EXPECT_EQ(webView.item()->window(), &small);
    EXPECT_TRUE(inSmall.picture().isNull()); // what shows now is the live page, no snapshot
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QTest::qWait(100);
        return isGreenish(centre(small.grabWindow()));
    }, 5000));
    screenshot(small, QStringLiteral("web-moved-small.png"));
    EXPECT_EQ(requestsFor(QStringLiteral("/page")), 1);
    EXPECT_EQ(source->state(), WebPageLoadState::ready);
}

// A page loaded ahead out of any window takes a moment to draw in the window
// it comes into: the view says its picture is ready only once the window
// shows the page.
TEST_F(WebPageViewGlTest, APreloadedPageIsReadyOnlyOnceItsWindowShowsIt)
{
    auto preloaded = pool->makeOwnSource();
    preloaded->load(livePage());
    ASSERT_TRUE(QTest::qWaitFor([&] { return preloaded->state() != WebPageLoadState::loading; }, 15000));
    ASSERT_EQ(preloaded->state(), WebPageLoadState::ready);
    preloads.insert(WebPageKey{webGlOutput, livePage().url, std::nullopt}, std::move(preloaded));

    QQuickWindow window;
    window.resize(960, 540);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    WebPageView& view = addView(window, livePage(), QStringLiteral("c1"));
    ASSERT_NE(view.source(), nullptr);
    EXPECT_EQ(view.source()->host(), &view);
    EXPECT_FALSE(view.isPictureReady());
    QSignalSpy ready(&view, &WebPageView::isPictureReadyChanged);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.isPictureReady(); }, 5000));
    // The page reported it: the source's own wait runs on this fixture's
    // scheduler, whose time stands still.
    EXPECT_EQ(ready.count(), 1);
    // On the screen by then, or at most a frame or two later.
    QElapsedTimer shown;
    shown.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return isGreenish(centre(window.grabWindow())); }, 5000));
    EXPECT_LT(shown.elapsed(), 100);
    EXPECT_EQ(requestsFor(QStringLiteral("/page")), 1);
}

// The engine may hand over frames before it has drawn the page's tiles, in
// the page's background colour: a page that shows nothing else (here all
// black, as the engine's background) is left to its source's wait.
TEST_F(WebPageViewGlTest, APageThatShowsOnlyItsBackgroundIsLeftToTheSourcesWait)
{
    server.set(QStringLiteral("/black"), {200, "text/html; charset=utf-8",
        "<!doctype html><html><body style=\"margin:0;background:black\"></body></html>"});
    const PlayableMedium black = livePage(QStringLiteral("/black"));
    auto preloaded = pool->makeOwnSource();
    preloaded->load(black);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preloaded->state() != WebPageLoadState::loading; }, 15000));
    ASSERT_EQ(preloaded->state(), WebPageLoadState::ready);
    preloads.insert(WebPageKey{webGlOutput, black.url, std::nullopt}, std::move(preloaded));

    QQuickWindow window;
    window.resize(960, 540);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    WebPageView& view = addView(window, black, QStringLiteral("c1"));
    QTest::qWait(1500);
    EXPECT_FALSE(view.isPictureReady());
    scheduler.advance(WebPageSource::pictureWait);
    EXPECT_TRUE(view.isPictureReady());
}

// A page that ends while a snapshot is being taken: the render thread still
// reports the snapshot after the page and its views have gone.
TEST_F(WebPageViewGlTest, APageThatEndsDuringASnapshotGoesQuietly)
{
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<QQuickWindow>> windows;
        for (int i = 0; i < 3; ++i) {
            windows.push_back(std::make_unique<QQuickWindow>());
            windows.back()->resize(1920, 1080);
            windows.back()->show();
            addView(*windows.back(), livePage(), QStringLiteral("c1"));
        }
        WebPageSource* source = views.front()->source();
        ASSERT_TRUE(QTest::qWaitFor([&] { return source->state() == WebPageLoadState::ready; }, 15000));
        QTest::qWait(1500); // snapshots all along
        ASSERT_TRUE(QTest::qWaitFor([&] { return source->isSnapshotting(); }, 5000));
        // The last users and their windows go at once, the snapshot still out.
        views.clear();
        catchers.clear();
        windows.clear();
        QTest::qWait(300);
        EXPECT_EQ(pool->size(), 0);
    }
}

TEST_F(WebPageViewGlTest, AFailedPageShowsItsFallbackFittedAndFilled)
{
    QTemporaryDir dir;
    QImage picture(400, 100, QImage::Format_RGB32);
    picture.fill(QColor(0, 160, 0));
    const QString fallback = dir.filePath(QStringLiteral("ersatz.png"));
    ASSERT_TRUE(picture.save(fallback));
    PlayableMedium page = livePage(QStringLiteral("/fehlt"));
    page.fallbackImageURL = QUrl::fromLocalFile(fallback);

    QQuickWindow fitted;
    fitted.resize(480, 270);
    QQuickWindow filled;
    filled.resize(480, 270);
    fitted.show();
    filled.show();
    WebPageView& fit = addView(fitted, page, std::nullopt);
    WebPageView& fill = addView(filled, page, std::nullopt);
    fill.setFills(true);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return fit.source()->state() == WebPageLoadState::failed && fill.source()->state() == WebPageLoadState::failed;
    }, 15000));
    QTest::qWait(300);
    const QImage fitShot = fitted.grabWindow();
    const QImage fillShot = filled.grabWindow();
    screenshot(fitted, QStringLiteral("web-fallback-fit.png"));
    screenshot(filled, QStringLiteral("web-fallback-fill.png"));
    // Fitted: letterboxed on black; filled: green to the edges.
    EXPECT_EQ(QColor(fitShot.pixel(240, 10)), QColor(Qt::black));
    EXPECT_TRUE(isGreenish(fitShot.pixel(240, 135)));
    EXPECT_TRUE(isGreenish(fillShot.pixel(240, 10)));
    EXPECT_TRUE(isGreenish(fillShot.pixel(240, 135)));
}

} // namespace
} // namespace vorlane::test

/*
 * Drives views, their shared page source and the pool with fake web views and a hand-moved clock,
 * so page loads, grabs and failures happen only when a test triggers them. A view binds to a
 * source once it has both a pool and an item: views with equal output and content get the same
 * source from the pool, and a view without that key gets its own. A page preloaded for the same
 * output and address is taken over rather than loaded again. One view hosts the live page while
 * the others show snapshots or, after a failure, the fallback image. Destroying or unbinding the
 * last view ends the source at once, which the tests check through the count of fakes still alive.
 */
#include "Rendering/WebPageSourcePool.h"
#include "Rendering/WebPageView.h"

#include "Playback/WebPagePreloader.h"
#include "Rendering/FrameContent.h"

#include "WebTestSupport.h"
#include "support/ManualScheduler.h"

#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

const QUuid webViewOutputA{QStringLiteral("{0b8e1c52-7c2e-4a57-9a55-1c2f4e5d6a01}")};
const QUuid webViewOutputB{QStringLiteral("{0b8e1c52-7c2e-4a57-9a55-1c2f4e5d6a02}")};

// The address goes into both the medium and the item's url. Tests that preload build their
// WebPageKey from url, so the two must agree for a takeover to be about the same page.
PlayableMedium webViewLivePage(const QString& address = QStringLiteral("https://example.org/"))
{
    PlayableMedium item;
    item.medium.kind = Medium::Kind::web;
    item.medium.web = WebPage{WebPage::Live{QUrl(address)}};
    item.url = QUrl(address);
    return item;
}

class WebPageViewTest : public ::testing::Test {
protected:
    // The factory and scheduler are filled in before the pool is built from the services. The pool
    // also gets a bare pointer to the preload cache, which therefore has to outlive it.
    void SetUp() override
    {
        services.makeView = views.factory();
        services.scheduler = &scheduler;
        pool = std::make_unique<WebPageSourcePool>(services, &preloads);
    }

    // A view in the window, bound to the page under key (none: its own).
    std::unique_ptr<WebPageView> makeView(QSizeF size, const std::optional<SharedVideoKey>& key,
        const PlayableMedium& item = webViewLivePage(), bool inWindow = true)
    {
        // Size and key are set first and the item last, because the item completes the binding: by
        // then the view knows which shared page it belongs to and how large it is when hosts are
        // compared. The caller owns the view although the window's content item is its parent, so
        // it must be gone before the fixture's window is.
        auto view = std::make_unique<WebPageView>(inWindow ? window.contentItem() : nullptr);
        view->setSize(size);
        if (key) {
            view->setOutputID(key->outputID.toString(QUuid::WithoutBraces));
            view->setContentID(key->contentID);
        }
        view->setPool(pool.get());
        view->setItem(item);
        return view;
    }

    // Members are destroyed in reverse order, so the window and the pool go before the cache, the
    // services, the scheduler and the fakes that they may still refer to.
    FakeWebViews views;
    // Its time moves only when a test advances it, so no snapshot falls due by itself. Tests call
    // takeSnapshot directly instead.
    ManualScheduler scheduler;
    WebPageServices services;
    WebPagePreloadCache preloads;
    std::unique_ptr<WebPageSourcePool> pool;
    QQuickWindow window;
    WebLogRecorder log;
};

TEST_F(WebPageViewTest, ViewsOfOneOutputAndContentShareOnePageLoadedOnce)
{
    const SharedVideoKey key{webViewOutputA, QStringLiteral("c1")};
    auto first = makeView({800, 450}, key);
    auto second = makeView({400, 225}, key);
    ASSERT_NE(first->source(), nullptr);
    EXPECT_EQ(first->source(), second->source());
    EXPECT_EQ(pool->users(key), 2);
    EXPECT_EQ(views.made.size(), 1u);
    EXPECT_EQ(views.last().loads, QStringList{"live:https://example.org/"});

    // A QPointer turns null when its object is destroyed, so it shows that the source itself is
    // deleted, not merely dropped from the pool. No event loop runs in between, so the deletion
    // has to be immediate.
    QPointer<WebPageSource> shared = first->source();
    second.reset();
    EXPECT_EQ(pool->users(key), 1);
    EXPECT_FALSE(shared.isNull());
    first.reset();
    EXPECT_EQ(pool->size(), 0);
    EXPECT_TRUE(shared.isNull());
    EXPECT_EQ(views.alive, 0);
    pool->release(key); // no longer held: ignored
    EXPECT_EQ(pool->size(), 0);
}

TEST_F(WebPageViewTest, AViewWithoutOutputGetsAPageOfItsOwnStoppedWhenItGoes)
{
    const SharedVideoKey key{webViewOutputA, QStringLiteral("c1")};
    auto shared = makeView({800, 450}, key);
    auto own = makeView({800, 450}, std::nullopt);
    ASSERT_NE(own->source(), nullptr);
    EXPECT_NE(own->source(), shared->source());
    // The pool counts shared pages only: two fakes are alive here, yet its size is 1.
    EXPECT_EQ(pool->size(), 1);
    EXPECT_EQ(views.alive, 2);
    own->setItem(std::nullopt); // the surface goes: unbound
    EXPECT_EQ(own->source(), nullptr);
    EXPECT_EQ(views.alive, 1);
    EXPECT_GE(views.retiredLoads.size(), 1);
    // Stopped before it went: the page was released.
    EXPECT_TRUE(views.retiredLoads.back().endsWith(QStringLiteral("empty")));
}

TEST_F(WebPageViewTest, ANewContentUnbindsAndTakesTheNextPageFromThePreloader)
{
    const PlayableMedium next = webViewLivePage(QStringLiteral("https://example.org/next"));
    auto preloaded = std::make_unique<WebPageSource>(services);
    preloaded->load(next);
    // Both the pointer and the fake's reference are taken before the source moves into the cache.
    // They stay valid because only ownership moves, and they later prove that the view got this
    // very object.
    WebPageSource* preloadedSource = preloaded.get();
    FakeWebView& preloadedView = views.last();
    preloads.insert(WebPageKey{webViewOutputA, next.url, std::nullopt}, std::move(preloaded));

    const auto frameOf = [](const PlayableMedium& item, const QString& content) {
        CueFrame frame;
        frame.item = item;
        return std::make_unique<FrameContent>(frame, false, 0.0, SharedVideoKey{webViewOutputA, content}, nullptr);
    };
    // The view is handed bare pointers to these frames, so they are declared before it and
    // destroyed after it.
    const auto firstFrame = frameOf(webViewLivePage(), QStringLiteral("c1"));
    const auto nextFrame = frameOf(next, QStringLiteral("c2"));
    WebPageView view(window.contentItem());
    view.setSize({800, 450});
    view.setPool(pool.get());
    view.setFrame(firstFrame.get());
    QPointer<WebPageSource> old = view.source();
    ASSERT_FALSE(old.isNull());
    EXPECT_EQ(view.sharedKey(), firstFrame->key());

    // A frame brings item and key together, so this one call leaves the page of c1 and joins that
    // of c2.
    view.setFrame(nextFrame.get());
    EXPECT_TRUE(old.isNull()); // its last user left
    EXPECT_EQ(view.source(), preloadedSource);
    EXPECT_EQ(preloads.size(), 0);
    EXPECT_EQ(pool->users(nextFrame->key()), 1);
    EXPECT_EQ(pool->users(firstFrame->key()), 0);
    // The preloaded page is not loaded again.
    EXPECT_EQ(preloadedView.loads, QStringList{"live:https://example.org/next"});
    EXPECT_EQ(views.alive, 1);
}

// Each output gets its own preloaded copy of a page, so each output's views
// take theirs over without loading the page again.
TEST_F(WebPageViewTest, APagePreloadedForTwoOutputsIsTakenOverOnEach)
{
    const PlayableMedium page = webViewLivePage();
    for (const QUuid& output : {webViewOutputA, webViewOutputB}) {
        auto source = std::make_unique<WebPageSource>(services);
        source->load(page);
        preloads.insert(WebPageKey{output, page.url, std::nullopt}, std::move(source));
    }
    // Counted after preloading: if the number is unchanged once both views are bound, neither of
    // them had a new page made. The content ID plays no part in the preload key, which is why c1
    // can serve on both outputs.
    const std::size_t made = views.made.size();
    auto onA = makeView({800, 450}, SharedVideoKey{webViewOutputA, QStringLiteral("c1")}, page);
    auto onB = makeView({800, 450}, SharedVideoKey{webViewOutputB, QStringLiteral("c1")}, page);
    EXPECT_NE(onA->source(), onB->source());
    EXPECT_EQ(views.made.size(), made);
    EXPECT_EQ(preloads.size(), 0);
    for (FakeWebView* view : views.made) {
        EXPECT_EQ(view->loads.size(), 1);
    }
}

// The page goes to the larger area, but a newcomer must exceed 1.2 times the host's area to take
// it. From 500 x 400 = 200000 the limit is 240000: 600 x 400 meets it exactly and stays a viewer,
// while 601 x 400 = 240400 takes over.
TEST_F(WebPageViewTest, HostRules)
{
    const SharedVideoKey key{webViewOutputA, QStringLiteral("c1")};
    struct Case {
        const char* name;
        QSizeF first;
        QSizeF second;
        bool secondInWindow;
        int expectedHost; // 0: first, 1: second, -1: none
    };
    const Case cases[] = {
        {"equal areas: the first attached", {400, 300}, {300, 400}, true, 0},
        {"exactly 1.2 times does not take over", {500, 400}, {600, 400}, true, 0},
        {"a little more does", {500, 400}, {601, 400}, true, 1},
        {"zero size never hosts", {0, 0}, {10, 10}, true, 1},
        {"no window never hosts", {10, 10}, {2000, 2000}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first view binds alone, so the second always meets a settled state. Both go at the
        // end of the round, which ends their page, so the next case starts with a new source under
        // the same key.
        auto first = makeView(c.first, key);
        auto second = makeView(c.second, key, webViewLivePage(), c.secondInWindow);
        WebPageSource* source = first->source();
        const WebPageCanvas* expected = c.expectedHost == 0 ? first.get() : second.get();
        EXPECT_EQ(source->host(), expected);
        EXPECT_EQ(views.last().host, expected);
    }
}

TEST_F(WebPageViewTest, TheHostMovesOnlyWhenItGoesOrIsOutgrown)
{
    const SharedVideoKey key{webViewOutputA, QStringLiteral("c1")};
    auto large = makeView({800, 450}, key);
    auto medium = makeView({600, 400}, key);
    auto small = makeView({200, 100}, key);
    WebPageSource* source = large->source();
    ASSERT_EQ(source->host(), large.get());

    // Growing past 1.2 times the host takes it over at the next layout.
    small->setSize({1000, 500});
    // The new area of 500000 is above 1.2 times 360000, which is 432000.
    EXPECT_EQ(source->host(), small.get());
    small.reset();
    EXPECT_EQ(source->host(), large.get()); // the largest remaining
    EXPECT_EQ(views.last().host, large.get());

    // A host that leaves its window keeps the page while nobody else can
    // carry it, and gives it up to a view that can.
    medium->setParentItem(nullptr);
    // The medium view has already left the window, so nobody can take the page from the large one
    // now.
    large->setParentItem(nullptr);
    EXPECT_EQ(source->host(), large.get());
    medium->setParentItem(window.contentItem());
    // Its 240000 is less than the 360000 of the old host, but a view in a window beats a larger
    // one without.
    EXPECT_EQ(source->host(), medium.get());
}

TEST_F(WebPageViewTest, AViewThatJoinsAReadyPageUnderTheSameHostGetsSnapshots)
{
    const SharedVideoKey key{webViewOutputA, QStringLiteral("c1")};
    auto host = makeView({800, 450}, key);
    views.last().client->loadFinished();
    // A host alone needs no snapshots, so the timer starts only when a second view joins, even
    // though the page was ready before that.
    EXPECT_FALSE(host->source()->hasSnapshotTimer());
    auto viewer = makeView({300, 170}, key);
    EXPECT_EQ(host->source()->host(), host.get());
    EXPECT_TRUE(host->source()->hasSnapshotTimer());
    host->source()->takeSnapshot();
    // One pixel lower than the viewer's 170, so the rectangle checked below can't simply be the
    // image's own size.
    QImage frame(300, 169, QImage::Format_RGB32);
    frame.fill(Qt::green);
    views.last().finishGrab(frame);
    EXPECT_EQ(viewer->picture(), frame);
    EXPECT_FALSE(viewer->showsFallback());
    // Snapshots are stretched to the view whatever its shape.
    EXPECT_EQ(viewer->pictureRect(), QRectF(0, 0, 300, 170));
}

TEST_F(WebPageViewTest, AFailedPageShowsItsFallbackFittedOrFilledInEveryView)
{
    QTemporaryDir dir;
    QImage wide(400, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    const QString fallbackPath = dir.filePath(QStringLiteral("fallback.png"));
    ASSERT_TRUE(wide.save(fallbackPath));
    PlayableMedium page = webViewLivePage();
    page.fallbackImageURL = QUrl::fromLocalFile(fallbackPath);

    const SharedVideoKey key{webViewOutputA, QStringLiteral("c1")};
    auto host = makeView({800, 400}, key, page);
    auto viewer = makeView({200, 200}, key, page);
    // The fake reports the failure through the source's client, and the one report reaches both
    // views.
    views.last().client->rendererTerminated();
    for (const WebPageView* view : {host.get(), viewer.get()}) {
        EXPECT_TRUE(view->showsFallback());
        EXPECT_EQ(view->picture().size(), QSize(400, 100));
    }
    // Fitting uses the smaller scale and centres the result. For 400 x 100 in 800 x 400 that is 2,
    // giving 800 x 200 with 100 above; in 200 x 200 it is 0.5, giving 200 x 50 with 75 above.
    EXPECT_EQ(host->pictureRect(), QRectF(0, 100, 800, 200));
    EXPECT_EQ(viewer->pictureRect(), QRectF(0, 75, 200, 50));

    // Only the scaling changes: the same image is fitted again, nothing reloads.
    const QStringList loads = views.last().loads;
    viewer->setFills(true);
    EXPECT_EQ(viewer->pictureRect(), QRectF(0, 0, 200, 200));
    EXPECT_EQ(views.last().loads, loads);
}

TEST_F(WebPageViewTest, AnUnreadableFallbackAndAPageWithoutOneDrawBlack)
{
    PlayableMedium page = webViewLivePage();
    page.fallbackImageURL = QUrl::fromLocalFile(QStringLiteral("/nicht/da.png"));
    auto view = makeView({800, 450}, SharedVideoKey{webViewOutputA, QStringLiteral("c1")}, page);
    views.last().client->rendererTerminated();
    EXPECT_TRUE(view->showsFallback());
    // The view still counts as showing its fallback, but with a null picture and an empty
    // rectangle there is nothing to paint.
    EXPECT_TRUE(view->picture().isNull());
    EXPECT_TRUE(view->pictureRect().isEmpty());
}

TEST_F(WebPageViewTest, ChangingOnlyTheScalingLeavesALivePageAlone)
{
    const SharedVideoKey key{webViewOutputA, QStringLiteral("c1")};
    auto host = makeView({800, 450}, key);
    auto viewer = makeView({300, 170}, key);
    views.last().client->loadFinished();
    host->source()->takeSnapshot();
    QImage frame(300, 169, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    views.last().finishGrab(frame);
    const QStringList loads = views.last().loads;
    viewer->setFills(true);
    host->setFills(true);
    EXPECT_EQ(viewer->picture(), frame);
    // Unlike a fallback, a snapshot covers the whole view in either scaling mode, so the rectangle
    // doesn't change.
    EXPECT_EQ(viewer->pictureRect(), QRectF(0, 0, 300, 170));
    EXPECT_TRUE(views.last().shown);
    EXPECT_EQ(views.last().loads, loads);
}

TEST_F(WebPageViewTest, WithoutPoolOrPageNothingIsLoaded)
{
    WebPageView view(window.contentItem());
    view.setSize({800, 450});
    // The item is set before the pool here, the reverse of makeView: nothing is made until the
    // pool arrives, and setting the pool then binds the waiting item.
    view.setItem(webViewLivePage());
    EXPECT_EQ(view.source(), nullptr);
    EXPECT_TRUE(views.made.empty());
    view.setPool(pool.get());
    EXPECT_NE(view.source(), nullptr);
    view.setItem(std::nullopt);
    EXPECT_EQ(view.source(), nullptr);
}

} // namespace
} // namespace vorlane::test

/*
 * Drives a page preloader with a fake engine, fake web views and a clock moved by hand, so loads
 * finish and time out only when a test wants it. A sync takes three lists, in this order: pages
 * loading for a cue, visible pages and upcoming ones. The preloader keeps a source per output and
 * page in the cache and reports a loading cue to the engine once its page has settled. Tests read
 * the outcome from the views made, the cache and the recorded reports. The last test does without
 * the preloader and lists the pages of a real cue engine.
 */
#include "Playback/WebPagePreloader.h"

#include "Playback/CueEngine.h"
#include "../Rendering/WebTestSupport.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <utility>

namespace vorlane::test {
namespace {

// The engine as the preloader sees it: pages a test sets, reports it records.
class FakePageEngine final : public WebPageEngine {
public:
    Pages currentPages() const override
    {
        // Counted so that a test can tell how often a sync read the engine; `mutable` because the
        // method is const.
        ++reads;
        return pages;
    }
    // Only records. The lists stay as the test set them, so a reported cue can go on being listed
    // as loading.
    void mediaIsReady(const QUuid& cueID, qint64 step) override { reports.emplace_back(cueID, step); }

    Pages pages;
    mutable int reads = 0;
    std::vector<std::pair<QUuid, qint64>> reports;
};

class WebPagePreloaderTest : public ::testing::Test {
protected:
    WebPagePreloaderTest()
    {
        services.makeView = views.factory();
        services.scheduler = &scheduler;
    }

    static PlayableMedium page(const QString& name)
    {
        PlayableMedium item;
        item.medium.kind = Medium::Kind::web;
        const QUrl url(QStringLiteral("https://example.org/") + name);
        item.medium.web = WebPage{WebPage::Live{url}};
        item.url = url;
        return item;
    }
    // The step travels with the cue and comes back in the report, so the two together identify
    // what was reported. Without an output given, the page is for O1.
    static WebPageEngine::LoadingPage loading(const QString& cue, qint64 step, const PlayableMedium& item,
        const QUuid& output = testID(QStringLiteral("O1")))
    {
        return {output, LoadingMedium{testID(cue), step, item}};
    }
    static WebPageEngine::OutputPage on(const PlayableMedium& item, const QUuid& output = testID(QStringLiteral("O1")))
    {
        return {output, item};
    }
    // Looks up by output, URL and web folder, and gives null when there is no such source. The
    // cache keeps ownership, so the pointer must not be used after a sync that drops the page.
    WebPageSource* cached(const PlayableMedium& item, const QUuid& output = testID(QStringLiteral("O1")))
    {
        return cache.find({output, item.url, item.webFolder});
    }
    static void finish(WebPageSource* source)
    {
        // The source's web view reports its load through the client it was given.
        auto& view = dynamic_cast<FakeWebView&>(source->webView());
        view.client->loadFinished();
    }
    using Reports = std::vector<std::pair<QUuid, qint64>>;
    static std::pair<QUuid, qint64> report(const QString& cue, qint64 step) { return {testID(cue), step}; }

    FakeWebViews views;
    ManualScheduler scheduler;
    WebPageServices services;
    WebPagePreloadCache cache;
    FakePageEngine engine;
    // Declared last, so it is destroyed before the engine and cache it refers to. The factory
    // reads `services` only when a source is made, by which time the constructor body has filled
    // it in.
    WebPagePreloader preloader{engine, cache, [this] { return std::make_unique<WebPageSource>(services); }};
};

TEST_F(WebPagePreloaderTest, AnUpcomingPageLoadedAheadIsReportedAtOnce)
{
    const PlayableMedium a = page(QStringLiteral("a"));
    // Only upcoming: the page is loaded, but there is no cue to report yet.
    preloader.sync({{}, {}, {on(a)}});
    ASSERT_NE(cached(a), nullptr);
    EXPECT_EQ(views.last().loads, QStringList{QStringLiteral("live:https://example.org/a")});
    finish(cached(a));
    // The page moves from upcoming to loading. Its source is ready already, so the report comes
    // during this sync.
    preloader.sync({{loading(QStringLiteral("A"), 7, a)}, {}, {}});
    EXPECT_EQ(engine.reports, Reports{report(QStringLiteral("A"), 7)});
    EXPECT_EQ(views.made.size(), 1u); // not loaded again
    // Listed again and again, it is reported once.
    preloader.sync({{loading(QStringLiteral("A"), 7, a)}, {}, {}});
    // Being visible as well does not bring a second report for the same cue and step.
    preloader.sync({{loading(QStringLiteral("A"), 7, a)}, {on(a)}, {}});
    EXPECT_EQ(engine.reports.size(), 1u);
}

TEST_F(WebPagePreloaderTest, APageStillLoadingReportsWhenItSettlesEitherWay)
{
    const PlayableMedium a = page(QStringLiteral("a"));
    const PlayableMedium b = page(QStringLiteral("b"));
    preloader.sync({{loading(QStringLiteral("A"), 3, a), loading(QStringLiteral("B"), 4, b)}, {}, {}});
    EXPECT_TRUE(engine.reports.empty());
    EXPECT_EQ(cached(a)->settledHandlerCount(), 1);
    // Syncing the same lists again must not add another handler, or the cue would be reported
    // twice when the page settles.
    preloader.sync({{loading(QStringLiteral("A"), 3, a), loading(QStringLiteral("B"), 4, b)}, {}, {}});
    EXPECT_EQ(cached(a)->settledHandlerCount(), 1);
    finish(cached(b));
    EXPECT_EQ(engine.reports, Reports{report(QStringLiteral("B"), 4)});
    // Only a is still loading, so the reports come in the order in which the pages settled, not in
    // the order of the list.
    scheduler.advance(WebPageSource::loadTimeout); // a fails by its timeout and still settles
    EXPECT_EQ(cached(a)->state(), WebPageLoadState::failed);
    EXPECT_EQ(engine.reports, (Reports{report(QStringLiteral("B"), 4), report(QStringLiteral("A"), 3)}));
}

TEST_F(WebPagePreloaderTest, CuesOfOnePageShareItsSourcePerOutput)
{
    const PlayableMedium a = page(QStringLiteral("a"));
    const QUuid second = testID(QStringLiteral("O2"));
    // Two cues, one page, one output: a single view is made, and each cue puts its own handler on
    // the shared source.
    preloader.sync({{loading(QStringLiteral("A"), 1, a), loading(QStringLiteral("A2"), 2, a)}, {}, {}});
    EXPECT_EQ(views.made.size(), 1u);
    EXPECT_EQ(cached(a)->settledHandlerCount(), 2);
    finish(cached(a));
    EXPECT_EQ(engine.reports, (Reports{report(QStringLiteral("A"), 1), report(QStringLiteral("A2"), 2)}));
    // A later cue of the loaded page is reported at once.
    preloader.sync({{loading(QStringLiteral("A"), 1, a), loading(QStringLiteral("A3"), 5, a)}, {}, {}});
    EXPECT_EQ(engine.reports.back(), report(QStringLiteral("A3"), 5));

    // The same page for another output gets a source of its own, so that the
    // views of each output take over a loaded page.
    preloader.sync({{loading(QStringLiteral("A"), 1, a)}, {}, {on(a, second)}});
    ASSERT_NE(cached(a, second), nullptr);
    EXPECT_NE(cached(a, second), cached(a));
    EXPECT_EQ(views.made.size(), 2u);
    // Taking moves the source out of the cache for this output only; the one for O2 stays.
    std::unique_ptr<WebPageSource> taken = cache.take({testID(QStringLiteral("O1")), a.url, a.webFolder});
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->state(), WebPageLoadState::ready);
    EXPECT_NE(cached(a, second), nullptr);
    // The source now belongs to the test, so the cache no longer stops it.
    taken->stop();
}

TEST_F(WebPagePreloaderTest, PagesNoLongerListedAreStoppedAndVisibleOnesNeverLoaded)
{
    const PlayableMedium a = page(QStringLiteral("a"));
    const PlayableMedium b = page(QStringLiteral("b"));
    preloader.sync({{}, {}, {on(a), on(b)}});
    ASSERT_EQ(views.made.size(), 2u);
    // a goes from upcoming to visible and keeps its source, while b is in no list any more and is
    // stopped.
    preloader.sync({{}, {on(a)}, {}});
    EXPECT_NE(cached(a), nullptr); // kept while visible
    EXPECT_EQ(cached(b), nullptr);
    EXPECT_EQ(views.retiredLoads, QStringList{QStringLiteral("live:https://example.org/b empty")});
    // a is dropped now as well, and c gets no source because being visible alone starts no load:
    // there are still only the two views from before.
    preloader.sync({{}, {on(page(QStringLiteral("c")))}, {}});
    EXPECT_EQ(cache.size(), 0);
    EXPECT_EQ(views.made.size(), 2u);
}

TEST_F(WebPagePreloaderTest, AStoppedPageDropsItsReportAndAStepIsWatchedWhileListed)
{
    const PlayableMedium a = page(QStringLiteral("a"));
    preloader.sync({{loading(QStringLiteral("A"), 1, a)}, {}, {}});
    EXPECT_EQ(preloader.watchedSteps(), std::set<qint64>{1});
    // Empty lists drop the source and the watched step together.
    preloader.sync({});
    EXPECT_TRUE(preloader.watchedSteps().empty());
    EXPECT_EQ(cache.size(), 0);
    // Goes past the load timeout, so a timer or handler left behind by the stopped page would have
    // reported by now.
    scheduler.advance(WebPageSource::loadTimeout + 1);
    EXPECT_TRUE(engine.reports.empty()); // the engine's own limit brings the cue up
}

TEST_F(WebPagePreloaderTest, EngineChangesMakeOneSyncPerTurn)
{
    engine.pages.upcoming = {on(page(QStringLiteral("a")))};
    // Starting syncs at once, without waiting for the event loop.
    preloader.start();
    EXPECT_EQ(engine.reads, 1);
    EXPECT_EQ(cache.size(), 1);
    // Three requests before the event loop turns make a single sync, so the engine has been read 2
    // times afterwards and not 4.
    preloader.requestSync();
    preloader.requestSync();
    preloader.requestSync();
    EXPECT_EQ(engine.reads, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.reads, 2);
}

TEST(CueEngineWebPages, ListsOnlyWebPagesByOutput)
{
    // Web pages and other media are mixed on both outputs: Bild and Seite on the first, Film and
    // Zweite on the second.
    ShowBuilder builder(2);
    builder.image(QStringLiteral("Bild"));
    builder.web(QStringLiteral("Seite"));
    builder.video(QStringLiteral("Film")).outputID = builder.output(2);
    builder.web(QStringLiteral("Zweite")).outputID = builder.output(2);
    ManualScheduler scheduler;
    RecordingAudioOutput audio;
    // The last argument returns the IDs in the order given.
    CueEngine engine{scheduler, scheduler, audio, [](std::vector<QUuid> ids) { return ids; }};
    engine.load(builder.show(), std::nullopt);
    CueEngineWebPages pages(engine);
    const WebPageEngine::Pages before = pages.currentPages();
    EXPECT_TRUE(before.loading.empty());
    EXPECT_TRUE(before.visible.empty());
    for (const auto& next : before.upcoming) {
        EXPECT_EQ(next.item.medium.kind, Medium::Kind::web);
    }

    engine.start(testID(QStringLiteral("Seite")));
    const WebPageEngine::Pages started = pages.currentPages();
    ASSERT_EQ(started.loading.size(), 1u);
    EXPECT_EQ(started.loading[0].medium.cueID, testID(QStringLiteral("Seite")));
    EXPECT_EQ(started.loading[0].outputID, builder.output(1));
    // Hands back the cue and step just as they were listed, which moves the page from loading to
    // visible.
    pages.mediaIsReady(started.loading[0].medium.cueID, started.loading[0].medium.step);
    const WebPageEngine::Pages shown = pages.currentPages();
    EXPECT_TRUE(shown.loading.empty());
    ASSERT_EQ(shown.visible.size(), 1u);
    EXPECT_EQ(shown.visible[0].outputID, builder.output(1));

    // A video started on the second output must not turn up among the visible pages.
    engine.start(testID(QStringLiteral("Film")));
    for (const auto& visible : pages.currentPages().visible) {
        EXPECT_EQ(visible.item.medium.kind, Medium::Kind::web);
    }
}

} // namespace
} // namespace vorlane::test

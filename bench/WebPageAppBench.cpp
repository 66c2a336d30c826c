// How long a web cue waits for its page: from the preloader's sync to the
// engine's readiness report, for a stored page and a page on a loopback
// server, beside the yardstick of a bare engine view loading the same page
// (no own profile, scripts, scheme or rules). And what one source costs in
// memory, in this process and in its renderer process.
#include "PeakMemory.h"
#include "Playback/TaskStepScheduler.h"
#include "Playback/WebPagePreloader.h"
#include "Rendering/WebEngineModule.h"
#include "Rendering/WebPageSource.h"
#include "Rendering/WebPageSourcePool.h"
#include "Rendering/WebPageView.h"
#include "app/Rendering/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

namespace vorlane::bench {
namespace {

// The page names its style sheet and picture by relative address, so one text works both in the
// folder and on the server, and a complete load takes in three files.
const QByteArray webBenchPage = R"(<!doctype html><html><head><meta charset="utf-8"><title>Bühne</title>
<link rel="stylesheet" href="style.css"></head><body><h1>Willkommen am Stand</h1>
<p>Ein Absatz mit etwas Text, wie ihn eine Messeseite zeigt.</p><img src="bild.svg" width="400"></body></html>)";

// Puts the same three files into a temporary folder and onto a loopback server, so that stored and
// live runs differ in the route and not in the content.
struct WebBenchFixture {
    QTemporaryDir dir;
    QString folder;
    test::LoopbackHttpServer server;
    TaskStepScheduler scheduler;
    // Takes the scheduler's address, so the scheduler has to be declared above it.
    WebPageServices services{WebEngineModule::factory(), &scheduler, nullptr};

    WebBenchFixture()
    {
        folder = dir.filePath(QStringLiteral("Seite"));
        // QFile creates a missing file but not a missing directory, so the folder has to exist
        // before the loop writes into it.
        QDir().mkpath(folder);
        const QByteArray style = "body { font: 24px sans-serif; background: #123; color: white; }";
        const QByteArray picture = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                                   "<rect width='40' height='40' fill='orange'/></svg>";
        for (const auto& [name, bytes] : {std::pair{"index.html", webBenchPage}, std::pair{"style.css", style},
                 std::pair{"bild.svg", picture}}) {
            QFile file(QDir(folder).filePath(QString::fromLatin1(name)));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
        }
        // The paths sit side by side at the root because "style.css", seen from "/index.html",
        // resolves to "/style.css".
        server.set(QStringLiteral("/index.html"), {200, "text/html; charset=utf-8", webBenchPage});
        server.set(QStringLiteral("/style.css"), {200, "text/css", style});
        server.set(QStringLiteral("/bild.svg"), {200, "image/svg+xml", picture});
    }

    PlayableMedium stored() const
    {
        PlayableMedium item;
        item.medium.kind = Medium::Kind::web;
        item.medium.web = WebPage{WebPage::Package{QStringLiteral("index.html")}};
        item.url = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("index.html")));
        item.webFolder = QUrl::fromLocalFile(folder);
        return item;
    }
    // Leaves webFolder unset, unlike stored(); the look-up in syncToReady passes on whichever
    // value the item carries.
    PlayableMedium live() const
    {
        PlayableMedium item;
        item.medium.kind = Medium::Kind::web;
        const QUrl url = server.url(QStringLiteral("/index.html"));
        item.medium.web = WebPage{WebPage::Live{url}};
        item.url = url;
        return item;
    }
};

// Built on the first call and held by a plain pointer, so no destructor runs at exit, after the
// application object and the web engine may already be gone.
WebBenchFixture& webBenchFixture()
{
    static WebBenchFixture* fixture = new WebBenchFixture;
    return *fixture;
}

// Stands in for the playback engine: it claims no current pages and counts the readiness reports.
// The output and step of a report are ignored, which is enough because syncToReady has one page
// under way at a time.
class WebBenchEngine final : public WebPageEngine {
public:
    Pages currentPages() const override { return {}; }
    void mediaIsReady(const QUuid&, qint64) override { ++reports; }
    int reports = 0;
};

// Waits by running this thread's event loop, since a blocked thread would never deliver the
// signals that make the condition true. The condition is tested before the clock, so one that
// already holds returns true without handling any event; false means more than 15 s have passed.
bool webBenchWait(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 15000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// One iteration runs from the sync that announces a single page until the report count rises. Each
// round has a new output ID, medium ID and step, so the cache key, which includes the output,
// cannot match the page of an earlier round.
void syncToReady(benchmark::State& state, bool isStored)
{
    WebBenchFixture& fixture = webBenchFixture();
    const PlayableMedium item = isStored ? fixture.stored() : fixture.live();
    // The engine and the cache are handed to the preloader, so they are declared first and
    // destroyed after it.
    WebBenchEngine engine;
    WebPagePreloadCache cache;
    WebPagePreloader preloader(engine, cache, [&] { return std::make_unique<WebPageSource>(fixture.services); });
    qint64 step = 0;
    int failures = 0;
    for (auto _ : state) {
        // Read before the sync, so that a report arriving while sync() is still running is counted
        // too.
        const int before = engine.reports;
        ++step;
        const QUuid output = QUuid::createUuid();
        preloader.sync({{{output, LoadingMedium{QUuid::createUuid(), step, item}}}, {}, {}});
        if (!webBenchWait([&] { return engine.reports > before; })) {
            state.SkipWithError("page not settled in 15 s");
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
        state.PauseTiming();
        // A report alone does not tell success from failure, so the source's state is looked up,
        // with the clock stopped. A page no longer in the cache adds nothing.
        if (WebPageSource* source = cache.find({output, item.url, item.webFolder}); source) {
            failures += source->state() == WebPageLoadState::failed;
        }
        // An empty sync withdraws the page, and the events this queues are handled before the
        // clock resumes, so that the teardown is not charged to the next round.
        preloader.sync({});
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // A sum over the rounds, not a mean: 3 failed pages out of 20 show as 3.
    state.counters["failures"] = failures;
}

void BM_SyncToReadyStoredPage(benchmark::State& state)
{
    syncToReady(state, true);
}
// Real time is used because most of the work happens in other threads and processes, which this
// thread's CPU time would miss. The fixed count keeps the library from searching for one with slow
// page loads.
BENCHMARK(BM_SyncToReadyStoredPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SyncToReadyLoopbackPage(benchmark::State& state)
{
    syncToReady(state, false);
}
BENCHMARK(BM_SyncToReadyLoopbackPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The yardstick: a bare engine view with the default profile, loading the
// loopback page, new for every load as our sources are.
void BM_YardstickBareViewLoopbackPage(benchmark::State& state)
{
    WebBenchFixture& fixture = webBenchFixture();
    QQmlEngine engine;
    // The component is compiled once, outside the loop, so a round pays for creating the view and
    // loading the page but not for parsing the QML.
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport QtWebEngine\nWebEngineView { width: 1920; height: 1080 }", QUrl());
    for (auto _ : state) {
        std::unique_ptr<QObject> view(component.create());
        bool done = false;
        auto* item = qobject_cast<QQuickItem*>(view.get());
        item->setProperty("url", fixture.server.url(QStringLiteral("/index.html")));
        if (!webBenchWait([&] {
                // A new view is not loading either, so the first test alone could pass before the
                // load has begun; the progress of 100 rules that out.
                done = !item->property("loading").toBool() && item->property("loadProgress").toInt() == 100;
                return done;
            })) {
            state.SkipWithError("page not loaded in 15 s");
            break;
        }
        state.PauseTiming();
        // The view is destroyed with the clock stopped, matching the untimed teardown in
        // syncToReady.
        view.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_YardstickBareViewLoopbackPage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// Resident size of the renderer process in KiB, read from Linux's /proc. It is -1 when there is no
// view, no process ID or no readable entry.
long webBenchRendererKiB(WebPageSource& source)
{
    WebView* view = &source.webView();
    const qint64 pid = view && view->item() ? view->item()->property("renderProcessPid").toLongLong() : 0;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            // "VmRSS:" has six characters, so "VmRSS:   81920 kB" becomes "81920 kB" after the
            // trim, and its first part gives 81920.
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// Memory of ready stored pages: this process's growth per source and the
// resident size of each source's renderer process.
void BM_MemoryPerSource(benchmark::State& state)
{
    WebBenchFixture& fixture = webBenchFixture();
    const int count = int(state.range(0));
    for (auto _ : state) {
        const long before = currentKiB();
        std::vector<std::unique_ptr<WebPageSource>> sources;
        for (int i = 0; i < count; ++i) {
            sources.push_back(std::make_unique<WebPageSource>(fixture.services));
            sources.back()->load(fixture.stored());
        }
        // A failed page also ends the wait, because the test is only that no source is still
        // loading.
        webBenchWait([&] {
            return std::all_of(sources.begin(), sources.end(),
                [](const auto& s) { return s->state() != WebPageLoadState::loading; });
        });
        // Taken while all sources are still alive; after the clear below, the growth would no
        // longer show what they hold.
        const long after = currentKiB();
        long renderers = 0;
        for (const auto& source : sources) {
            // An unknown size of -1 counts as 0, so it cannot reduce the sum of the others.
            renderers += std::max(0L, webBenchRendererKiB(*source));
        }
        state.counters["processKiBPerSource"] = double(after - before) / count;
        state.counters["rendererKiBPerSource"] = double(renderers) / count;
        for (const auto& source : sources) {
            source->stop();
        }
        sources.clear();
        QCoreApplication::processEvents();
    }
}
// The counters are assigned rather than added up, so a single round supplies the result; the time
// shown is just that of loading four pages together.
BENCHMARK(BM_MemoryPerSource)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);


// User plus system time of all threads of this process, without its children: 1.5 s and 0.25 s
// give 1.75. Only the difference of two calls is of use to a measurement.
double webBenchProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of another process of ours (the page's renderer), -1 when unknown.
double webBenchChildCpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray text = stat.readAll();
    // The fields after the command name, which may hold spaces, in brackets.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // Index 12 is the highest one read below, hence at least 13 fields.
    if (fields.size() < 13) {
        return -1;
    }
    // The list starts at the state, the third field of the line, so indices 11 and 12 are fields
    // 14 and 15, user and system time in clock ticks. With 250 and 50 ticks at 100 ticks a second
    // the result is 3.0.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// One live page in a 1920 × 1080 window, shown in further windows as
// snapshots: their cost as the page's own log reports it, beside the
// yardstick of grabbing a plain item of the same size.
struct WebBenchWindows {
    // The pool receives this cache's address, so the cache stands before it and is destroyed after
    // it.
    WebPagePreloadCache preloads;
    WebPageSourcePool pool{webBenchFixture().services, &preloads};
    std::vector<std::unique_ptr<QQuickWindow>> windows;
    std::vector<std::unique_ptr<WebPageView>> views;

    explicit WebBenchWindows(int viewers)
    {
        const QUuid output = QUuid::createUuid();
        // Runs to viewers inclusive, since the page's own window comes on top of the viewers: 2
        // viewers make 3 windows. All views share one output ID, content ID and pool.
        for (int i = 0; i <= viewers; ++i) {
            auto window = std::make_unique<QQuickWindow>();
            window->resize(1920, 1080);
            window->show();
            auto view = std::make_unique<WebPageView>();
            // This sets the visual parent only; the view still belongs to its unique_ptr.
            view->setParentItem(window->contentItem());
            view->setSize({1920, 1080});
            view->setOutputID(output.toString(QUuid::WithoutBraces));
            view->setContentID(QStringLiteral("bench"));
            view->setPool(&pool);
            view->setItem(webBenchFixture().live());
            windows.push_back(std::move(window));
            views.push_back(std::move(view));
        }
    }
    ~WebBenchWindows()
    {
        // The views go before the windows whose content items they sit in, and while the pool they
        // were given still exists.
        views.clear();
        windows.clear();
        QCoreApplication::processEvents();
    }
    // Needs the first view to hold a source. The list itself is not empty, because the
    // constructor's loop runs at least once for zero or more viewers.
    WebPageSource& source() const { return *views.front()->source(); }
};

// Keeps the event loop turning for the whole time, so that painting, timers and snapshots go on; a
// plain sleep would halt them.
void webBenchRun(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

void BM_SnapshotsAt1080pWithTwoViewers(benchmark::State& state)
{
    for (auto _ : state) {
        WebBenchWindows shown(2);
        if (!webBenchWait([&] { return shown.source().state() != WebPageLoadState::loading; })) {
            state.SkipWithError("page not settled in 15 s");
            break;
        }
        webBenchRun(1000); // the first snapshots, while the page still paints
        // The count and total keep growing, so the figures of the 3 s window are differences. From
        // 12 to 42 snapshots and from 0.06 to 0.21 s, the mean is 0.15 / 30 × 1000 = 5 ms.
        const SnapshotStats before = shown.source().snapshotStats();
        webBenchRun(3000);
        const SnapshotStats stats = shown.source().snapshotStats();
        const qint64 count = stats.count - before.count;
        state.counters["snapshots"] = double(count);
        state.counters["meanMs"] = count > 0 ? (stats.total - before.total) / double(count) * 1000.0 : 0.0;
        // A maximum cannot be had by subtraction, so it is taken as reported.
        state.counters["maxMs"] = stats.maximum * 1000.0;
    }
}
// The round's own time consists largely of the fixed waits; the counters carry the result.
BENCHMARK(BM_SnapshotsAt1080pWithTwoViewers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The yardstick: the same grab of a plain coloured item, 1920 × 1080.
void BM_YardstickGrabPlainItemAt1080p(benchmark::State& state)
{
    QQuickWindow window;
    window.resize(1920, 1080);
    window.show();
    QQuickItem item(window.contentItem());
    item.setSize({1920, 1080});
    item.setFlag(QQuickItem::ItemHasContents, false);
    // Gives the window time to appear before the first timed grab.
    webBenchRun(200);
    for (auto _ : state) {
        // The result object has to live until its signal arrives, so it is held for the whole
        // round. The grab finishes through the event loop, which is why connecting after the call
        // is early enough.
        const QSharedPointer<QQuickItemGrabResult> result = item.grabToImage(QSize(1920, 1080));
        bool ready = false;
        QObject::connect(result.data(), &QQuickItemGrabResult::ready, [&] { ready = true; });
        if (!webBenchWait([&] { return ready; })) {
            state.SkipWithError("grab not done in 15 s");
            break;
        }
    }
}
BENCHMARK(BM_YardstickGrabPlainItemAt1080p)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

// The CPU one live page costs while three further windows show it.
void BM_CpuOfALivePageWithThreeViewers(benchmark::State& state)
{
    for (auto _ : state) {
        WebBenchWindows shown(3);
        if (!webBenchWait([&] { return shown.source().state() != WebPageLoadState::loading; })) {
            state.SkipWithError("page not settled in 15 s");
            break;
        }
        webBenchRun(1000);
        WebView* view = &shown.source().webView();
        // Without a view the ID is 0, for which webBenchChildCpuSeconds returns -1, and the
        // renderer counter then shows -1.
        const qint64 renderer = view && view->item() ? view->item()->property("renderProcessPid").toLongLong() : 0;
        const double processBefore = webBenchProcessCpuSeconds();
        const double rendererBefore = webBenchChildCpuSeconds(renderer);
        QElapsedTimer wall;
        wall.start();
        webBenchRun(3000);
        // The measured time is the divisor, not the nominal 3000 ms, because the last pass of the
        // event loop can overrun.
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        // Percent of one core: 0.6 CPU seconds in 3.0 s are 20, and several busy threads can
        // exceed 100.
        state.counters["processCpuPercent"] = (webBenchProcessCpuSeconds() - processBefore) / seconds * 100.0;
        const double rendererAfter = webBenchChildCpuSeconds(renderer);
        state.counters["rendererCpuPercent"] =
            rendererBefore < 0 || rendererAfter < 0 ? -1.0 : (rendererAfter - rendererBefore) / seconds * 100.0;
    }
}
BENCHMARK(BM_CpuOfALivePageWithThreeViewers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
} // namespace vorlane::bench

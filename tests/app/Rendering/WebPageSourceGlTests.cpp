/*
 * Loads real pages into a WebPageSource with the real web engine and checks what the page, the
 * window and the log show afterwards. Pages come from a temporary folder or a loopback server. Two
 * clocks are in play: the engine works in real time while webGlWaitFor() runs the event loop, but
 * the source's load timeout passes only when a test advances the manual scheduler. A typical test
 * loads a medium, waits with settle(), checks the state and then questions the page through
 * evaluate(), which brings answers back in the document title.
 */
#include "Rendering/WebEngineModule.h"
#include "Rendering/WebPageSource.h"

#include "LoopbackHttpServer.h"
#include "WebTestSupport.h"
#include "support/ManualScheduler.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace vorlane::test {
namespace {

// Runs the event loop until done() holds or the time is up; real pages load
// in real time.
bool webGlWaitFor(const std::function<bool()>& done, int milliseconds = 15000)
{
    // done() is asked before the time is checked, so a condition that already holds returns
    // without running the loop. A condition that never holds makes this a plain pause that keeps
    // events flowing. done() may itself wait, as those calling evaluate() do, and the limit is
    // then only checked once it returns.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A page that tries what it must not: a window, a dialog, sound.
const QByteArray webGlProbePage = R"(<!doctype html>
<html><head><meta charset="utf-8"><link rel="stylesheet" href="style.css"></head>
<body style="margin:0">
<div style="height:700px;width:75%;background:#2040c0"></div>
<div id="mark" style="height:300px;width:75%;background:#20c040;font:40px sans-serif">Vorlane</div>
<div style="height:4000px;width:75%;background:#c0a020"></div>
<video id="v" autoplay loop></video><audio id="a" autoplay></audio>
<script>
window.openResult = String(window.open('about:blank'));
alert('hallo');
window.alertDone = true;
</script></body></html>)";

// One source shown on a 960 × 540 canvas in a visible window. That is half the width of the
// 1920-pixel layout the pages get, so zoom is at work in each test from the start.
class WebPageSourceGlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        services.makeView = WebEngineModule::factory();
        services.scheduler = &scheduler;
        window.resize(960, 540);
        host = new TestCanvas(window.contentItem());
        host->setSize({960, 540});
        window.show();
        source = std::make_unique<WebPageSource>(services);
        source->attach(host);
        // Counted once the test's own window is up, so that any later difference is a window a
        // page opened.
        topLevels = QGuiApplication::topLevelWindows().size();
    }
    void TearDown() override
    {
        // The source goes first, while the canvas, the window and the scheduler it was given still
        // exist.
        source->stop();
        source.reset();
    }

    static PlayableMedium liveItem(const QUrl& url)
    {
        PlayableMedium item;
        item.medium.kind = Medium::Kind::web;
        item.medium.web = WebPage{WebPage::Live{url}};
        item.url = url;
        return item;
    }
    // The engine's own view item. Its properties are read by name, such as title, audioMuted and
    // renderProcessPid.
    QQuickItem* item() { return source->webView().item(); }
    // True once loading is over, whether the page is ready or failed, so callers check the state
    // as well. False means it was still loading after 15 s.
    bool settle() { return webGlWaitFor([&] { return source->state() != WebPageLoadState::loading; }); }
    // Evaluates an expression in the page (through its title, which needs no callback).
    QJsonObject evaluate(const QString& expression)
    {
        // The R marks an answer: { w: 1920 } comes back as the title R{"w":1920}, and mid(1) takes
        // the R off again. The expression has to yield an object, because object() turns any other
        // JSON, or text that is no JSON, into an empty one. A page whose own title starts with R
        // would be taken for the answer.
        source->webView().runScript(QStringLiteral("document.title = 'R' + JSON.stringify(%1);").arg(expression));
        QString title;
        webGlWaitFor([&] {
            title = item()->property("title").toString();
            return title.startsWith(QLatin1Char('R'));
        });
        const QJsonObject result = QJsonDocument::fromJson(title.mid(1).toUtf8()).object();
        // Puts a neutral title back and waits until it has arrived. Otherwise the next call would
        // find the old title, still starting with R, and return the previous answer as its own.
        source->webView().runScript(QStringLiteral("document.title = 'W';"));
        webGlWaitFor([&] { return item()->property("title").toString() == QLatin1String("W"); }, 2000);
        return result;
    }
    QJsonObject probe()
    {
        // Needs a page with the elements v and a, as in webGlProbePage. Without them the script
        // throws before it sets the title, and evaluate() waits in vain.
        return evaluate(QStringLiteral(
            "{ background: getComputedStyle(document.body).backgroundColor, scrollY: window.scrollY,"
            " videoMuted: document.getElementById('v').muted, audioMuted: document.getElementById('a').muted,"
            " volume: document.getElementById('v').volume, openResult: window.openResult,"
            " alertDone: window.alertDone === true, outsideStyle: getComputedStyle(document.body).color }"));
    }
    // Expects a probe() of webGlProbePage loaded with the settings of styled(): the red background
    // and the scroll position come from there. The page's media tags carry neither muted nor a
    // volume, so those values must have been imposed from outside.
    void expectRulesHeld(const QJsonObject& page)
    {
        EXPECT_EQ(page.value(QStringLiteral("background")).toString(), QStringLiteral("rgb(255, 0, 0)"));
        EXPECT_EQ(page.value(QStringLiteral("scrollY")).toInt(), 700);
        EXPECT_TRUE(page.value(QStringLiteral("videoMuted")).toBool());
        EXPECT_TRUE(page.value(QStringLiteral("audioMuted")).toBool());
        EXPECT_EQ(page.value(QStringLiteral("volume")).toDouble(), 0.0);
        // The page stores String(window.open(...)), so a refused window reads as the text "null".
        EXPECT_EQ(page.value(QStringLiteral("openResult")).toString(), QStringLiteral("null"));
        // Set by the line after alert(), so it stays false if a dialog holds the script up.
        EXPECT_TRUE(page.value(QStringLiteral("alertDone")).toBool());
        EXPECT_TRUE(item()->property("audioMuted").toBool());
        EXPECT_EQ(QGuiApplication::topLevelWindows().size(), topLevels);
    }
    // Works on its own copy, so the caller's page stays as it was.
    static WebPage styled(WebPage page)
    {
        page.customCSS.setRaw(QStringLiteral("body { background: rgb(255, 0, 0) !important; }"));
        // The height of the first block, so the one with the id mark ends up at the top. The
        // blocks add up to 5000 px, enough to scroll that far.
        page.scrollY = 700;
        return page;
    }
    void screenshot(const QString& name)
    {
        // Half a second for the page to be drawn, spent even when no folder is set and nothing is
        // saved.
        webGlWaitFor([] { return false; }, 500);
        const QString folder = qEnvironmentVariable("VORLANE_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            window.grabWindow().save(QDir(folder).filePath(name));
        }
    }

    // Declared before the services, which keep a pointer to it.
    ManualScheduler scheduler;
    WebPageServices services;
    QQuickWindow window;
    TestCanvas* host = nullptr;
    std::unique_ptr<WebPageSource> source;
    qsizetype topLevels = 0;
    LoopbackHttpServer server;
    WebLogRecorder log;
};

TEST_F(WebPageSourceGlTest, StoredPageComesThroughTheSchemeWithItsRules)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Seite"));
    QDir().mkpath(folder);
    for (const auto& [name, bytes] : {std::pair{QStringLiteral("/index.html"), webGlProbePage},
             std::pair{QStringLiteral("/style.css"), QByteArray("#mark { color: rgb(1, 2, 3); }")}}) {
        QFile file(folder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    PlayableMedium item;
    item.medium.kind = Medium::Kind::web;
    item.medium.web = styled(WebPage{WebPage::Package{QStringLiteral("index.html")}});
    item.url = QUrl::fromLocalFile(folder + QStringLiteral("/index.html"));
    // The folder the page may read from; index.html and style.css lie in it, the picture
    // geheim.png later lies beside it.
    item.webFolder = QUrl::fromLocalFile(folder);
    source->load(item);
    ASSERT_TRUE(settle());
    ASSERT_EQ(source->state(), WebPageLoadState::ready) << log.messages().join(u'\n').toStdString();
    expectRulesHeld(probe());
    // This colour is set only in style.css, so it proves that the page's relative link was served
    // too.
    EXPECT_EQ(evaluate(QStringLiteral("{ c: getComputedStyle(document.getElementById('mark')).color }"))
                  .value(QStringLiteral("c")).toString(),
        QStringLiteral("rgb(1, 2, 3)"));
    // The page reads its own files, but none outside its folder, not even
    // through a symbolic link inside it.
    QImage picture(8, 8, QImage::Format_RGB32);
    // The same picture is saved inside the folder and next to it, with a link inside leading to
    // the outer one. As all of them are valid images, a failure to load can only come from where
    // the file lies.
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(folder + QStringLiteral("/bild.png")));
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("geheim.png"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("geheim.png")), folder + QStringLiteral("/link.png")));
    // The handlers are set before src, so no answer can be missed. Each picture adds one entry,
    // loaded or not.
    source->webView().runScript(QStringLiteral(
        "window.pictures = {};"
        "for (const name of ['bild.png', 'link.png', '../geheim.png']) {"
        "  const image = new Image();"
        "  image.onload = () => { window.pictures[name] = 'geladen'; };"
        "  image.onerror = () => { window.pictures[name] = 'fehlt'; };"
        "  image.src = name; }"));
    QJsonObject pictures;
    webGlWaitFor([&] {
        pictures = evaluate(QStringLiteral("{ p: window.pictures }")).value(QStringLiteral("p")).toObject();
        // Three entries mean that every picture has answered; stopping earlier could mistake a
        // slow one for a refused one.
        return pictures.size() == 3;
    }, 5000);
    EXPECT_EQ(pictures.value(QStringLiteral("bild.png")).toString(), QStringLiteral("geladen"));
    EXPECT_EQ(pictures.value(QStringLiteral("link.png")).toString(), QStringLiteral("fehlt"));
    EXPECT_EQ(pictures.value(QStringLiteral("../geheim.png")).toString(), QStringLiteral("fehlt"));
    screenshot(QStringLiteral("web-stored.png"));
}

TEST_F(WebPageSourceGlTest, LivePageOnLoopbackWithItsRules)
{
    server.set(QStringLiteral("/page"), {200, "text/html; charset=utf-8", webGlProbePage});
    // The page at /page asks for style.css relative to itself, which is this path.
    server.set(QStringLiteral("/style.css"), {200, "text/css", "#mark { color: rgb(1, 2, 3); }"});
    PlayableMedium item = liveItem(server.url(QStringLiteral("/page")));
    // Only the web page part is replaced; the address set by liveItem() stays in both the page and
    // the item.
    item.medium.web = styled(*item.medium.web);
    source->load(item);
    ASSERT_TRUE(settle());
    ASSERT_EQ(source->state(), WebPageLoadState::ready) << log.messages().join(u'\n').toStdString();
    expectRulesHeld(probe());
    // The canvas is 960 wide, yet the page is laid out for 1920: a zoom of 0.5.
    EXPECT_EQ(evaluate(QStringLiteral("{ w: window.innerWidth }")).value(QStringLiteral("w")).toInt(), 1920);
    screenshot(QStringLiteral("web-live.png"));

    // A preview below the engine's smallest zoom still shows the layout of a
    // 1920-pixel screen, scaled down to its size.
    host->setSize({300, 168.75});
    // 300 / 1920 is about 0.156, while Qt WebEngine zooms no lower than 0.25. An item 480 wide at
    // zoom 0.25 still has a 1920-pixel layout, and a scale of 0.625 brings it down to 300.
    source->applyZoom();
    int layoutWidth = 0;
    webGlWaitFor([&] {
        layoutWidth = evaluate(QStringLiteral("{ w: window.innerWidth }")).value(QStringLiteral("w")).toInt();
        return layoutWidth == 1920;
    }, 5000);
    EXPECT_EQ(layoutWidth, 1920);
    // Only the product is checked, which leaves open how the size is split between the item's
    // width and its scale.
    EXPECT_DOUBLE_EQ(this->item()->width() * this->item()->scale(), 300.0);
    host->setSize({960, 540});
    source->applyZoom();

    // Scrolling changes live, without a new request.
    const qsizetype requests = server.requested().size();
    // Differs from the loaded item in its scroll position alone, so load() has to recognise the
    // page as the same one.
    PlayableMedium scrolled = item;
    scrolled.medium.web->scrollY = 100;
    source->load(scrolled);
    webGlWaitFor([&] { return evaluate(QStringLiteral("{ y: window.scrollY }")).value(QStringLiteral("y")).toInt() == 100; }, 5000);
    EXPECT_EQ(evaluate(QStringLiteral("{ y: window.scrollY }")).value(QStringLiteral("y")).toInt(), 100);
    // An unchanged number of requests shows that the page was scrolled in place and not loaded
    // again.
    EXPECT_EQ(server.requested().size(), requests);
    EXPECT_EQ(source->state(), WebPageLoadState::ready);
}

TEST_F(WebPageSourceGlTest, HttpErrorsOfTheMainFrameFailTheOnesOfFramesDoNot)
{
    // /fehlt is left unset on purpose: the server answers it with 404, once as the page itself and
    // once inside the frame of /rahmen.
    server.set(QStringLiteral("/kaputt"), {500, "text/html", "<h1>Fehler</h1>"});
    server.set(QStringLiteral("/rahmen"), {200, "text/html", "<iframe src=\"/fehlt\"></iframe>"});
    struct Case {
        const char* path;
        WebPageLoadState expected;
        // Empty where no log line is looked for.
        QString logged;
    };
    const Case cases[] = {
        {"/fehlt", WebPageLoadState::failed, QStringLiteral("Webseite antwortet mit HTTP 404")},
        {"/kaputt", WebPageLoadState::failed, QStringLiteral("Webseite antwortet mit HTTP 500")},
        {"/rahmen", WebPageLoadState::ready, QString()},
    };
    QTemporaryDir dir;
    QImage fallback(16, 9, QImage::Format_RGB32);
    fallback.fill(Qt::blue);
    const QString fallbackFile = dir.filePath(QStringLiteral("ersatz.png"));
    ASSERT_TRUE(fallback.save(fallbackFile));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // All cases share one source, canvas and log, so what the case before left behind must go
        // first. An old fallback image would otherwise make the /rahmen case look failed.
        log.clear();
        host->fallback.reset();
        PlayableMedium item = liveItem(server.url(QString::fromUtf8(c.path)));
        // Given to the page that loads as well, so that its missing fallback on the canvas means
        // it was not used, not that there was none.
        item.fallbackImageURL = QUrl::fromLocalFile(fallbackFile);
        source->load(item);
        // Relies on load() having set the state back to loading; otherwise the result of the case
        // before would pass for this one.
        ASSERT_TRUE(settle());
        EXPECT_EQ(source->state(), c.expected);
        // A failed page shows its fallback image.
        EXPECT_EQ(host->fallback.has_value(), c.expected == WebPageLoadState::failed);
        if (!c.logged.isEmpty()) {
            EXPECT_TRUE(log.messages().contains(c.logged)) << log.messages().join(u'\n').toStdString();
        }
    }
    EXPECT_TRUE(server.requested().contains(QStringLiteral("/fehlt")));
}

TEST_F(WebPageSourceGlTest, ANewPageReplacingALoadingOneLoadsAndFeedsSnapshots)
{
    // The server takes this request and never answers, which keeps the first load under way for as
    // long as the test needs.
    server.setSilent(QStringLiteral("/still"));
    server.set(QStringLiteral("/gut"), {200, "text/html", "<body style=\"background: rgb(0, 200, 0)\"></body>"});
    source->load(liveItem(server.url(QStringLiteral("/still"))));
    // Waits for the request to arrive, so that the replacement really interrupts a running load.
    ASSERT_TRUE(webGlWaitFor([&] { return server.requested().contains(QStringLiteral("/still")); }));
    // The aborted first load must not fail the second.
    source->load(liveItem(server.url(QStringLiteral("/gut"))));
    ASSERT_TRUE(settle());
    EXPECT_EQ(source->state(), WebPageLoadState::ready) << log.messages().join(u'\n').toStdString();

    TestCanvas viewer(window.contentItem());
    viewer.setSize({320, 180});
    source->attach(&viewer);
    // The canvas attached first keeps the live page; the second one is fed with snapshots.
    EXPECT_EQ(source->host(), host);
    EXPECT_TRUE(source->hasSnapshotTimer());
    // The first snapshots may come before the page's first frame is drawn.
    EXPECT_TRUE(webGlWaitFor(
        [&] { return !viewer.snapshot.isNull() && viewer.snapshot.pixelColor(160, 90) == QColor(0, 200, 0); }, 5000));
    // Stops here if no snapshot came, before its size and pixels are read.
    ASSERT_FALSE(viewer.snapshot.isNull());
    EXPECT_EQ(viewer.snapshot.width(), 320);
    // The middle of a 320 × 180 picture, where the page's green background shows.
    EXPECT_EQ(viewer.snapshot.pixelColor(160, 90), QColor(0, 200, 0));
    // The viewer is local to this test, so the source has to let go of it before it is destroyed.
    source->detach(&viewer);
}

// Records every address handed to the desktop's URL handlers.
class WebGlDesktopHandler final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // Found by its name, which setUrlHandler() gets as text: renaming it here means changing it
    // there too.
    void open(const QUrl& url) { opened.append(url); }
};

TEST_F(WebPageSourceGlTest, NoAddressReachesTheDesktopAndNoWindowOpens)
{
    WebGlDesktopHandler desktop;
    const QStringList schemes{QStringLiteral("mailto"), QStringLiteral("steam"), QStringLiteral("file")};
    for (const QString& scheme : schemes) {
        // While registered, the handler takes the place of the desktop's own programs, so an
        // address that gets through is recorded and nothing is launched.
        QDesktopServices::setUrlHandler(scheme, &desktop, "open");
    }
    // Covers the ways out of a page: a mail link, a link with a foreign scheme, one asking for a
    // new window, and two frames that try on their own while loading.
    server.set(QStringLiteral("/links"), {200, "text/html",
        "<a id=\"m\" href=\"mailto:stand@example.org\">m</a><a id=\"s\" href=\"steam://run/1\">s</a>"
        "<a id=\"n\" href=\"/links\" target=\"_blank\">n</a>"
        "<iframe src=\"mailto:rahmen@example.org\"></iframe><iframe src=\"file:///etc/hostname\"></iframe>"});
    source->load(liveItem(server.url(QStringLiteral("/links"))));
    ASSERT_TRUE(settle());
    ASSERT_EQ(source->state(), WebPageLoadState::ready);
    source->webView().runScript(QStringLiteral(
        "for (const id of ['m', 's', 'n']) { document.getElementById(id).click(); }"
        "location.href = 'mailto:weiter@example.org';"));
    // There is no event to wait for when nothing should happen, so the page gets a full second to
    // do it.
    webGlWaitFor([] { return false; }, 1000);
    EXPECT_TRUE(desktop.opened.isEmpty()) << desktop.opened.value(0).toString().toStdString();
    // A refused navigation must leave the loaded page as it is and not count as a failed load.
    EXPECT_EQ(source->state(), WebPageLoadState::ready);
    EXPECT_EQ(QGuiApplication::topLevelWindows().size(), topLevels);
    // These registrations hold for the whole process, while the handler lives only in this test.
    for (const QString& scheme : schemes) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
}

TEST_F(WebPageSourceGlTest, SilentServerUnknownHostAndKilledRendererFail)
{
    server.setSilent(QStringLiteral("/still"));
    source->load(liveItem(server.url(QStringLiteral("/still"))));
    ASSERT_TRUE(webGlWaitFor([&] { return server.requested().contains(QStringLiteral("/still")); }));
    EXPECT_EQ(source->state(), WebPageLoadState::loading);
    // Moves the source's clock past the limit at once, with no real waiting. The state is read
    // right after, so the timeout has to take effect within this call.
    scheduler.advance(WebPageSource::loadTimeout);
    EXPECT_EQ(source->state(), WebPageLoadState::failed);
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Webseite nach Timeout nicht geladen")));

    log.clear();
    // Names ending in .invalid are reserved and never resolve, so this fails on any network.
    source->load(liveItem(QUrl(QStringLiteral("http://vorlane-gibt-es-nicht.invalid/"))));
    if (!webGlWaitFor([&] { return source->state() != WebPageLoadState::loading; }, 8000)) {
        scheduler.advance(WebPageSource::loadTimeout); // no name service here at all
    }
    EXPECT_EQ(source->state(), WebPageLoadState::failed);
    ASSERT_FALSE(log.messages().isEmpty());
    // Either wording is right: the first when the scheduler had to run out, the second when the
    // engine reported the unknown host itself.
    EXPECT_TRUE(log.messages().front().startsWith(QStringLiteral("Webseite nach Timeout nicht geladen"))
        || log.messages().front().startsWith(QStringLiteral("Webseite nicht geladen: ")))
        << log.messages().front().toStdString();

    server.set(QStringLiteral("/gut"), {200, "text/html", "<p>gut</p>"});
    // Also shows that the source can load again after two failures.
    source->load(liveItem(server.url(QStringLiteral("/gut"))));
    ASSERT_TRUE(settle());
    ASSERT_EQ(source->state(), WebPageLoadState::ready);
    const qint64 pid = item()->property("renderProcessPid").toLongLong();
    // Must hold before the kill: a process id of 0 would send the signal to the test's own process
    // group.
    ASSERT_GT(pid, 0);
    ::kill(pid_t(pid), SIGKILL);
    // The engine notices the loss of its renderer a little later, through the event loop, so the
    // state is waited for.
    EXPECT_TRUE(webGlWaitFor([&] { return source->state() == WebPageLoadState::failed; }));
}

} // namespace
} // namespace vorlane::test

#include "WebPageSourceGlTests.moc"

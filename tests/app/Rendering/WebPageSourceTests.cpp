/*
 * Drives the web page source through its whole life without a browser: the test loads an item,
 * then plays the engine by calling the client of a fake view, and checks state, log, view and
 * canvases. Time is moved by hand through a manual scheduler, so a timeout or wait fires exactly
 * when a test advances past it. The fixture wires view factory and scheduler into the services
 * before it makes the source, because the source asks for its first view at once. Script texts,
 * zoom arithmetic and the page address scheme are tested as plain functions. The last test uses
 * the real module loader and a real event loop.
 */
#include "Rendering/WebEngineModule.h"
#include "Rendering/WebPageScheme.h"
#include "Rendering/WebPageSource.h"

#include "WebTestSupport.h"
#include "support/ManualScheduler.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

// Makes the parent folders first, since opening a QFile for writing does not create them. A failed
// assertion leaves only this helper: the calling test goes on, with the failure recorded. An
// existing file is overwritten.
void writeWebTestFile(const QString& path, const QByteArray& bytes = "<html></html>")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Members are destroyed in reverse order, so the source goes before the scheduler and the view
// factory it was given. Keep it below them when adding members.
class WebPageSourceTest : public ::testing::Test {
protected:
    // Lays out a page folder with two files and one file beside it, fremd.html, which the tests
    // use as the target that must stay out of reach. A failed assertion here keeps the test body
    // from running.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("Seite"));
        writeWebTestFile(folder + QStringLiteral("/index.html"));
        writeWebTestFile(folder + QStringLiteral("/sub/teil.html"));
        writeWebTestFile(dir.filePath(QStringLiteral("fremd.html")));
        // The services must be complete before the source is made: its constructor already calls
        // the factory, as the test of the initial state shows.
        services.makeView = views.factory();
        services.scheduler = &scheduler;
        source = std::make_unique<WebPageSource>(services);
    }

    // Builds a new but equal item on each call, so tests can load "the same page" by value and
    // vary one field at a time. The entry appears both in the medium and in the URL; a test that
    // replaces only the URL leaves the folder it is checked against unchanged.
    PlayableMedium stored(const QString& entry = QStringLiteral("index.html")) const
    {
        PlayableMedium item;
        item.medium.kind = Medium::Kind::web;
        item.medium.web = WebPage{WebPage::Package{entry}};
        item.url = QUrl::fromLocalFile(folder + QLatin1Char('/') + entry);
        item.webFolder = QUrl::fromLocalFile(folder);
        return item;
    }
    static PlayableMedium live(const QString& address = QStringLiteral("https://example.org/"))
    {
        PlayableMedium item;
        item.medium.kind = Medium::Kind::web;
        item.medium.web = WebPage{WebPage::Live{QUrl(address)}};
        item.url = QUrl(address);
        return item;
    }
    // Gives the view made last. A change of sound or a new source makes another view, so fetch it
    // again after such a step instead of keeping the reference.
    FakeWebView& view() { return views.last(); }
    // Plays the engine's report of a finished load. It does not decide the outcome: the source may
    // still end in failed, depending on the address the view stands at.
    void finishLoad() { view().client->loadFinished(); }

    QTemporaryDir dir;
    QString folder;
    FakeWebViews views;
    ManualScheduler scheduler;
    WebPageServices services;
    std::unique_ptr<WebPageSource> source;
    WebLogRecorder log;
};

// The literal of the style script, between its assignment and its end.
QString styleLiteral(const QString& script)
{
    const QString head = QStringLiteral("style.textContent = ");
    const QString tail = QStringLiteral(";\n  (document.head");
    // The cut keeps the quotation marks around the literal, so the result can be parsed as a JSON
    // string. The end marker contains a real line break, which the escaped literal must not have,
    // so no CSS text can end the cut early.
    const qsizetype from = script.indexOf(head) + head.size();
    return script.mid(from, script.indexOf(tail) - from);
}

// Compares the scripts character by character, so a change of spacing counts as a change too.
TEST(WebPageSourceScripts, AreTheExactTexts)
{
    // The play listener is registered for the capture phase, because play events do not bubble up
    // to the document. The observer covers media elements that are added after the script has run.
    EXPECT_EQ(WebPageSource::muteScript(),
        QStringLiteral("(() => {\n"
                       "  const mute = (root) => root.querySelectorAll && root.querySelectorAll('video,audio').forEach(m => { m.muted = true; m.volume = 0; });\n"
                       "  document.addEventListener('play', e => { if (e.target) { e.target.muted = true; } }, true);\n"
                       "  new MutationObserver(() => mute(document)).observe(document, { childList: true, subtree: true });\n"
                       "  mute(document);\n"
                       "})();"));
    // Without custom CSS the style still hides the scrollbars.
    EXPECT_EQ(WebPageSource::styleScript(QString()),
        QStringLiteral("(() => {\n  const style = document.createElement('style');\n  style.textContent = "
                       "\"::-webkit-scrollbar { display: none !important; }\\n\";\n"
                       "  (document.head || document.documentElement).appendChild(style);\n})();"));
    // The script scrolls twice: at once, and again on the load event, when images and late content
    // may have made the page tall enough to reach the position.
    WebPage page{WebPage::Package{}};
    page.scrollX = 12;
    page.scrollY = 3400;
    EXPECT_EQ(WebPageSource::scrollScript(page),
        QStringLiteral("window.scrollTo(12, 3400); window.addEventListener('load', () => { window.scrollTo(12, 3400); });"));
}

// Each text would break a naively quoted script: quotes and backslashes, a closing tag, line
// breaks, the two Unicode line separators, template syntax and a control character. The literal
// has to carry them escaped and give back the same text when read.
TEST(WebPageSourceScripts, StyleLiteralCarriesAnyCSSUnchanged)
{
    const QString cases[] = {
        QStringLiteral("body { content: \"a\\\\b\"; }"),
        QStringLiteral("</style><script>alert(1)</script>"),
        QStringLiteral("a {}\nb {}\r\n\tc {}"),
        QStringLiteral("p::after { content: 'x\u2028y\u2029z'; }"),
        QStringLiteral("${x} `tick` \\u0041 \u0001"),
        QString(),
    };
    for (const QString& css : cases) {
        SCOPED_TRACE(css.toStdString());
        const QString literal = styleLiteral(WebPageSource::styleScript(css));
        // An HTML parser ends a script element at a closing tag even inside a string, so the two
        // characters may not stand next to each other in the literal.
        EXPECT_FALSE(literal.contains(QLatin1String("</")));
        EXPECT_FALSE(literal.contains(QChar(0x2028)));
        EXPECT_FALSE(literal.contains(QLatin1Char('\n')));
        QJsonParseError error;
        const QJsonDocument parsed = QJsonDocument::fromJson((u'[' + literal + u']').toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << literal.toStdString();
        // The custom CSS comes after the scrollbar rule, joined by one line break.
        EXPECT_EQ(parsed.array().at(0).toString(),
            QStringLiteral("::-webkit-scrollbar { display: none !important; }\n") + css);
    }
}

// The order of the list matters here: mute, style, scroll. Muting runs at document start and in
// subframes too, so that it is in place before a page or an embedded player can start media; style
// and scroll wait for the document's end.
TEST(WebPageSourceScripts, MuteOnlyWithoutSoundInEveryFrameStyleAndScrollInTheMainFrame)
{
    WebPage page{WebPage::Package{}};
    page.customCSS.setRaw(QStringLiteral("body { color: red; }"));
    const auto muted = WebPageSource::scripts(page);
    ASSERT_EQ(muted.size(), 3u);
    EXPECT_EQ(muted[0].source, WebPageSource::muteScript());
    EXPECT_FALSE(muted[0].mainFrameOnly);
    EXPECT_EQ(muted[0].injection, WebViewScript::Injection::documentStart);
    EXPECT_EQ(muted[1].source, WebPageSource::styleScript(QStringLiteral("body { color: red; }")));
    EXPECT_TRUE(muted[1].mainFrameOnly);
    EXPECT_EQ(muted[1].injection, WebViewScript::Injection::documentEnd);
    EXPECT_EQ(muted[2].source, WebPageSource::scrollScript(page));
    EXPECT_EQ(muted[2].injection, WebViewScript::Injection::documentEnd);
    // With sound allowed the mute script drops out and the others move up, so the style script is
    // now at index 0.
    page.allowsAudio = true;
    const auto loud = WebPageSource::scripts(page);
    ASSERT_EQ(loud.size(), 2u);
    EXPECT_EQ(loud[0].source, muted[1].source);
}

// Splits the wanted zoom into a part the engine takes, held between 0.25 and 5, and a scale
// applied to the item for the rest. Engine zoom times scale gives the wanted zoom again.
TEST(WebZoomLayout, KeepsTheEngineZoomInItsRangeAndScalesTheRest)
{
    struct Case {
        QSizeF view;
        double zoom;
        WebZoomLayout expected;
    };
    // For the preview, 300 / 1920 is 0.15625, below the lower limit: the engine gets 0.25, the
    // scale is 0.15625 / 0.25 = 0.625 and the item is 300 / 0.625 = 480 wide. For zoom 8 the
    // engine gets 5, the scale is 1.6 and 3840 / 1.6 = 2400. A zoom that is not a number counts as
    // 1.
    const Case cases[] = {
        {{1920, 1080}, 1.0, {1.0, {1920, 1080}, 1.0}},
        {{960, 540}, 0.5 * 2.0, {1.0, {960, 540}, 1.0}},
        // A 300-pixel preview lays the page out 1920 CSS pixels wide.
        {{300, 168.75}, 300.0 / 1920.0, {0.25, {480, 270}, 0.625}},
        {{3840, 2160}, 8.0, {5.0, {2400, 1350}, 1.6}},
        {{100, 100}, std::nan(""), {1.0, {100, 100}, 1.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        const WebZoomLayout layout = webZoomLayout(c.view, c.zoom);
        EXPECT_DOUBLE_EQ(layout.engineZoom, c.expected.engineZoom);
        EXPECT_DOUBLE_EQ(layout.scale, c.expected.scale);
        EXPECT_NEAR(layout.itemSize.width(), c.expected.itemSize.width(), 1e-9);
        EXPECT_NEAR(layout.itemSize.height(), c.expected.itemSize.height(), 1e-9);
        // Whatever the split, the scaled item has to fill the view's width exactly.
        EXPECT_NEAR(layout.itemSize.width() * layout.scale, c.view.width(), 1e-9);
        // The page's layout width in CSS pixels is the view's width / zoom.
        if (std::isfinite(c.zoom)) {
            EXPECT_NEAR(layout.itemSize.width() / layout.engineZoom, c.view.width() / c.zoom, 1e-9);
        }
    }
}

// A source without an item already reports loading; there is no separate idle state. The view
// exists from the start and is made without sound.
TEST_F(WebPageSourceTest, StartsLoadingWithNothingLoaded)
{
    EXPECT_EQ(source->state(), WebPageLoadState::loading);
    EXPECT_FALSE(source->allowsAudio());
    ASSERT_EQ(views.made.size(), 1u);
    EXPECT_FALSE(view().allowsAudio);
    EXPECT_TRUE(view().loads.isEmpty());
}

// Handlers added before the load wait through it, run in the order they were added when the page
// settles, and are then used up. A later change from ready to failed moves the state but calls
// none of them again.
TEST_F(WebPageSourceTest, StoredPageLoadsWithScriptsAndSettlesHandlersOnceInOrder)
{
    std::vector<int> calls;
    source->addSettledHandler([&] { calls.push_back(1); });
    source->addSettledHandler([&] { calls.push_back(2); });
    source->load(stored());
    // The fake view notes a stored load as the file, a bar and the folder, so this checks both the
    // entry and the folder handed over with it.
    EXPECT_EQ(view().loads, QStringList{QStringLiteral("stored:%1/index.html|%1").arg(folder)});
    EXPECT_EQ(view().scripts, WebPageSource::scripts(*stored().medium.web));
    EXPECT_DOUBLE_EQ(*view().zoom, 1.0);
    EXPECT_EQ(source->state(), WebPageLoadState::loading);
    EXPECT_TRUE(calls.empty());
    finishLoad();
    EXPECT_EQ(source->state(), WebPageLoadState::ready);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    // Settling again runs nobody a second time, and the timeout is gone.
    view().client->loadFailed({WebLoadError::Kind::other, 0, QStringLiteral("kaputt")});
    EXPECT_EQ(source->state(), WebPageLoadState::failed);
    scheduler.advance(WebPageSource::loadTimeout + 1);
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

// A finished load alone does not make a page ready: the source also looks at the address where the
// view ended up. An empty address or an about page means that the wanted page is not there.
TEST_F(WebPageSourceTest, LiveAndFolderlessPagesAndTheFinishingAddress)
{
    source->load(live());
    EXPECT_EQ(view().loads, QStringList{QStringLiteral("live:https://example.org/")});
    struct Case {
        const char* name;
        QUrl finishedAt;
        WebPageLoadState expected;
    };
    // The scheme is compared without regard to case, so ABOUT fails like about. An address without
    // a scheme is not empty and not an about page, so it counts as ready.
    const Case cases[] = {
        {"web address", QUrl(QStringLiteral("https://example.org/")), WebPageLoadState::ready},
        {"about page", QUrl(QStringLiteral("about:blank")), WebPageLoadState::failed},
        {"ABOUT in capitals", QUrl(QStringLiteral("ABOUT:blank")), WebPageLoadState::failed},
        {"no address", QUrl(), WebPageLoadState::failed},
        {"no scheme", QUrl(QStringLiteral("seite")), WebPageLoadState::ready},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A changed page each time, so that every case starts loading.
        source->load(live(QStringLiteral("https://example.org/%1").arg(++n)));
        ASSERT_EQ(source->state(), WebPageLoadState::loading);
        // Set after the load and before the finish, because the source reads the address when the
        // finish is reported.
        view().currentUrl = c.finishedAt;
        finishLoad();
        EXPECT_EQ(source->state(), c.expected);
    }

    // The handler is added while one page loads and runs when the next one fails, so waiting
    // handlers pass over to the replacing page. A stored page without a folder fails inside load()
    // itself, with no report from the view.
    bool settled = false;
    source->load(live(QStringLiteral("https://example.org/wieder")));
    source->addSettledHandler([&] { settled = true; });
    PlayableMedium noFolder = stored();
    noFolder.webFolder.reset();
    source->load(noFolder);
    EXPECT_EQ(source->state(), WebPageLoadState::failed);
    EXPECT_TRUE(settled);
}

// The second item is a new object with equal content, so the comparison goes by value. An equal
// item must cause no load, no script installation, no state signal and no redraw.
TEST_F(WebPageSourceTest, SameItemTwiceChangesNothing)
{
    source->load(stored());
    finishLoad();
    TestCanvas canvas;
    source->attach(&canvas);
    // The counts are taken after attaching, since joining may itself draw on the canvas. Only what
    // the second load adds is of interest.
    const int fallbacks = canvas.fallbacks;
    const int snapshots = canvas.snapshots;
    const int installs = view().scriptInstalls;
    int changes = 0;
    QObject::connect(source.get(), &WebPageSource::stateChanged, [&] { ++changes; });
    source->load(stored());
    EXPECT_EQ(view().loads.size(), 1);
    EXPECT_EQ(view().scriptInstalls, installs);
    EXPECT_TRUE(view().ran.isEmpty());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(canvas.fallbacks, fallbacks);
    EXPECT_EQ(canvas.snapshots, snapshots);
}

// These settings are applied to the running page, so an operator's change does not make it flash
// or lose its state.
TEST_F(WebPageSourceTest, ZoomScrollAndFallbackChangeLiveWithoutReload)
{
    source->load(stored());
    finishLoad();
    PlayableMedium changed = stored();
    changed.medium.web->zoom = 2.0;
    changed.medium.web->scrollX = 10;
    changed.medium.web->scrollY = 250;
    source->load(changed);
    EXPECT_EQ(view().loads.size(), 1);
    EXPECT_EQ(source->state(), WebPageLoadState::ready);
    EXPECT_DOUBLE_EQ(*view().zoom, 2.0);
    // On a page that is already loaded the position is set by a plain call, without the load
    // listener of the installed script.
    EXPECT_EQ(view().ran, QStringList{QStringLiteral("window.scrollTo(10, 250);")});
    // The installed scripts are renewed as well, so that a later load in this view starts at the
    // new position.
    EXPECT_EQ(view().scripts, WebPageSource::scripts(*changed.medium.web));

    // A new fallback image redraws the views of a failed page with it.
    view().client->loadFailed({WebLoadError::Kind::other, 0, QStringLiteral("weg")});
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString picture = dir.filePath(QStringLiteral("ersatz.png"));
    ASSERT_TRUE(red.save(picture));
    TestCanvas canvas;
    source->attach(&canvas);
    source->render(&canvas);
    EXPECT_FALSE(canvas.fallback.has_value());
    changed.fallbackImageURL = QUrl::fromLocalFile(picture);
    changed.medium.web->fallbackImageID = QUuid::createUuid();
    // Even on a failed page a new fallback image is no reason to load again.
    source->load(changed);
    EXPECT_EQ(view().loads.size(), 1);
    ASSERT_TRUE(canvas.fallback.has_value());
    EXPECT_EQ(canvas.fallback->pixelColor(0, 0), QColor(Qt::red));
    // The web settings differ by the image's ID, so they are applied again, and the scroll call
    // runs a second time although the position is the same.
    EXPECT_EQ(view().ran.size(), 2);
}

// New CSS is loaded into the same view. Sound is fixed when a view is made, so changing it
// replaces the view, and the new one must take over host, zoom, scripts and client.
TEST_F(WebPageSourceTest, CSSReloadsAndSoundMakesANewViewInTheHost)
{
    QQuickWindow window;
    TestCanvas host(window.contentItem());
    host.setSize({960, 540});
    source->attach(&host);
    source->load(stored());
    finishLoad();

    PlayableMedium css = stored();
    css.medium.web->customCSS.setRaw(QStringLiteral("body { background: red; }"));
    source->load(css);
    EXPECT_EQ(views.made.size(), 1u);
    EXPECT_EQ(view().loads.size(), 2);
    EXPECT_EQ(source->state(), WebPageLoadState::loading);

    PlayableMedium sound = css;
    sound.medium.web->allowsAudio = true;
    sound.medium.web->zoom = 2.0;
    source->load(sound);
    ASSERT_EQ(views.made.size(), 2u);
    // The old view must be gone, not merely hidden, or two pages would run side by side.
    EXPECT_EQ(views.alive, 1);
    EXPECT_TRUE(view().allowsAudio);
    EXPECT_TRUE(source->allowsAudio());
    EXPECT_EQ(view().host, &host);
    EXPECT_DOUBLE_EQ(*view().zoom, 1.0); // 960 / 1920 × 2
    EXPECT_EQ(view().scripts.size(), 2u); // no mute script
    // The new view counts its loads from zero, so one load here means that the page was loaded
    // once into it.
    EXPECT_EQ(view().loads.size(), 1);
    EXPECT_EQ(view().client != nullptr, true);
}

// The zoom is the medium's zoom times the host's width / 1920, so a page has the same layout in a
// small preview as on a full screen: 960 / 1920 × 2 = 1.
TEST_F(WebPageSourceTest, ZoomFollowsTheHostWidth)
{
    PlayableMedium item = stored();
    item.medium.web->zoom = 2.0;
    source->load(item);
    EXPECT_DOUBLE_EQ(*view().zoom, 2.0); // without host: the medium's zoom
    QQuickWindow window;
    TestCanvas host(window.contentItem());
    host.setSize({960, 540});
    source->attach(&host);
    EXPECT_EQ(source->host(), &host);
    EXPECT_DOUBLE_EQ(*view().zoom, 1.0);
    // A width of 0 would give a zoom of 0. The last zoom stays in force instead, not the 2.0 used
    // without a host.
    host.setWidth(0);
    source->applyZoom();
    EXPECT_DOUBLE_EQ(*view().zoom, 1.0);
}

// A cancelled load is harmless once the page is ready, so it leaves state and log alone; while
// loading it means that the page never came. Other errors fail a ready page too. HTTP errors are
// logged by their number, the rest by their text.
TEST_F(WebPageSourceTest, FailuresByMeaning)
{
    struct Case {
        const char* name;
        bool readyFirst;
        WebLoadError error;
        WebPageLoadState expected;
        QString logged;
    };
    const Case cases[] = {
        {"cancelled while ready", true, {WebLoadError::Kind::cancelled, -3, QStringLiteral("abgebrochen")},
            WebPageLoadState::ready, QString()},
        {"cancelled while loading", false, {WebLoadError::Kind::cancelled, -3, QStringLiteral("abgebrochen")},
            WebPageLoadState::failed, QStringLiteral("Webseite nicht geladen: abgebrochen")},
        {"network while ready", true, {WebLoadError::Kind::other, -105, QStringLiteral("Name unbekannt")},
            WebPageLoadState::failed, QStringLiteral("Webseite nicht geladen: Name unbekannt")},
        {"HTTP 404", false, {WebLoadError::Kind::httpStatus, 404, QString()}, WebPageLoadState::failed,
            QStringLiteral("Webseite antwortet mit HTTP 404")},
        {"HTTP 500 while ready", true, {WebLoadError::Kind::httpStatus, 500, QString()}, WebPageLoadState::failed,
            QStringLiteral("Webseite antwortet mit HTTP 500")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new address for each case, since loading an equal item again would do nothing and keep
        // the state of the case before.
        source->load(live(QStringLiteral("https://example.org/%1").arg(++n)));
        if (c.readyFirst) {
            finishLoad();
        }
        log.clear();
        view().client->loadFailed(c.error);
        EXPECT_EQ(source->state(), c.expected);
        EXPECT_EQ(log.messages(), c.logged.isEmpty() ? QStringList() : QStringList{c.logged});
    }
    source->load(live(QStringLiteral("https://example.org/absturz")));
    finishLoad();
    view().client->rendererTerminated();
    EXPECT_EQ(source->state(), WebPageLoadState::failed);
}

// The two steps land just before and just after the limit: 0.01 short of it, then 0.02 further. On
// timeout the source also stops the view, so that a late finish does not follow.
TEST_F(WebPageSourceTest, TimeoutFailsOnlyAPageStillLoading)
{
    source->load(live());
    scheduler.advance(WebPageSource::loadTimeout - 0.01);
    EXPECT_EQ(source->state(), WebPageLoadState::loading);
    const int stops = view().stops;
    scheduler.advance(0.02);
    EXPECT_EQ(source->state(), WebPageLoadState::failed);
    EXPECT_EQ(view().stops, stops + 1);
    EXPECT_EQ(log.messages(), QStringList{QStringLiteral("Webseite nach Timeout nicht geladen")});

    // A load that finished in time is not failed later, and a reload restarts the time.
    source->load(live(QStringLiteral("https://example.org/2")));
    scheduler.advance(5);
    source->load(live(QStringLiteral("https://example.org/3")));
    // By now 11 have passed since page 2 began, but only 6 since page 3 did. The page is still
    // loading, so the time runs from the latest load.
    scheduler.advance(6);
    EXPECT_EQ(source->state(), WebPageLoadState::loading);
    finishLoad();
    scheduler.advance(20);
    EXPECT_EQ(source->state(), WebPageLoadState::ready);
}

// The file is checked against the page's folder before the view hears of it. A refused entry
// therefore fails within load(), leaves the view without any load and logs one message.
TEST_F(WebPageSourceTest, ACraftedEntryOutsideTheFolderFailsWithoutLoading)
{
    // The link itself lies in the folder and only its target is outside, so comparing path texts
    // would let it pass. The check has to follow links.
    const QString links = folder + QStringLiteral("/hinaus.html");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("fremd.html")), links));
    struct Case {
        const char* name;
        QUrl url;
    };
    const Case cases[] = {
        {"parent folder", QUrl::fromLocalFile(folder + QStringLiteral("/../fremd.html"))},
        {"symbolic link out", QUrl::fromLocalFile(links)},
        {"missing file", QUrl::fromLocalFile(folder + QStringLiteral("/fehlt.html"))},
        {"not a file", QUrl(QStringLiteral("https://example.org/"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source brings a new view with an empty list of loads, so the cases do not see each
        // other's traces.
        source = std::make_unique<WebPageSource>(services);
        log.clear();
        PlayableMedium item = stored();
        item.url = c.url;
        source->load(item);
        EXPECT_EQ(source->state(), WebPageLoadState::failed);
        EXPECT_TRUE(view().loads.isEmpty());
        ASSERT_EQ(log.messages().size(), 1);
        EXPECT_TRUE(log.messages().front().startsWith(QStringLiteral("Webseite nicht geladen: „")));
    }
}

// The main frame of a stored page stays with its own files and about pages. Its subframes may also
// show web, data and blob content, but neither files outside the folder nor schemes that would
// start another program or run script.
TEST_F(WebPageSourceTest, NavigationDecisions)
{
    writeWebTestFile(folder + QStringLiteral("/bild.png"));
    source->load(stored());
    WebViewClient& client = *view().client;
    struct Case {
        const char* name;
        QUrl url;
        bool mainFrame;
        bool allowed;
    };
    const QUrl inside = QUrl::fromLocalFile(folder + QStringLiteral("/sub/teil.html"));
    const QUrl outside = QUrl::fromLocalFile(dir.filePath(QStringLiteral("fremd.html")));
    const Case storedCases[] = {
        {"own file", inside, true, true},
        {"file outside", outside, true, false},
        {"web from a stored page", QUrl(QStringLiteral("https://example.org/")), true, false},
        {"about", QUrl(QStringLiteral("about:blank")), true, true},
        {"frame: own file", inside, false, true},
        {"frame: file outside", outside, false, false},
        {"frame: https", QUrl(QStringLiteral("https://example.org/x")), false, true},
        {"frame: http", QUrl(QStringLiteral("http://example.org/x")), false, true},
        {"frame: data", QUrl(QStringLiteral("data:text/html,hallo")), false, true},
        {"frame: blob", QUrl(QStringLiteral("blob:https://example.org/1")), false, true},
        {"frame: about", QUrl(QStringLiteral("about:srcdoc")), false, true},
        {"frame: mail", QUrl(QStringLiteral("mailto:a@example.org")), false, false},
        {"frame: other program", QUrl(QStringLiteral("steam://run/1")), false, false},
        {"frame: javascript", QUrl(QStringLiteral("javascript:alert(1)")), false, false},
        {"empty", QUrl(), true, false},
    };
    for (const Case& c : storedCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(client.allowsNavigation(c.url, c.mainFrame), c.allowed);
    }
    // For a live page the rule turns round: the main frame may go to other web addresses, but not
    // to local files, not even to one the stored page was allowed.
    source->load(live());
    EXPECT_TRUE(view().client->allowsNavigation(QUrl(QStringLiteral("https://other.example/")), true));
    EXPECT_FALSE(view().client->allowsNavigation(inside, true));
    EXPECT_FALSE(view().client->allowsNavigation(QUrl(QStringLiteral("mailto:a@example.org")), true));

    // A web medium without settings loads the default page and may go nowhere.
    PlayableMedium bare = stored();
    bare.medium.web.reset();
    // URL and folder are still those of the stored page, so the refusal comes from the missing web
    // settings alone.
    source->load(bare);
    EXPECT_FALSE(view().client->allowsNavigation(QUrl::fromLocalFile(folder + QStringLiteral("/index.html")), true));
    source->stop();
    EXPECT_FALSE(source->item().has_value());
}

// One view can be in only one canvas, the host; the others get fallbacks or snapshots. The first
// canvas becomes host and a smaller one, here 200 × 100, does not displace it.
TEST_F(WebPageSourceTest, RenderingByStateAndHost)
{
    QQuickWindow window;
    TestCanvas host(window.contentItem());
    host.setSize({800, 450});
    TestCanvas other(window.contentItem());
    other.setSize({200, 100});
    source->attach(&host);
    source->attach(&other);
    EXPECT_EQ(source->host(), &host);
    EXPECT_EQ(view().host, &host);
    source->load(stored());
    // The view stays hidden until the page is ready, so a half-built page is not seen.
    EXPECT_FALSE(view().shown);
    EXPECT_TRUE(host.snapshot.isNull());
    finishLoad();
    EXPECT_TRUE(view().shown);
    view().client->rendererTerminated();
    EXPECT_FALSE(view().shown);
    // Every attached canvas is told to show the fallback, not just the host. Without a fallback
    // image they get an empty value.
    EXPECT_EQ(host.fallbacks, 1);
    EXPECT_EQ(other.fallbacks, 1);
    EXPECT_FALSE(other.fallback.has_value());

    // Taking over needs more than 1.2 times the host's area.
    TestCanvas bigger(window.contentItem());
    // The host has 800 × 450 = 360000, so the limit is 432000. 876 × 493 = 431868 stays below it;
    // 900 × 500 = 450000 is above. The margin keeps the page from jumping between views of nearly
    // equal size.
    bigger.setSize({876, 493}); // just under 1.2 × 800 × 450
    source->attach(&bigger);
    EXPECT_EQ(source->host(), &host);
    bigger.setSize({900, 500});
    // The host is chosen again on request here, after the canvas has changed its size.
    source->chooseHost();
    EXPECT_EQ(source->host(), &bigger);
    // When the host leaves, the page moves to the largest canvas that remains, with 360000 against
    // 20000.
    source->detach(&bigger);
    EXPECT_EQ(source->host(), &host);
    EXPECT_EQ(view().host, &host);
}

// The live page counts as shown in its host once the view reports its
// picture there, each time it comes into view or into another host; a page
// that never reports counts as shown after a while.
TEST_F(WebPageSourceTest, ThePictureIsShownOnlyOnceTheViewReportsItOrAfterTheWait)
{
    QQuickWindow window;
    TestCanvas host(window.contentItem());
    host.setSize({800, 450});
    source->attach(&host);
    source->load(stored());
    // Connected only after the first load, and cleared before the move, so that the later count
    // covers the change of host alone.
    QSignalSpy changes(source.get(), &WebPageSource::pictureShownChanged);
    EXPECT_FALSE(source->isPictureShown());
    view().client->pictureShown(); // still loading: not shown, nothing to report
    EXPECT_FALSE(source->isPictureShown());
    finishLoad();
    EXPECT_TRUE(view().shown);
    EXPECT_FALSE(source->isPictureShown());
    view().client->pictureShown();
    EXPECT_TRUE(source->isPictureShown());
    // The wait of that showing is over with the report.
    scheduler.advance(WebPageSource::pictureWait + 1);
    EXPECT_TRUE(source->isPictureShown());

    // Into a larger view: drawn anew there.
    TestCanvas bigger(window.contentItem());
    bigger.setSize({1920, 1080});
    changes.clear();
    source->attach(&bigger);
    ASSERT_EQ(source->host(), &bigger);
    EXPECT_FALSE(source->isPictureShown());
    EXPECT_GE(changes.count(), 1);
    // No report comes for the new host, so the wait decides: just before its end the picture still
    // counts as not shown, just after it as shown.
    scheduler.advance(WebPageSource::pictureWait - 0.01);
    EXPECT_FALSE(source->isPictureShown());
    scheduler.advance(0.02);
    EXPECT_TRUE(source->isPictureShown());

    // Out of view, a report counts for nothing.
    view().client->rendererTerminated();
    EXPECT_FALSE(source->isPictureShown());
    view().client->pictureShown();
    EXPECT_FALSE(source->isPictureShown());
}

// Snapshots serve the canvases that do not hold the live view. A viewer has to be attached, be in
// a window, have an area and not be the host; without one the timer does not run.
TEST_F(WebPageSourceTest, SnapshotsRunOnlyWhileReadyWithAHostAndAViewer)
{
    QQuickWindow window;
    TestCanvas host(window.contentItem());
    host.setSize({800, 450});
    source->attach(&host);
    source->load(stored());
    finishLoad();
    EXPECT_FALSE(source->hasSnapshotTimer()); // nobody to give snapshots to

    TestCanvas small(window.contentItem());
    small.setSize({300, 170});
    TestCanvas wide(window.contentItem());
    wide.setSize({500, 280});
    TestCanvas hidden; // in no window
    hidden.setSize({700, 400});
    source->attach(&small);
    // A viewer that joins a ready page under the same host starts the snapshots.
    EXPECT_TRUE(source->hasSnapshotTimer());
    source->attach(&wide);
    source->attach(&hidden);
    EXPECT_EQ(source->snapshotViewers(), (std::vector<WebPageCanvas*>{&small, &wide}));

    source->takeSnapshot();
    source->takeSnapshot(); // one in flight: dropped
    ASSERT_EQ(view().pendingGrabs.size(), 1u);
    // One grab serves all viewers, so it is made as wide as the widest of them: 500, not 300. The
    // hidden canvas with 700 does not count.
    EXPECT_EQ(view().grabWidths, std::vector<int>{500});
    // The height follows the host's shape: 500 × 450 / 800 = 281.25, so 281.
    QImage frame(500, 281, QImage::Format_RGB32);
    frame.fill(Qt::green);
    view().finishGrab(frame);
    EXPECT_EQ(small.snapshot, frame);
    EXPECT_EQ(wide.snapshot, frame);
    EXPECT_TRUE(hidden.snapshot.isNull());
    EXPECT_EQ(source->snapshotStats().count, 1);

    source->takeSnapshot();
    view().finishGrab(QImage()); // a failed snapshot clears the layers
    EXPECT_TRUE(small.snapshot.isNull());

    // Leaving ready stops the timer; so does losing the last viewer.
    source->load(live());
    EXPECT_FALSE(source->hasSnapshotTimer());
    finishLoad();
    EXPECT_TRUE(source->hasSnapshotTimer());
    source->detach(&small);
    EXPECT_TRUE(source->hasSnapshotTimer());
    wide.setSize({0, 0}); // gone from sight without a word to the source
    EXPECT_TRUE(source->hasSnapshotTimer());
    // The lost viewer is noticed only at the next snapshot, which then takes no picture and stops
    // the timer.
    source->takeSnapshot();
    EXPECT_FALSE(source->hasSnapshotTimer());
    EXPECT_TRUE(view().pendingGrabs.empty());

    // The failed grab is counted too: one picture and one empty result make 2.
    EXPECT_EQ(source->snapshotStats().count, 2);
    log.clear();
    // Stopping logs the summary of the snapshots and sets the statistics back, so that the next
    // page starts from zero.
    source->stop();
    ASSERT_EQ(log.messages().size(), 1);
    EXPECT_TRUE(log.messages().front().startsWith(QStringLiteral("Web-Snapshots: 2 Stück, Ø ")));
    EXPECT_TRUE(log.messages().front().contains(QStringLiteral(" ms, max. ")));
    EXPECT_EQ(source->snapshotStats(), SnapshotStats{});
}

// Stopping drops waiting handlers without calling them and cancels the timeout, so nothing fires
// afterwards. The view gets the empty page, and the state is back at loading, as in a new source.
TEST_F(WebPageSourceTest, StopEndsEverythingAndLogsNothingWithoutSnapshots)
{
    bool called = false;
    source->load(live());
    source->addSettledHandler([&] { called = true; });
    source->stop();
    EXPECT_TRUE(log.messages().isEmpty());
    EXPECT_EQ(view().loads.back(), QStringLiteral("empty"));
    EXPECT_EQ(source->settledHandlerCount(), 0);
    scheduler.advance(WebPageSource::loadTimeout + 1);
    EXPECT_FALSE(called);
    EXPECT_EQ(source->state(), WebPageLoadState::loading);
}

// Turns a page address into a file path and answers with nothing unless the address has the right
// scheme and host and leads to a file whose real location is inside the folder.
TEST(WebPageScheme, ServesOnlyReadableFilesInsideTheFolder)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Seite"));
    writeWebTestFile(folder + QStringLiteral("/index.html"));
    writeWebTestFile(folder + QStringLiteral("/a b/ü.css"));
    writeWebTestFile(dir.filePath(QStringLiteral("geheim.txt")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("geheim.txt")), folder + QStringLiteral("/link.txt")));
    // This link stays within the folder. It is served, but under the path of its target.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("/index.html"), folder + QStringLiteral("/innen.html")));
    struct Case {
        const char* address;
        std::optional<QString> served;
    };
    // Percent signs are decoded before the path is judged, so %2e%2e and ..%2f climb up just as
    // plain dots do. Going up is no fault in itself: a%20b/../index.html ends inside the folder
    // and is served. Folders, missing files and the bare root are refused.
    const Case cases[] = {
        {"vorlane-page://page/index.html", folder + QStringLiteral("/index.html")},
        {"vorlane-page://page/a%20b/%C3%BC.css", folder + QStringLiteral("/a b/ü.css")},
        {"vorlane-page://page/a%20b/../index.html", folder + QStringLiteral("/index.html")},
        {"vorlane-page://page/innen.html", folder + QStringLiteral("/index.html")},
        {"vorlane-page://page/../geheim.txt", std::nullopt},
        {"vorlane-page://page/%2e%2e/geheim.txt", std::nullopt},
        {"vorlane-page://page/a%20b/..%2f..%2fgeheim.txt", std::nullopt},
        {"vorlane-page://page/link.txt", std::nullopt},
        {"vorlane-page://page/a%20b", std::nullopt},
        {"vorlane-page://page/", std::nullopt},
        {"vorlane-page://page/fehlt.html", std::nullopt},
        {"vorlane-page://andere/index.html", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const std::optional<QString> served = WebPageScheme::servedFile(QUrl(QString::fromUtf8(c.address)), folder);
        EXPECT_EQ(served.has_value(), c.served.has_value());
        if (served && c.served) {
            // Compared by canonical path, because the temporary folder may itself be reached
            // through a link.
            EXPECT_EQ(*served, QFileInfo(*c.served).canonicalFilePath());
        }
    }
    // The way back must agree: a path with a space and an umlaut becomes an address that leads to
    // the same file, and a file outside gets no address.
    const std::optional<QUrl> url = WebPageScheme::pageUrl(folder + QStringLiteral("/a b/ü.css"), folder);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(WebPageScheme::servedFile(*url, folder), QFileInfo(folder + QStringLiteral("/a b/ü.css")).canonicalFilePath());
    EXPECT_FALSE(WebPageScheme::pageUrl(dir.filePath(QStringLiteral("geheim.txt")), folder).has_value());
}

// Without a loadable web engine module the program goes on: every page fails
// on a later turn, as a failed load does, and the operator's log says why.
TEST(WebEngineModuleTest, WithoutTheModuleEveryPageFailsWithTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Plain text under the library's file name, so that the file is found but cannot be loaded.
    // The other case names a folder that does not exist.
    writeWebTestFile(dir.filePath(QStringLiteral("kaputt/libvorlane-web.so")), "kein Programmcode");
    struct Case {
        const char* name;
        QString folder;
        QString reason;
    };
    const Case cases[] = {
        {"no module", dir.filePath(QStringLiteral("leer")),
            QStringLiteral("libvorlane-web.so fehlt in ") + dir.filePath(QStringLiteral("leer"))},
        {"not a library", dir.filePath(QStringLiteral("kaputt")), dir.filePath(QStringLiteral("kaputt/libvorlane-web.so"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebEngineModule::Loader loader({c.folder});
        ManualScheduler scheduler;
        WebPageServices services;
        // The lambda holds the loader by reference, so the loader has to outlive the source; it is
        // declared first and thus destroyed last.
        services.makeView = [&loader](bool allowsAudio) { return loader.makeView(allowsAudio); };
        services.scheduler = &scheduler;
        WebLogRecorder log;
        WebPageSource source(services);
        PlayableMedium page;
        page.medium.kind = Medium::Kind::web;
        page.medium.web = WebPage{WebPage::Live{QUrl(QStringLiteral("https://example.org/"))}};
        page.url = QUrl(QStringLiteral("https://example.org/"));
        source.load(page);
        // The reason is known at once but is reported later, so callers can still add handlers
        // after load() returns.
        EXPECT_EQ(source.state(), WebPageLoadState::loading);
        // The manual scheduler is not advanced, so this failure cannot be the load timeout. It
        // arrives through the real event loop, which is given up to two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return source.state() == WebPageLoadState::failed; }, 2000));
        EXPECT_EQ(source.webView().item(), nullptr);
        const QStringList messages = log.messages();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().startsWith(
            QStringLiteral("Webseite nicht geladen: Die Web-Engine kann nicht geladen werden: ")))
            << messages.front().toStdString();
        // For the broken library only its path is checked, since the rest of the text comes from
        // the system's loader and differs between systems.
        EXPECT_TRUE(messages.front().contains(c.reason)) << messages.front().toStdString();
    }
}

} // namespace
} // namespace vorlane::test

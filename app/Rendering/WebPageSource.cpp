/*
 * Loads one web page at a time into a web view and shares its picture among several canvases.
 * load() compares the new medium with the previous one and either adjusts the running page or
 * starts a load, whose outcome comes back through the web view's client callbacks or the timeout.
 * They all end in setState(), which emits the signal, renders the canvases and then runs the
 * settled handlers. chooseHost() picks the canvas that carries the web view, while a timer grabs
 * images for the rest. The snapshot generation, shared with pending grabs, makes late results
 * void.
 */
#include "Rendering/WebPageSource.h"

#include "Model/WebNavigationPolicy.h"
#include "Rendering/ImageCache.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

Q_LOGGING_CATEGORY(webSurfaceLog, "de.ostravelk.vorlane.WebSurface")

namespace {

QString webSourceJsonLiteral(const QString& text)
{
    // A JSON string that is also a plain script literal: the line and paragraph
    // separators and '<' are escaped too, so the text can never end a script
    // element or a string early, whatever the engine's JSON superset rules.
    QString out;
    // Room for the two quotes and a few escapes; longer results simply grow the string.
    out.reserve(text.size() + 16);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'"': out += QLatin1String("\\\""); break;
        case u'\\': out += QLatin1String("\\\\"); break;
        case u'\n': out += QLatin1String("\\n"); break;
        case u'\r': out += QLatin1String("\\r"); break;
        case u'\t': out += QLatin1String("\\t"); break;
        default:
            if (u < 0x20 || u == 0x2028 || u == 0x2029 || u == u'<' || u == 0x7f) {
                out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += QLatin1Char('"');
    return out;
}

bool webSourceIsSettled(WebPageLoadState state)
{
    return state == WebPageLoadState::ready || state == WebPageLoadState::failed;
}

} // namespace

// The first view is made without sound to match the initial m_allowsAudio, so the first load of a
// page with sound replaces it.
WebPageSource::WebPageSource(const WebPageServices& services, QObject* parent)
    : QObject(parent), m_services(services), m_webView(services.makeView(false))
{
    m_webView->setClient(this);
}

WebPageSource::~WebPageSource()
{
    m_pictureWait.cancel();
    // A grab still under way compares this number when it completes and then does nothing.
    ++*m_snapshotGeneration;
    if (m_webView) {
        m_webView->setClient(nullptr);
    }
}

WebPage WebPageSource::defaultPage()
{
    return WebPage{WebPage::Package{}, std::nullopt, 1.0, 0, 0, {}, false};
}

QString WebPageSource::muteScript()
{
    // Media events do not bubble, so the play listener is registered for the capture phase. The
    // observer mutes elements the page adds later, and the last call those already present.
    return QStringLiteral(
        "(() => {\n"
        "  const mute = (root) => root.querySelectorAll && root.querySelectorAll('video,audio').forEach(m => { m.muted = true; m.volume = 0; });\n"
        "  document.addEventListener('play', e => { if (e.target) { e.target.muted = true; } }, true);\n"
        "  new MutationObserver(() => mute(document)).observe(document, { childList: true, subtree: true });\n"
        "  mute(document);\n"
        "})();");
}

QString WebPageSource::styleScript(const QString& customCSS)
{
    // The CSS travels as a string literal into textContent, so quotes, line breaks or a closing
    // tag in it stay plain style text and cannot break the script.
    const QString style = QStringLiteral("::-webkit-scrollbar { display: none !important; }\n") + customCSS;
    return QStringLiteral("(() => {\n  const style = document.createElement('style');\n  style.textContent = ")
        + webSourceJsonLiteral(style)
        + QStringLiteral(";\n  (document.head || document.documentElement).appendChild(style);\n})();");
}

// Rounds to whole pixels, halves away from zero: a scrollY of 120.5 gives window.scrollTo(0, 121)
// when scrollX is 0.
QString WebPageSource::scrollCall(const WebPage& page)
{
    return QStringLiteral("window.scrollTo(%1, %2);")
        .arg(std::llround(double(page.scrollX)))
        .arg(std::llround(double(page.scrollY)));
}

QString WebPageSource::scrollScript(const WebPage& page)
{
    const QString call = scrollCall(page);
    // Scrolls at once and again after the load event: a browser limits scrolling to the height
    // laid out so far, and images arriving late can make the page longer.
    return call + QStringLiteral(" window.addEventListener('load', () => { ") + call + QStringLiteral(" });");
}

std::vector<WebViewScript> WebPageSource::scripts(const WebPage& page)
{
    std::vector<WebViewScript> all;
    if (!page.allowsAudio) {
        all.push_back({QStringLiteral("vorlane-mute"), muteScript(), WebViewScript::Injection::documentStart, false});
    }
    // Chromium runs document-start scripts before the root element exists, so
    // the style goes in once the document is parsed, ahead of the scroll script
    // and before the first frame is shown.
    all.push_back({QStringLiteral("vorlane-style"), styleScript(page.customCSS), WebViewScript::Injection::documentEnd, true});
    all.push_back({QStringLiteral("vorlane-scroll"), scrollScript(page), WebViewScript::Injection::documentEnd, true});
    return all;
}

void WebPageSource::load(const PlayableMedium& item)
{
    std::optional<PlayableMedium> previous = std::move(m_item);
    // Stored before anything else happens, because applyZoom(), allowsNavigation() and
    // fallbackImage() read the medium from m_item.
    m_item = item;
    const WebPage page = item.medium.web.value_or(defaultPage());

    // A previous medium without web settings counts as changed, which also guarantees that the
    // comparison further down has a value to read.
    const bool unchanged = previous && previous->url == item.url && previous->webFolder == item.webFolder
        && previous->medium.web && previous->medium.web->loadSettings() == page.loadSettings();
    if (unchanged) {
        // Views of a failed page have to pick up the new fallback image, though the page itself
        // stays as it is.
        if (previous->fallbackImageURL != item.fallbackImageURL) {
            renderAll();
        }
        if (*previous->medium.web != page) {
            applyLive(page);
        }
        return;
    }

    // Comes before the scripts and the zoom, since both are set on the web view that will do the
    // loading.
    if (page.allowsAudio != m_allowsAudio) {
        replaceWebView(page.allowsAudio);
    }
    installScripts(page);
    applyZoom();
    // Must precede the load call: loadFinished() ignores reports in any other state. On a new
    // source this changes nothing, as it starts out loading.
    setState(WebPageLoadState::loading);
    if (item.webFolder) {
        // The entry is checked against the folder once more right before it is
        // opened: the folder may have changed on disk since the show was built.
        const QString folder = item.webFolder->toLocalFile();
        if (!WebNavigationPolicy::allows(item.url, WebPage::Package{}, folder)) {
            qCInfo(webSurfaceLog).noquote()
                << QStringLiteral("Webseite nicht geladen: „%1“ fehlt oder liegt außerhalb ihres Webordners")
                       .arg(item.url.toString(QUrl::PreferLocalFile));
            setState(WebPageLoadState::failed);
            return;
        }
        m_webView->loadStored(item.url.toLocalFile(), folder);
        startTimeout();
    } else if (page.isLive()) {
        m_webView->loadLive(item.url);
        startTimeout();
    } else {
        // With neither a web folder nor a live address there is nothing to open, so the medium
        // fails without starting a load.
        setState(WebPageLoadState::failed);
    }
}

// The client is taken away before the web view is stopped and emptied, so reports caused by that
// no longer arrive here. Settled handlers still waiting are dropped without being run, and the
// state keeps its last value.
void WebPageSource::stop()
{
    cancelTimeout();
    showIn(nullptr);
    delete m_snapshotTimer;
    m_snapshotTimer = nullptr;
    ++*m_snapshotGeneration;
    m_isSnapshotting = false;
    m_webView->setClient(nullptr);
    m_webView->stop();
    m_webView->loadEmpty();
    m_webView->setHost(nullptr);
    m_item.reset();
    m_settledHandlers.clear();
    logStats();
}

void WebPageSource::setState(WebPageLoadState state)
{
    if (state == m_state) {
        return;
    }
    // Set before the signal so that listeners asking state() see the new value. The handlers come
    // last and find the views already rendered.
    m_state = state;
    Q_EMIT stateChanged(state);
    renderAll();
    if (webSourceIsSettled(state)) {
        notifySettled();
    }
}

void WebPageSource::notifySettled()
{
    std::vector<std::function<void()>> handlers;
    // Moved out first, so each handler runs once, and one that adds another handler does not
    // disturb the loop; the new one waits for the next settling.
    handlers.swap(m_settledHandlers);
    for (const auto& handler : handlers) {
        handler();
    }
}

void WebPageSource::replaceWebView(bool allowsAudio)
{
    m_webView->setClient(nullptr);
    m_webView->stop();
    m_webView->setHost(nullptr);
    // Grabs from the old view are void now and will not clear the flag themselves, so it is
    // cleared here; otherwise the new view would never be grabbed.
    ++*m_snapshotGeneration;
    m_isSnapshotting = false;
    m_webView = m_services.makeView(allowsAudio);
    m_webView->setClient(this);
    m_allowsAudio = allowsAudio;
    showIn(nullptr); // the new view has shown nothing yet
    if (m_host) {
        m_webView->setHost(m_host);
        applyZoom();
    }
}

void WebPageSource::installScripts(const WebPage& page)
{
    m_webView->setScripts(scripts(page));
}

// The scripts are replaced for later loads, while the page now open gets its new zoom and scroll
// position directly.
void WebPageSource::applyLive(const WebPage& page)
{
    installScripts(page);
    applyZoom();
    m_webView->runScript(scrollCall(page));
}

void WebPageSource::applyZoom()
{
    double width = referenceWidth;
    if (m_host) {
        width = m_host->width();
        if (!(width > 0)) {
            return;
        }
    }
    const double zoom = m_item && m_item->medium.web ? double(m_item->medium.web->zoom) : 1.0;
    m_webView->setZoom(width / referenceWidth * zoom);
}

void WebPageSource::startTimeout()
{
    cancelTimeout();
    // Without a scheduler a load has no time limit.
    if (!m_services.scheduler) {
        return;
    }
    QPointer<WebPageSource> self(this);
    m_timeout = m_services.scheduler->schedule(loadTimeout, [self] {
        // The page may have settled without cancelling the timeout, as after an HTTP error, so the
        // state is checked again.
        if (!self || self->m_state != WebPageLoadState::loading) {
            return;
        }
        qCInfo(webSurfaceLog).noquote() << QStringLiteral("Webseite nach Timeout nicht geladen");
        self->m_webView->stop();
        self->setState(WebPageLoadState::failed);
    });
}

void WebPageSource::cancelTimeout()
{
    m_timeout.cancel();
    m_timeout = Cancellation();
}

bool WebPageSource::allowsNavigation(const QUrl& url, bool isMainFrame)
{
    if (!m_item || !m_item->medium.web || url.isEmpty()) {
        return false;
    }
    std::optional<QString> folder;
    if (m_item->webFolder) {
        folder = m_item->webFolder->toLocalFile();
    }
    if (isMainFrame) {
        return WebNavigationPolicy::allows(url, m_item->medium.web->source, folder);
    }
    // Frames inside the page may show the web and the page's own files, but
    // never hand an address to some other program of the desktop.
    const QString scheme = url.scheme().toLower();
    // Tested before the scheme list, which has no "file" entry. The policy is asked as for a
    // stored page, even if the page around the frame is live.
    if (url.isLocalFile()) {
        return WebNavigationPolicy::allows(url, WebPage::Package{}, folder);
    }
    static const QStringList webSourceFrameSchemes{QStringLiteral("http"), QStringLiteral("https"),
        QStringLiteral("about"), QStringLiteral("data"), QStringLiteral("blob")};
    return webSourceFrameSchemes.contains(scheme);
}

void WebPageSource::loadFinished()
{
    cancelTimeout();
    // A finish reported after a timeout or an error must not turn the failed page ready again.
    if (m_state != WebPageLoadState::loading) {
        return;
    }
    const QUrl url = m_webView->url();
    // A finished load that ended on no address or on an "about" page did not bring up the medium,
    // so it counts as failed.
    if (url.isEmpty()) {
        setState(WebPageLoadState::failed);
    } else if (url.scheme().isEmpty()) {
        setState(WebPageLoadState::ready);
    } else if (url.scheme().toLower() == QLatin1String("about")) {
        setState(WebPageLoadState::failed);
    } else {
        setState(WebPageLoadState::ready);
    }
}

void WebPageSource::loadFailed(const WebLoadError& error)
{
    // An error status fails even a page that is already ready, so it is handled before the
    // exception for cancelled loads.
    if (error.kind == WebLoadError::Kind::httpStatus) {
        qCInfo(webSurfaceLog).noquote() << QStringLiteral("Webseite antwortet mit HTTP %1").arg(error.code);
        setState(WebPageLoadState::failed);
        return;
    }
    // A page that is already up may stop or replace its own loads.
    if (m_state == WebPageLoadState::ready && error.kind == WebLoadError::Kind::cancelled) {
        return;
    }
    // A load cancelled before the page was ready also ends here.
    fail(error.description);
}

void WebPageSource::rendererTerminated()
{
    fail(QStringLiteral("Der Prozess der Webseite wurde beendet."));
}

void WebPageSource::fail(const QString& reason)
{
    cancelTimeout();
    qCInfo(webSurfaceLog).noquote() << QStringLiteral("Webseite nicht geladen: %1").arg(reason);
    setState(WebPageLoadState::failed);
}

std::vector<WebPageCanvas*> WebPageSource::views() const
{
    std::vector<WebPageCanvas*> alive;
    for (const auto& view : m_views) {
        if (view) {
            alive.push_back(view);
        }
    }
    return alive;
}

void WebPageSource::attach(WebPageCanvas* view)
{
    // Drops destroyed views as well as an earlier entry of this one, so attaching twice leaves a
    // single entry, now at the end.
    std::erase_if(m_views, [view](const QPointer<WebPageCanvas>& v) { return !v || v == view; });
    m_views.emplace_back(view);
    chooseHost();
    // A view that joins a page already showing gets snapshots at once, even
    // when the host stays.
    updateSnapshotTimer();
}

void WebPageSource::detach(WebPageCanvas* view)
{
    std::erase_if(m_views, [view](const QPointer<WebPageCanvas>& v) { return !v || v == view; });
    if (m_host == view) {
        // The host is cleared by hand because chooseHost() leaves it alone when no other view
        // qualifies.
        m_webView->setHost(nullptr);
        m_host = nullptr;
        showIn(nullptr);
    }
    chooseHost();
    updateSnapshotTimer();
}

// Only views in a window and with an area can carry the page. Among equal areas the one attached
// first wins; without candidates the host stays as it is.
void WebPageSource::chooseHost()
{
    const auto area = [](const WebPageCanvas* view) { return view->width() * view->height(); };
    std::vector<WebPageCanvas*> candidates;
    for (WebPageCanvas* view : views()) {
        if (view->window() && area(view) > 0) {
            candidates.push_back(view);
        }
    }
    if (candidates.empty()) {
        return;
    }
    WebPageCanvas* best = candidates.front();
    for (WebPageCanvas* view : candidates) {
        if (area(view) > area(best)) {
            best = view;
        }
    }
    const bool hostIsCandidate = m_host && std::find(candidates.begin(), candidates.end(), m_host.data()) != candidates.end();
    // The host keeps the page unless another view is more than 1.2 times as large, so small size
    // changes do not move it back and forth. With a host of 100000, a view of 120000 changes
    // nothing and one of 121000 takes over.
    if (hostIsCandidate && area(m_host) * hostTakeOverFactor >= area(best)) {
        return;
    }
    m_host = best;
    m_webView->setHost(best);
    applyZoom();
    renderAll();
}

// Tries the image cache, then decodes directly. An unreadable image gives the same result as a
// medium without one.
std::optional<QImage> WebPageSource::fallbackImage() const
{
    if (!m_item || !m_item->fallbackImageURL) {
        return std::nullopt;
    }
    const QUrl& url = *m_item->fallbackImageURL;
    QImage image;
    if (m_services.images) {
        image = m_services.images->image(url);
    }
    if (image.isNull()) {
        image = ImageCache::decode(url);
        if (!image.isNull() && m_services.images) {
            // Kept for the next failure of this page; decoding twice once is
            // cheaper than keeping a second cache here.
            m_services.images->request(url);
        }
    }
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

void WebPageSource::render(WebPageCanvas* view)
{
    const bool isHost = view == m_host;
    switch (m_state) {
    case WebPageLoadState::loading:
        if (isHost) {
            m_webView->setShown(false);
            showIn(nullptr);
        }
        view->setSnapshot(QImage());
        break;
    case WebPageLoadState::ready:
        if (isHost) {
            // Comes before the web view is shown, since pictureShown() ignores reports while
            // m_shownIn is null.
            showIn(view);
            m_webView->setShown(true);
            view->setSnapshot(QImage());
        }
        // Other views keep their last image here until the next grab replaces it.
        break;
    case WebPageLoadState::failed:
        if (isHost) {
            m_webView->setShown(false);
            showIn(nullptr);
        }
        view->showFallback(fallbackImage());
        break;
    }
}

void WebPageSource::showIn(WebPageCanvas* host)
{
    // Rendering the same host again must not reset its picture flag. A null host still passes if
    // the flag is set: m_shownIn turns null by itself when its view is destroyed, and the flag
    // then has to be cleared.
    if (host == m_shownIn && (host || !m_isPictureShown)) {
        return;
    }
    m_shownIn = host;
    m_pictureWait.cancel();
    // Told even when it was not shown before: the views that wait for it
    // are others now.
    m_isPictureShown = false;
    Q_EMIT pictureShownChanged();
    if (!host || !m_services.scheduler) {
        return;
    }
    QPointer<WebPageSource> self(this);
    m_pictureWait = m_services.scheduler->schedule(pictureWait, [self] {
        if (self && self->m_shownIn) {
            self->setPictureShown(true);
        }
    });
}

void WebPageSource::pictureShown()
{
    if (m_shownIn) {
        m_pictureWait.cancel();
        setPictureShown(true);
    }
}

void WebPageSource::setPictureShown(bool isShown)
{
    if (isShown != m_isPictureShown) {
        m_isPictureShown = isShown;
        Q_EMIT pictureShownChanged();
    }
}

void WebPageSource::renderAll()
{
    for (WebPageCanvas* view : views()) {
        render(view);
    }
    updateSnapshotTimer();
}

std::vector<WebPageCanvas*> WebPageSource::snapshotViewers() const
{
    std::vector<WebPageCanvas*> viewers;
    for (WebPageCanvas* view : views()) {
        if (view != m_host && view->window() && view->width() * view->height() > 0) {
            viewers.push_back(view);
        }
    }
    return viewers;
}

void WebPageSource::updateSnapshotTimer()
{
    // The timer exists only while a ready page has a host and at least one other visible view;
    // calling this after each change of those conditions starts or removes it.
    const bool wanted = m_state == WebPageLoadState::ready && m_host && !snapshotViewers().empty();
    if (m_snapshotTimer && !wanted) {
        delete m_snapshotTimer;
        m_snapshotTimer = nullptr;
    } else if (!m_snapshotTimer && wanted) {
        m_snapshotTimer = new QTimer(this);
        m_snapshotTimer->setTimerType(Qt::PreciseTimer);
        m_snapshotTimer->setInterval(std::chrono::milliseconds(33));
        connect(m_snapshotTimer, &QTimer::timeout, this, &WebPageSource::takeSnapshot);
        m_snapshotTimer->start();
    }
}

void WebPageSource::takeSnapshot()
{
    const std::vector<WebPageCanvas*> viewers = snapshotViewers();
    if (viewers.empty()) {
        updateSnapshotTimer();
        return;
    }
    // One grab at a time: if one takes longer than the interval, ticks are skipped instead of
    // piling up.
    if (m_isSnapshotting || m_state != WebPageLoadState::ready) {
        return;
    }
    m_isSnapshotting = true;
    double width = 0;
    for (const WebPageCanvas* view : viewers) {
        width = std::max(width, view->width());
    }
    QElapsedTimer started;
    started.start();
    QPointer<WebPageSource> self(this);
    std::weak_ptr<int> generation = m_snapshotGeneration;
    const int expected = *m_snapshotGeneration;
    // Grabbed once at the widest viewer's width, rounded up, and shared: widths of 320 and 480.5
    // ask for 481. The callback holds the source and the generation weakly, so it may outlive
    // both.
    m_webView->grab(int(std::ceil(width)), [self, generation, expected, started](const QImage& image) {
        const auto current = generation.lock();
        if (!self || !current || *current != expected) {
            return;
        }
        self->m_isSnapshotting = false;
        const double seconds = double(started.nsecsElapsed()) / 1e9;
        self->m_snapshotStats.count += 1;
        self->m_snapshotStats.total += seconds;
        self->m_snapshotStats.maximum = std::max(self->m_snapshotStats.maximum, seconds);
        // Asked anew, because views may have come, gone or become the host during the grab.
        for (WebPageCanvas* view : self->snapshotViewers()) {
            view->setSnapshot(image);
        }
    });
}

void WebPageSource::logStats()
{
    if (m_snapshotStats.count < 1) {
        return;
    }
    // Seconds to milliseconds: 0.5 s over 25 snapshots gives 20.0 ms.
    const double mean = m_snapshotStats.total / double(m_snapshotStats.count) * 1000.0;
    qCInfo(webSurfaceLog).noquote() << QStringLiteral("Web-Snapshots: %1 Stück, Ø %2 ms, max. %3 ms")
                                           .arg(m_snapshotStats.count)
                                           .arg(mean, 0, 'f', 1)
                                           .arg(m_snapshotStats.maximum * 1000.0, 0, 'f', 1);
    m_snapshotStats = SnapshotStats{};
}

} // namespace vorlane

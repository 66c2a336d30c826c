#pragma once

#include "Model/PlayableMedium.h"
#include "Model/WebPage.h"
#include "Playback/StepScheduler.h"
#include "Rendering/WebPageCanvas.h"
#include "Rendering/WebView.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class ImageCache;

Q_DECLARE_LOGGING_CATEGORY(webSurfaceLog)

enum class WebPageLoadState { loading, ready, failed };

// Times of the snapshots taken since the last report.
struct SnapshotStats {
    qint64 count = 0;
    double total = 0.0; // seconds
    double maximum = 0.0; // seconds
    friend bool operator==(const SnapshotStats&, const SnapshotStats&) = default;
};

// What every web page source of the process uses; outlives them.
struct WebPageServices {
    WebViewFactory makeView;
    StepScheduler* scheduler = nullptr; // the load timeout
    ImageCache* images = nullptr; // fallback images; none reads them each time
};

// One web view showing one web medium: a stored page or a live address, with
// its style, mute and scroll scripts and its zoom. It decides which
// navigations the page may make, watches the load until it succeeds, fails or
// times out, and then runs the settled handlers once. Several views may show
// it: the largest (the host) carries the web view, the others get snapshots.
// A failed page shows its fallback image, or black.
//
// Main thread only. Views and the host are held weakly.
class WebPageSource final : public QObject, private WebViewClient {
    Q_OBJECT
public:
    static constexpr double loadTimeout = WebPage::loadTimeout;
    static constexpr double snapshotInterval = 1.0 / 30.0;
    static constexpr double referenceWidth = 1920.0;
    static constexpr double hostTakeOverFactor = 1.2;
    // How long a live page shown in its host may take to report its picture
    // before it counts as shown all the same (a page that runs no scripts).
    static constexpr double pictureWait = 1.0;

    explicit WebPageSource(const WebPageServices& services, QObject* parent = nullptr);
    ~WebPageSource() override;

    // Shows the medium; reloads the page only when the source, the CSS or the
    // sound setting changed.
    void load(const PlayableMedium& item);
    // Ends all activity; a stopped source is not used again.
    void stop();

    WebPageLoadState state() const { return m_state; }
    const std::optional<PlayableMedium>& item() const { return m_item; }
    bool allowsAudio() const { return m_allowsAudio; }
    WebView& webView() const { return *m_webView; }
    // Run once, in order, when the page next becomes ready or fails. Added
    // while already settled they are not run: check state() first.
    void addSettledHandler(std::function<void()> handler) { m_settledHandlers.push_back(std::move(handler)); }
    qsizetype settledHandlerCount() const { return qsizetype(m_settledHandlers.size()); }

    void attach(WebPageCanvas* view);
    void detach(WebPageCanvas* view);
    void chooseHost();
    WebPageCanvas* host() const { return m_host; }
    // Whether the live page has drawn its picture in its host since it was
    // last shown there; false while it is not shown.
    bool isPictureShown() const { return m_isPictureShown; }
    std::vector<WebPageCanvas*> views() const;

    void render(WebPageCanvas* view);
    void renderAll();
    void applyZoom();

    std::vector<WebPageCanvas*> snapshotViewers() const;
    bool hasSnapshotTimer() const { return m_snapshotTimer != nullptr; }
    bool isSnapshotting() const { return m_isSnapshotting; }
    const SnapshotStats& snapshotStats() const { return m_snapshotStats; }
    void updateSnapshotTimer();
    void takeSnapshot();

    // The scripts of a page, in the order in which they are installed.
    static std::vector<WebViewScript> scripts(const WebPage& page);
    static QString muteScript();
    static QString styleScript(const QString& customCSS);
    static QString scrollCall(const WebPage& page);
    static QString scrollScript(const WebPage& page);
    // The settings of a web medium without its own: a stored page with an empty entry.
    static WebPage defaultPage();

Q_SIGNALS:
    void stateChanged(vorlane::WebPageLoadState state);
    void pictureShownChanged();

private:
    bool allowsNavigation(const QUrl& url, bool isMainFrame) override;
    void loadFinished() override;
    void loadFailed(const WebLoadError& error) override;
    void rendererTerminated() override;
    void pictureShown() override;

    // The live page goes into view in host, or out of view (null).
    void showIn(WebPageCanvas* host);
    void setPictureShown(bool isShown);
    void setState(WebPageLoadState state);
    void replaceWebView(bool allowsAudio);
    void installScripts(const WebPage& page);
    void applyLive(const WebPage& page);
    void startTimeout();
    void cancelTimeout();
    void notifySettled();
    void fail(const QString& reason);
    void logStats();
    std::optional<QImage> fallbackImage() const;

    const WebPageServices& m_services;
    std::unique_ptr<WebView> m_webView;
    bool m_allowsAudio = false;
    WebPageLoadState m_state = WebPageLoadState::loading;
    std::vector<std::function<void()>> m_settledHandlers;
    std::optional<PlayableMedium> m_item;
    std::vector<QPointer<WebPageCanvas>> m_views;
    QPointer<WebPageCanvas> m_host;
    Cancellation m_timeout;
    QPointer<WebPageCanvas> m_shownIn;
    bool m_isPictureShown = false;
    Cancellation m_pictureWait;
    QTimer* m_snapshotTimer = nullptr;
    bool m_isSnapshotting = false;
    SnapshotStats m_snapshotStats;
    // Tells a snapshot that completes after stop() or a replaced view to do nothing.
    std::shared_ptr<int> m_snapshotGeneration = std::make_shared<int>(0);
};

} // namespace vorlane

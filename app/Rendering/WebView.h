#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QQuickItem;

namespace vorlane {

// A script put into every page a web view loads.
struct WebViewScript {
    enum class Injection { documentStart, documentEnd };
    QString name;
    QString source;
    Injection injection = Injection::documentStart;
    bool mainFrameOnly = true;
    friend bool operator==(const WebViewScript&, const WebViewScript&) = default;
};

// Why a load ended without success, by meaning rather than by engine code.
struct WebLoadError {
    enum class Kind {
        cancelled, // stopped, or replaced by another navigation of the page
        httpStatus, // the main frame answered with an HTTP error status
        other, // the network, the address or the engine
    };
    Kind kind = Kind::other;
    int code = 0; // the HTTP status for httpStatus
    QString description;
    friend bool operator==(const WebLoadError&, const WebLoadError&) = default;
};

// What a web view asks and reports to the one that drives it. Main thread only.
class WebViewClient {
public:
    virtual ~WebViewClient() = default;
    // Whether a frame may go to url; downloads are never allowed.
    virtual bool allowsNavigation(const QUrl& url, bool isMainFrame) = 0;
    virtual void loadFinished() = 0;
    virtual void loadFailed(const WebLoadError& error) = 0;
    virtual void rendererTerminated() = 0;
    // The page, shown (again, or in another host), has since drawn its
    // picture there: a window shows it from its next frame. Reported once per
    // showing, never while hidden.
    virtual void pictureShown() = 0;
};

// How a page laid out for a given width is fitted into a view. The engine
// accepts zoom factors in [minimumZoom, maximumZoom] only; beyond them the page
// is laid out in an item of another logical size at the nearest allowed zoom
// and that item is scaled to the view, so a 300-pixel preview still shows the
// layout of a 1920-pixel screen, only smaller.
struct WebZoomLayout {
    static constexpr double minimumZoom = 0.25;
    static constexpr double maximumZoom = 5.0;
    double engineZoom = 1.0;
    QSizeF itemSize; // the web view's own size, before scaling
    double scale = 1.0; // itemSize × scale is the view's size
    friend bool operator==(const WebZoomLayout&, const WebZoomLayout&) = default;
};
WebZoomLayout webZoomLayout(QSizeF viewSize, double zoom);

// One engine web view showing one page, driven by a WebPageSource. Every page
// it loads keeps no data beyond the view's life, may not open windows, shows
// no dialogs and starts no downloads.
class WebView {
public:
    virtual ~WebView() = default;

    virtual void setClient(WebViewClient* client) = 0; // null: nobody is told
    virtual void setScripts(const std::vector<WebViewScript>& scripts) = 0; // replaces all
    virtual void setZoom(double zoom) = 0; // page zoom; any positive value
    // A stored page: file lies inside folder, and the page may read nothing else.
    virtual void loadStored(const QString& file, const QString& folder) = 0;
    // A live address, never answered from a cache.
    virtual void loadLive(const QUrl& url) = 0;
    virtual void stop() = 0;
    virtual void loadEmpty() = 0; // an empty document, releasing the page
    virtual void runScript(const QString& script) = 0; // without waiting for a result
    // The address shown now; a stored page reports its file URL.
    virtual QUrl url() const = 0;
    virtual void setShown(bool shown) = 0;
    // Puts the view into host, filling its bounds; null takes it out.
    virtual void setHost(QQuickItem* host) = 0;
    // The page as an image about width pixels wide; a null image on failure.
    // done runs later on the main thread, never inside this call.
    virtual void grab(int width, std::function<void(const QImage&)> done) = 0;
    // The engine's item that shows the page; null when there is none.
    virtual QQuickItem* item() const = 0;
};

using WebViewFactory = std::function<std::unique_ptr<WebView>(bool allowsAudio)>;

} // namespace vorlane

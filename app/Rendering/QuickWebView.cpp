#include "Rendering/QuickWebView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItemGrabResult>
#include <QQuickWebEngineProfile>
#include <QQuickWindow>
#include <QTimer>
#include <QWebEngineNavigationRequest>
#include <QWebEngineScript>

#include <cstdlib>
#include <memory>

namespace vorlane {

namespace {

// Chromium's code for a load that was aborted: stopped, or replaced by a
// newer navigation of the same frame.
constexpr int chromiumAbortedError = -3;
constexpr QSizeF webViewDefaultSize{1920.0, 1080.0};

// What a page writes to its console to report its picture; the number tells
// one showing from the next.
const QString pictureReport = QStringLiteral("vorlane:picture-shown:");

// A page counts as shown once a small picture of it shows more than its
// background colour; after this long it is left to its source's own wait.
constexpr int pictureProbeWidth = 96;
constexpr int pictureConfirmMs = 3000;

bool showsMoreThan(const QImage& image, const QColor& background)
{
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (std::abs(qRed(line[x]) - background.red()) > 12 || std::abs(qGreen(line[x]) - background.green()) > 12
                || std::abs(qBlue(line[x]) - background.blue()) > 12) {
                return true;
            }
        }
    }
    return false;
}

// Where page console messages go, as the engine itself logs them when nobody
// takes them: warnings and errors only unless the rules say otherwise.
Q_LOGGING_CATEGORY(pageConsoleLog, "js", QtWarningMsg)

} // namespace

QuickWebView::QuickWebView(QQmlEngine& engine, const QUrl& viewQml, bool allowsAudio)
{
    QQmlComponent component(&engine, viewQml);
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("bridge"), QVariant::fromValue<QObject*>(this)}, {QStringLiteral("allowsAudio"), allowsAudio}});
    m_item = qobject_cast<QQuickItem*>(made);
    if (!m_item) {
        qWarning().noquote() << "web view cannot be made:" << component.errorString();
        delete made;
        return;
    }
    m_item->setVisible(false);
    m_item->setSize(webViewDefaultSize);
    m_handler = new WebPageScheme::Handler(m_item);
    if (auto* profile = m_item->property("profile").value<QQuickWebEngineProfile*>()) {
        profile->installUrlSchemeHandler(WebPageScheme::name.toByteArray(), m_handler);
    }
}

QuickWebView::~QuickWebView()
{
    m_client = nullptr;
    if (m_item) {
        QObject::disconnect(m_hostWidth);
        QObject::disconnect(m_hostHeight);
        m_item->setParentItem(nullptr);
        m_item->setVisible(false);
        // The engine may still be inside one of the view's signals.
        m_item->deleteLater();
    }
}

WebViewFactory QuickWebView::factory(const QUrl& viewQml)
{
    return [viewQml](bool allowsAudio) -> std::unique_ptr<WebView> {
        static QQmlEngine* engine = [] {
            auto* made = new QQmlEngine(QCoreApplication::instance());
            return made;
        }();
        return std::make_unique<QuickWebView>(*engine, viewQml, allowsAudio);
    };
}

void QuickWebView::setScripts(const std::vector<WebViewScript>& scripts)
{
    if (!m_item) {
        return;
    }
    // The QML property `userScripts` cannot be written as a grouped list in
    // this Qt version; its collection object takes scripts from C++.
    QObject* collection = m_item->property("userScripts").value<QObject*>();
    if (!collection) {
        return;
    }
    QMetaObject::invokeMethod(collection, "clear");
    for (const WebViewScript& script : scripts) {
        QWebEngineScript engineScript;
        engineScript.setName(script.name);
        engineScript.setSourceCode(script.source);
        engineScript.setInjectionPoint(script.injection == WebViewScript::Injection::documentStart
                ? QWebEngineScript::DocumentCreation
                : QWebEngineScript::DocumentReady);
        engineScript.setRunsOnSubFrames(!script.mainFrameOnly);
        engineScript.setWorldId(QWebEngineScript::MainWorld);
        QMetaObject::invokeMethod(collection, "insert", Q_ARG(QWebEngineScript, engineScript));
    }
}

void QuickWebView::setZoom(double zoom)
{
    m_zoom = zoom;
    layout();
}

void QuickWebView::layout()
{
    if (!m_item) {
        return;
    }
    const QSizeF viewSize = m_host ? m_host->size() : webViewDefaultSize;
    const WebZoomLayout fitted = webZoomLayout(viewSize, m_zoom);
    m_item->setSize(fitted.itemSize);
    m_item->setScale(fitted.scale);
    m_item->setProperty("zoomFactor", fitted.engineZoom);
}

void QuickWebView::loadStored(const QString& file, const QString& folder)
{
    if (!m_item) {
        return;
    }
    m_handler->setFolder(folder);
    const std::optional<QUrl> url = WebPageScheme::pageUrl(file, folder);
    m_item->setProperty("url", url.value_or(QUrl(QStringLiteral("about:blank"))));
}

void QuickWebView::loadLive(const QUrl& url)
{
    if (m_item) {
        m_handler->setFolder(std::nullopt);
        m_item->setProperty("url", url);
    }
}

void QuickWebView::stop()
{
    if (m_item) {
        QMetaObject::invokeMethod(m_item, "stop");
    }
}

void QuickWebView::loadEmpty()
{
    if (m_item) {
        m_handler->setFolder(std::nullopt);
        m_item->setProperty("url", QUrl(QStringLiteral("about:blank")));
    }
}

void QuickWebView::runScript(const QString& script)
{
    if (m_item) {
        QMetaObject::invokeMethod(m_item, "runJavaScript", Q_ARG(QString, script));
    }
}

QUrl QuickWebView::url() const
{
    if (!m_item) {
        return {};
    }
    const QUrl url = m_item->property("url").toUrl();
    if (m_handler->folder()) {
        if (const std::optional<QString> file = WebPageScheme::filePath(url, *m_handler->folder())) {
            return QUrl::fromLocalFile(*file);
        }
    }
    return url;
}

void QuickWebView::setShown(bool shown)
{
    if (!m_item) {
        return;
    }
    const bool wasShown = m_item->isVisible();
    m_item->setVisible(shown);
    if (shown && !wasShown) {
        watchForPicture();
    } else if (!shown) {
        ++m_showing;
    }
}

void QuickWebView::watchForPicture()
{
    ++m_showing;
    if (!m_item || !m_host) {
        return;
    }
    // The engine draws a page only while it is shown, and runs a page's frame
    // callbacks only for the frames it draws: once the page has its new
    // width, the second callback runs after the first frame of that width
    // has gone to the window (a frame of the old width is not shown). A page
    // that runs no scripts never reports; its source stops waiting after a
    // while.
    const double zoom = m_item->property("zoomFactor").toDouble();
    const int width = zoom > 0 ? qRound(m_item->width() / zoom) : 0;
    const QString script = QStringLiteral(
        "(() => { const step = (left) => requestAnimationFrame(() => {"
        " if (Math.abs(window.innerWidth - %1) > 1) { step(2); return; }"
        " if (left > 1) { step(left - 1); return; }"
        " console.info(\"%2%3\"); }); step(2); })();")
                               .arg(width)
                               .arg(pictureReport)
                               .arg(m_showing);
    QMetaObject::invokeMethod(m_item, "runJavaScript", Q_ARG(QString, script));
}

void QuickWebView::consoleMessage(int level, const QString& message, int line, const QString& source)
{
    if (message.startsWith(pictureReport)) {
        if (message.mid(pictureReport.size()) == QString::number(m_showing) && m_item && m_item->isVisible()
            && m_item->window()) {
            QElapsedTimer since;
            since.start();
            confirmPicture(m_showing, since);
        }
        return;
    }
    const QByteArray file = source.toUtf8();
    const QMessageLogger logger(file.constData(), line, nullptr, pageConsoleLog().categoryName());
    switch (level) {
    case 0:
        if (pageConsoleLog().isInfoEnabled()) {
            logger.info().noquote() << message;
        }
        break;
    case 1:
        if (pageConsoleLog().isWarningEnabled()) {
            logger.warning().noquote() << message;
        }
        break;
    default:
        if (pageConsoleLog().isCriticalEnabled()) {
            logger.critical().noquote() << message;
        }
        break;
    }
}

void QuickWebView::confirmPicture(int showing, QElapsedTimer since)
{
    if (showing != m_showing || !m_item || !m_item->isVisible() || !m_item->window()) {
        return;
    }
    if (since.elapsed() > pictureConfirmMs) {
        return; // a page all in its background colour: its source stops waiting by itself
    }
    // The engine may hand over frames whose tiles it has not drawn yet, in
    // the page's background colour: the page is there once a picture of it
    // shows something else. Each grab waits for the next frame of the window.
    const QColor background = m_item->property("backgroundColor").value<QColor>();
    QPointer<QuickWebView> self(this);
    grab(pictureProbeWidth, [self, showing, since, background](const QImage& image) {
        if (!self || showing != self->m_showing) {
            return;
        }
        if (!showsMoreThan(image, background)) {
            self->confirmPicture(showing, since);
            return;
        }
        // What the grab drew, the window draws in its next frame.
        QQuickWindow* window = self->m_item ? self->m_item->window() : nullptr;
        if (!window) {
            return;
        }
        connect(
            window, &QQuickWindow::frameSwapped, self.data(),
            [self, showing] {
                if (self && showing == self->m_showing && self->m_client) {
                    self->m_client->pictureShown();
                }
            },
            Qt::ConnectionType(Qt::SingleShotConnection | Qt::QueuedConnection));
        window->update();
    });
}

void QuickWebView::setHost(QQuickItem* host)
{
    if (!m_item) {
        return;
    }
    QObject::disconnect(m_hostWidth);
    QObject::disconnect(m_hostHeight);
    const bool isNewHost = host != m_host;
    m_host = host;
    m_item->setParentItem(host);
    m_item->setPosition(QPointF(0, 0));
    if (host) {
        m_hostWidth = connect(host, &QQuickItem::widthChanged, this, &QuickWebView::layout);
        m_hostHeight = connect(host, &QQuickItem::heightChanged, this, &QuickWebView::layout);
    }
    layout();
    // Shown in another window, the page draws its picture there anew.
    if (isNewHost && m_item->isVisible()) {
        watchForPicture();
    }
}

void QuickWebView::grab(int width, std::function<void(const QImage&)> done)
{
    QSharedPointer<QQuickItemGrabResult> result;
    if (m_item && m_item->window() && width > 0 && m_item->width() > 0) {
        const double height = m_item->height() * width / m_item->width();
        result = m_item->grabToImage(QSize(width, std::max(1, int(height))));
    }
    if (!result) {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(QImage()); });
        return;
    }
    // The render thread reports to the result after this view may have gone
    // (a page that ends during a snapshot): the result keeps itself alive
    // until it has reported, and is let go on a later turn, outside its own
    // signal. done guards itself against a source that went meanwhile.
    connect(
        result.data(), &QQuickItemGrabResult::ready, result.data(),
        [result, done = std::move(done)] {
            done(result->image());
            QTimer::singleShot(0, QCoreApplication::instance(), [result] {});
        },
        Qt::SingleShotConnection);
}

void QuickWebView::decideNavigation(QWebEngineNavigationRequest* request)
{
    if (!request) {
        return;
    }
    QUrl url = request->url();
    if (m_handler->folder() && url.scheme().toLower() == QLatin1String(WebPageScheme::name)) {
        // Pages of the folder are judged as the files they are.
        const std::optional<QString> file = WebPageScheme::filePath(url, *m_handler->folder());
        url = file ? QUrl::fromLocalFile(*file) : QUrl();
    }
    bool allowed = false;
    if (m_client) {
        allowed = m_client->allowsNavigation(url, request->isMainFrame());
    } else {
        // A view nobody drives only goes blank.
        allowed = url == QUrl(QStringLiteral("about:blank"));
    }
    if (allowed) {
        request->accept();
    } else {
        request->reject();
    }
}

void QuickWebView::loadingChanged(const QWebEngineLoadingInfo& info)
{
    if (!m_client) {
        return;
    }
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_client->loadFinished();
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        m_client->loadFailed({WebLoadError::Kind::cancelled, info.errorCode(), info.errorString()});
        return;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        break;
    }
    WebLoadError error{WebLoadError::Kind::other, info.errorCode(), info.errorString()};
    if (info.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain) {
        error.kind = WebLoadError::Kind::httpStatus;
    } else if (info.errorCode() == chromiumAbortedError) {
        error.kind = WebLoadError::Kind::cancelled;
    }
    if (error.description.isEmpty()) {
        error.description = QStringLiteral("Fehler %1").arg(info.errorCode());
    }
    m_client->loadFailed(error);
}

void QuickWebView::rendererTerminated()
{
    if (m_client) {
        m_client->rendererTerminated();
    }
}

void QuickWebView::refuseWindow(QObject*)
{
    // Pages open no windows: the request stays unanswered.
}

void QuickWebView::refuseDialog(QObject* request)
{
    if (!request) {
        return;
    }
    request->setProperty("accepted", true);
    for (const char* method : {"dialogReject", "rejectDialog"}) {
        if (request->metaObject()->indexOfMethod(QMetaObject::normalizedSignature((QByteArray(method) + "()").constData())) >= 0) {
            QMetaObject::invokeMethod(request, method);
            return;
        }
    }
}

void QuickWebView::refuseDownload(QObject* download)
{
    if (download) {
        QMetaObject::invokeMethod(download, "cancel");
    }
}

} // namespace vorlane

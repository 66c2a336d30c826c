#pragma once

#include "Rendering/WebPageSchemeHandler.h"
#include "Rendering/WebView.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QWebEngineLoadingInfo>

class QQmlEngine;
class QWebEngineNavigationRequest;

namespace vorlane {

// The engine's web view as a Qt Quick item with an off-the-record profile of
// its own, so nothing a page stores outlives the view. Stored pages are read
// through the page scheme from its folder only. It lives in the web engine's
// module, which the program loads when it first needs a web page (see
// WebEngineModule): the program itself links nothing of the engine.
class QuickWebView final : public QObject, public WebView {
    Q_OBJECT
public:
    QuickWebView(QQmlEngine& engine, const QUrl& viewQml, bool allowsAudio);
    ~QuickWebView() override;

    // A factory of views in one QML engine that lives for the whole process;
    // viewQml is the address of PageWebView.qml in the program's QML module.
    static WebViewFactory factory(const QUrl& viewQml);

    void setClient(WebViewClient* client) override { m_client = client; }
    void setScripts(const std::vector<WebViewScript>& scripts) override;
    void setZoom(double zoom) override;
    void loadStored(const QString& file, const QString& folder) override;
    void loadLive(const QUrl& url) override;
    void stop() override;
    void loadEmpty() override;
    void runScript(const QString& script) override;
    QUrl url() const override;
    void setShown(bool shown) override;
    void setHost(QQuickItem* host) override;
    void grab(int width, std::function<void(const QImage&)> done) override;

    QQuickItem* item() const override { return m_item; }
    bool isValid() const { return m_item != nullptr; }

    // Called by the QML view.
    Q_INVOKABLE void decideNavigation(QWebEngineNavigationRequest* request);
    Q_INVOKABLE void loadingChanged(const QWebEngineLoadingInfo& info);
    Q_INVOKABLE void rendererTerminated();
    Q_INVOKABLE void refuseWindow(QObject* request);
    Q_INVOKABLE void refuseDialog(QObject* request);
    Q_INVOKABLE void refuseDownload(QObject* download);
    Q_INVOKABLE void consoleMessage(int level, const QString& message, int line, const QString& source);

private:
    void layout();
    // Asks the page to report once it has drawn a picture while shown.
    void watchForPicture();
    // After the page's report: tells the client once the window shows more
    // of the page than its background colour.
    void confirmPicture(int showing, QElapsedTimer since);

    QPointer<QQuickItem> m_item;
    WebPageScheme::Handler* m_handler = nullptr;
    WebViewClient* m_client = nullptr;
    QPointer<QQuickItem> m_host;
    QMetaObject::Connection m_hostWidth;
    QMetaObject::Connection m_hostHeight;
    double m_zoom = 1.0;
    // Counts the showings: a report for an earlier one is late and ignored.
    int m_showing = 0;
};

} // namespace vorlane

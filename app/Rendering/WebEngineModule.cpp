#include "Rendering/WebEngineModule.h"

#include "App/QmlModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QTimer>
#include <private/qopenglcontext_p.h>

#include <memory>

namespace vorlane::WebEngineModule {

namespace {

struct Folders {
    QStringList given;
    bool isGiven = false;
};

Folders& givenFolders()
{
    static Folders folders;
    return folders;
}

QStringList defaultFolders()
{
    const QString own = QCoreApplication::applicationDirPath();
    return {own, QDir::cleanPath(own + QLatin1Char('/') + QStringLiteral(VORLANE_WEB_MODULE_INSTALLED_DIR))};
}

QOpenGLContext* g_shareContext = nullptr;

// The handler in force before the attribute below is set, to which every other
// message goes on.
QtMessageHandler g_previousHandler = nullptr;

void dropLateAttributeWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The shared context is made by hand after the application (so that the
    // welcome window loads no OpenGL driver); the attribute only tells Qt's
    // own code that contexts are shared, and Qt warns that it came late.
    if (type == QtWarningMsg && message.contains(QLatin1String("AA_ShareOpenGLContexts"))) {
        return;
    }
    if (g_previousHandler) {
        g_previousHandler(type, context, message);
    }
}

void dropShareContext()
{
    if (qt_gl_global_share_context() == g_shareContext) {
        qt_gl_set_global_share_context(nullptr);
    }
    delete g_shareContext;
    g_shareContext = nullptr;
}

// Stands in for the engine's views when the module cannot be loaded: every
// page fails with the reason, on a later turn as the engine would report it.
class UnavailableWebView final : public QObject, public WebView {
public:
    explicit UnavailableWebView(QString reason) : m_reason(std::move(reason)) {}

    void setClient(WebViewClient* client) override { m_client = client; }
    void setScripts(const std::vector<WebViewScript>&) override {}
    void setZoom(double) override {}
    void loadStored(const QString& file, const QString&) override { fail(QUrl::fromLocalFile(file)); }
    void loadLive(const QUrl& url) override { fail(url); }
    void stop() override {}
    void loadEmpty() override { m_url = QUrl(QStringLiteral("about:blank")); }
    void runScript(const QString&) override {}
    QUrl url() const override { return m_url; }
    void setShown(bool) override {}
    void setHost(QQuickItem*) override {}
    void grab(int, std::function<void(const QImage&)> done) override
    {
        QTimer::singleShot(0, this, [done = std::move(done)] { done(QImage()); });
    }
    QQuickItem* item() const override { return nullptr; }

private:
    void fail(const QUrl& url)
    {
        m_url = url;
        QTimer::singleShot(0, this, [this] {
            if (m_client) {
                m_client->loadFailed({WebLoadError::Kind::other, 0, m_reason});
            }
        });
    }

    QString m_reason;
    WebViewClient* m_client = nullptr;
    QUrl m_url;
};

} // namespace

void shareOpenGLContexts()
{
    if (qt_gl_global_share_context()) {
        return;
    }
    // What the engine itself sets up when it is linked into a program: a
    // context of the default format, kept until the application ends.
    g_shareContext = new QOpenGLContext;
    g_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    if (!g_shareContext->create()) {
        qWarning("OpenGL share context for web pages cannot be created");
    }
    qAddPostRoutine(dropShareContext);
    qt_gl_set_global_share_context(g_shareContext);
    // As the engine sets it: Qt's OpenGL widgets look for it to share, and
    // the web engine refuses to share without it.
    g_previousHandler = qInstallMessageHandler(dropLateAttributeWarning);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
}

bool sharesOpenGLContexts()
{
    return qt_gl_global_share_context() != nullptr;
}

void setFolders(const QStringList& folders)
{
    givenFolders() = Folders{folders, true};
}

QStringList folders()
{
    return givenFolders().isGiven ? givenFolders().given : defaultFolders();
}

bool Loader::load()
{
    if (m_tried) {
        return bool(m_factory);
    }
    m_tried = true;
    const QString fileName = QStringLiteral(VORLANE_WEB_MODULE_FILE);
    QStringList reasons;
    for (const QString& folder : m_folders) {
        const QString path = QDir(folder).filePath(fileName);
        if (!QFileInfo(path).isFile()) {
            continue;
        }
        // The engine checks for the share context as it is loaded.
        shareOpenGLContexts();
        // Never unloaded: the engine's threads and the views it made live on.
        auto library = std::make_unique<QLibrary>(path);
        library->setLoadHints(QLibrary::PreventUnloadHint);
        if (!library->load()) {
            reasons << library->errorString();
            continue;
        }
        const auto entry = reinterpret_cast<Entry>(library->resolve(entryName));
        if (!entry) {
            reasons << QStringLiteral("%1: Einsprung %2 fehlt").arg(path, QLatin1String(entryName));
            continue;
        }
        entry(qmlModuleUrl(u"Rendering/PageWebView.qml"), m_factory);
        if (m_factory) {
            library.release();
            return true;
        }
    }
    if (reasons.isEmpty()) {
        reasons << QStringLiteral("%1 fehlt in %2").arg(fileName, m_folders.join(QStringLiteral(", ")));
    }
    m_error = QStringLiteral("Die Web-Engine kann nicht geladen werden: %1").arg(reasons.join(QStringLiteral("; ")));
    qWarning().noquote() << m_error;
    return false;
}

std::unique_ptr<WebView> Loader::makeView(bool allowsAudio)
{
    if (!load()) {
        return std::make_unique<UnavailableWebView>(m_error);
    }
    return m_factory(allowsAudio);
}

WebViewFactory factory()
{
    return [](bool allowsAudio) {
        // Made with the first view: the folders are set by then.
        static Loader loader(folders());
        return loader.makeView(allowsAudio);
    };
}

} // namespace vorlane::WebEngineModule

#include "App/CorvantaApp.h"

#include "Archive/ProjectArchive.h"
#include "Features/Archive/ArchiveCommands.h"
#include "Features/Control/ControlWindow.h"
#include "Features/Help/HelpViews.h"
#include "Features/Info/AboutView.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Features/Remote/RemoteControlView.h"
#include "Features/Welcome/WelcomeView.h"
#include "Foundation/Tr.h"
#include "Rendering/WebEngineModule.h"
#include "UI/SingleWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QSessionManager>
#include <QTimer>
#include <QTranslator>

namespace vorlane {

CorvantaApp::CorvantaApp(AppDelegate::Options options, QObject* parent)
    : QObject(parent), m_delegate(std::move(options)),
      m_menus(m_delegate.documents(), m_delegate.undoMenu(), m_delegate.engine(), m_delegate.settings(),
          AppMenus::Commands{[this] { quit(QuitReason::user); }, [this](const QString& id) { openWindow(id); }})
{
    m_delegate.documents().setWindowFactory([this](OpenProject& project) { return makeDocumentWindow(project); });
    connect(&m_delegate.documents(), &DocumentController::documentOpened, this, [this] {
        // The welcome window is the way in while no project is open.
        if (m_welcome) {
            m_welcome->close();
        }
    });
    // Without documents the program shows its welcome window, as at launch;
    // only the Quit command ends it.
    connect(&m_delegate.documents(), &DocumentController::documentClosed, this, [this] {
        if (!m_isQuitting && m_delegate.documents().documents().empty()) {
            openWindow(u"welcome");
        }
    });
    connect(&m_signals, &TerminationSignals::received, this, [this] { quit(QuitReason::system); });
    // A log-out asks nothing; the next session does not start the program
    // again with the windows of this one.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        manager.setRestartHint(QSessionManager::RestartNever);
        quit(QuitReason::system);
    });
    connect(qApp, &QGuiApplication::saveStateRequest, this,
        [](QSessionManager& manager) { manager.setRestartHint(QSessionManager::RestartNever); });
    // The application ends through quit() alone, so that every end asks and
    // clears the run marker the same way.
    QApplication::setQuitOnLastWindowClosed(false);
}

CorvantaApp::~CorvantaApp()
{
    if (m_welcome) {
        delete m_welcome;
    }
    // It shows the delegate's remote server, which goes with the delegate.
    if (m_remoteWindow) {
        delete m_remoteWindow;
    }
}

RemoteControlView* CorvantaApp::remoteWindow() const
{
    return m_remoteWindow;
}

void CorvantaApp::start(const QStringList& packagePaths)
{
    // The packages first: the reopening after a crash leaves them alone.
    for (const QString& path : packagePaths) {
        openPath(path);
    }
    // SIGTERM or a log-out while an error alert of the start was open.
    if (m_isQuitting) {
        return;
    }
    m_delegate.launch();
    // A sync measuring run shows its own windows only.
    if (m_delegate.syncProbe()) {
        return;
    }
    if (m_delegate.documents().documents().empty()) {
        openWindow(u"welcome");
    }
}

void CorvantaApp::openPaths(const QStringList& paths)
{
    if (m_isQuitting) {
        return;
    }
    for (const QString& path : paths) {
        openPath(path);
    }
    if (!paths.isEmpty()) {
        return;
    }
    for (auto window = m_mainWindows.rbegin(); window != m_mainWindows.rend(); ++window) {
        if (*window && (*window)->isVisible()) {
            bringToFront(**window);
            return;
        }
    }
    openWindow(u"welcome");
}

void CorvantaApp::openPath(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile() && info.suffix().compare(ProjectArchive::fileExtension, Qt::CaseInsensitive) == 0) {
        m_menus.archive().importArchive(info.absoluteFilePath());
        return;
    }
    m_delegate.documents().open(path, true, QApplication::activeWindow());
}

bool CorvantaApp::openWindow(QStringView id)
{
    if (id == u"welcome") {
        showSingleWindow(m_welcome, [this] {
            auto* window = new QMainWindow;
            window->setWindowTitle(vtr("Willkommen bei Vorlane"));
            window->setCentralWidget(new WelcomeView(m_delegate.documents(), m_delegate.displays(),
                m_delegate.settings(), [this](const QString& windowID) { openWindow(windowID); }));
            m_menus.install(*window);
            window->setFixedSize(window->sizeHint());
            watchMainWindow(*window);
            return window;
        });
        // Opened while a project is open, it has nothing to offer.
        if (!m_delegate.documents().documents().empty()) {
            QTimer::singleShot(0, m_welcome, &QWidget::close);
        }
        return true;
    }
    if (id == u"about") {
        showAboutWindow();
        return true;
    }
    if (id == u"help") {
        showHelpWindow();
        return true;
    }
    if (id == u"shortcuts") {
        showShortcutsWindow();
        return true;
    }
    if (id == u"remote") {
        showRemoteControlWindow(m_remoteWindow,
            RemoteControlView::Context{m_delegate.remoteServer(), m_delegate.remotePairing(), m_delegate.settings(),
                m_delegate.remoteHTTPPort(), m_delegate.remoteWebSocketPort()});
        return true;
    }
    return false;
}

bool CorvantaApp::quit(QuitReason reason)
{
    if (m_isQuitting) {
        return true;
    }
    if (reason == QuitReason::user && !m_delegate.documents().offerToSaveAll()) {
        return false;
    }
    if (!m_delegate.shouldTerminate(reason)) {
        return false;
    }
    m_isQuitting = true;
    m_delegate.willTerminate();
    // Closing every window first also ends a modal alert that is open. Before
    // the main loop runs (an alert of the start) quit() alone does nothing.
    QApplication::closeAllWindows();
    QCoreApplication::quit();
    return true;
}

bool CorvantaApp::installGermanQtTexts(QApplication& application)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

bool CorvantaApp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || m_isQuitting) {
        return false;
    }
    auto* window = static_cast<QWidget*>(watched);
    OpenProject* project = m_delegate.documents().document(window);
    if (!project && isLastMainWindow(window)) {
        // Linux has no menu bar without a window: the welcome window closing
        // as the last one quits. A document window shows it instead.
        if (!quit(QuitReason::user)) {
            event->ignore();
            return true;
        }
        return false;
    }
    if (project) {
        if (!m_delegate.documents().confirmClose(*project, window)) {
            event->ignore();
            return true;
        }
    }
    return false;
}

QWidget* CorvantaApp::makeDocumentWindow(OpenProject& project)
{
    // Its previews show web pages too.
    WebEngineModule::shareOpenGLContexts();
    ControlWindow::Services services;
    services.lengths = &m_delegate.lengths();
    services.routing = &m_delegate.routing();
    services.displays = &m_delegate.displays();
    services.timetable = m_delegate.isTestHost() ? nullptr : &m_delegate.timetable();
    services.run = &m_delegate.controlWindowRun();
    services.tradeShowAction = m_menus.transport().tradeShowMode();
    services.outputWindows = &m_delegate.outputWindows();
    services.thumbnails = &m_delegate.thumbnails();
    services.remoteServer = &m_delegate.remoteServer();
    services.openWindow = [this](const QString& id) { openWindow(id); };
    auto* window = new ControlWindow(project, m_delegate.engine(), m_delegate.settings(), services);
    window->inspector()->setTrimServices(
        TrimServices{&m_delegate.audioMixer(), &m_delegate.waveforms(), &m_delegate.thumbnails()});
    m_menus.install(*window);
    watchMainWindow(*window);
    return window;
}

void CorvantaApp::watchMainWindow(QMainWindow& window)
{
    window.installEventFilter(this);
    std::erase_if(m_mainWindows, [](const QPointer<QWidget>& gone) { return gone.isNull(); });
    m_mainWindows.emplace_back(&window);
}

bool CorvantaApp::isLastMainWindow(const QWidget* window) const
{
    for (const QPointer<QWidget>& other : m_mainWindows) {
        if (other && other != window && other->isVisible()) {
            return false;
        }
    }
    return true;
}

} // namespace vorlane

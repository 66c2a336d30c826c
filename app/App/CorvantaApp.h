#pragma once

#include "App/AppDelegate.h"
#include "App/AppMenus.h"
#include "System/TerminationSignals.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QStringView>

class QApplication;
class QSessionManager;

namespace vorlane {
class RemoteControlView;

// The application: the delegate with its services, the windows and the menus.
// Hands the services to every window it builds; opens the welcome window at
// launch, again when the last document window closes, and the auxiliary
// windows on request, each at most once; turns the Quit command, the closing
// of the welcome window as the last window, SIGTERM, SIGINT, SIGHUP and a
// session log-out into one orderly quit.
//
// Main thread only; one per process.
class CorvantaApp final : public QObject {
    Q_OBJECT
public:
    explicit CorvantaApp(AppDelegate::Options options, QObject* parent = nullptr);
    ~CorvantaApp() override;

    AppDelegate& delegate() { return m_delegate; }
    AppMenus& menus() { return m_menus; }

    // The launch: each package given on the command line, in order, with any
    // error shown; then the delegate's launch (which may reopen the last
    // project); then the welcome window unless a project is open. A system
    // quit while an error is shown ends it early: then isQuitting() is true
    // and the main loop must not be started.
    void start(const QStringList& packagePaths);

    // Opens what another start of the program or the file manager hands over:
    // project packages are opened (one already open comes to the front),
    // ".vorlane" archives imported as the archive command does. Errors are
    // shown. Without paths, the window in front is raised.
    void openPaths(const QStringList& paths);

    // Opens the window with that id or brings it to the front: "welcome",
    // "about", "help", "shortcuts", "remote". False for an id that names no
    // window.
    bool openWindow(QStringView id);
    QMainWindow* welcomeWindow() const { return m_welcome; }
    RemoteControlView* remoteWindow() const;

    // Quits in order: for the operator, after offering unsaved documents for
    // saving and asking; for the system, at once. False when the operator
    // cancelled. The event loop ends on its next turn.
    bool quit(QuitReason reason);
    bool isQuitting() const { return m_isQuitting; }

    // Loads Qt's own German texts (standard dialogs, "Strg" and "Umschalt" in
    // the key names of the menus). False when they are not installed.
    static bool installGermanQtTexts(QApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openPath(const QString& path);
    QWidget* makeDocumentWindow(OpenProject& project);
    void watchMainWindow(QMainWindow& window);
    bool isLastMainWindow(const QWidget* window) const;

    AppDelegate m_delegate;
    AppMenus m_menus;
    TerminationSignals m_signals;
    QPointer<QMainWindow> m_welcome;
    QPointer<RemoteControlView> m_remoteWindow;
    std::vector<QPointer<QWidget>> m_mainWindows;
    bool m_isQuitting = false;
};

} // namespace vorlane

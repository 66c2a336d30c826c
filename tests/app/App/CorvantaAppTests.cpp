/*
 * Runs the whole application object with its windows, menus, documents and playback engine, and
 * checks what the user would see. The fixture makes a CorvantaApp as test host with its own
 * settings file; start() takes the paths of a command line, and the tests then act through
 * documents, menu actions or simulated keys. The ProgramStartTest cases start the built program as
 * a separate process instead and read its standard error. Expected texts are German, so Qt's own
 * German texts are installed before the tests of a suite run. The help, shortcut and about windows
 * can outlast a test, so tests that open them close them again.
 */
#include "App/CorvantaApp.h"

#include "app/AlertAnswers.h"
#include "Archive/ProjectArchive.h"
#include "Features/Archive/ArchiveCommands.h"
#include "Features/Control/ControlWindow.h"
#include "Features/Help/HelpViews.h"
#include "Features/Info/AboutView.h"
#include "Features/Remote/RemoteControlView.h"
#include "Features/Remote/RemoteStatusBadge.h"
#include "Features/Transport/TransportBar.h"
#include "Features/Undo/UndoCommands.h"
#include "Features/Transport/TransportCommands.h"
#include "Features/Welcome/WelcomeView.h"
#include "Playback/CueEngine.h"
#include "Rendering/WebEngineModule.h"
#include "Remote/RemoteServer.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// The visible windows of the application, by title.
QStringList visibleWindowTitles()
{
    // An open menu is a top-level widget too and is left out. The titles are sorted because
    // topLevelWidgets() promises no order, so expected lists must be sorted by character code:
    // "Über Vorlane" comes after "Willkommen bei Vorlane". Titles keep Qt's placeholder for
    // unsaved changes, as in "Messe[*]".
    QStringList titles;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && !qobject_cast<QMenu*>(widget)) {
            titles << widget->windowTitle();
        }
    }
    titles.sort();
    return titles;
}

// Each entry of a menu: its title and, after a tab, the key shown beside it;
// "—" for a divider.
QStringList entries(const QMenu& menu)
{
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines << QStringLiteral("—");
            continue;
        }
        QString line = action->text();
        // NativeText gives the key names in the installed language, so Ctrl+N on "Neu" becomes
        // "Neu", a tab and "Strg+N". An action without a shortcut gives its text alone.
        const QString key = action->shortcut().toString(QKeySequence::NativeText);
        if (!key.isEmpty()) {
            line += QLatin1Char('\t') + key;
        }
        lines << line;
    }
    return lines;
}

// Each test gets its own folder, and with it its own settings file and packages, so no session or
// recent project carries over from one test to the next.
class CorvantaAppTest : public ::testing::Test {
protected:
    // Runs once for a suite and not for each test. The result is kept, so that the test that
    // compares key names can insist on the translations while the others run without them.
    static void SetUpTestSuite() { germanTexts = CorvantaApp::installGermanQtTexts(*qApp); }

    std::unique_ptr<CorvantaApp> makeApp()
    {
        // The remote ports keep their defaults here, because the server is not started under the
        // test host.
        AppDelegate::Options options;
        options.settingsFile = folder.filePath(QStringLiteral("Vorlane.conf"));
        options.isTestHost = true;
        return std::make_unique<CorvantaApp>(std::move(options));
    }

    QString package(const QString& name)
    {
        const QString path = folder.filePath(name + QStringLiteral(".vellamoor"));
        ProjectDocument().save(path);
        return path;
    }

    // Static, since SetUpTestSuite() runs without a fixture object that could hold it.
    static inline bool germanTexts = false;
    QTemporaryDir folder;
};

TEST_F(CorvantaAppTest, LaunchShowsOnlyTheWelcomeWindow)
{
    auto app = makeApp();
    app->start({});
    EXPECT_EQ(visibleWindowTitles(), QStringList{QStringLiteral("Willkommen bei Vorlane")});
    ASSERT_NE(app->welcomeWindow(), nullptr);
    // The central widget is measured and not the window, whose height also includes the menu bar.
    EXPECT_EQ(app->welcomeWindow()->centralWidget()->size(), QSize(800, 500));
    EXPECT_TRUE(app->delegate().hotkeys().isStarted());
}

// Whatever the start leaves for later, the first window comes up with every
// service the operator reaches from it: the keys, the output windows and the
// page preloader, and a project opened at launch plays at the first GO.
class CorvantaAppStartTest : public CorvantaAppTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CorvantaAppStartTest, TheFirstWindowComesUpWithEveryServiceReady)
{
    // The package is saved in both cases, so the path given to start() is the only difference
    // between them: without it the welcome window comes up, with it the control window.
    const bool opensProject = GetParam();
    const QString path = folder.filePath(QStringLiteral("Start.vellamoor"));
    ProjectDocument document;
    Cue cue(QUuid::createUuid(), QStringLiteral("1"), std::nullopt, std::nullopt);
    cue.wait = 30.0; // stays running for the test
    document.project.cues.push_back(cue);
    document.save(path);
    auto app = makeApp();
    app->start(opensProject ? QStringList{path} : QStringList{});
    EXPECT_TRUE(app->delegate().hotkeys().isStarted());
    EXPECT_TRUE(app->delegate().hasOutputWindows());
    EXPECT_TRUE(app->delegate().hasWebPagePreloader());
    if (!opensProject) {
        ASSERT_NE(app->welcomeWindow(), nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app->welcomeWindow()));
        return;
    }
    // The document controller hands out its window as a plain widget. The cast also checks that
    // the project got a real control window.
    auto* window = qobject_cast<ControlWindow*>(
        app->delegate().documents().window(*app->delegate().documents().documents().front()));
    ASSERT_NE(window, nullptr);
    // The OpenGL that output windows and previews share with web pages is set
    // up before the first of them (the welcome window alone sets up none, see
    // ProgramStartTest).
    EXPECT_TRUE(WebEngineModule::sharesOpenGLContexts());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The window must own the engine before the click, so that GO plays its own show right away
    // and has no other window's show to take over first.
    ASSERT_TRUE(window->ownsEngine());
    QTest::mouseClick(window->goButton(), Qt::LeftButton);
    EXPECT_EQ(app->delegate().engine().running().count(cue.id), 1u);
}

INSTANTIATE_TEST_SUITE_P(Launch, CorvantaAppStartTest, ::testing::Values(false, true));

// The program itself, started to its welcome window and out again, loads
// neither the web engine nor an OpenGL driver: the dynamic loader's own list
// of the files it maps says so, on each platform there is.
TEST(ProgramStartTest, TheWelcomeWindowLoadsNoWebEngineAndNoOpenGLDriver)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    std::vector<QString> platforms{QStringLiteral("offscreen")};
    // The offscreen platform is tested on every machine. The xcb platform needs an X display, so
    // it joins in only where VORLANE_TEST_DISPLAY names one.
    const QString display = qEnvironmentVariable("VORLANE_TEST_DISPLAY");
    if (!display.isEmpty()) {
        platforms.push_back(QStringLiteral("xcb"));
    }
    for (const QString& platform : platforms) {
        SCOPED_TRACE(platform.toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        if (!display.isEmpty()) {
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        // Makes the program end by itself once it has started. Without it the wait below would run
        // out after its 60 seconds.
        environment.insert(QStringLiteral("VORLANE_QUIT_AFTER_START"), QStringLiteral("1"));
        // The child starts from a copy of this process's environment. A test host variable left in
        // it would make the child run as test host and not as the user's program.
        environment.remove(QStringLiteral("VORLANE_TEST_HOST"));
        // With this value the dynamic loader reports the files it handles on standard error,
        // including plugins and drivers that are loaded while the program runs.
        environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        // Configuration, cache and data all go to the temporary folder, so the program neither
        // reads nor changes what the user running the tests has stored.
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            environment.insert(QString::fromLatin1(variable), home.filePath(QString::fromLatin1(variable)));
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        // VORLANE_PROGRAM has to be a string literal set by the build, because QStringLiteral
        // accepts nothing else.
        program.start(QStringLiteral(VORLANE_PROGRAM), QStringList{});
        // QProcess goes on collecting the output while it waits, so the long report of the loader
        // cannot fill the pipe and hold up the child.
        ASSERT_TRUE(program.waitForFinished(60000)) << program.errorString().toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        QStringList mapped;
        for (const QByteArray& line : program.readAllStandardError().split('\n')) {
            const qsizetype at = line.indexOf("file=");
            if (at >= 0) {
                // Skips the five characters of "file=" and keeps the text up to the next blank:
                // "file=libQt6Widgets.so.6 [0];" gives "libQt6Widgets.so.6". Where the loader
                // reports a path, the whole path is kept.
                mapped << QString::fromLocal8Bit(line.mid(at + 5).split(' ').front());
            }
        }
        // Its own libraries and Qt's are there; the sign that the list is read right.
        EXPECT_TRUE(mapped.contains(QStringLiteral("libQt6Widgets.so.6")));
        // These are parts of names, and filter() finds them anywhere in an entry, so a driver is
        // caught whatever folder it was loaded from and whatever stands before or after that part.
        for (const char* unwanted : {"WebEngine", "vorlane-web", "_dri.so", "libGLX_mesa", "libEGL_mesa", "libLLVM",
                 "libgallium"}) {
            EXPECT_TRUE(mapped.filter(QLatin1String(unwanted)).isEmpty())
                << unwanted << " loaded: " << mapped.filter(QLatin1String(unwanted)).join(u' ').toStdString();
        }
    }
}

// Opening a project sets up the OpenGL shared with web pages after the
// application exists, on purpose; the program's log must not carry Qt's
// warning about that as if something were wrong.
TEST(ProgramStartTest, OpeningAProjectLogsNoWarningAboutSharedContexts)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString path = home.filePath(QStringLiteral("Start.vellamoor"));
    ProjectDocument document;
    document.project.cues.push_back(Cue(QUuid::createUuid(), QStringLiteral("1"), std::nullopt, std::nullopt));
    document.save(path);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString display = qEnvironmentVariable("VORLANE_TEST_DISPLAY");
    // One run is enough here: on the X display if there is one, offscreen otherwise.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), display.isEmpty() ? QStringLiteral("offscreen") : QStringLiteral("xcb"));
    if (!display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    environment.insert(QStringLiteral("VORLANE_QUIT_AFTER_START"), QStringLiteral("1"));
    environment.remove(QStringLiteral("VORLANE_TEST_HOST"));
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        environment.insert(QString::fromLatin1(variable), home.filePath(QString::fromLatin1(variable)));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    // The package on the command line is what sets this run apart from the one above: its control
    // window brings in the shared OpenGL that the welcome window alone does without.
    program.start(QStringLiteral(VORLANE_PROGRAM), QStringList{path});
    ASSERT_TRUE(program.waitForFinished(60000)) << program.errorString().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
    // Qt's warning names the attribute AA_ShareOpenGLContexts, so looking for that name finds it
    // whatever the rest of the message says.
    const QString log = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_FALSE(log.contains(QLatin1String("AA_ShareOpenGLContexts"))) << log.toStdString();
}

TEST_F(CorvantaAppTest, MenusUseTheLinuxKeyNames)
{
    // Names such as "Strg" and "Umschalt" come from these translations. Stopping here gives the
    // real reason instead of a row of failed menu comparisons.
    ASSERT_TRUE(germanTexts) << "Qt's German texts (qt6-translations-l10n) are missing";
    auto app = makeApp();
    app->start({});
    QMenuBar* bar = app->welcomeWindow()->menuBar();
    QStringList titles;
    std::map<QString, QMenu*> menus;
    for (QAction* action : bar->actions()) {
        titles << action->text();
        // The key is the title without the ampersand that marks its Alt letter, so "&Datei" is
        // found as "Datei".
        menus[QString(action->text()).remove(QLatin1Char('&'))] = action->menu();
    }
    // Alt+V, Alt+D, Alt+B, Alt+W and Alt+H open them from the keyboard.
    EXPECT_EQ(titles, QStringList({QStringLiteral("&Vorlane"), QStringLiteral("&Datei"), QStringLiteral("&Bearbeiten"),
                          QStringLiteral("&Wiedergabe"), QStringLiteral("&Hilfe")}));
    // Keys in brackets, such as "Pause (P)", are part of the action's text, because single keys
    // are not menu shortcuts. Entries with a real shortcut show it after the tab.
    EXPECT_EQ(entries(*menus[QStringLiteral("Wiedergabe")]),
        QStringList({QStringLiteral("GO (Leertaste)"), QStringLiteral("Pause (P)"), QStringLiteral("Loop beenden (L)"),
            QStringLiteral("Loop nach aktuellem Cue beenden (Umschalt+L)"), QStringLiteral("Stopp alle"),
            QStringLiteral("Black alle (B)"), QStringLiteral("—"), QStringLiteral("Wiedergabe beenden\tStrg+."),
            QStringLiteral("—"), QStringLiteral("Messe-Modus\tStrg+Umschalt+M"), QStringLiteral("Zeitplan aktiv"),
            QStringLiteral("—"), QStringLiteral("Fernsteuerung …")}));
    EXPECT_EQ(entries(*menus[QStringLiteral("Bearbeiten")]),
        QStringList({QStringLiteral("Widerrufen\tStrg+Z"), QStringLiteral("Wiederholen\tStrg+Umschalt+Z")}));
    EXPECT_EQ(entries(*menus[QStringLiteral("Hilfe")]),
        QStringList({QStringLiteral("Vorlane-Hilfe\tF1"), QStringLiteral("Tastenkürzel\tStrg+/"), QStringLiteral("—"),
            QStringLiteral("Willkommensfenster")}));
    EXPECT_EQ(entries(*menus[QStringLiteral("Vorlane")]),
        QStringList({QStringLiteral("Über Vorlane"), QStringLiteral("—"), QStringLiteral("Beenden\tStrg+Q")}));
    EXPECT_EQ(entries(*menus[QStringLiteral("Datei")]),
        QStringList({QStringLiteral("Neu\tStrg+N"), QStringLiteral("Öffnen …\tStrg+O"), QStringLiteral("Zuletzt geöffnet"),
            QStringLiteral("—"), QStringLiteral("Schließen\tStrg+W"), QStringLiteral("Speichern\tStrg+S"),
            QStringLiteral("Speichern unter …\tStrg+Umschalt+S"), QStringLiteral("—"),
            QStringLiteral("Projekt exportieren (.vorlane) …"), QStringLiteral("Projekt importieren (.vorlane) …")}));
}

TEST_F(CorvantaAppTest, AuxiliaryWindowsExistOnce)
{
    auto app = makeApp();
    app->start({});
    QMainWindow* welcome = app->welcomeWindow();
    // The second round asks for windows that are already open. If any were built again, its title
    // would stand twice in the list below.
    for (int round = 0; round < 2; ++round) {
        for (const char16_t* id : {u"about", u"welcome", u"help", u"shortcuts"}) {
            EXPECT_TRUE(app->openWindow(id));
        }
    }
    EXPECT_EQ(app->welcomeWindow(), welcome);
    EXPECT_EQ(visibleWindowTitles(), QStringList({QStringLiteral("Tastenkürzel"), QStringLiteral("Vorlane-Hilfe"),
                                         QStringLiteral("Willkommen bei Vorlane"), QStringLiteral("Über Vorlane")}));
    // An id that names no window opens nothing and is reported with false.
    EXPECT_FALSE(app->openWindow(u"unbekannt"));

    // Through the menu, too.
    app->menus().about()->trigger();
    const QWidgetList windows = QApplication::topLevelWidgets();
    // Counts by type among the visible windows, so a second about window would be found even if it
    // had another title.
    EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                  [](QWidget* widget) { return qobject_cast<AboutView*>(widget) && widget->isVisible(); }),
        1);
    // These functions hand back the one window there is, which makes them the way to reach it for
    // closing. Left open, the windows would turn up in the titles that later tests compare.
    showAboutWindow()->close();
    showHelpWindow()->close();
    showShortcutsWindow()->close();
}

TEST_F(CorvantaAppTest, TheRemoteWindowOpensOnceFromThePlaybackMenuAndTheTransportBadge)
{
    auto app = makeApp();
    app->start({});
    app->menus().transport().remote()->trigger();
    RemoteControlView* remote = app->remoteWindow();
    ASSERT_NE(remote, nullptr);
    EXPECT_TRUE(remote->isVisible());
    EXPECT_TRUE(app->openWindow(u"remote"));
    EXPECT_EQ(app->remoteWindow(), remote);
    EXPECT_EQ(visibleWindowTitles(),
        QStringList({QStringLiteral("Fernsteuerung"), QStringLiteral("Willkommen bei Vorlane")}));
    // Switched off, as the settings say: opening it opens no port.
    EXPECT_TRUE(app->delegate().remoteServer().status().isOff());
    remote->close();
    // The wait runs the event loop so that the closed window can be destroyed. After that
    // remoteWindow() gives null, and the next request builds a new window.
    QTest::qWait(10);
    EXPECT_EQ(app->remoteWindow(), nullptr);

    app->delegate().documents().newDocument();
    auto* window = qobject_cast<ControlWindow*>(
        app->delegate().documents().window(*app->delegate().documents().documents().front()));
    ASSERT_NE(window, nullptr);
    RemoteStatusBadge* badge = window->transportBar()->remoteBadge();
    ASSERT_NE(badge, nullptr);
    // The badge is hidden while the remote control is off. click() works on a hidden button as
    // well, so the path from the badge to the window can be tested without starting a server.
    EXPECT_FALSE(badge->isVisible());
    badge->click();
    ASSERT_NE(app->remoteWindow(), nullptr);
    EXPECT_TRUE(app->remoteWindow()->isVisible());
}

TEST_F(CorvantaAppTest, PackagesFromTheCommandLineOpenInsteadOfTheWelcomeWindow)
{
    auto app = makeApp();
    const QString path = package(QStringLiteral("Messe"));
    test::AlertAnswers answers({QStringLiteral("OK")});
    // The missing package stands first, so the second one shows that a failure does not stop the
    // paths after it. The alert blocks start() until the timer of AlertAnswers clicks it away.
    app->start({folder.filePath(QStringLiteral("Fehlt.vellamoor")), path});
    // The one that failed was asked for: its error shows.
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_TRUE(answers.seen().front().text.contains(QStringLiteral("„Fehlt.vellamoor“")));
    EXPECT_EQ(visibleWindowTitles(), QStringList{QStringLiteral("Messe[*]")});
    EXPECT_EQ(app->welcomeWindow(), nullptr);

    // The welcome window asked for while a project is open closes at once.
    app->openWindow(u"welcome");
    // Gives the event loop time to finish closing the window before the titles are read again.
    QTest::qWait(20);
    EXPECT_EQ(visibleWindowTitles(), QStringList{QStringLiteral("Messe[*]")});
}

TEST_F(CorvantaAppTest, OpeningAProjectClosesTheWelcomeWindow)
{
    auto app = makeApp();
    app->start({});
    ASSERT_TRUE(app->welcomeWindow()->isVisible());
    app->delegate().documents().newDocument();
    EXPECT_EQ(visibleWindowTitles(), QStringList{QStringLiteral("Unbenannt[*]")});
    // Closing the welcome window with no document open means quitting. Here a new document closes
    // it, and that must not be taken for the user's wish to quit.
    EXPECT_FALSE(app->isQuitting());
}

// On Linux the welcome window is what the program shows without documents:
// closing the last document brings it back and asks nothing about quitting;
// closing the welcome window then is the end, after the question.
TEST_F(CorvantaAppTest, ClosingTheLastDocumentShowsTheWelcomeWindow)
{
    auto app = makeApp();
    app->start({package(QStringLiteral("Show"))});
    OpenProject* project = app->delegate().documents().documents().front();
    QWidget* window = app->delegate().documents().window(*project);
    // Setting a project counts as a change even though it is an empty one, so the closing below
    // has something to ask about.
    project->setProject(Project());
    {
        test::AlertAnswers answers({QStringLiteral("Nicht speichern")});
        EXPECT_TRUE(window->close());
        // Objects given to deleteLater() normally wait for a return to the event loop, which does
        // not happen inside a test body. Sending these events by hand completes the closing before
        // the documents and titles are checked.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_TRUE(answers.seen()[0].text.startsWith(QStringLiteral("Sollen die Änderungen")));
    }
    EXPECT_FALSE(app->isQuitting());
    EXPECT_TRUE(app->delegate().documents().documents().empty());
    EXPECT_EQ(visibleWindowTitles(), QStringList{QStringLiteral("Willkommen bei Vorlane")});

    {
        test::AlertAnswers answers({QStringLiteral("Abbrechen")});
        // "Abbrechen" makes the window refuse to close, so close() gives false and the same
        // welcome window is still there for the second try below.
        EXPECT_FALSE(app->welcomeWindow()->close());
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].text, QStringLiteral("Vorlane wirklich beenden?"));
        EXPECT_FALSE(app->isQuitting());
    }
    test::AlertAnswers answers({QStringLiteral("Beenden")});
    EXPECT_TRUE(app->welcomeWindow()->close());
    EXPECT_TRUE(app->isQuitting());
}

TEST_F(CorvantaAppTest, AClosedWindowsShowPlaysOnAndItsPackageTakesItOverWhenOpenedAgain)
{
    const QString path = folder.filePath(QStringLiteral("Stand.vellamoor"));
    ProjectDocument document;
    for (const char* number : {"1", "2"}) {
        Cue cue(QUuid::createUuid(), QString::fromLatin1(number), std::nullopt, std::nullopt);
        cue.wait = 30.0; // stays running for the test
        document.project.cues.push_back(cue);
    }
    document.save(path);
    auto app = makeApp();
    app->start({path});
    CueEngine& engine = app->delegate().engine();
    auto* window = qobject_cast<ControlWindow*>(
        app->delegate().documents().window(*app->delegate().documents().documents().front()));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->ownsEngine());
    window->goButton()->click();
    ASSERT_EQ(engine.running().size(), 1u);

    // The document was not changed, so closing asks nothing and no AlertAnswers is needed.
    EXPECT_TRUE(window->close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(app->delegate().documents().documents().empty());
    // The engine belongs to the delegate and not to the window, so its cue runs on although no
    // document is open.
    EXPECT_EQ(engine.running().size(), 1u);

    // Opening the same package again must give a window that takes over the running show. One cue
    // still running afterwards means that it was neither stopped nor started a second time.
    app->openPaths({path});
    auto* reopened = qobject_cast<ControlWindow*>(
        app->delegate().documents().window(*app->delegate().documents().documents().front()));
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->ownsEngine());
    EXPECT_EQ(engine.running().size(), 1u);

    // The menu's trade-fair switch is the header's.
    app->menus().transport().tradeShowMode()->trigger();
    EXPECT_TRUE(reopened->panels().isTradeShowMode);
    // The menu and the window's header share a single action object, so their check marks cannot
    // drift apart.
    EXPECT_EQ(reopened->tradeShowAction(), app->menus().transport().tradeShowMode());
    app->menus().transport().tradeShowMode()->trigger();
    EXPECT_FALSE(reopened->panels().isTradeShowMode);
}

// What the file manager or a second start hands over: packages open, archives
// are imported beside themselves and opened, as the import command does.
TEST_F(CorvantaAppTest, HandedOverPackagesOpenAndArchivesAreImported)
{
    const QString messe = package(QStringLiteral("Messe"));
    // The archive lies in a folder of its own because the package it is made from already stands
    // in the main folder. The expected "Archiv/Gala.vellamoor" can then come only from the import
    // beside the archive.
    const QString archive = folder.filePath(QStringLiteral("Archiv/Gala.vorlane"));
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Archiv"))));
    ProjectArchive::exportArchive(package(QStringLiteral("Gala")), archive);
    auto app = makeApp();
    app->start({});
    app->openPaths({messe, archive});
    QStringList names;
    for (const OpenProject* project : app->delegate().documents().documents()) {
        // packagePath() is an optional and may be read directly here, because both projects came
        // from files. Relative paths keep the random name of the temporary folder out of the
        // comparison.
        names << QDir(folder.path()).relativeFilePath(*project->packagePath());
    }
    EXPECT_EQ(names, QStringList({QStringLiteral("Messe.vellamoor"), QStringLiteral("Archiv/Gala.vellamoor")}));
    // Handed over again, an open package only comes to the front.
    app->openPaths({messe});
    EXPECT_EQ(app->delegate().documents().documents().size(), 2u);
}

TEST_F(CorvantaAppTest, EscapeClosesTheAboutHelpAndShortcutWindows)
{
    auto app = makeApp();
    app->start({});
    for (const char16_t* id : {u"about", u"help", u"shortcuts"}) {
        SCOPED_TRACE(QString::fromUtf16(id).toStdString());
        ASSERT_TRUE(app->openWindow(id));
        // The active window is only a fallback. The loop replaces it with the visible window that
        // is neither the welcome window nor a menu, and there is just one, since each round ends
        // with its window closed.
        QWidget* window = QApplication::activeWindow();
        for (QWidget* candidate : QApplication::topLevelWidgets()) {
            if (candidate->isVisible() && candidate != app->welcomeWindow() && !qobject_cast<QMenu*>(candidate)) {
                window = candidate;
            }
        }
        ASSERT_NE(window, nullptr);
        QTest::keyClick(window, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
    EXPECT_EQ(visibleWindowTitles(), QStringList{QStringLiteral("Willkommen bei Vorlane")});
}

TEST_F(CorvantaAppTest, TheSystemQuitsWithoutAsking)
{
    auto app = makeApp();
    app->start({package(QStringLiteral("Show"))});
    // One changed document and one untitled one are open when the quit comes, so there would be
    // reason enough to ask.
    app->delegate().documents().documents().front()->setProject(Project());
    app->delegate().documents().newDocument();
    // The answer is chosen against the expected result: should an alert appear after all,
    // cancelling it would make the quit fail as well as leave an entry in seen().
    test::AlertAnswers answers({QStringLiteral("Abbrechen")});
    EXPECT_TRUE(app->quit(QuitReason::system));
    EXPECT_TRUE(app->isQuitting());
    EXPECT_TRUE(answers.seen().empty());
}

// Closes an alert still open after three seconds and remembers that it was:
// a start that leaves one open would otherwise wait for a click forever.
class LeftOpenAlertWatch {
public:
    // The watch has to be made before the start() it guards, because start() does not return while
    // an alert is open. Its timer then fires inside the alert's own event loop.
    LeftOpenAlertWatch()
    {
        m_timer.setSingleShot(true);
        // The lambda uses this object without a context object. That holds because the timer is a
        // member and dies with the watch, so it cannot fire afterwards.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* alert = QApplication::activeModalWidget()) {
                m_wasLeftOpen = true;
                alert->close();
            }
        });
        m_timer.start(3000);
    }

    bool wasLeftOpen() const { return m_wasLeftOpen; }

private:
    QTimer m_timer;
    bool m_wasLeftOpen = false;
};

// SIGTERM while an alert of the start is open, before the main loop runs: the
// alert closes, nothing more opens, no run marker is left set, and the caller
// sees that the application is quitting instead of starting its main loop
// (which no later quit could end).
TEST_F(CorvantaAppTest, ASystemQuitDuringTheStartEndsIt)
{
    // makeApp() is not used, since a test host leaves the run marker alone and the last check
    // would then prove nothing.
    const QString settingsFile = folder.filePath(QStringLiteral("Vorlane.conf"));
    AppDelegate::Options options;
    options.settingsFile = settingsFile;
    auto app = std::make_unique<CorvantaApp>(std::move(options));
    QTimer signal;
    signal.setSingleShot(true);
    // The application is the context of the connection, so the timer cannot call quit() on it once
    // it is destroyed.
    QObject::connect(&signal, &QTimer::timeout, app.get(), [&] { app->quit(QuitReason::system); });
    // start() is held up by the alert about the missing package when this fires. After 50 ms the
    // quit therefore arrives inside the alert's event loop, as a signal during the start would.
    signal.start(50);
    const LeftOpenAlertWatch alerts;

    app->start({folder.filePath(QStringLiteral("Fehlt.vellamoor"))});
    EXPECT_FALSE(alerts.wasLeftOpen());
    EXPECT_TRUE(app->isQuitting());
    // No document is open and the alert is gone, which is when the welcome window would normally
    // follow. The quit has to keep it from opening.
    EXPECT_EQ(app->welcomeWindow(), nullptr);
    EXPECT_FALSE(QSettingsStore(settingsFile).value(QStringLiteral("isRunning")).toBool());
}

// A package read at the start that fails after the quit came: no alert is
// left open that nothing would close.
TEST_F(CorvantaAppTest, APackageFailingAfterASystemQuitShowsNoAlert)
{
    auto app = makeApp();
    CorvantaApp* const target = app.get();
    // The reader is called on another thread than the application's; on the same thread a blocking
    // queued call would wait for itself forever. It waits here until quit() has finished and only
    // then tries the missing file, which fixes the order: first the quit, then the failure.
    app->delegate().documents().setPackageReader([target](const QString& path) {
        QMetaObject::invokeMethod(
            target, [target] { target->quit(QuitReason::system); }, Qt::BlockingQueuedConnection);
        return ProjectDocument::open(path);
    });
    const LeftOpenAlertWatch alerts;

    app->start({folder.filePath(QStringLiteral("Fehlt.vellamoor"))});
    EXPECT_FALSE(alerts.wasLeftOpen());
    EXPECT_TRUE(app->isQuitting());
}

} // namespace
} // namespace vorlane

namespace vorlane {
namespace {

TEST_F(CorvantaAppTest, TheArchiveExportFollowsTheDocumentWindowInFront)
{
    auto app = makeApp();
    const QString path = package(QStringLiteral("Messe"));
    app->start({path});
    QWidget* window = app->delegate().documents().window(*app->delegate().documents().documents().front());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // The menu reports the absolute path of the package whose window is active, so the expected
    // path is made absolute as well.
    EXPECT_EQ(app->menus().archive().packagePath(), QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(app->menus().archive().exportAction()->isEnabled());

    // A new document has no package yet, so there is nothing to export. Bringing its window to the
    // front must switch the action off although the first project is still open.
    QWidget* untitled = app->delegate().documents().window(*app->delegate().documents().newDocument());
    untitled->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(untitled));
    EXPECT_FALSE(app->menus().archive().packagePath().has_value());
    EXPECT_FALSE(app->menus().archive().exportAction()->isEnabled());
}

} // namespace
} // namespace vorlane

namespace vorlane {
namespace {

// Renames the project's first cue, as an edit of its window would.
void renameFirstCue(OpenProject& project, const QString& name)
{
    // Changes a copy and hands it back through setProject(), which is what turns the change into a
    // step that can be undone. The project must have at least one cue, because front() on an empty
    // list is undefined.
    Project changed = project.project();
    changed.cues.front().name = name;
    project.setProject(changed);
}

QWidget* activated(QWidget* window)
{
    // Gives the window back once it is active, or nullptr when that does not happen within Qt's
    // default wait, so callers can activate and assert in one line.
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) ? window : nullptr;
}

TEST_F(CorvantaAppTest, TheEditMenuFollowsTheActiveWindowAndItsKeysActOnlyOnItsProject)
{
    auto app = makeApp();
    app->start({});
    DocumentController& documents = app->delegate().documents();
    OpenProject* first = documents.newDocument();
    Project withCue = first->project();
    withCue.cues.push_back(Cue(QUuid::createUuid(), QStringLiteral("1"), std::nullopt, std::nullopt));
    // The first project gets two steps, adding a cue and renaming it, and the second gets only the
    // adding. Their latest steps differ, so the text of the undo item shows which project the menu
    // follows.
    first->setProject(withCue);
    renameFirstCue(*first, QStringLiteral("Begrüßung"));
    OpenProject* second = documents.newDocument();
    second->setProject(withCue);
    QAction* undo = app->menus().undo().undoAction();
    QAction* redo = app->menus().undo().redoAction();

    ASSERT_NE(activated(documents.window(*first)), nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Cue bearbeiten widerrufen"));
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    ASSERT_NE(activated(documents.window(*second)), nullptr);
    EXPECT_EQ(undo->text(), QStringLiteral("Cues hinzufügen widerrufen"));

    // Strg+Z in the second window undoes there only.
    QTest::keyClick(documents.window(*second), Qt::Key_Z, Qt::ControlModifier);
    // The cue added in the second project is gone while the renamed one in the first is untouched,
    // so the key reached the undo steps of one project only.
    EXPECT_TRUE(second->project().cues.empty());
    EXPECT_EQ(first->project().cues.front().name, QStringLiteral("Begrüßung"));
    EXPECT_EQ(redo->text(), QStringLiteral("Cues hinzufügen wiederholen"));
    QTest::keyClick(documents.window(*second), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(second->project().cues.size(), 1u);

    // A window without a project turns both items off.
    QWidget* help = showHelpWindow();
    ASSERT_NE(activated(help), nullptr);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("Widerrufen"));
    EXPECT_EQ(redo->text(), QStringLiteral("Wiederholen"));
    // The help window is active and has no project. The key must not fall through to the document
    // that was in front before it.
    QTest::keyClick(help, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(second->project().cues.size(), 1u);
    EXPECT_EQ(first->project().cues.front().name, QStringLiteral("Begrüßung"));
    help->close();
}

// A visitor at the stand must not undo the operator's work.
TEST_F(CorvantaAppTest, InTradeFairModeUndoAndRedoKeysChangeNothing)
{
    auto app = makeApp();
    app->start({});
    DocumentController& documents = app->delegate().documents();
    OpenProject* project = documents.newDocument();
    Project withCue = project->project();
    withCue.cues.push_back(Cue(QUuid::createUuid(), QStringLiteral("1"), std::nullopt, std::nullopt));
    project->setProject(withCue);
    renameFirstCue(*project, QStringLiteral("Begrüßung"));
    auto* window = qobject_cast<ControlWindow*>(documents.window(*project));
    ASSERT_NE(activated(window), nullptr);
    const auto press = [window](Qt::KeyboardModifiers modifiers) {
        // The keys enter as the window system would deliver them, so they pass through the same
        // handling as those of a person at the keyboard.
        qt_handleKeyEvent(window->windowHandle(), QEvent::KeyPress, Qt::Key_Z, modifiers, QString());
        qt_handleKeyEvent(window->windowHandle(), QEvent::KeyRelease, Qt::Key_Z, modifiers, QString());
        QCoreApplication::processEvents();
    };
    // One step undone before, so that there is something to redo as well.
    press(Qt::ControlModifier);
    // The rename is undone and the adding is not. There is now one step to undo and one to redo,
    // so a key that got through in trade-fair mode would change the project in either direction.
    ASSERT_EQ(project->project().cues.front().name, QString());

    app->menus().transport().tradeShowMode()->trigger();
    ASSERT_TRUE(window->panels().isTradeShowMode);
    EXPECT_FALSE(app->menus().undo().undoAction()->isEnabled());
    EXPECT_FALSE(app->menus().undo().redoAction()->isEnabled());
    // The whole project is kept for the comparison, so a change anywhere in it would be noticed
    // and not just one to the name.
    const Project before = project->project();
    press(Qt::ControlModifier);
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(project->project(), before);

    app->menus().transport().tradeShowMode()->trigger();
    // The redo step from before the mode is still there: the blocked keys neither used it up nor
    // threw it away.
    press(Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(project->project().cues.front().name, QStringLiteral("Begrüßung"));
}

// The help, shortcut and about windows have no menu bar of their own: the menu
// keys work in them as in the windows that have one.
TEST_F(CorvantaAppTest, SingleKeysAndPlaybackMenuKeysActOnTheEnginesShowAndNeverClaim)
{
    auto app = makeApp();
    app->start({});
    DocumentController& documents = app->delegate().documents();
    CueEngine& engine = app->delegate().engine();
    Project cues;
    for (const char* number : {"1", "2"}) {
        Cue cue(QUuid::createUuid(), QString::fromLatin1(number), std::nullopt, std::nullopt);
        cue.wait = 30.0;
        cues.cues.push_back(cue);
    }
    OpenProject* first = documents.newDocument();
    first->setProject(cues);
    OpenProject* second = documents.newDocument();
    Project others = cues;
    for (Cue& cue : others.cues) {
        // The second show has the same cue numbers but new ids. Running cues are looked up by id,
        // so the checks can tell whose cue was started.
        cue.id = QUuid::createUuid();
    }
    second->setProject(others);
    auto* owner = qobject_cast<ControlWindow*>(documents.window(*first));
    auto* other = qobject_cast<ControlWindow*>(documents.window(*second));
    ASSERT_TRUE(owner && other);
    ASSERT_TRUE(owner->ownsEngine());
    // The window in front is the one that does not own the engine. Its keys must act on the
    // owner's show all the same, and pressing them must not move the engine to this window.
    ASSERT_NE(activated(other), nullptr);
    // The owner's show came in as a live update of its empty list.
    engine.setPlayhead(cues.cues[0].id);

    // As the window system delivers them, so the single keys see them.
    const auto press = [other](Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
        qt_handleKeyEvent(other->windowHandle(), QEvent::KeyPress, key, modifiers, text);
        qt_handleKeyEvent(other->windowHandle(), QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::processEvents();
    };
    press(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(owner->ownsEngine());
    EXPECT_EQ(engine.running().count(cues.cues[0].id), 1u);
    press(Qt::Key_Period, QStringLiteral("."), Qt::ControlModifier);
    EXPECT_TRUE(engine.running().empty());
    EXPECT_TRUE(owner->ownsEngine());

    // The switch belongs to the application and not to one window, so both windows have to follow
    // it.
    press(Qt::Key_M, QStringLiteral("M"), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(owner->panels().isTradeShowMode);
    EXPECT_TRUE(other->panels().isTradeShowMode);
    press(Qt::Key_M, QStringLiteral("M"), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(other->panels().isTradeShowMode);
}

TEST_F(CorvantaAppTest, MenuKeysWorkInWindowsWithoutAMenuBar)
{
    // A help window closed by an earlier test goes first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto app = makeApp();
    app->start({});
    QWidget* help = showHelpWindow();
    ASSERT_NE(activated(help), nullptr);
    // The window has no menu bar, so the key has to reach the application's menu action by another
    // way. The shortcut window opening shows that it does.
    QTest::keyClick(help, Qt::Key_Slash, Qt::ControlModifier);
    EXPECT_TRUE(visibleWindowTitles().contains(QStringLiteral("Tastenkürzel")));

    QWidget* shortcuts = nullptr;
    // The key press gives no pointer to the window it opened, so the window is looked up by its
    // title.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == QStringLiteral("Tastenkürzel")) {
            shortcuts = widget;
        }
    }
    ASSERT_NE(shortcuts, nullptr);
    ASSERT_NE(activated(shortcuts), nullptr);
    // Strg+W must close the shortcut window that has the focus and leave the help window open for
    // the next step.
    QTest::keyClick(shortcuts, Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(visibleWindowTitles().contains(QStringLiteral("Tastenkürzel")));

    ASSERT_NE(activated(help), nullptr);
    // Made just before Strg+Q, because the question about quitting blocks the key press until it
    // is answered. "Abbrechen" keeps the application running for the checks.
    test::AlertAnswers answers({QStringLiteral("Abbrechen")});
    QTest::keyClick(help, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen().front().text, QStringLiteral("Vorlane wirklich beenden?"));
    EXPECT_FALSE(app->isQuitting());
    help->close();
}

TEST_F(CorvantaAppTest, TheExampleProjectOpensFromTheWelcomeWindowWhichThenCloses)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // While the button is clicked, HOME points to a temporary folder, so that nothing is written
    // to the home of the user running the tests.
    qputenv("HOME", home.path().toUtf8());
    auto app = makeApp();
    app->start({});
    auto* view = qobject_cast<WelcomeView*>(app->welcomeWindow()->centralWidget());
    ASSERT_NE(view, nullptr);
    view->sampleButton()->click();
    // The old value is put back right after the click, so the rest of the process works with the
    // real home folder again.
    qputenv("HOME", oldHome);
    // Carries out the deletion of the closed welcome window now; until then welcomeWindow() could
    // still give the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->welcomeWindow(), nullptr);
    EXPECT_EQ(visibleWindowTitles(), QStringList{QStringLiteral("Vorlane Beispiel[*]")});
}

} // namespace
} // namespace vorlane

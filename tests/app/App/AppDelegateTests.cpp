/*
 * Runs the application's delegate against a settings file in a temporary folder and checks what
 * launching, quitting and key presses do to it. Tests get a delegate from the fixture, as test
 * host or as the normal program, and then look at its parts or at the stored settings. One run
 * hands over to the next through the settings file, so a crash or a restart is played by writing
 * that file, destroying a delegate and making another. willTerminate() is the orderly end, and
 * leaving it out stands for a crash. Alerts are answered by test::AlertAnswers, because a modal
 * dialog would otherwise hold up the test.
 */
#include "App/AppDelegate.h"

#include "app/AlertAnswers.h"
#include "app/KeyRecorder.h"
#include "Playback/SessionSnapshot.h"
#include "Playback/SyncProbe.h"
#include "Playback/WebPagePreloader.h"
#include "Remote/PairingStorage.h"
#include "Remote/RemoteServer.h"
#include "System/CrashRecovery.h"
#include "System/SessionStore.h"
#include "support/QtPrinters.h"
#include "support/ShowBuilder.h"

#include <QKeyEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::KeyRecorder;

// GoogleTest makes a new fixture object for each test, so every test starts with an empty folder,
// while all delegates of one test share its settings file.
class AppDelegateTest : public ::testing::Test {
protected:
    // With isTestHost false the launch does what the installed program does: it sets the run
    // marker, may reopen a project and may start the remote server. With true it leaves these
    // alone.
    std::unique_ptr<AppDelegate> makeDelegate(bool isTestHost)
    {
        AppDelegate::Options options;
        options.settingsFile = settingsFile();
        options.isTestHost = isTestHost;
        // Never the real remote ports, which another run may hold.
        options.remoteHTTPPort = 0;
        // Port 0 lets the system choose a free port. A test that wants to connect therefore has to
        // read the number from the server's running status.
        options.remoteWebSocketPort = 0;
        return std::make_unique<AppDelegate>(std::move(options));
    }

    QString settingsFile() const { return folder.filePath(QStringLiteral("Vorlane.conf")); }

    // A package whose playback session the settings hold, as after a crash.
    QString crashedWith(const QString& name)
    {
        const QString path = folder.filePath(name + QStringLiteral(".vellamoor"));
        ProjectDocument().save(path);
        QSettingsStore settings(settingsFile());
        // The running key left true is what a launch takes for a crash, and the session saved next
        // names the project to reopen. Both are needed: with the key false the session reopens
        // nothing.
        settings.setValue(QString::fromLatin1(SessionStore::runningKey), true);
        SessionStore::save(SessionSnapshot{path, {}, std::nullopt, false, {}}, settings);
        return path;
    }

    QVariant stored(const char* key) const
    {
        // Opens a store of its own on the file, so it needs no delegate and can be called before,
        // during or after the life of one.
        return QSettingsStore(settingsFile()).value(QString::fromLatin1(key));
    }

    // Removes itself with everything in it when the fixture is destroyed, which is after the
    // delegates that a test body holds as locals are gone.
    QTemporaryDir folder;
};

TEST_F(AppDelegateTest, ASyncMeasuringRunReplacesEverythingElseButNotUnderTheTestHost)
{
    // The crash is set up as well, so that the launch has a project to reopen and the test can
    // show that the measuring run takes precedence over it.
    crashedWith(QStringLiteral("Absturz"));
    {
        // The block ends the life of this QSettings object, which writes its values to the file
        // before the first delegate is made.
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QStringLiteral("VorlaneSyncProbe"), folder.filePath(QStringLiteral("takt.mkv")));
        settings.setValue(QStringLiteral("VorlaneSyncProbeWindows"), 1);
    }
    // Both launches see the same settings, so isTestHost is the one thing that tells them apart.
    // reset() ends the first delegate before the second one uses the file.
    auto tested = makeDelegate(true);
    tested->launch();
    EXPECT_EQ(tested->syncProbe(), nullptr);
    EXPECT_TRUE(tested->hotkeys().isStarted());
    tested.reset();

    auto delegate = makeDelegate(false);
    delegate->launch();
    ASSERT_NE(delegate->syncProbe(), nullptr);
    EXPECT_EQ(delegate->syncProbe()->windows().size(), 1u);
    // No keys, no reopened project, no run marker.
    EXPECT_FALSE(delegate->hotkeys().isStarted());
    EXPECT_TRUE(delegate->documents().documents().empty());
}

TEST_F(AppDelegateTest, AsTestHostStartsKeysAndSleepGuardButLeavesRunMarkerAndProjectsAlone)
{
    // The marker starts out true, so a test host that cleared it in willTerminate() would be
    // noticed at the end.
    crashedWith(QStringLiteral("Absturz"));
    auto delegate = makeDelegate(true);
    // The spy has to exist before launch(), because the sleep guard may settle while launch() is
    // still running.
    QSignalSpy settled(&delegate->sleepGuard(), &SleepGuard::settled);
    delegate->launch();
    EXPECT_TRUE(delegate->hotkeys().isStarted());
    // The guard has either settled once or is still asking. Both show that the launch started it,
    // and accepting both keeps the test independent of how quickly the answer comes.
    EXPECT_TRUE(settled.size() == 1 || delegate->sleepGuard().isAsking());
    EXPECT_TRUE(delegate->documents().documents().empty());
    delegate->willTerminate();
    EXPECT_TRUE(stored(SessionStore::runningKey).toBool()); // neither cleared nor set
}

TEST_F(AppDelegateTest, TheLaunchStartsTheWebPagePreloaderOnTheEngine)
{
    auto delegate = makeDelegate(true);
    delegate->launch();
    EXPECT_EQ(delegate->webPagePreloads().size(), 0);
    test::ShowBuilder builder;
    builder.web(QStringLiteral("Seite"));
    // The show is loaded after launch() on purpose: the preloader has to notice a cue that starts
    // later on an engine it was given at launch.
    delegate->engine().load(builder.show(), std::nullopt);
    delegate->engine().start(test::testID(QStringLiteral("Seite")));
    ASSERT_EQ(delegate->engine().loadingMedia().size(), 1u);
    // One turn of the event loop gives the preloader the chance to act on the start before its
    // pages are counted.
    QCoreApplication::processEvents();
    // The started cue waits for its page, which the preloader now loads.
    EXPECT_EQ(delegate->webPagePreloads().size(), 1);
}

TEST_F(AppDelegateTest, TheRunMarkerIsSetWhileRunningAndClearedByAnOrderlyEnd)
{
    auto delegate = makeDelegate(false);
    delegate->launch();
    EXPECT_TRUE(stored(SessionStore::runningKey).toBool());
    EXPECT_TRUE(delegate->documents().documents().empty()); // the first run reopens nothing
    delegate->willTerminate();
    EXPECT_FALSE(stored(SessionStore::runningKey).toBool());

    // After an orderly end the next start reopens nothing, even with a session.
    crashedWith(QStringLiteral("Show"));
    // crashedWith() leaves the marker true. Setting it back to false keeps the session but makes
    // the last end look orderly, so the launch below must ignore the session.
    QSettingsStore(settingsFile()).setValue(QString::fromLatin1(SessionStore::runningKey), false);
    auto next = makeDelegate(false);
    next->launch();
    EXPECT_TRUE(next->documents().documents().empty());
}

TEST_F(AppDelegateTest, AfterACrashTheLastProjectReopensOnce)
{
    const QString path = crashedWith(QStringLiteral("Show"));
    {
        // The block destroys the delegate without willTerminate(), so both the running key and the
        // recovery key are still true for the launch after it.
        auto delegate = makeDelegate(false);
        delegate->launch();
        ASSERT_EQ(delegate->documents().documents().size(), 1u);
        EXPECT_EQ(delegate->documents().documents().front()->packagePath(), path);
        EXPECT_TRUE(stored(CrashRecovery::recoveryRunKey).toBool());
        // It ends out of order again: no willTerminate.
    }
    // The running key says crash again, but the recovery key says that the crashed run had itself
    // reopened the project. One try is enough, so this launch opens nothing and only sets its own
    // run marker.
    auto delegate = makeDelegate(false);
    delegate->launch();
    EXPECT_TRUE(delegate->documents().documents().empty());
    EXPECT_TRUE(stored(SessionStore::runningKey).toBool());
}

// A project that crashes the program while it is read or its window is built
// must not be opened again at the next start: the mark has to be stored before.
TEST_F(AppDelegateTest, TheReopeningIsMarkedBeforeTheProjectOpens)
{
    crashedWith(QStringLiteral("Show"));
    auto delegate = makeDelegate(false);
    // Stays empty until the factory runs, so the last check fails both when the mark was missing
    // and when no window was asked for at all.
    std::optional<bool> isMarkedWhileOpening;
    // The factory is called in the middle of opening a project, which makes it the place to read
    // the stored mark from. It returns nullptr to build no window; the project counts as open all
    // the same.
    delegate->documents().setWindowFactory([&](OpenProject&) -> QWidget* {
        isMarkedWhileOpening = stored(CrashRecovery::recoveryRunKey).toBool();
        return nullptr;
    });
    delegate->launch();
    ASSERT_EQ(delegate->documents().documents().size(), 1u);
    EXPECT_EQ(isMarkedWhileOpening, true);
}

TEST_F(AppDelegateTest, AfterACrashNothingMoreOpensWhenAProjectIsOpenAlreadyOrTheLastOneIsBroken)
{
    const QString other = folder.filePath(QStringLiteral("Doppelklick.vellamoor"));
    ProjectDocument().save(other);
    crashedWith(QStringLiteral("Show"));
    {
        auto delegate = makeDelegate(false);
        // Opened before launch(), as when the user double-clicks a package. The launch then finds
        // a project open and leaves the crashed one alone.
        ASSERT_NE(delegate->documents().open(other, true), nullptr);
        delegate->launch();
        ASSERT_EQ(delegate->documents().documents().size(), 1u);
        EXPECT_EQ(delegate->documents().documents().front()->packagePath(), other);
    }

    // A package that cannot be read any more is skipped without a word.
    const QString broken = crashedWith(QStringLiteral("Kaputt"));
    // The package folder stays and only its project.json goes, so the path in the session still
    // exists but reading it fails.
    QFile::remove(QDir(broken).filePath(QStringLiteral("project.json")));
    test::AlertAnswers answers({QStringLiteral("OK")});
    auto delegate = makeDelegate(false);
    delegate->launch();
    // An alert run modally inside launch() would already be recorded by now. This turn of the
    // event loop gives one that opens later the chance to appear.
    QCoreApplication::processEvents();
    EXPECT_TRUE(delegate->documents().documents().empty());
    EXPECT_TRUE(answers.seen().empty());
    // Nothing was reopened, so this run must not count as a recovery; otherwise the next crash
    // would be denied its one reopening.
    EXPECT_FALSE(stored(CrashRecovery::recoveryRunKey).toBool());
}

TEST_F(AppDelegateTest, SingleKeysReachTheEngineAndUnhandledKeysGoOn)
{
    auto delegate = makeDelegate(true);
    CueEngine& engine = delegate->engine();
    test::ShowBuilder show(2);
    // A lies on the second output and not on the first, so the Shift+B check can tell that the
    // output of the cue itself went black.
    show.image(QStringLiteral("A"), 60.0).outputID = show.output(2);
    show.image(QStringLiteral("B"), 60.0);
    show.image(QStringLiteral("C"), 60.0);
    show.sound(QStringLiteral("S"), 60.0);
    // The L keys act on the loop of the group that holds the running cue, so B has to lie inside G
    // for the checks further down.
    show.group(QStringLiteral("G"), QStringLiteral("B"), QStringLiteral("C"));
    engine.load(show.show(), QUuid::createUuid());
    delegate->launch();

    QWidget window;
    // The recorder holds the focus and collects the texts of the keys that reach it. A key that
    // the delegate takes for itself does not arrive here.
    auto* recorder = new KeyRecorder;
    (new QVBoxLayout(&window))->addWidget(recorder);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    recorder->setFocus();
    const auto press = [&](Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
        // The events enter where the window system would deliver them and not at a widget, so the
        // delegate's key handling gets them before the focused widget does.
        qt_handleKeyEvent(window.windowHandle(), QEvent::KeyPress, key, modifiers, text);
        qt_handleKeyEvent(window.windowHandle(), QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::processEvents();
    };

    press(Qt::Key_B, QStringLiteral("b"));
    EXPECT_TRUE(engine.isBlack());
    press(Qt::Key_B, QStringLiteral("b"));
    EXPECT_FALSE(engine.isBlack());
    // Shift-B blacks the output of the cue under the playhead only.
    press(Qt::Key_B, QStringLiteral("B"), Qt::ShiftModifier);
    EXPECT_EQ(engine.blackOutputIDs(), std::set<QUuid>{show.output(2)});
    press(Qt::Key_B, QStringLiteral("B"), Qt::ShiftModifier);
    EXPECT_TRUE(engine.blackOutputIDs().empty());
    // Nothing runs: P is not taken.
    press(Qt::Key_P, QStringLiteral("p"));
    EXPECT_FALSE(engine.isPaused());

    engine.setPlayhead(test::testID(QStringLiteral("B")));
    press(Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(engine.running().contains(test::testID(QStringLiteral("B"))));
    press(Qt::Key_L, QStringLiteral("L"), Qt::ShiftModifier);
    EXPECT_EQ(engine.loopEnding(test::testID(QStringLiteral("G"))), LoopEnding::afterCue);
    // Plain L after Shift+L replaces the earlier choice: the ending of G goes from after the cue
    // to after the pass.
    press(Qt::Key_L, QStringLiteral("l"));
    EXPECT_EQ(engine.loopEnding(test::testID(QStringLiteral("G"))), LoopEnding::afterPass);
    press(Qt::Key_P, QStringLiteral("p"));
    EXPECT_TRUE(engine.isPaused());
    press(Qt::Key_P, QStringLiteral("p"));
    EXPECT_FALSE(engine.isPaused());
    // The one P recorded is the first, pressed while nothing ran. The two pressed while B was
    // running paused and resumed the engine and were kept from the widget.
    EXPECT_EQ(recorder->pressed, QStringList{QStringLiteral("p")});

    // Declined keys reach the focused widget: P with nothing running (above),
    // Escape while no output window covers the control screen, Space without a
    // playhead, and keys with Ctrl.
    engine.setPlayhead(test::testID(QStringLiteral("S")));
    press(Qt::Key_B, QStringLiteral("B"), Qt::ShiftModifier); // a sound has no output to black
    EXPECT_TRUE(engine.blackOutputIDs().empty());
    engine.setPlayhead(std::nullopt);
    press(Qt::Key_Escape, QStringLiteral("\x1b"));
    press(Qt::Key_Space, QStringLiteral(" "));
    press(Qt::Key_B, QStringLiteral("b"), Qt::ControlModifier);
    // The recorder is not emptied in between: the first "p" is the one checked above, and the
    // other four are the keys pressed since then.
    EXPECT_EQ(recorder->pressed,
        QStringList({QStringLiteral("p"), QStringLiteral("B"), QStringLiteral("\x1b"), QStringLiteral(" "),
            QStringLiteral("b")}));
    EXPECT_FALSE(engine.running().empty()); // Escape stopped nothing
    EXPECT_FALSE(engine.isBlack());
}

TEST_F(AppDelegateTest, QuittingAsksWordedByVisibleContentUnlessTheSystemQuits)
{
    auto delegate = makeDelegate(true);
    CueEngine& engine = delegate->engine();
    {
        // The block ends this object before the next one is made. Two alive at once would both try
        // to answer the same alert.
        test::AlertAnswers answers({QStringLiteral("Beenden")});
        // The quit by the system comes first, while nothing has been seen yet, so the empty list
        // shows that it asked nothing.
        EXPECT_TRUE(delegate->shouldTerminate(QuitReason::system));
        EXPECT_TRUE(answers.seen().empty());
        EXPECT_TRUE(delegate->shouldTerminate(QuitReason::user));
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen().front().informativeText, QStringLiteral("Alle Ausgänge werden geschlossen."));
    }

    test::ShowBuilder show;
    show.image(QStringLiteral("A"), 60.0);
    engine.load(show.show(), QUuid::createUuid());
    engine.go();
    // The image need not be visible right after go(), so the loop waits up to 100 turns of 5 ms,
    // which is at least half a second.
    for (int turn = 0; engine.visibleCueIDs().empty() && turn < 100; ++turn) {
        QTest::qWait(5);
    }
    ASSERT_FALSE(engine.visibleCueIDs().empty());
    test::AlertAnswers answers({QStringLiteral("Abbrechen")});
    EXPECT_FALSE(delegate->shouldTerminate(QuitReason::user));
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen().front().icon, QMessageBox::Critical);
    EXPECT_TRUE(answers.seen().front().informativeText.startsWith(QStringLiteral("Auf dem Ausgang läuft gerade Inhalt.")));
}

// The whole answer of one HTTP request to the delegate's server.
QByteArray askRemote(quint16 port, const QByteArray& request)
{
    // Gives an empty answer when no connection comes about within ten seconds. The waits keep the
    // event loop running, so a server that lives in this same thread can accept and reply.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 10'000)) {
        return {};
    }
    socket.write(request);
    QByteArray answer;
    const bool closed = QTest::qWaitFor(
        [&] {
            // The answer counts as complete when the server closes the connection; no length is
            // read from the headers. A connection kept open would run into the ten seconds and
            // fail the check below.
            answer += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        10'000);
    EXPECT_TRUE(closed);
    return answer + socket.readAll();
}

TEST_F(AppDelegateTest, ThePairingStoreExistsFromTheStartAndReadingTheServerStartsNothing)
{
    auto delegate = makeDelegate(true);
    // No launch() has happened here: the PIN has to be there as soon as the delegate is
    // constructed.
    EXPECT_EQ(delegate->remotePairing().pin().size(), 4);
    RemoteServer& server = delegate->remoteServer();
    // Asking twice must give the same object, so the addresses are compared.
    EXPECT_EQ(&delegate->remoteServer(), &server);
    EXPECT_TRUE(server.status().isOff());
}

TEST_F(AppDelegateTest, TheLaunchStartsTheRemoteServerOnlyWhenSwitchedOnAndNeverAsTestHost)
{
    // A tablet paired by an older version, whose token was stored in clear.
    const QByteArray token = "c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00c0ffee00";
    {
        QSettings settings(settingsFile(), QSettings::IniFormat);
        settings.setValue(QString::fromLatin1(SettingsPairingStorage::key),
            QByteArray(R"([{"id":"5A8C7C0E-0D7A-4C1B-9E53-6F1C2B3A4D5E","name":"Alt","token":")") + token
                + R"(","pairedAt":800000000}])");
    }
    auto absent = makeDelegate(false);
    absent->launch();
    EXPECT_TRUE(absent->remoteServer().status().isOff());
    // The orderly end clears the run marker, so the later normal launch does not take this run for
    // a crash.
    absent->willTerminate();
    absent.reset();

    QSettingsStore(settingsFile()).setValue(QStringLiteral("isRemoteEnabled"), true);
    auto tested = makeDelegate(true);
    tested->launch();
    EXPECT_TRUE(tested->remoteServer().status().isOff());
    tested.reset();

    auto delegate = makeDelegate(false);
    delegate->launch();
    // The pointer is null unless the server runs. It leads to the port that the system chose in
    // place of 0.
    const RemoteServer::Status::Running* running = delegate->remoteServer().status().running();
    ASSERT_NE(running, nullptr);
    // The token goes out exactly as it was stored in clear. The 200 below shows that such an old
    // pairing is still accepted.
    const QByteArray request = "GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token + "\r\n\r\n";
    QByteArray answer = askRemote(running->httpPort, request);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200")) << answer.toStdString();
    EXPECT_TRUE(answer.contains("\"isTradeShowMode\":false")) << answer.toStdString();

    // Trade-fair mode is read at every request.
    delegate->settings().setValue(QStringLiteral("isTradeShowMode"), true);
    answer = askRemote(running->httpPort, request);
    EXPECT_TRUE(answer.contains("\"isTradeShowMode\":true")) << answer.toStdString();
    delegate->willTerminate();
}

} // namespace
} // namespace vorlane

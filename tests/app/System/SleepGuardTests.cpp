/*
 * Checks which way a SleepGuard settles on: the D-Bus screen saver first, then the X11 function
 * handed to it, then none. The fixture starts a private dbus-daemon, and a fake screen saver can
 * be registered there on one named connection while the guard calls it over another. A test sets
 * up its signal spy, calls begin(), waits for settled and then reads method() and what the fake
 * recorded. A guard without a bus is checked apart from the fixture, because it settles inside
 * begin().
 */
#include "System/SleepGuard.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

// A desktop screen saver on a private bus that records inhibitions, or refuses
// them when told to.
class FakeScreenSaver : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList inhibitions;
    bool refuses = false;

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason)
    {
        // The error reply takes the place of the normal one, so the 0 returned after it never
        // reaches the caller, and nothing is recorded.
        if (refuses) {
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("not now"));
            return 0;
        }
        inhibitions << application + u'|' + reason;
        return 7;
    }
};

// A dbus-daemon of the test's own, stopped by its process id at the end.
class SleepGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With --nofork the daemon stays the very process QProcess started, so kill() in
        // TearDown() reaches it.
        daemon.start(QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted()) << "dbus-daemon is missing (scripts/setup installs it)";
        // The daemon prints its address once it can be reached. Waiting for a whole line keeps
        // readLine() from returning half an address.
        while (!daemon.canReadLine()) {
            ASSERT_TRUE(daemon.waitForReadyRead(10'000));
        }
        address = QString::fromUtf8(daemon.readLine().trimmed());
    }

    void TearDown() override
    {
        // Qt keeps connections by name, and connectToBus() with a name still in use returns the
        // old connection. Without these two calls the next SetUp() would leave the tests talking
        // to the killed daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("sleep-guard-desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("sleep-guard-client"));
        daemon.kill();
        daemon.waitForFinished();
    }

    QDBusConnection connect(const QString& name) { return QDBusConnection::connectToBus(address, name); }

    void offerScreenSaver()
    {
        QDBusConnection desktop = connect(QStringLiteral("sleep-guard-desktop"));
        ASSERT_TRUE(desktop.isConnected());
        // The object is registered before the service name, so whoever sees the name on the bus
        // also finds the object behind it.
        ASSERT_TRUE(desktop.registerObject(
            QStringLiteral("/org/freedesktop/ScreenSaver"), &screenSaver, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(desktop.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    }

    QProcess daemon;
    QString address;
    FakeScreenSaver screenSaver;
};

TEST_F(SleepGuardTest, TakesTheFirstWayThatWorks)
{
    struct Case {
        const char* name;
        bool hasScreenSaver;
        bool refuses;
        bool x11Works;
        SleepGuard::Method method;
        int x11Calls;
    };
    // x11Works is true in the first row as well: zero X11 calls there prove that a granted
    // inhibition ends the search. A refusal and a missing service both lead to one X11 call.
    const Case cases[] = {
        {"screen saver inhibits", true, false, true, SleepGuard::Method::screenSaverInhibit, 0},
        {"screen saver refuses", true, true, true, SleepGuard::Method::x11Suspend, 1},
        {"no screen saver", false, false, true, SleepGuard::Method::x11Suspend, 1},
        {"nothing works", false, false, false, SleepGuard::Method::none, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // gtest has already run SetUp() once, so the cycle starts with TearDown(). Each case gets
        // a bus without leftover names, and gtest's own TearDown() stops the last daemon.
        TearDown();
        SetUp();
        // The fixture object lives through all the cases of this test, so the record of the case
        // before must go.
        screenSaver.inhibitions.clear();
        screenSaver.refuses = c.refuses;
        if (c.hasScreenSaver) {
            offerScreenSaver();
        }
        int x11Calls = 0;
        SleepGuard guard(connect(QStringLiteral("sleep-guard-client")), [&] {
            ++x11Calls;
            return c.x11Works;
        });
        QSignalSpy settled(&guard, &SleepGuard::settled);
        guard.begin();
        // The answer comes over the bus and needs the event loop, so settled cannot fire before
        // the wait below starts.
        EXPECT_TRUE(guard.isAsking());
        ASSERT_TRUE(settled.wait(10'000));
        EXPECT_FALSE(guard.isAsking());
        EXPECT_EQ(guard.method(), c.method);
        EXPECT_EQ(x11Calls, c.x11Calls);
        const QStringList expected{QStringLiteral("Vorlane|Vorlane gibt auf einem Bildschirm aus")};
        EXPECT_EQ(screenSaver.inhibitions, c.hasScreenSaver && !c.refuses ? expected : QStringList());
    }
}

TEST_F(SleepGuardTest, BeginsOnceOnly)
{
    offerScreenSaver();
    SleepGuard guard(connect(QStringLiteral("sleep-guard-client")), [] { return true; });
    QSignalSpy settled(&guard, &SleepGuard::settled);
    guard.begin();
    // One repeat comes while the question is still open, another after it is settled. Neither may
    // ask again or emit settled again.
    guard.begin();
    ASSERT_TRUE(settled.wait(10'000));
    guard.begin();
    QCoreApplication::processEvents();
    EXPECT_EQ(settled.count(), 1);
    EXPECT_EQ(screenSaver.inhibitions.size(), 1);
}

TEST(SleepGuardWithoutBusTest, FallsBackAtOnceAndNeverFails)
{
    const QDBusConnection noBus(QStringLiteral("sleep-guard-nothing"));
    ASSERT_FALSE(noBus.isConnected());
    for (const bool x11Works : {true, false}) {
        SCOPED_TRACE(x11Works);
        SleepGuard guard(noBus, [x11Works] { return x11Works; });
        QSignalSpy settled(&guard, &SleepGuard::settled);
        guard.begin();
        // No event loop has run since begin(), so a count of 1 shows that settled was emitted
        // within the call itself.
        EXPECT_EQ(settled.count(), 1);
        EXPECT_EQ(guard.method(), x11Works ? SleepGuard::Method::x11Suspend : SleepGuard::Method::none);
    }
    // Off X11 (these tests run offscreen) the X11 step declines.
    EXPECT_FALSE(suspendX11ScreenSaver());
}

} // namespace
} // namespace vorlane

#include "SleepGuardTests.moc"

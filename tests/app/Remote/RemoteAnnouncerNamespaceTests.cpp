/*
 * Checks a remote server's announcement against a real Avahi daemon inside a network namespace of
 * its own. A helper script sets up the bus, later the daemon, and takes both down; in between, the
 * test's thread moves into the namespace and points the system bus address there. The server
 * starts while only the bus is running, so the announcer first has to wait and then announce
 * itself once the daemon appears. What the network sees is read back with avahi-browse, also after
 * a rival has taken the same name and after the server has stopped. Where the tools, root or
 * namespaces are lacking, the test is skipped.
 */
#include "Remote/RemoteAnnouncer.h"

#include "Features/Remote/RemoteControlView.h"
#include "app/Remote/RemoteServerFixture.h"
#include "support/QtPrinters.h"

#include <QCoreApplication>
#include <QFile>
#include <QHostInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace vorlane::test {
namespace {

QString namespaceScript()
{
    return QStringLiteral(VORLANE_SOURCE_DIR "/tests/app/Remote/avahi-namespace.sh");
}

// One resolved entry of avahi-browse's parsable output.
struct Browsed {
    QString name;
    QString type;
    quint16 port = 0;
    QStringList txt;
};

// The resolved "_vorlane._tcp" services in the namespace, as avahi-browse
// sees them; several tries while the daemon is still probing.
QList<Browsed> browse()
{
    // The options resolve the services, print parsable lines and end the program after the first
    // listing; without the last it would go on running.
    auto client = TestClient::start(QStringLiteral("avahi-browse"),
        {QStringLiteral("-rpt"), QString::fromLatin1(RemoteAnnouncer::serviceType)});
    client->finish(10'000);
    QList<Browsed> result;
    for (const QByteArray& line : client->output().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(u';');
        // Lines starting with "=" are resolved entries, others only tell that a service was seen.
        // The port is field 8 and the TXT record field 9, hence at least ten fields.
        if (fields.size() < 10 || fields[0] != QStringLiteral("=")) {
            continue;
        }
        // Sorted so that the comparison does not depend on the order of the TXT entries. Splitting
        // at spaces works because the entries expected here contain none.
        QStringList txt = fields[9].split(u' ', Qt::SkipEmptyParts);
        txt.sort();
        result.append(Browsed{fields[3], fields[4], fields[8].toUShort(), txt});
    }
    return result;
}

class RemoteAnnouncementNamespaceTest : public RemoteServerFixture {
protected:
    bool script(const char* command)
    {
        QProcess process;
        process.start(namespaceScript(), {QString::fromLatin1(command), m_namespace, m_dir.path()});
        // Waits for the daemons to come up, bounded inside the script.
        process.waitForFinished(30'000);
        // Kept for the skip message, which tells why no namespace could be made.
        m_log = process.readAllStandardError();
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QTemporaryDir m_dir;
    // The process ID keeps test processes running side by side from using the same namespace.
    QString m_namespace = QStringLiteral("vorlane-test-%1").arg(QCoreApplication::applicationPid());
    QByteArray m_log;
};

// Runs only where network namespaces can be made (as root with iproute2, the
// D-Bus daemon and the Avahi daemon installed), since the announcement must
// not reach any other network than the test's own.
TEST_F(RemoteAnnouncementNamespaceTest, AvahiSeesTypePortAndTxtOfAServerStartedBeforeItsDaemon)
{
    for (const char* tool : {"/usr/sbin/ip", "/usr/sbin/avahi-daemon", "/usr/bin/avahi-browse", "/usr/bin/dbus-daemon",
             "/usr/bin/unshare"}) {
        if (!QFile::exists(QString::fromLatin1(tool))) {
            GTEST_SKIP() << tool << " is missing";
        }
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "network namespaces need root";
    }
    // Set up before the first call of the script, so that a start that fails halfway is cleaned up
    // too.
    const auto cleanUp = qScopeGuard([this] { script("stop"); });
    if (!script("bus")) {
        GTEST_SKIP() << "no network namespace here: " << m_log.toStdString();
    }

    // Opened before the switch, since it is the way back to the original namespace.
    const int home = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    const int inside = open(QStringLiteral("/run/netns/%1").arg(m_namespace).toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(home, 0);
    ASSERT_GE(inside, 0);
    // Moves only the calling thread. Sockets it opens and processes it forks from here on are
    // inside the namespace.
    ASSERT_EQ(setns(inside, CLONE_NEWNET), 0);
    const QByteArray busBefore = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + m_dir.filePath(QStringLiteral("bus")).toUtf8());
    // Runs before `cleanUp`, as guards go in reverse order: the server ends while its bus address
    // still holds, then the thread returns and closes its handles, and only then does the script
    // remove the namespace.
    const auto goHome = qScopeGuard([&] {
        server.reset();
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", busBefore);
        setns(home, CLONE_NEWNET);
        close(home);
        close(inside);
    });

    server = std::make_unique<RemoteServer>(router, [this] { return current(); }, options);
    bool isAnnouncedWhenRunning = false;
    // Connected before the start so that no change is missed. The flag holds what was true at the
    // latest signal, so the announcer must exist by the time the running status is signalled.
    QObject::connect(server.get(), &RemoteServer::statusChanged, server.get(), [&] {
        isAnnouncedWhenRunning = server->status().running() && server->announcer();
    });
    // Port 0 lets the system choose free ports; the test asks for the actual ones later.
    server->start(0, 0, false);
    ASSERT_TRUE(server->status().running());
    // The remote window follows the announcer's host name from there.
    EXPECT_TRUE(isAnnouncedWhenRunning);
    ASSERT_NE(server->announcer(), nullptr);
    // The bus is up but the daemon is not, so there is nobody to announce to yet.
    EXPECT_EQ(server->announcer()->state(), RemoteAnnouncer::State::waiting);

    // The daemon comes up only now, and the announcer has to notice it without a restart of the
    // server.
    auto avahi = TestClient::start(namespaceScript(), {QStringLiteral("avahi"), m_namespace, m_dir.path()});
    ASSERT_TRUE(avahi->finish(30'000));
    ASSERT_EQ(avahi->exitCode(), 0) << avahi->errors().toStdString();
    ASSERT_TRUE(spinUntil([&] { return server->announcer()->state() == RemoteAnnouncer::State::announced; }));

    QList<Browsed> found;
    // Each try browses anew and keeps its result in `found`, so the checks below see the listing
    // that ended the wait.
    spinUntil([&] { return !(found = browse()).isEmpty(); }, 20'000);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, server->announcer()->name());
    EXPECT_EQ(found[0].type, QStringLiteral("_vorlane._tcp"));
    EXPECT_EQ(found[0].port, httpPort());
    // avahi-browse puts each entry in quotes, and sorting places "v=1" before "ws=".
    EXPECT_EQ(found[0].txt, (QStringList{QStringLiteral("\"v=1\""), QStringLiteral("\"ws=%1\"").arg(webSocketPort())}));
    // The remote window names the machine as tablets resolve it.
    EXPECT_TRUE(server->announcer()->hostName().endsWith(QStringLiteral(".local")))
        << server->announcer()->hostName().toStdString();
    EXPECT_EQ(RemoteControlView::hostName(server->announcer()), server->announcer()->hostName());

    // A second service of the same name gets the alternative name.
    RemoteAnnouncer rival(server->announcer()->name(), 9, 10);
    ASSERT_TRUE(spinUntil([&] { return rival.state() == RemoteAnnouncer::State::announced; }));
    EXPECT_EQ(rival.name(), server->announcer()->name() + QStringLiteral(" #2"));

    server->stop();
    // With the server stopped, the view falls back to the machine's own host name.
    EXPECT_EQ(RemoteControlView::hostName(server->announcer()), QHostInfo::localHostName());
    const bool withdrawn = spinUntil(
        [&] {
            const QList<Browsed> left = browse();
            // The rival is still announced, so entries with port 9 may remain; those with another
            // port have to disappear.
            return std::none_of(left.begin(), left.end(), [&](const Browsed& entry) { return entry.port != 9; });
        },
        20'000);
    EXPECT_TRUE(withdrawn);
}

} // namespace
} // namespace vorlane::test

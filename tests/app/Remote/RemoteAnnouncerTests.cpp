/*
 * Covers an announcer where no Avahi daemon can be reached, and the reading of the machine's
 * pretty host name. A guard object sends the system bus address to a path without a listener while
 * a test runs and puts the old value back afterwards. Under it, both a lone announcer and a full
 * server have to carry on unannounced.
 */
#include "Remote/RemoteAnnouncer.h"

#include "app/Remote/RemoteServerFixture.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

// Points the process's system bus at a path where nothing listens, so that a
// test can never reach the machine's own daemon.
class NoSystemBus {
public:
    // The old address is saved in the initialiser, before the body overwrites it.
    NoSystemBus() : m_before(qgetenv("DBUS_SYSTEM_BUS_ADDRESS"))
    {
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + m_dir.filePath(QStringLiteral("none")).toUtf8());
    }
    ~NoSystemBus() { qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_before); }

private:
    QTemporaryDir m_dir;
    QByteArray m_before;
};

TEST(RemoteAnnouncerTest, PrettyHostNameIsReadFromMachineInfo)
{
    struct Case {
        const char* name;
        QByteArray info;
        const char* pretty;
    };
    // The cases cover a missing key, a plain value and both kinds of quotes. In double quotes a
    // backslash protects an inner quote, so \"links\" comes out as "links"; the last case also
    // lacks the closing line break.
    const Case cases[] = {
        {"none", "", ""},
        {"other keys", "CHASSIS=desktop\nICON_NAME=computer\n", ""},
        {"plain", "PRETTY_HOSTNAME=Messestand\n", "Messestand"},
        {"double quoted", "CHASSIS=desktop\nPRETTY_HOSTNAME=\"Bühne \\\"links\\\"\"\n", "Bühne \"links\""},
        {"single quoted", "PRETTY_HOSTNAME='Halle 4'", "Halle 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RemoteAnnouncer::prettyHostName(c.info), QString::fromUtf8(c.pretty));
    }
    EXPECT_FALSE(RemoteAnnouncer::instanceName().isEmpty());
}

TEST(RemoteAnnouncerTest, WithoutDaemonNothingIsAnnouncedAndNothingFails)
{
    // Comes before the announcer, so the address is changed before the announcer is made and
    // restored only after it is gone.
    NoSystemBus noBus;
    RemoteAnnouncer announcer(QStringLiteral("Messestand"), 7520, 7521);
    // The condition never holds, so this turns the event loop for the full 200 ms and gives a late
    // change of state time to show.
    spinUntil([] { return false; }, 200);
    EXPECT_NE(announcer.state(), RemoteAnnouncer::State::announced);
    EXPECT_EQ(announcer.name(), QStringLiteral("Messestand"));
}

class RemoteServerAnnouncementTest : public RemoteServerFixture {};

TEST_F(RemoteServerAnnouncementTest, WithoutDaemonTheServerRunsUnannounced)
{
    NoSystemBus noBus;
    server = std::make_unique<RemoteServer>(router, [this] { return current(); }, options);
    // Not limited to loopback, so the server tries to announce itself; the
    // clients still use loopback only.
    server->start(0, 0, false);
    ASSERT_TRUE(server->status().running());
    ASSERT_NE(server->announcer(), nullptr);
    // A normal request is answered, so the missing daemon does not hold up the server.
    const Exchange answer = exchange(httpPort(), authorized("GET", "/state"));
    EXPECT_TRUE(answer.received.startsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_NE(server->announcer()->state(), RemoteAnnouncer::State::announced);
    server->stop();
    // The announcer exists only while the server runs, so callers must expect null after a stop.
    EXPECT_EQ(server->announcer(), nullptr);
}

} // namespace
} // namespace vorlane::test

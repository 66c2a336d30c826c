#include "System/SingleInstance.h"

#include "Storage/ProjectDocument.h"

#include <QDir>
#include <QLocalSocket>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace vorlane {
namespace {

// Runs the real program, each start in the same private user folders.
class SingleInstanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(runtime()));
        ASSERT_TRUE(QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        m_environment = QProcessEnvironment::systemEnvironment();
        // Not a test host: the run marker is the point here.
        m_environment.remove(QStringLiteral("VORLANE_TEST_HOST"));
        m_environment.remove(QStringLiteral("VORLANE_QUIT_AFTER_START"));
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("config")));
        m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_dir.filePath(QStringLiteral("cache")));
        m_environment.insert(QStringLiteral("XDG_DATA_HOME"), m_dir.filePath(QStringLiteral("data")));
        m_environment.insert(QStringLiteral("HOME"), m_dir.path());
    }
    void TearDown() override
    {
        for (QProcess* process : m_started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
            delete process;
        }
    }

    QString runtime() const { return m_dir.filePath(QStringLiteral("run")); }
    QString socket() const { return QDir(runtime()).filePath(QStringLiteral("vorlane.socket")); }

    QProcess* start(const QStringList& arguments)
    {
        auto* process = new QProcess;
        m_started.push_back(process);
        process->setProcessEnvironment(m_environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(VORLANE_PROGRAM), arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // Starts the program and waits until it listens for later starts.
    QProcess* startFirst(const QStringList& arguments = {})
    {
        QFile::remove(socket());
        QProcess* first = start(arguments);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket()); }, 20000));
        return first;
    }

    QSettings settings() const
    {
        return QSettings(m_dir.filePath(QStringLiteral("config/ostravelk/Vorlane.conf")), QSettings::IniFormat);
    }
    QStringList recent() const { return settings().value(QStringLiteral("recentDocuments")).toStringList(); }

    QString package(const char* name)
    {
        const QString path = m_dir.filePath(QString::fromUtf8(name) + QStringLiteral(".vellamoor"));
        ProjectDocument().save(path);
        return path;
    }

    QTemporaryDir m_dir;
    QProcessEnvironment m_environment;
    std::vector<QProcess*> m_started;
};

// A second start ran a second program: it took the first for a crashed one,
// opened the same package a second time, and the first to quit cleared the run
// marker of the other. Now it hands its packages to the first and ends.
TEST_F(SingleInstanceTest, ASecondStartHandsItsPackagesToTheFirstAndEnds)
{
    const QString messe = package("Messe");
    QProcess* first = startFirst();
    ASSERT_EQ(first->state(), QProcess::Running);

    // A later start waits up to 30 s for the first to answer.
    QProcess* second = start({messe});
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    // The first opened it (and notes it in its recent list).
    EXPECT_TRUE(QTest::qWaitFor([&] { return recent().contains(messe); }, 20000)) << recent().join(u',').toStdString();
    EXPECT_EQ(first->state(), QProcess::Running);
    EXPECT_TRUE(settings().value(QStringLiteral("isRunning")).toBool());

    // The terminal that started it closing ends it in order, like SIGTERM.
    ::kill(pid_t(first->processId()), SIGHUP);
    ASSERT_TRUE(first->waitForFinished(20000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_FALSE(settings().value(QStringLiteral("isRunning")).toBool());
}

// A crashed program leaves its socket behind; the next start takes it over
// and later starts hand over to that one.
TEST_F(SingleInstanceTest, AStartAfterACrashTakesOverTheSocket)
{
    QProcess* crashed = startFirst();
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished(10000));
    ASSERT_TRUE(QFileInfo::exists(socket()));

    QProcess* next = start({});
    // The next start is the program once the socket answers again (the one
    // left behind refuses); only then may a later start come, or that one
    // could win the lock instead.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(socket());
            return probe.waitForConnected(1000);
        },
        20000));
    const QString messe = package("Messe");
    QProcess* later = start({messe});
    ASSERT_TRUE(later->waitForFinished(60000));
    EXPECT_EQ(later->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(later->exitCode(), 0);
    EXPECT_EQ(next->state(), QProcess::Running);
    EXPECT_TRUE(QTest::qWaitFor([&] { return recent().contains(messe); }, 20000));
    next->terminate();
    ASSERT_TRUE(next->waitForFinished(20000));
    EXPECT_EQ(next->exitCode(), 0);
}

// Only the running program itself reads the handed-over paths: a message is
// complete only with its end mark, and relative paths are made absolute by
// the start that sends them.
TEST(SingleInstanceInProcessTest, APrimaryReceivesWhatALaterClaimHandsOver)
{
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    ASSERT_EQ(first.claim({}), SingleInstance::Role::primary);
    ASSERT_TRUE(first.listen());
    QSignalSpy received(&first, &SingleInstance::pathsReceived);
    // A second claim in another thread's stead: a raw client, as a later start is.
    QLocalSocket client;
    client.connectToServer(first.socketPath());
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write(QByteArray("/a/b.vellamoor\0", 15));
    ASSERT_TRUE(received.wait(200) == false);
    client.write(QByteArray("/c.vorlane\0\0", 12));
    ASSERT_TRUE(received.wait(2000));
    EXPECT_EQ(received.at(0).at(0).toStringList(),
        QStringList({QStringLiteral("/a/b.vellamoor"), QStringLiteral("/c.vorlane")}));
    ASSERT_TRUE(client.waitForReadyRead(2000));
    EXPECT_EQ(client.readAll(), QByteArray("1"));
}

} // namespace
} // namespace vorlane

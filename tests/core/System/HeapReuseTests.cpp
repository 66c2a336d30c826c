#include "System/HeapReuse.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Whether this machine's kernel offers large pages to a program that asks.
bool largePagesOffered()
{
    QFile file(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return file.open(QIODevice::ReadOnly) && !file.readAll().contains("[never]");
}

struct HeapStart {
    const char* given; // GLIBC_TUNABLES before the start; nullptr: unset
    const char* withLargePages; // what the program runs with where large pages are offered
};

class HeapReuseTest : public ::testing::TestWithParam<HeapStart> {};

// The test program prepares its heap and prints its process id, the setting
// it ended up with and the arguments it was given.
TEST_P(HeapReuseTest, startsAgainInTheSameProcessWithTheSettingAdded)
{
    const HeapStart& start = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    if (start.given) {
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), QString::fromLatin1(start.given));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--prepare-heap"), QStringLiteral("Messe 2027.vellamoor"), QStringLiteral("--")});
    ASSERT_TRUE(program.waitForFinished(30000));
    ASSERT_EQ(program.exitCode(), 0);
    const qint64 pid = program.processId();
    const QList<QByteArray> lines = program.readAllStandardOutput().split('\n');
    ASSERT_GE(lines.size(), 4);
    // Started anew in place, not as a child: whoever waits for the program
    // waits for the restarted one.
    EXPECT_TRUE(pid == 0 || lines[0].toLongLong() == pid) << lines[0].constData();
    const QByteArray expected = isHeapPreparable() && largePagesOffered() ? start.withLargePages : (start.given ? start.given : "(none)");
    EXPECT_EQ(lines[1], expected);
    EXPECT_EQ(lines[2], "Messe 2027.vellamoor");
    EXPECT_EQ(lines[3], "--");
}

INSTANTIATE_TEST_SUITE_P(Settings, HeapReuseTest,
    ::testing::Values(HeapStart{nullptr, "glibc.malloc.hugetlb=1"},
        // Other settings of whoever started the program stay.
        HeapStart{"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        // A choice made outside, either way, is kept and needs no restart.
        HeapStart{"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
        HeapStart{"glibc.malloc.hugetlb=1", "glibc.malloc.hugetlb=1"}));

} // namespace
} // namespace vorlane

#include "System/HeapReuse.h"

#include "Model/Cue.h"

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
    bool isMarkedHere; // large pages are asked for by the program, not by the C library
};

class HeapReuseTest : public ::testing::TestWithParam<HeapStart> {};

// The test program prepares its heap and prints its process id, its setting,
// whether a block it takes afterwards lies in memory marked for large pages,
// how much of that memory is resident, and the arguments it was given. It
// runs on as started: a restart would load every library a second time.
TEST_P(HeapReuseTest, marksTheHeapForLargePagesWithoutStartingAgain)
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
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(pid == 0 || lines[0].toLongLong() == pid) << lines[0].constData();
    // Whatever was given reaches programs started later unchanged.
    EXPECT_EQ(lines[1], start.given ? start.given : "(none)");
    if (start.isMarkedHere) {
        EXPECT_EQ(lines[2], isHeapPreparable() && largePagesOffered() ? "large pages" : "small pages");
        // All of it resident from the start: a large page costs its whole
        // 2 MiB at its first touch, and a show that touched them one by one
        // grew for hours.
        if (lines[2] == "large pages") {
            EXPECT_GE(lines[3].toInt(), 95) << "percent of the marked memory resident";
        }
    } else if (start.given && QByteArray(start.given).contains("hugetlb=0")) {
        // A choice made outside is kept: nothing is marked against it.
        EXPECT_EQ(lines[2], "small pages");
    }
    EXPECT_EQ(lines[4], "Messe 2027.vellamoor");
    EXPECT_EQ(lines[5], "--");
}

INSTANTIATE_TEST_SUITE_P(Settings, HeapReuseTest,
    ::testing::Values(HeapStart{nullptr, true},
        // Other settings of whoever started the program stay.
        HeapStart{"glibc.malloc.arena_max=2", true},
        // A choice made outside, either way, is left to the C library.
        HeapStart{"glibc.malloc.hugetlb=0", false}, HeapStart{"glibc.malloc.hugetlb=1", false}));

struct ArenaStart {
    const char* variable; // set before the start; nullptr: none
    const char* value;
    int arenas; // the most the heap may be split into
};

class HeapArenaTest : public ::testing::TestWithParam<ArenaStart> {};

// Threads that take memory at the same time share two arenas, so that what
// one thread frees another takes again; a count chosen by whoever started the
// program is the C library's to keep.
TEST_P(HeapArenaTest, manyThreadsShareFewArenasUnlessTheStartChoseOtherwise)
{
    if (!isHeapPreparable()) {
        GTEST_SKIP() << "the heap is not the C library's in this build";
    }
    const ArenaStart& start = GetParam();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    environment.remove(QStringLiteral("MALLOC_ARENA_MAX"));
    if (start.variable) {
        environment.insert(QString::fromLatin1(start.variable), QString::fromLatin1(start.value));
    }
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--count-heap-arenas")});
    ASSERT_TRUE(program.waitForFinished(30000));
    ASSERT_EQ(program.exitCode(), 0);
    const int arenas = program.readAllStandardOutput().trimmed().toInt();
    ASSERT_GT(arenas, 0) << "no report of the heap";
    EXPECT_EQ(arenas, start.arenas);
}

INSTANTIATE_TEST_SUITE_P(Starts, HeapArenaTest,
    ::testing::Values(ArenaStart{nullptr, nullptr, 2}, ArenaStart{"MALLOC_ARENA_MAX", "6", 6},
        ArenaStart{"GLIBC_TUNABLES", "glibc.malloc.arena_max=3", 3}));

struct BlockPlacement {
    const char* what;
    qulonglong size;
    const char* placement;
};

class HeapPlacementTest : public ::testing::TestWithParam<BlockPlacement> {};

// A playing show takes and frees full-HD pictures many times a second. Kept
// on the heap, the small blocks taken between them split the freed space, and
// now and then the heap grew by another picture, for good. Such pictures get
// mappings of their own that go back as they are freed; the cue list of a
// long show, copied at every edit, stays on the heap, whose memory is already
// touched.
TEST_P(HeapPlacementTest, picturesOfFullHDSizeGoBackToTheSystemAndCueListsStayOnTheHeap)
{
    if (!isHeapPreparable()) {
        GTEST_SKIP() << "the heap is not the C library's in this build";
    }
    const BlockPlacement& block = GetParam();
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(),
        {QStringLiteral("--heap-placement"), QString::number(block.size)});
    ASSERT_TRUE(program.waitForFinished(30000));
    ASSERT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput().trimmed(), block.placement) << block.what;
}

INSTANTIATE_TEST_SUITE_P(Blocks, HeapPlacementTest,
    ::testing::Values(BlockPlacement{"a full-HD picture, 4 bytes a pixel", 1920ULL * 1080 * 4, "own mapping"},
        BlockPlacement{"a 4K picture", 3840ULL * 2160 * 4, "own mapping"},
        BlockPlacement{"the cue list of a show with 10,000 cues", 10'000ULL * sizeof(Cue), "heap"},
        BlockPlacement{"a video picture of 640 x 360", 640ULL * 360 * 4, "heap"}));

} // namespace
} // namespace vorlane

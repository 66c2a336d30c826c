#include "System/HeapReuse.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// What /proc/self/smaps says of the memory marked for large pages ("hg"
// among a mapping's flags): whether the mapping holding the address is
// marked, and how much of all marked memory is resident, in percent of its
// size (0 where none is marked).
struct LargePageMemory {
    bool holdsAddress = false;
    int residentPercent = 0;
};

LargePageMemory largePageMemory(const void* address)
{
    LargePageMemory result;
    FILE* file = std::fopen("/proc/self/smaps", "r");
    if (!file) {
        return result;
    }
    const auto at = reinterpret_cast<unsigned long>(address);
    bool isInside = false;
    unsigned long size = 0;
    unsigned long resident = 0;
    unsigned long markedSize = 0;
    unsigned long markedResident = 0;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        unsigned long begin = 0;
        unsigned long end = 0;
        unsigned long value = 0;
        // A mapping's first line starts with its range, its last holds its flags.
        if (std::sscanf(line, "%lx-%lx ", &begin, &end) == 2) {
            isInside = begin <= at && at < end;
        } else if (std::sscanf(line, "Size: %lu kB", &value) == 1) {
            size = value;
        } else if (std::sscanf(line, "Rss: %lu kB", &value) == 1) {
            resident = value;
        } else if (std::strncmp(line, "VmFlags:", 8) == 0 && std::strstr(line, " hg")) {
            result.holdsAddress = result.holdsAddress || isInside;
            markedSize += size;
            markedResident += resident;
        }
    }
    std::fclose(file);
    result.residentPercent = markedSize == 0 ? 0 : int(markedResident * 100 / markedSize);
    return result;
}

// How many arenas the heap is split into (one "<heap nr=" each in the C
// library's report); -1 where it gives no report.
int heapArenaCount()
{
#if defined(__GLIBC__)
    char* text = nullptr;
    size_t size = 0;
    FILE* report = open_memstream(&text, &size);
    if (!report) {
        return -1;
    }
    const bool isReported = malloc_info(0, report) == 0;
    std::fclose(report);
    int count = 0;
    for (const char* at = text; isReported && (at = std::strstr(at, "<heap nr=")); ++at) {
        ++count;
    }
    std::free(text);
    return isReported ? count : -1;
#else
    return -1;
#endif
}

// Twelve threads take picture-sized blocks at the same time, as decoding
// threads do, and each holds its block until all have one.
int arenasAfterManyThreads()
{
    constexpr int threadCount = 12;
    std::latch allHold(threadCount + 1);
    std::latch mayFree(1);
    std::vector<std::thread> threads;
    for (int n = 0; n < threadCount; ++n) {
        threads.emplace_back([&] {
            // Written to, so that the compiler keeps the block.
            auto* volatile block = static_cast<char*>(std::malloc(640 * 360 * 3 / 2));
            block[0] = 1;
            allHold.count_down();
            mayFree.wait();
            std::free(block);
        });
    }
    allHold.arrive_and_wait();
    const int count = heapArenaCount();
    mayFree.count_down();
    for (std::thread& thread : threads) {
        thread.join();
    }
    return count;
}

// Where a block of the given size comes from once the heap is prepared:
// "heap", or "own mapping" when it is mapped for itself and goes back to the
// system as it is freed.
const char* placementOf(std::size_t size)
{
#if defined(__GLIBC__)
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    auto* volatile block = static_cast<char*>(std::malloc(size));
    block[0] = 1;
    const std::size_t mapped = mallinfo2().hblkhd - mappedBefore;
    std::free(block);
    const bool isReturned = mallinfo2().hblkhd == mappedBefore;
    return mapped >= size && isReturned ? "own mapping" : "heap";
#else
    (void)size;
    return "unknown";
#endif
}

} // namespace

// Core tests run with a QCoreApplication so that event-loop based services
// (timers, queued calls) behave as in the application.
int main(int argc, char* argv[])
{
    // The heap tests start this program as the one that prepares its heap:
    // it reports its process and setting, whether the middle of a block taken afterwards
    // lies in memory marked for large pages, how much of that memory is
    // resident (in percent), and its arguments, and goes.
    if (argc >= 2 && std::strcmp(argv[1], "--prepare-heap") == 0) {
        vorlane::prepareHeap(argv);
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        // As large as the cue list of a long show.
        void* block = std::malloc(5 << 20);
        const LargePageMemory marked = largePageMemory(static_cast<char*>(block) + (2 << 20));
        std::printf("%ld\n%s\n%s\n%d\n", long(getpid()), tunables ? tunables : "(none)",
            marked.holdsAddress ? "large pages" : "small pages", marked.residentPercent);
        std::free(block);
        for (int i = 2; i < argc; ++i) {
            std::printf("%s\n", argv[i]);
        }
        return 0;
    }
    // The heap tests also start it to count the arenas the heap is split
    // into once many threads take memory, after the heap was prepared.
    if (argc >= 2 && std::strcmp(argv[1], "--count-heap-arenas") == 0) {
        vorlane::prepareHeapBounds();
        std::printf("%d\n", arenasAfterManyThreads());
        return 0;
    }
    // And to see where blocks of the sizes given come from, once the
    // heap is prepared.
    if (argc >= 2 && std::strcmp(argv[1], "--heap-placement") == 0) {
        vorlane::prepareHeapBounds();
        for (int i = 2; i < argc; ++i) {
            std::printf("%s\n", placementOf(std::strtoull(argv[i], nullptr, 10)));
        }
        return 0;
    }
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

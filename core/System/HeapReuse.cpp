#include "System/HeapReuse.h"

// Brings in the C library's own macros, which say whose heap this is.
#include <cstdlib>

// A sanitized build brings its own heap, which these settings do not reach.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define VORLANE_GLIBC_HEAP 1
#endif

#if VORLANE_GLIBC_HEAP
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>
#endif

namespace vorlane {

namespace {

#if VORLANE_GLIBC_HEAP

constexpr const char* tunablesVariable = "GLIBC_TUNABLES";
constexpr const char* largePagesTunable = "glibc.malloc.hugetlb";
constexpr const char* arenasTunable = "glibc.malloc.arena_max";
constexpr const char* arenasVariable = "MALLOC_ARENA_MAX";

// Whoever started the program chose how many heaps it splits into.
bool isArenaCountGiven()
{
    const char* tunables = std::getenv(tunablesVariable);
    return std::getenv(arenasVariable) || (tunables && std::strstr(tunables, arenasTunable));
}

bool isLargePageHeapOffered()
{
    // "madvise" or "always": the kernel backs regions with large pages when
    // asked; "never" (or no such file) makes asking pointless.
    FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!file) {
        return false;
    }
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read && std::strstr(line, "[never]") == nullptr;
}

// Backs the heap with large pages where the kernel offers them on request,
// without starting the program anew: a restart loads every library of the
// application twice, which cost more at each start than the large pages save.
// The C library asks for them itself only when told so at start, so the heap
// is grown here once by address space alone, that range is marked for large
// pages, and it is handed back to the heap, which keeps it (see the bounds
// below) and serves later blocks from it. Returns the marked stretches, to be
// made resident (below).
std::vector<std::pair<std::uintptr_t, std::uintptr_t>> adviseLargePages(std::size_t reserve,
    std::size_t largestHeapBlock)
{
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> marked;
    const char* current = std::getenv(tunablesVariable);
    // Whoever set the C library's own setting, to any value, has the last word.
    if (current && std::strstr(current, largePagesTunable)) {
        return marked;
    }
    if (!isLargePageHeapOffered()) {
        return marked;
    }
    // Blocks just below the bound for separately mapped blocks, so that they
    // extend the heap itself.
    const std::size_t block = largestHeapBlock - (1 << 20);
    std::vector<void*> blocks;
    blocks.reserve(reserve / block + 1);
    for (std::size_t grown = 0; grown < reserve; grown += block) {
        void* memory = std::malloc(block);
        if (!memory) {
            break;
        }
        blocks.push_back(memory);
    }
    // Each run of adjacent blocks is one stretch of heap: only whole large
    // pages inside it are marked, never memory between runs that is not ours.
    std::vector<std::uintptr_t> starts;
    for (void* memory : blocks) {
        starts.push_back(reinterpret_cast<std::uintptr_t>(memory));
    }
    std::sort(starts.begin(), starts.end());
    constexpr std::uintptr_t largePage = 2 << 20;
    constexpr std::uintptr_t blockHeader = 64; // at most between adjacent blocks
    const auto advise = [&marked](std::uintptr_t begin, std::uintptr_t end) {
        begin = (begin + largePage - 1) & ~(largePage - 1);
        end &= ~(largePage - 1);
        if (end > begin && madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0) {
            marked.emplace_back(begin, end);
        }
    };
    for (std::size_t first = 0; first < starts.size();) {
        std::size_t last = first;
        while (last + 1 < starts.size() && starts[last + 1] - (starts[last] + block) <= blockHeader) {
            ++last;
        }
        advise(starts[first], starts[last] + block);
        first = last + 1;
    }
    for (void* memory : blocks) {
        std::free(memory);
    }
    return marked;
}

// A large page costs its whole 2 MiB at its first touch. Left to the blocks
// that land in the marked range one by one, a show playing for hours grew by
// another 2 MiB now and then, up to the whole range, and never got any of it
// back; so the range is made resident once, right after it is marked. The
// kernel fills in the pages without writing to them (the heap may already be
// handing the memory out again), on a thread of its own and a few pages at a
// time: done at once on the main thread, it held the window for half a
// second and more.
class LargePageFiller {
public:
    void fill(std::vector<std::pair<std::uintptr_t, std::uintptr_t>> stretches)
    {
        if (stretches.empty()) {
            return;
        }
        m_thread = std::jthread([stretches = std::move(stretches)](std::stop_token stop) {
            constexpr std::uintptr_t slice = 8 << 20;
            for (const auto& [begin, end] : stretches) {
                for (std::uintptr_t at = begin; at < end && !stop.stop_requested(); at += slice) {
                    // Fails on kernels older than 5.14 and where the heap gave
                    // the memory back meanwhile; the range then fills as before.
                    if (madvise(reinterpret_cast<void*>(at), std::min(slice, end - at), MADV_POPULATE_WRITE) != 0) {
                        return;
                    }
                }
            }
        });
    }

    void wait()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }

private:
    std::jthread m_thread;
};

LargePageFiller& largePageFiller()
{
    // Stopped and joined at exit: the thread stops after the slice it is in.
    static LargePageFiller filler;
    return filler;
}

#endif

} // namespace

bool isHeapPreparable()
{
#if VORLANE_GLIBC_HEAP
    return true;
#else
    return false;
#endif
}

// Blocks smaller than a full-HD picture (1920 x 1080, 4 bytes a pixel) come
// from the heap, so that the copy of a long cue list an edit makes lands in
// memory already touched. A picture that size and larger gets a mapping of
// its own that goes back to the system when freed: the renderer and the web
// snapshots take and free such pictures many times a second while a show
// plays, and on the heap the small blocks taken between them split the freed
// space, so that now and then the next picture no longer fit and the heap
// grew by one more, hour after hour.
constexpr int largestHeapBlock = 1920 * 1080 * 4;
constexpr int keptFreeMemory = 256 << 20;
// The C library gives threads heaps of their own, up to eight per core, and
// each keeps what it once held (the bound above). Pictures are decoded on
// threads that come and go with every video and freed on the main thread,
// so a show that plays for hours spread them over dozens of such heaps and
// grew by hundreds of megabytes that held nothing. Two heaps reuse what was
// freed; the threads that take memory often (decoding, drawing) seldom wait
// for each other on them.
constexpr int heapArenas = 2;

void prepareHeapBounds()
{
#if VORLANE_GLIBC_HEAP
    mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, keptFreeMemory);
    if (!isArenaCountGiven()) {
        mallopt(M_ARENA_MAX, heapArenas);
    }
#endif
}

void adviseLargePageHeap()
{
#if VORLANE_GLIBC_HEAP
    // Within what the heap keeps, so that none of it is handed back.
    largePageFiller().fill(adviseLargePages(keptFreeMemory - largestHeapBlock, largestHeapBlock));
#endif
}

void waitForLargePageHeap()
{
#if VORLANE_GLIBC_HEAP
    largePageFiller().wait();
#endif
}

void prepareHeap(char* argv[])
{
    // No longer needed: the program is not started anew.
    (void)argv;
    prepareHeapBounds();
    adviseLargePageHeap();
    waitForLargePageHeap();
}

} // namespace vorlane

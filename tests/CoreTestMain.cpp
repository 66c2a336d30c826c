#include "System/HeapReuse.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Whether the mapping holding the address is marked for large pages ("hg"
// among its flags in /proc/self/smaps).
bool isInLargePageMemory(const void* address)
{
    FILE* file = std::fopen("/proc/self/smaps", "r");
    if (!file) {
        return false;
    }
    const auto at = reinterpret_cast<unsigned long>(address);
    bool isInside = false;
    bool isMarked = false;
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        unsigned long begin = 0;
        unsigned long end = 0;
        // Only a mapping's first line starts with its range.
        if (std::sscanf(line, "%lx-%lx ", &begin, &end) == 2) {
            isInside = begin <= at && at < end;
        } else if (isInside && std::strncmp(line, "VmFlags:", 8) == 0) {
            isMarked = std::strstr(line, " hg") != nullptr;
            break;
        }
    }
    std::fclose(file);
    return isMarked;
}

} // namespace

// Core tests run with a QCoreApplication so that event-loop based services
// (timers, queued calls) behave as in the application.
int main(int argc, char* argv[])
{
    // The heap tests start this program as the one that prepares its heap:
    // it reports its process and setting, whether the middle of a block taken afterwards
    // lies in memory marked for large pages, and its arguments, and goes.
    if (argc >= 2 && std::strcmp(argv[1], "--prepare-heap") == 0) {
        vorlane::prepareHeap(argv);
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        void* block = std::malloc(8 << 20);
        std::printf("%ld\n%s\n%s\n", long(getpid()), tunables ? tunables : "(none)",
            isInLargePageMemory(static_cast<char*>(block) + (4 << 20)) ? "large pages" : "small pages");
        std::free(block);
        for (int i = 2; i < argc; ++i) {
            std::printf("%s\n", argv[i]);
        }
        return 0;
    }
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

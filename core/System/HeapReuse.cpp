#include "System/HeapReuse.h"

// A sanitized build brings its own heap, which these settings do not reach.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#define VORLANE_GLIBC_HEAP 1
#endif

#if VORLANE_GLIBC_HEAP
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#endif

namespace vorlane {

namespace {

#if VORLANE_GLIBC_HEAP

constexpr const char* tunablesVariable = "GLIBC_TUNABLES";
constexpr const char* largePagesTunable = "glibc.malloc.hugetlb";

bool isLargePageHeapOffered()
{
    // "madvise" or "always": the kernel backs regions with large pages when
    // asked; "never" (or no such file) makes the restart pointless.
    FILE* file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!file) {
        return false;
    }
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read && std::strstr(line, "[never]") == nullptr;
}

void restartWithLargePages(char* argv[])
{
    const char* current = std::getenv(tunablesVariable);
    // Whoever set the setting, to any value, has the last word, and the
    // restarted program finds it set and runs on.
    if (current && std::strstr(current, largePagesTunable)) {
        return;
    }
    if (!isLargePageHeapOffered()) {
        return;
    }
    std::string tunables = current && *current ? std::string(current) + ':' : std::string();
    tunables += largePagesTunable;
    tunables += "=1";
    if (setenv(tunablesVariable, tunables.c_str(), 1) != 0) {
        return;
    }
    // By its own path rather than /proc/self/exe, so that the process keeps
    // its name in process lists.
    char program[4096];
    const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length > 0) {
        program[length] = '\0';
        execv(program, argv);
    }
    // Still here: the program file is gone or cannot be run again. Run on
    // without the setting, and keep it from reaching programs started later.
    if (current) {
        setenv(tunablesVariable, current, 1);
    } else {
        unsetenv(tunablesVariable);
    }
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

void prepareHeap(char* argv[])
{
#if VORLANE_GLIBC_HEAP
    restartWithLargePages(argv);
    // Blocks below 32 MiB come from the heap (the default threshold moves
    // between 128 KiB and this bound as blocks are freed); up to 256 MiB of
    // freed heap stays mapped before any is returned.
    constexpr int largestHeapBlock = 32 << 20;
    constexpr int keptFreeMemory = 256 << 20;
    mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, keptFreeMemory);
#else
    (void)argv;
#endif
}

} // namespace vorlane

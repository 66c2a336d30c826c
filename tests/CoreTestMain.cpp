#include "System/HeapReuse.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Core tests run with a QCoreApplication so that event-loop based services
// (timers, queued calls) behave as in the application.
int main(int argc, char* argv[])
{
    // The heap tests start this program as the one that prepares its heap:
    // it reports what it was started again with and goes.
    if (argc >= 2 && std::strcmp(argv[1], "--prepare-heap") == 0) {
        vorlane::prepareHeap(argv);
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        std::printf("%ld\n%s\n", long(getpid()), tunables ? tunables : "(none)");
        for (int i = 2; i < argc; ++i) {
            std::printf("%s\n", argv[i]);
        }
        return 0;
    }
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

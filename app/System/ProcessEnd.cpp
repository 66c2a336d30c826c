#include "System/ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vorlane {

void endProcess(int status)
{
#if defined(__SANITIZE_ADDRESS__)
    // The leak check runs in an exit handler too: here it runs now.
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace vorlane

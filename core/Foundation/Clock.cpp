/*
 * Reads the system clock and returns it as fractional seconds since 1970.
 */
#include "Foundation/Clock.h"

#include <chrono>

namespace vorlane {

Instant SystemClock::now() const
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(sinceEpoch).count();
}

} // namespace vorlane

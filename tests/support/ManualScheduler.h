#pragma once

#include "Playback/VirtualClock.h"

namespace vorlane::test {

// The virtual clock with the start time the engine tests share.
class ManualScheduler final : public VirtualClock {
public:
    explicit ManualScheduler(Instant start = 1'000'000.0) : VirtualClock(start) {}
};

} // namespace vorlane::test

#pragma once

#include "Foundation/Clock.h"

namespace vorlane::test {

// A clock that moves only when the test says so.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Instant start = 1'000'000.0) : m_now(start) {}
    Instant now() const override { return m_now; }
    void set(Instant now) { m_now = now; }
    void advance(double seconds) { m_now += seconds; }

private:
    Instant m_now;
};

} // namespace vorlane::test

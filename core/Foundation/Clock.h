#pragma once

namespace vorlane {

// A moment as seconds since 1970-01-01 00:00 UTC. Plain double seconds keep
// sub-millisecond precision and make time arithmetic exact enough for the engine.
using Instant = double;

// Where services ask for "now"; tests hand in a clock they control.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

// The wall clock of the machine.
class SystemClock final : public Clock {
public:
    Instant now() const override;
};

} // namespace vorlane

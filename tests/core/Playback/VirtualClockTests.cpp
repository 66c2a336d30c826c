/*
 * Drives a clock whose time moves when a test tells it to. Actions are scheduled with a delay from
 * the current time; runNext() fires the next one and moves the time to it, while advance() walks
 * through a span and fires what falls due on the way. Log notes the name and time of each firing,
 * so one comparison checks both order and time. The later tests change the schedule from inside an
 * action and through Cancellation handles.
 */
#include "Playback/VirtualClock.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vorlane {
namespace {

// Not zero, so a clock that ignored its starting time would be noticed.
constexpr Instant origin = 1'000.0;

// Records which step fired and the virtual time its action saw.
struct Log {
    std::vector<std::pair<std::string, double>> fired; // name, seconds since origin
    // The returned action refers to this Log and to the clock, so both must still exist when it
    // fires. It reads the time on firing, not on scheduling.
    std::function<void()> step(VirtualClock& clock, std::string name)
    {
        return [this, &clock, name = std::move(name)] { fired.emplace_back(name, clock.now() - origin); };
    }
};

using Fired = std::vector<std::pair<std::string, double>>;

// A negative or NaN delay counts as due now, so both fire at 0 in the order they were scheduled.
// The follow-up is due at 2 like b but was scheduled later, so b goes first.
TEST(VirtualClockTest, FiresByDueTimeThenInSchedulingOrder)
{
    VirtualClock clock(origin);
    Log log;
    clock.schedule(5.0, log.step(clock, "late"));
    clock.schedule(2.0, [&] {
        log.step(clock, "a")();
        // Due at the same moment as b, but scheduled after it.
        clock.schedule(0.0, log.step(clock, "a's follow-up"));
    });
    clock.schedule(2.0, log.step(clock, "b"));
    clock.schedule(-1.0, log.step(clock, "overdue"));
    clock.schedule(std::numeric_limits<double>::quiet_NaN(), log.step(clock, "nan"));

    while (clock.runNext()) {
    }

    EXPECT_EQ(log.fired,
        (Fired{{"overdue", 0.0}, {"nan", 0.0}, {"a", 2.0}, {"b", 2.0}, {"a's follow-up", 2.0}, {"late", 5.0}}));
    EXPECT_EQ(clock.now(), origin + 5.0);
    // With nothing left, runNext() reports false and leaves the time alone.
    EXPECT_FALSE(clock.runNext());
    EXPECT_EQ(clock.now(), origin + 5.0);
}

TEST(VirtualClockTest, AnOverdueStepLeavesTheTimeWhereItWas)
{
    VirtualClock clock(origin);
    clock.advance(4.0);
    Log log;
    // Due at 1 while the clock stands at 4: it fires at 4, since time never runs backwards here.
    clock.schedule(-3.0, log.step(clock, "overdue"));
    ASSERT_TRUE(clock.runNext());
    EXPECT_EQ(log.fired, (Fired{{"overdue", 4.0}}));
    EXPECT_EQ(clock.now(), origin + 4.0);
}

TEST(VirtualClockTest, AdvanceFiresWhatFallsDueUpToAndIncludingItsEnd)
{
    VirtualClock clock(origin);
    Log log;
    // The two inner steps are due at 3 + 7 = 10 and 3 + 7.5 = 10.5. The first falls within the
    // running advance and fires in it, after the step scheduled earlier for 10.
    clock.schedule(3.0, [&] {
        log.step(clock, "3")();
        clock.schedule(7.0, log.step(clock, "scheduled at 3 for 10"));
        clock.schedule(7.5, log.step(clock, "scheduled at 3 for 10.5"));
    });
    clock.schedule(10.0, log.step(clock, "10"));
    clock.schedule(12.0, log.step(clock, "12"));

    clock.advance(10.0);

    EXPECT_EQ(log.fired, (Fired{{"3", 3.0}, {"10", 10.0}, {"scheduled at 3 for 10", 10.0}}));
    EXPECT_EQ(clock.now(), origin + 10.0);
    // Left are the steps for 10.5 and 12.
    EXPECT_EQ(clock.pendingCount(), 2);

    log.fired.clear();
    clock.schedule(0.0, log.step(clock, "now"));
    // A span of zero still fires what is due at the current moment.
    clock.advance(0.0);
    EXPECT_EQ(log.fired, (Fired{{"now", 10.0}}));
    EXPECT_EQ(clock.now(), origin + 10.0);

    clock.advance(1.0); // ends between steps
    EXPECT_EQ(log.fired.back(), (std::pair<std::string, double>{"scheduled at 3 for 10.5", 10.5}));
    EXPECT_EQ(clock.now(), origin + 11.0);
}

TEST(VirtualClockTest, ActionsMayCancelAndScheduleWhileTheyFire)
{
    VirtualClock clock(origin);
    Log log;
    // Both handles are declared ahead because the action refers to them before schedule() has
    // returned them.
    Cancellation doomed;
    Cancellation own;
    own = clock.schedule(1.0, [&] {
        log.step(clock, "canceller")();
        own.cancel(); // its own step has fired: nothing left to withdraw
        doomed.cancel();
        for (int i = 0; i < 50; ++i) { // grows the list under the firing step
            // Due from 2 to 51, so none fires in the advance that ends at 1 and the 50 are still
            // pending.
            clock.schedule(1.0 + i, [] {});
        }
    });
    clock.schedule(1.0, log.step(clock, "kept"));
    // Already due when the canceller fires, yet the cancellation must still stop it.
    doomed = clock.schedule(1.0, log.step(clock, "doomed"));

    clock.advance(1.0);

    EXPECT_EQ(log.fired, (Fired{{"canceller", 1.0}, {"kept", 1.0}}));
    EXPECT_EQ(clock.pendingCount(), 50);
}

TEST(VirtualClockTest, CancellingWithdrawsOneStepOnceAndIsHarmlessLater)
{
    // Held by pointer so that the clock can be destroyed while handles to it remain.
    auto clock = std::make_unique<VirtualClock>(origin);
    Log log;
    const Cancellation first = clock->schedule(1.0, log.step(*clock, "first"));
    const Cancellation second = clock->schedule(1.0, log.step(*clock, "second"));
    const Cancellation third = clock->schedule(2.0, log.step(*clock, "third"));
    ASSERT_EQ(clock->pendingCount(), 3);

    const Cancellation copy = second;
    // A copy stands for the same step. Cancelling the original afterwards must not lower the count
    // a second time.
    copy.cancel();
    EXPECT_EQ(clock->pendingCount(), 2);
    second.cancel();
    EXPECT_EQ(clock->pendingCount(), 2);

    // Scheduled after the cancellation, due with the first: ids keep growing,
    // so it still fires after the first.
    clock->schedule(1.0, log.step(*clock, "fourth"));
    clock->advance(1.0);
    first.cancel(); // already fired
    EXPECT_EQ(log.fired, (Fired{{"first", 1.0}, {"fourth", 1.0}}));
    EXPECT_EQ(clock->pendingCount(), 1);

    clock.reset();
    third.cancel(); // the clock is gone
    EXPECT_EQ(log.fired.size(), 2U);
}

} // namespace
} // namespace vorlane

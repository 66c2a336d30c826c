/*
 * Checks the virtual-time scheduler that other playback tests rely on. Steps are scheduled with a
 * delay from now; advance() runs those due within the span and runNext() jumps to the next one.
 * The Cancellation returned by schedule() withdraws a step.
 */
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorlane {
namespace {

using test::ManualScheduler;

constexpr Instant start = 1'000.0;

TEST(ManualSchedulerTest, RunsDueStepsInTimeOrderAndEarlierScheduledFirstOnTies)
{
    ManualScheduler scheduler(start);
    std::vector<std::pair<char, Instant>> fired;
    // Builds a step that notes its name and the time it sees while running, so order and clock are
    // both compared.
    auto record = [&](char name) { return [&fired, &scheduler, name] { fired.emplace_back(name, scheduler.now()); }; };

    scheduler.schedule(12.0, record('d'));
    // This step schedules c while advance() is running; c is due at once and must still run in the
    // same call, after b.
    scheduler.schedule(3.0, [&] {
        record('a')();
        // Due at the same moment as b but scheduled after it.
        scheduler.schedule(0.0, record('c'));
    });
    scheduler.schedule(3.0, record('b'));
    scheduler.schedule(10.0, record('e'));

    scheduler.advance(10.0);

    EXPECT_EQ(fired, (std::vector<std::pair<char, Instant>>{
                         {'a', start + 3.0}, {'b', start + 3.0}, {'c', start + 3.0}, {'e', start + 10.0}}));
    EXPECT_EQ(scheduler.now(), start + 10.0);
    EXPECT_EQ(scheduler.pendingCount(), 1);
}

TEST(ManualSchedulerTest, PastDueStepsRunFirstWithoutMovingTimeBack)
{
    ManualScheduler scheduler(start);
    std::vector<char> fired;
    scheduler.schedule(0.0, [&] { fired.push_back('z'); });
    // Due two seconds before now, so it runs ahead of z, although z was scheduled first.
    scheduler.schedule(-2.0, [&] { fired.push_back('n'); });
    scheduler.schedule(1.0, [&] { fired.push_back('l'); });

    scheduler.advance(0.0);

    EXPECT_EQ(fired, (std::vector{'n', 'z'}));
    EXPECT_EQ(scheduler.now(), start);
    EXPECT_TRUE(scheduler.runNext());
    EXPECT_EQ(scheduler.now(), start + 1.0);
    EXPECT_FALSE(scheduler.runNext());
    EXPECT_EQ(scheduler.now(), start + 1.0);
}

TEST(ManualSchedulerTest, CancellingWithdrawsOnlyThatStepAndIsHarmlessLater)
{
    auto scheduler = std::make_unique<ManualScheduler>(start);
    int runs = 0;
    const Cancellation first = scheduler->schedule(1.0, [&runs] { runs += 1; });
    const Cancellation second = scheduler->schedule(1.0, [&runs] { runs += 10; });
    const Cancellation third = scheduler->schedule(2.0, [&runs] { runs += 100; });

    // A copy refers to the same step: cancelling through both withdraws one step, leaving two
    // pending.
    const Cancellation copy = second;
    copy.cancel();
    second.cancel();
    EXPECT_EQ(scheduler->pendingCount(), 2);

    scheduler->advance(1.0);
    first.cancel(); // already ran
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(scheduler->pendingCount(), 1);

    scheduler.reset();
    third.cancel(); // the scheduler is gone
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace vorlane

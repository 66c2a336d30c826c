#include "Playback/TaskStepScheduler.h"
#include "support/SampleValues.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using namespace std::chrono_literals;

using test::nan;
constexpr double infinity = std::numeric_limits<double>::infinity();

// Runs the event loop until `done` holds or `limit` has passed; true when done.
// It sleeps between events, so waiting costs no processor time.
bool runEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(limit); // also wakes the loop when nothing else happens
    while (!done() && deadline.isActive()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

// Lets every step due before a later sentinel step have its turn.
void runEventLoopFor(std::chrono::milliseconds span)
{
    bool reached = false;
    TaskStepScheduler().schedule(std::chrono::duration<double>(span).count(), [&reached] { reached = true; });
    ASSERT_TRUE(runEventLoopUntil([&reached] { return reached; }, span + 2s));
}

TEST(TaskStepSchedulerTest, IntervalIsClampedToWhatATimerCanWait)
{
    struct Case {
        double seconds;
        std::chrono::milliseconds expected;
    };
    const Case cases[] = {
        {nan, 0ms},
        {-infinity, 0ms},
        {-5.0, 0ms},
        {0.0, 0ms},
        {0.0001, 1ms}, // rounded up: a step never fires early
        {0.0015, 2ms},
        {3.0, 3000ms},
        {86'400.0, 86'400'000ms},
        {2'147'483.647, TaskStepScheduler::maximumInterval},
        {2'147'483.648, TaskStepScheduler::maximumInterval},
        {1e10, TaskStepScheduler::maximumInterval},
        {1e300, TaskStepScheduler::maximumInterval},
        {std::numeric_limits<double>::max(), TaskStepScheduler::maximumInterval},
        {infinity, TaskStepScheduler::maximumInterval},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TaskStepScheduler::interval(c.seconds), c.expected);
    }
}

TEST(TaskStepSchedulerTest, ImmediateStepsRunOnALaterTurnNeverInsideTheCall)
{
    for (const double seconds : {0.0, -1.0, nan, -infinity}) {
        SCOPED_TRACE(seconds);
        bool ran = false;
        TaskStepScheduler().schedule(seconds, [&ran] { ran = true; });
        EXPECT_FALSE(ran);
        EXPECT_TRUE(runEventLoopUntil([&ran] { return ran; }, 1s));
    }
}

TEST(TaskStepSchedulerTest, CancellingInTheSameTurnPreventsTheAction)
{
    TaskStepScheduler scheduler;
    for (const double seconds : {0.0, 0.005}) {
        SCOPED_TRACE(seconds);
        bool ran = false;
        scheduler.schedule(seconds, [&ran] { ran = true; }).cancel();
        runEventLoopFor(30ms);
        EXPECT_FALSE(ran);
    }
}

TEST(TaskStepSchedulerTest, CopiesOfAHandleWithdrawTheSameStep)
{
    TaskStepScheduler scheduler;
    int runs = 0;
    const Cancellation handle = scheduler.schedule(0.01, [&runs] { ++runs; });
    const Cancellation copy = handle;
    copy.cancel(); // the copy alone: the original handle's step goes
    runEventLoopFor(40ms);
    EXPECT_EQ(runs, 0);
    handle.cancel();
    copy.cancel();
    runEventLoopFor(20ms);
    EXPECT_EQ(runs, 0);
}

TEST(TaskStepSchedulerTest, ActionRunsOnceAndLaterCancelsDoNothing)
{
    TaskStepScheduler scheduler;
    int runs = 0;
    Cancellation handle;
    // Cancelling from inside its own expiry must neither crash nor run it again.
    handle = scheduler.schedule(0.0, [&runs, &handle] {
        ++runs;
        handle.cancel();
    });
    ASSERT_TRUE(runEventLoopUntil([&runs] { return runs > 0; }, 1s));
    handle.cancel();
    runEventLoopFor(20ms);
    EXPECT_EQ(runs, 1);
}

TEST(TaskStepSchedulerTest, DroppedHandleAndSchedulerLeaveTheStepPending)
{
    std::vector<int> order;
    {
        TaskStepScheduler scheduler;
        scheduler.schedule(0.03, [&order] { order.push_back(2); });
        scheduler.schedule(0.01, [&order] { order.push_back(1); });
    }
    EXPECT_TRUE(runEventLoopUntil([&order] { return order.size() == 2; }, 2s));
    EXPECT_EQ(order, (std::vector{1, 2}));
}

TEST(TaskStepSchedulerTest, HugeDelaysWaitInsteadOfOverflowingIntoAnImmediateRun)
{
    TaskStepScheduler scheduler;
    for (const double seconds : {2'147'483.648, 1e10, 1e300, infinity}) {
        SCOPED_TRACE(seconds);
        bool ran = false;
        const Cancellation handle = scheduler.schedule(seconds, [&ran] { ran = true; });
        runEventLoopFor(20ms);
        EXPECT_FALSE(ran);
        handle.cancel();
    }
}

TEST(TaskStepSchedulerTest, ThreeSecondStepFiresWithinMillisecondsOfThreeSeconds)
{
    QElapsedTimer elapsed;
    qint64 firedAfterNs = -1;
    elapsed.start();
    TaskStepScheduler().schedule(3.0, [&] { firedAfterNs = elapsed.nsecsElapsed(); });
    ASSERT_TRUE(runEventLoopUntil([&firedAfterNs] { return firedAfterNs >= 0; }, 5s));
    // A coarse timer may fire 5 % (150 ms) early or late; a precise one never
    // early and late by a few milliseconds. The upper bound leaves room for a
    // test machine busy with the rest of the suite.
    EXPECT_GE(firedAfterNs, 2'999'000'000);
    EXPECT_LE(firedAfterNs, 3'060'000'000);
}

} // namespace
} // namespace vorlane

/*
 * Drives NextTurn through the Qt event loop: requests only mark a run as pending, and
 * processEvents() delivers it. The run counter is read before and after that call, to tell a
 * deferred run from an immediate one. The tests need a QCoreApplication to exist.
 */
#include "Foundation/NextTurn.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

TEST(NextTurnTest, ABurstOfRequestsRunsOnceInTheNextTurn)
{
    QObject context;
    int runs = 0;
    NextTurn turn(&context, [&] { ++runs; });
    turn.request();
    turn.request();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(turn.isPending());
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(turn.isPending());
    // A request after the run queues a new one.
    turn.request();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 2);
}

TEST(NextTurnTest, WorkDoneInBetweenCancelsTheQueuedRun)
{
    QObject context;
    int runs = 0;
    NextTurn turn(&context, [&] { ++runs; });
    turn.request();
    // The event loop still turns afterwards, so a run that survived done() would be counted.
    turn.done();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

TEST(NextTurnTest, TheRunIsDroppedWithItsContext)
{
    // The counter lives outside the inner scope because the callback holds a reference to it and
    // it is read after the owner is gone.
    int runs = 0;
    {
        struct Owner : QObject {
            explicit Owner(int& runs) : turn(this, [&runs] { ++runs; }) {}
            NextTurn turn;
        };
        auto owner = std::make_unique<Owner>(runs);
        owner->turn.request();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace vorlane

#include "System/TerminationSignals.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>

namespace vorlane {
namespace {

TEST(TerminationSignalsTest, DeliversTermIntAndHupOnTheEventLoopInsteadOfEnding)
{
    TerminationSignals watch;
    ASSERT_TRUE(watch.isActive());
    QSignalSpy received(&watch, &TerminationSignals::received);

    // Without the handler, either signal would end this test program.
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_EQ(::raise(SIGTERM), 0);
    // The terminal that started the program closing is no crash either.
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_TRUE(received.isEmpty()); // never inside the handler
    for (int turn = 0; received.size() < 4 && turn < 100; ++turn) {
        received.wait(20);
    }
    ASSERT_EQ(received.size(), 4);
    EXPECT_EQ(received.at(0).at(0).toInt(), SIGTERM);
    EXPECT_EQ(received.at(1).at(0).toInt(), SIGINT);
    EXPECT_EQ(received.at(2).at(0).toInt(), SIGTERM);
    EXPECT_EQ(received.at(3).at(0).toInt(), SIGHUP);
}

TEST(TerminationSignalsTest, PutsTheEarlierHandlersBack)
{
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        TerminationSignals watch;
        struct sigaction during {};
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
    // A second object can take over once the first is gone.
    TerminationSignals again;
    EXPECT_TRUE(again.isActive());
}

} // namespace
} // namespace vorlane

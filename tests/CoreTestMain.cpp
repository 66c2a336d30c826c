#include <QCoreApplication>

#include <gtest/gtest.h>

// Core tests run with a QCoreApplication so that event-loop based services
// (timers, queued calls) behave as in the application.
int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

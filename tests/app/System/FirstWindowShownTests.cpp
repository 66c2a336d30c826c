#include "System/FirstWindowShown.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// What the first window does not need waits until it is on screen, runs once,
// and never for a window that was made but not shown.
TEST(FirstWindowShownTest, RunsOnceAfterTheFirstWindowIsOnScreen)
{
    int runs = 0;
    FirstWindowShown shown([&runs] { ++runs; });
    QLabel hidden(QStringLiteral("verborgen"));
    hidden.winId();
    QTest::qWait(20);
    EXPECT_EQ(runs, 0);

    QLabel first(QStringLiteral("Willkommen"));
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs > 0; }, 2000));

    QLabel second(QStringLiteral("Zweites"));
    second.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second));
    QTest::qWait(20);
    EXPECT_EQ(runs, 1);
}

// Gone before the window came: the work is dropped, nothing runs late.
TEST(FirstWindowShownTest, DropsItsWorkWhenItGoesFirst)
{
    int runs = 0;
    auto shown = std::make_unique<FirstWindowShown>([&runs] { ++runs; });
    QLabel first(QStringLiteral("Willkommen"));
    first.show();
    shown.reset();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    QTest::qWait(20);
    EXPECT_EQ(runs, 0);
}

} // namespace
} // namespace vorlane

#include "System/SleepGuard.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(SleepGuardOnX11Test, SuspendsTheScreenSaverOfTheApplicationsDisplay)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // Without a desktop on the bus the X server's screen saver extension is
    // the way left.
    SleepGuard guard(QDBusConnection(QStringLiteral("no-desktop")), suspendX11ScreenSaver);
    QSignalSpy settled(&guard, &SleepGuard::settled);
    guard.begin();
    EXPECT_EQ(settled.count(), 1);
    EXPECT_EQ(guard.method(), SleepGuard::Method::x11Suspend);
}

} // namespace
} // namespace vorlane

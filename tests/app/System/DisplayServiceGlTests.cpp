/*
 * Runs DisplayService against the real screens of an X11 session and compares its first display
 * with Qt's primary screen.
 */
#include "System/DisplayService.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(DisplayServiceOnX11Test, ListsTheServersScreenAsControlScreenWithItsPixels)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    DisplayService service;
    ASSERT_EQ(service.displays().size(), static_cast<size_t>(QGuiApplication::screens().size()));
    const Display& first = service.displays().front();
    EXPECT_TRUE(first.isControlScreen);
    EXPECT_TRUE(first.uuid.has_value());
    EXPECT_EQ(first.name, QGuiApplication::primaryScreen()->name());
    EXPECT_EQ(service.screen(first.id), QGuiApplication::primaryScreen());
    EXPECT_TRUE(service.isControlScreen(QGuiApplication::primaryScreen()));
    // QScreen reports its size in device-independent units, so the ratio turns it into pixels:
    // 1280 by 720 at 2.0 would be 2560 by 1440.
    const QSize pixels = QGuiApplication::primaryScreen()->size() * QGuiApplication::primaryScreen()->devicePixelRatio();
    EXPECT_EQ(service.pixelSize(first), (PixelSize{pixels.width(), pixels.height()}));
}

} // namespace
} // namespace vorlane

/*
 * Checks that Qt Quick really draws on the display in use: a red view of 64 by 48 is shown,
 * awaited until exposed, grabbed and read back at one pixel.
 */
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(GlTestHarness, RendersQtQuickOnTheTestServer)
{
    ASSERT_FALSE(QGuiApplication::screens().isEmpty());
    QQuickView view;
    view.setColor(QColor(255, 0, 0));
    view.resize(64, 48);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.grabWindow();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixelColor(10, 10), QColor(255, 0, 0));
}

} // namespace
} // namespace vorlane

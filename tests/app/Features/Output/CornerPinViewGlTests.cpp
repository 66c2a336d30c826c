#include "Features/Output/CornerPinView.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace vorlane {
namespace {

const QColor pinRed(255, 0, 0);
const QColor green(0, 255, 0);
const QColor pinBlue(0, 0, 255);
const QColor yellow(255, 255, 0);
const QColor pinBlack(0, 0, 0);

// A segment window whose content is a picture of four coloured quadrants: red
// top left, green top right, blue bottom right, yellow bottom left. The window's
// own colour is grey, so black can only come from the corner-pin view.
class CornerPinWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setColor(QColor(128, 128, 128));
        QQmlComponent component(window.engine());
        component.setData(R"(
            import QtQuick
            Item {
                Rectangle { width: parent.width / 2; height: parent.height / 2; color: "#ff0000" }
                Rectangle { x: parent.width / 2; width: parent.width / 2; height: parent.height / 2; color: "#00ff00" }
                Rectangle { x: parent.width / 2; y: parent.height / 2; width: parent.width / 2; height: parent.height / 2; color: "#0000ff" }
                Rectangle { y: parent.height / 2; width: parent.width / 2; height: parent.height / 2; color: "#ffff00" }
            })",
            QUrl());
        auto* picture = qobject_cast<QQuickItem*>(component.create());
        ASSERT_TRUE(picture) << component.errorString().toStdString();
        view = new CornerPinView(picture, window.contentItem());
        window.resize(1280, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    QImage grab() { return window.grabWindow(); }

    // The colour at a point given as a share of the window's size.
    static QColor at(const QImage& image, double x, double y)
    {
        return image.pixelColor(int(std::floor(x * image.width())), int(std::floor(y * image.height())));
    }

    QQuickView window;
    CornerPinView* view = nullptr;
};

TEST_F(CornerPinWindow, DrawsThePictureUnchangedWithTheIdentityPin)
{
    const QImage image = grab();
    ASSERT_EQ(image.size(), QSize(1280, 720));
    EXPECT_EQ(image.pixelColor(0, 0), pinRed);
    EXPECT_EQ(image.pixelColor(1279, 0), green);
    EXPECT_EQ(image.pixelColor(1279, 719), pinBlue);
    EXPECT_EQ(image.pixelColor(0, 719), yellow);
    EXPECT_EQ(image.pixelColor(639, 359), pinRed);
    EXPECT_EQ(image.pixelColor(640, 360), pinBlue);
}

TEST_F(CornerPinWindow, ShrinksThePictureIntoAnInsetPinWithBlackAround)
{
    view->setCornerPin(CornerPin{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
    const QImage image = grab();
    const double d = 0.005; // a few pixels either side of an edge
    const struct {
        double x;
        double y;
        double inwardX;
        double inwardY;
        QColor colour;
    } corners[] = {
        {0.1, 0.1, 1, 1, pinRed},
        {0.9, 0.1, -1, 1, green},
        {0.9, 0.9, -1, -1, pinBlue},
        {0.1, 0.9, 1, -1, yellow},
    };
    for (const auto& c : corners) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(at(image, c.x + c.inwardX * d, c.y + c.inwardY * d), c.colour);
        EXPECT_EQ(at(image, c.x - c.inwardX * d, c.y + c.inwardY * d), pinBlack);
        EXPECT_EQ(at(image, c.x + c.inwardX * d, c.y - c.inwardY * d), pinBlack);
    }
    EXPECT_EQ(at(image, 0.01, 0.01), pinBlack);
    EXPECT_EQ(at(image, 0.5 - d, 0.5 - d), pinRed);
    EXPECT_EQ(at(image, 0.5 + d, 0.5 + d), pinBlue);
}

TEST_F(CornerPinWindow, NarrowsTheBottomEdgeToAKeystonePin)
{
    const CornerPin keystone{{0, 0}, {1, 0}, {0.8, 1}, {0.2, 1}};
    view->setCornerPin(keystone);
    const QImage image = grab();
    const double d = 0.005;
    EXPECT_EQ(at(image, 0.2 + d, 1 - d), yellow);
    EXPECT_EQ(at(image, 0.2 - d, 1 - d), pinBlack);
    EXPECT_EQ(at(image, 0.8 - d, 1 - d), pinBlue);
    EXPECT_EQ(at(image, 0.8 + d, 1 - d), pinBlack);
    EXPECT_EQ(at(image, d, d), pinRed);
    EXPECT_EQ(at(image, 1 - d, d), green);

    // The picture's middle line lies where the projective map puts it (at 62.5 %
    // of the height here), not halfway down as an affine warp would have it.
    const Point above = *keystone.homography()->apply(0.25, 0.48);
    const Point below = *keystone.homography()->apply(0.25, 0.52);
    EXPECT_EQ(at(image, above.x, above.y), pinRed);
    EXPECT_EQ(at(image, below.x, below.y), yellow);
    EXPECT_EQ(at(image, 0.3, 0.55), pinRed);
}

TEST_F(CornerPinWindow, DrawsUnusablePinsUnwarped)
{
    const CornerPin pins[] = {
        {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, // crossed
        {{0, 0}, {1, 0}, {1, 0.09}, {0, 0.09}}, // too small
    };
    for (const CornerPin& pin : pins) {
        view->setCornerPin(CornerPin{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
        view->setCornerPin(pin);
        const QImage image = grab();
        EXPECT_EQ(image.pixelColor(0, 0), pinRed);
        EXPECT_EQ(image.pixelColor(1279, 719), pinBlue);
        EXPECT_EQ(image.pixelColor(0, 719), yellow);
    }
}

TEST_F(CornerPinWindow, FollowsAResizeOfTheWindowAtOnce)
{
    view->setCornerPin(CornerPin{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}});
    grab();
    window.resize(800, 600);
    // The X server confirms the new size a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.contentItem()->size() == QSizeF(800, 600); }));
    const QImage image = grab();
    ASSERT_EQ(image.size(), QSize(800, 600));
    EXPECT_EQ(image.pixelColor(84, 64), pinRed);
    EXPECT_EQ(image.pixelColor(76, 64), pinBlack);
    EXPECT_EQ(image.pixelColor(715, 535), pinBlue);
    EXPECT_EQ(image.pixelColor(724, 535), pinBlack);
}

} // namespace
} // namespace vorlane

/*
 * Renders the soft-edge mask over a white window and reads pixels back from grabWindow(), so a
 * pixel's brightness divided by 255 is the mask's value there. A mask reaches the view through the
 * OutputPresentation it was given, and the next grab has to show it. The fixture builds window and
 * view in C++; the last test creates the view from QML and hands it the presentation as a
 * property.
 */
#include "Features/Output/SoftEdgeMaskView.h"

#include "App/QmlModule.h"
#include "Features/Output/OutputPresentation.h"

#include <QImage>
#include <QQmlComponent>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// A 1920 × 1080 window showing a white picture under a soft-edge mask view.
class SoftEdgeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setColor(Qt::white);
        mask = new SoftEdgeMaskView(window.contentItem());
        mask->setSize(QSizeF(1920, 1080));
        mask->setPresentation(&presentation);
        window.resize(1920, 1080);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The brightness of a white picture under the mask at a pixel.
    static int brightness(const QImage& image, int x, int y) { return image.pixelColor(x, y).green(); }

    QQuickView window;
    OutputPresentation presentation{nullptr};
    SoftEdgeMaskView* mask = nullptr;
};

TEST_F(SoftEdgeWindow, RampsTheLeftOverlapFromBlackToClear)
{
    const SoftEdgeMask left{EdgeOverlap{0.2, 0, 0, 0}, SoftEdge{2.0, 2.2}};
    presentation.setSoftEdgeMask(left);
    const QImage image = window.grabWindow();
    ASSERT_EQ(image.size(), QSize(1920, 1080));

    // The band is 0.2 × 1920 = 384 pixels wide, so pixel 0 is its dark end.
    EXPECT_LE(brightness(image, 0, 540), 2);
    // A quarter into the 384-pixel band: the mask's value at 0.25 is 0.388602.
    EXPECT_NEAR(brightness(image, 96, 540), 99, 3);
    EXPECT_NEAR(brightness(image, 192, 540), 186, 3);
    // Pixel 383 is the last of the band and 384 the first beyond it. The rows 0 and 1079 show as
    // well that the top and bottom edges stay clear.
    EXPECT_GE(brightness(image, 383, 0), 252);
    EXPECT_EQ(brightness(image, 384, 1079), 255);
    EXPECT_EQ(brightness(image, 1919, 540), 255);
    EXPECT_EQ(image.pixelColor(96, 540).red(), image.pixelColor(96, 540).blue()); // darkened, not tinted
}

TEST_F(SoftEdgeWindow, FollowsTheMaskValueOnEveryEdgeAndMultipliesInCorners)
{
    const SoftEdgeMask masks[] = {
        {EdgeOverlap{0.2, 0.2, 0, 0}, SoftEdge{2.0, 2.2}},
        {EdgeOverlap{0, 0, 0.25, 0.1}, SoftEdge{1.0, 1.0}},
        {EdgeOverlap{0.15, 0.3, 0.15, 0.3}, SoftEdge{3.5, 2.8}},
    };
    const QPoint points[] = {{96, 54}, {96, 540}, {960, 54}, {1900, 1070}, {1800, 540}, {960, 1050}, {300, 300}};
    // Inside this loop, mask is the value under test and hides the fixture's view of the same
    // name.
    for (const SoftEdgeMask& mask : masks) {
        presentation.setSoftEdgeMask(mask);
        const QImage image = window.grabWindow();
        for (const QPoint& p : points) {
            SCOPED_TRACE(testing::Message() << mask.overlap.left << "/" << mask.overlap.top << " at " << p.x() << ", "
                                            << p.y());
            // The mask is evaluated at the pixel's centre in 0 to 1 coordinates: pixel 96 gives
            // 96.5 / 1920 ≈ 0.0503.
            const double value = mask.value((p.x() + 0.5) / 1920.0, (p.y() + 0.5) / 1080.0);
            EXPECT_NEAR(brightness(image, p.x(), p.y()), 255 * value, 3);
        }
    }
}

TEST_F(SoftEdgeWindow, DrawsNothingWithoutOverlapOrWithoutMask)
{
    const std::optional<SoftEdgeMask> masks[] = {SoftEdgeMask{EdgeOverlap::zero, SoftEdge{}}, std::nullopt};
    for (const auto& mask : masks) {
        // Each round first draws a mask with all four bands, so a ramp left over from it would
        // darken the probes below, which all lie inside those bands.
        presentation.setSoftEdgeMask(SoftEdgeMask{EdgeOverlap{0.2, 0.2, 0.2, 0.2}, SoftEdge{}});
        window.grabWindow();
        presentation.setSoftEdgeMask(mask);
        const QImage image = window.grabWindow();
        for (const QPoint p : {QPoint(0, 0), QPoint(100, 540), QPoint(1919, 1079), QPoint(960, 1)}) {
            EXPECT_EQ(image.pixelColor(p), QColor(Qt::white));
        }
    }
}

TEST_F(SoftEdgeWindow, StretchesTheRampsWithTheView)
{
    presentation.setSoftEdgeMask(SoftEdgeMask{EdgeOverlap{0.2, 0, 0, 0}, SoftEdge{2.0, 2.2}});
    window.grabWindow();
    // The mask stays the same and the view alone shrinks. The band becomes 0.2 × 960 = 192 pixels,
    // so its quarter point moves from 96 to 48 and pixel 192 is the first clear one.
    mask->setSize(QSizeF(960, 1080));
    const QImage image = window.grabWindow();
    EXPECT_NEAR(brightness(image, 48, 540), 99, 3);
    EXPECT_EQ(brightness(image, 192, 540), 255);
}

TEST(SoftEdgeMaskViewQml, DrawsTheMaskOfThePresentationItIsGiven)
{
    OutputPresentation presentation(nullptr);
    presentation.setSoftEdgeMask(SoftEdgeMask{EdgeOverlap{0.5, 0, 0, 0}, SoftEdge{1.0, 1.0}});
    QQuickView window;
    window.setColor(Qt::white);
    QQmlComponent component(window.engine());
    component.setData(R"(
        import QtQuick
        import Vorlane
        Item {
            id: root
            required property OutputPresentation presentation
            SoftEdgeMaskView { anchors.fill: parent; presentation: root.presentation }
        })",
        qmlModuleUrl(u"Features/Output/Probe.qml"));
    auto* root = qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("presentation"), QVariant::fromValue(&presentation)}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    // This sets the visual parent, which puts the item into the window's scene but does not own
    // it; hence the delete at the end.
    root->setParentItem(window.contentItem());
    root->setSize(QSizeF(400, 300));
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A linear curve without gamma: half brightness halfway across the band.
    const QImage image = window.grabWindow();
    EXPECT_NEAR(image.pixelColor(100, 150).green(), 128, 3);
    // The band is 0.5 × 400 = 200 pixels wide, so pixel 300 lies beyond it.
    EXPECT_EQ(image.pixelColor(300, 150).green(), 255);
    delete root;
}

} // namespace
} // namespace vorlane

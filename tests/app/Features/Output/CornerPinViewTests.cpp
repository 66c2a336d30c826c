/*
 * Exercises a view that warps its content item so that the four corners land on the corners of a
 * pin given in fractions of the view's size. Apart from the ownership test, each test puts the
 * view into a parent item, sets pins or resizes the parent, and looks where content points land.
 * Results are read straight after each call, with no event loop running, so an update that came
 * later would fail.
 */
#include "Features/Output/CornerPinView.h"

#include <QPointer>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace vorlane {
namespace {

constexpr CornerPin insetPin{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
constexpr CornerPin keystonePin{{0, 0}, {1, 0}, {0.8, 1}, {0.2, 1}};
constexpr CornerPin skewedPin{{0.05, 0.2}, {0.95, 0}, {0.7, 0.9}, {0.1, 1}};
// The top edge runs from (0, 0) to (1, 1) and the bottom edge from (1, 0) to (0, 1), so they cross
// at (0.5, 0.5) and enclose no proper quadrilateral.
constexpr CornerPin crossedPin{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
constexpr CornerPin tooSmallPin{{0, 0}, {1, 0}, {1, 0.09}, {0, 0.09}};

// A parent standing in for a window's content item, with the view filling it.
struct Fixture {
    QQuickItem window;
    QQuickItem* content = new QQuickItem;
    CornerPinView* view = new CornerPinView(content, &window);

    explicit Fixture(QSizeF size) { window.setSize(size); }
    // Runs before the members are destroyed, so the view goes while window still exists. The
    // content goes with the view and must not be deleted here.
    ~Fixture() { delete view; }

    // Where the content's point lands in the view, through the item's real
    // transform chain.
    QPointF shown(QPointF point) const { return content->mapToItem(view, point); }
};

void expectNear(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
}

// The pin's corners in pixels of a view of that size, topLeft first.
std::array<QPointF, 4> pinCorners(const CornerPin& pin, QSizeF size)
{
    std::array<QPointF, 4> corners;
    for (int i = 0; i < 4; ++i) {
        corners[i] = QPointF(pin.corner(i).x * size.width(), pin.corner(i).y * size.height());
    }
    return corners;
}

std::array<QPointF, 4> contentCorners(QSizeF size)
{
    // Same clockwise order as the pin's corners, so an index means the same corner in both arrays.
    return {QPointF(0, 0), QPointF(size.width(), 0), QPointF(size.width(), size.height()), QPointF(0, size.height())};
}

TEST(CornerPinViewTest, FillsItsParentAndKeepsTheContentAtItsSize)
{
    Fixture fixture(QSizeF(800, 600));
    EXPECT_EQ(fixture.view->size(), QSizeF(800, 600));
    EXPECT_EQ(fixture.content->size(), QSizeF(800, 600));
    EXPECT_EQ(fixture.content->parentItem(), fixture.view);

    fixture.window.setSize(QSizeF(1920, 1080));
    EXPECT_EQ(fixture.view->size(), QSizeF(1920, 1080));
    EXPECT_EQ(fixture.content->size(), QSizeF(1920, 1080));
}

TEST(CornerPinViewTest, TakesTheContentWithIt)
{
    QPointer<QQuickItem> content = new QQuickItem;
    delete new CornerPinView(content);
    EXPECT_TRUE(content.isNull());
}

TEST(CornerPinViewTest, PutsTheContentCornersOnThePinCorners)
{
    const struct {
        const char* name;
        CornerPin pin;
    } cases[] = {{"inset", insetPin}, {"keystone", keystonePin}, {"skewed", skewedPin}};
    const QSizeF size(1920, 1080);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture(size);
        EXPECT_TRUE(fixture.view->setCornerPin(c.pin));
        const auto expected = pinCorners(c.pin, size);
        const auto corners = contentCorners(size);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            expectNear(fixture.view->contentTransform().map(corners[i]), expected[i]);
            // The check above reads the computed matrix, this one the item's real transform, so a
            // matrix that is right but not applied still fails.
            expectNear(fixture.shown(corners[i]), expected[i]);
        }
        // Inside the picture the warp is projective, not merely through the corners.
        const std::optional<Point> middle = c.pin.homography()->apply(0.5, 0.5);
        // The keystone shows the difference: its diagonals meet at (0.5, 0.625), so the middle
        // lands at y 675, while averaging the corners would give 540.
        expectNear(fixture.shown(QPointF(960, 540)), QPointF(middle->x * 1920, middle->y * 1080));
    }
}

TEST(CornerPinViewTest, LeavesTheContentUnwarpedForUnusableOrIdentityPins)
{
    const struct {
        const char* name;
        CornerPin pin;
    } cases[] = {{"identity", CornerPin::identity}, {"crossed", crossedPin}, {"too small", tooSmallPin}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture(QSizeF(800, 600));
        // Starting from a real warp proves that the next pin clears it: a left-over inset would
        // put the point checked below at (576, 432).
        fixture.view->setCornerPin(insetPin);
        fixture.view->setCornerPin(c.pin);
        EXPECT_TRUE(fixture.view->contentTransform().isIdentity());
        fixture.window.setSize(QSizeF(640, 480));
        EXPECT_TRUE(fixture.view->contentTransform().isIdentity());
        expectNear(fixture.shown(QPointF(640, 480)), QPointF(640, 480));
    }
}

TEST(CornerPinViewTest, FollowsResizesAtOnce)
{
    Fixture fixture(QSizeF(800, 600));
    fixture.view->setCornerPin(keystonePin);
    fixture.window.setSize(QSizeF(1920, 1080));
    const auto expected = pinCorners(keystonePin, QSizeF(1920, 1080));
    expectNear(fixture.shown(QPointF(1920, 1080)), expected[2]);
    expectNear(fixture.shown(QPointF(0, 1080)), expected[3]);
}

TEST(CornerPinViewTest, StaysUnwarpedWithoutSizeUntilItGetsOne)
{
    Fixture fixture(QSizeF(0, 0));
    fixture.view->setCornerPin(insetPin);
    // Without a size all four pin corners fall on one point, so there is no warp yet. The pin is
    // kept, and at 100 × 100 its first corner gives (10, 10).
    EXPECT_TRUE(fixture.view->contentTransform().isIdentity());
    fixture.window.setSize(QSizeF(100, 100));
    expectNear(fixture.shown(QPointF(0, 0)), QPointF(10, 10));
}

TEST(CornerPinViewTest, TakesOnlyADifferentPin)
{
    Fixture fixture(QSizeF(800, 600));
    // A new view already holds the identity pin, so setting it is no change.
    EXPECT_FALSE(fixture.view->setCornerPin(CornerPin::identity));
    EXPECT_TRUE(fixture.view->setCornerPin(insetPin));
    EXPECT_FALSE(fixture.view->setCornerPin(insetPin));
    EXPECT_EQ(fixture.view->cornerPin(), insetPin);
}

} // namespace
} // namespace vorlane

/*
 * Checks the 3×3 projective maps that carry the unit square, or a picture measured in pixels, onto
 * four pinned corners. The nine values are stored row by row, so indices 6 to 8 form the row that
 * yields the divisor w, and applying a map gives no point where w is not positive. Expected
 * positions come from the corners themselves and from a separate construction of the centre, not
 * from the code under test. The later tests carry the same pins into pixel space with either y
 * direction and a movable origin.
 */
#include "Model/CornerPin.h"
#include "Model/Homography.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vorlane {
namespace {

constexpr double tolerance = 1e-12;

// The assertion leaves only this helper, which is enough to keep an empty result from being
// dereferenced; the calling test goes on. Pixel tests pass a wider limit because their coordinates
// are about a thousand times larger.
void expectNear(std::optional<Point> actual, Point expected, double within = tolerance)
{
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->x, expected.x, within);
    EXPECT_NEAR(actual->y, expected.y, within);
}

// Where the diagonals TL–BR and TR–BL meet: a projective map keeps lines, so the
// centre of the square must land there.
Point diagonalCrossing(const CornerPin& pin)
{
    const RelativePoint p = pin.topLeft;
    const RelativePoint q = pin.topRight;
    const double rx = pin.bottomRight.x - p.x;
    const double ry = pin.bottomRight.y - p.y;
    const double sx = pin.bottomLeft.x - q.x;
    const double sy = pin.bottomLeft.y - q.y;
    // Solves p + t·r = q + u·s for t by taking the cross product with s, which removes u. The
    // divisor is 0 only if the diagonals are parallel. For the first pin t = 0.6875 / 1.22 ≈
    // 0.564, which puts the centre near (0.494, 0.529) instead of at the mean of the corners.
    const double t = ((q.x - p.x) * sy - (q.y - p.y) * sx) / (rx * sy - ry * sx);
    return Point{p.x + t * rx, p.y + t * ry};
}

const CornerPin asymmetricPins[] = {
    {{0.1, 0.05}, {0.95, 0.2}, {0.8, 0.9}, {0.05, 0.85}},
    {{0.0, 0.0}, {1.0, 0.0}, {0.7, 0.8}, {0.2, 1.0}},
    {{0.3, 0.1}, {0.9, 0.0}, {1.0, 1.0}, {0.0, 0.6}},
};

TEST(HomographyTest, PinsMapTheUnitSquareOntoTheirCorners)
{
    for (const CornerPin& pin : asymmetricPins) {
        SCOPED_TRACE(::testing::Message() << pin.topLeft.x << ", " << pin.topRight.y << ", " << pin.bottomRight.x);
        // Must come before the dereference below, since an unusable pin has no homography to give.
        ASSERT_EQ(pin.problem(), std::nullopt);
        const Homography homography = *pin.homography();
        EXPECT_NE(homography.values[6], 0.0); // really projective
        expectNear(homography.apply(0, 0), Point{pin.topLeft.x, pin.topLeft.y});
        expectNear(homography.apply(1, 0), Point{pin.topRight.x, pin.topRight.y});
        expectNear(homography.apply(1, 1), Point{pin.bottomRight.x, pin.bottomRight.y});
        expectNear(homography.apply(0, 1), Point{pin.bottomLeft.x, pin.bottomLeft.y});
        // Four corners alone would not expose a wrong interior, so the centre is compared as a
        // fifth point.
        expectNear(homography.apply(0.5, 0.5), diagonalCrossing(pin));
    }
}

TEST(HomographyTest, ParallelogramHasNoPerspectiveTerms)
{
    // Binary fractions, so that the opposite sides are exactly parallel.
    const CornerPin parallelogram{{0.125, 0.25}, {0.75, 0.125}, {0.875, 0.625}, {0.25, 0.75}};
    const Homography homography = *parallelogram.homography();
    // Exact comparison is intended: both corner pairs sum to (1, 0.875) without rounding, so the
    // perspective terms cancel to a true 0. Half that sum is the expected centre (0.5, 0.4375).
    EXPECT_EQ(homography.values[6], 0.0);
    EXPECT_EQ(homography.values[7], 0.0);
    EXPECT_EQ(homography.values[8], 1.0);
    expectNear(homography.apply(1, 1), Point{0.875, 0.625});
    expectNear(homography.apply(0.5, 0.5), Point{0.5, 0.4375});
}

TEST(HomographyTest, DegenerateTargetFallsBackToAffineInsteadOfDividingByZero)
{
    // The last three points on one line make the determinant 0.
    const Homography homography = Homography::squareTo({RelativePoint{0, 0}, {1, 0}, {0.5, 0.5}, {0, 1}});
    // The points (1, 0), (0.5, 0.5) and (0, 1) all satisfy x + y = 1. An unguarded division by
    // their determinant would leave infinities or NaN in the values.
    for (const double value : homography.values) {
        EXPECT_TRUE(std::isfinite(value));
    }
    EXPECT_EQ(homography.values[6], 0.0);
    EXPECT_EQ(homography.values[7], 0.0);
}

TEST(HomographyTest, AfterAppliesTheOtherFirst)
{
    // The argument acts first: (1, 1) moves to (2, 3) and then scales to (4, 9). The other order
    // scales to (2, 3) and then moves to (3, 5).
    const Homography moveThenScale = Homography::scale(2, 3).after(Homography::translation(1, 2));
    expectNear(moveThenScale.apply(1, 1), Point{4, 9});
    const Homography scaleThenMove = Homography::translation(1, 2).after(Homography::scale(2, 3));
    expectNear(scaleThenMove.apply(1, 1), Point{3, 5});
    EXPECT_EQ(Homography::identity.after(scaleThenMove), scaleThenMove);
}

TEST(HomographyTest, PointsOnOrBehindTheHorizonHaveNoImage)
{
    // w = 1 − x
    const Homography projection{{1, 0, 0, 0, 1, 0, -1, 0, 1}};
    // At x = 0.5 the divisor is 0.5, so (0.5, 0.25) becomes (1, 0.5). At x = 1 it is 0 and at x =
    // 2 it is −1, where dividing would still give a finite but mirrored point. A NaN must be
    // refused as well.
    expectNear(projection.apply(0.5, 0.25), Point{1.0, 0.5});
    EXPECT_EQ(projection.apply(1, 0), std::nullopt);
    EXPECT_EQ(projection.apply(2, 0), std::nullopt);
    EXPECT_EQ(projection.apply(std::nan(""), 0), std::nullopt);
}

TEST(HomographyTest, InPixelsWithYDownFromTheTopLeft)
{
    // The layout of a Qt Quick item: y down, transform anchored at the top left.
    const double width = 1920;
    const double height = 1080;
    for (const CornerPin& pin : asymmetricPins) {
        const Homography pixels = pin.homography()->inPixels(width, height, false, Point{0, 0});
        expectNear(pixels.apply(0, 0), Point{pin.topLeft.x * width, pin.topLeft.y * height}, 1e-9);
        expectNear(pixels.apply(width, 0), Point{pin.topRight.x * width, pin.topRight.y * height}, 1e-9);
        expectNear(pixels.apply(width, height), Point{pin.bottomRight.x * width, pin.bottomRight.y * height}, 1e-9);
        expectNear(pixels.apply(0, height), Point{pin.bottomLeft.x * width, pin.bottomLeft.y * height}, 1e-9);
        const Point centre = diagonalCrossing(pin);
        expectNear(pixels.apply(width / 2, height / 2), Point{centre.x * width, centre.y * height}, 1e-9);
    }
}

TEST(HomographyTest, InPixelsWithYUpFlipsAndOriginShifts)
{
    const double width = 800;
    const double height = 600;
    const CornerPin& pin = asymmetricPins[0];
    // y up: the picture's top-left corner is the pixel (0, height).
    const Homography up = pin.homography()->inPixels(width, height, true, Point{0, 0});
    // Only the vertical axis turns, on the way in and on the way out: the input (0, height) is the
    // top-left corner, and the pinned y is subtracted from the height.
    expectNear(up.apply(0, height), Point{pin.topLeft.x * width, height - pin.topLeft.y * height}, 1e-9);
    expectNear(up.apply(width, 0), Point{pin.bottomRight.x * width, height - pin.bottomRight.y * height}, 1e-9);

    // Measured from an anchor at the centre, the same correction maps p − o to R(p) − o.
    const Point origin{400, 300};
    const Homography down = pin.homography()->inPixels(width, height, false, Point{0, 0});
    const Homography anchored = pin.homography()->inPixels(width, height, false, origin);
    for (const Point p : {Point{0, 0}, Point{800, 0}, Point{123, 456}}) {
        const Point absolute = *down.apply(p.x, p.y);
        // Input and output both shift by the origin, so (0, 0) is passed as (−400, −300) and its
        // image is compared after the same subtraction. (123, 456) covers a point that is neither
        // a corner nor the centre.
        expectNear(anchored.apply(p.x - origin.x, p.y - origin.y), Point{absolute.x - origin.x, absolute.y - origin.y}, 1e-9);
    }
}

} // namespace
} // namespace vorlane

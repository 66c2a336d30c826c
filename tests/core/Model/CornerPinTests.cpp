/*
 * Checks when four corners form a usable picture area, and what depends on that. The problem found
 * decides both validity and whether a homography exists, while area, access by index and the file
 * form also work for pins that are not usable. Points are fractions of the device with y growing
 * downwards.
 */
#include "Model/CornerPin.h"

#include "support/JsonTestSupport.h"
#include "support/SampleValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using Problem = CornerPin::Problem;

using test::nan;

// Takes the corners clockwise from the top left, which is also the order of the indices.
CornerPin pin(RelativePoint topLeft, RelativePoint topRight, RelativePoint bottomRight, RelativePoint bottomLeft)
{
    return CornerPin{topLeft, topRight, bottomRight, bottomLeft};
}

TEST(CornerPinTest, IdentityIsUsableWithFullArea)
{
    EXPECT_TRUE(CornerPin::identity.isIdentity());
    EXPECT_EQ(CornerPin::identity.problem(), std::nullopt);
    EXPECT_EQ(CornerPin::identity.area(), 1.0);
    EXPECT_EQ(CornerPin::identity.homography(), Homography::identity);
    // The identity test is exact: a difference of 1e-12 is enough to fail it, although the bounds
    // check would tolerate it.
    EXPECT_FALSE(pin({0, 0}, {1, 0}, {1, 1}, {0, 1 - 1e-12}).isIdentity());
}

TEST(CornerPinTest, ProblemsInTheirOrder)
{
    struct Case {
        const char* name;
        CornerPin pin;
        std::optional<Problem> problem;
    };
    // Bounds are tolerated up to a small excess: 5e-10 passes and 2e-9 does not. NaN must count as
    // out of bounds, although every ordered comparison with it is false. Where several problems
    // apply, the earlier one is reported: the small mirrored square has an area of 0.04, below the
    // minimum of 0.1, but is called mirrored.
    const Case cases[] = {
        {"within tolerance", pin({0, 0}, {1.0000000005, 0}, {1, 1}, {-0.0000000005, 1}), std::nullopt},
        {"beyond tolerance", pin({0, 0}, {1.000000002, 0}, {1, 1}, {0, 1}), Problem::outOfBounds},
        {"negative", pin({0, -0.01}, {1, 0}, {1, 1}, {0, 1}), Problem::outOfBounds},
        {"NaN", pin({0, 0}, {1, 0}, {nan, 1}, {0, 1}), Problem::outOfBounds},
        {"top and bottom cross", pin({0, 0}, {1, 1}, {1, 0}, {0, 1}), Problem::crossed},
        {"left and right cross", pin({1, 0}, {0, 0}, {1, 1}, {0, 1}), Problem::crossed},
        {"mirrored, not crossed", pin({1, 0}, {0, 0}, {0, 1}, {1, 1}), Problem::mirrored},
        {"upside down", pin({0, 1}, {1, 1}, {1, 0}, {0, 0}), Problem::mirrored},
        {"three corners on a line", pin({0, 0}, {1, 0}, {0.5, 0.5}, {0, 1}), Problem::concave},
        {"dent", pin({0, 0}, {1, 0}, {0.3, 0.3}, {0, 1}), Problem::concave},
        {"two corners on one spot", pin({0, 0}, {1, 0}, {1, 0}, {0, 1}), Problem::concave},
        {"band of exactly the minimum", pin({0, 0}, {1, 0}, {1, 0.1}, {0, 0.1}), std::nullopt},
        {"band just below", pin({0, 0}, {1, 0}, {1, 0.09}, {0, 0.09}), Problem::tooSmall},
        {"small and mirrored", pin({0.2, 0}, {0, 0}, {0, 0.2}, {0.2, 0.2}), Problem::mirrored},
        {"keystone", pin({0.1, 0.05}, {0.95, 0}, {1, 1}, {0, 0.9}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.pin.problem(), c.problem);
        EXPECT_EQ(c.pin.isValid(), !c.problem.has_value());
        // A homography is given exactly for the pins without a problem, so callers can rely on
        // either check.
        EXPECT_EQ(c.pin.homography().has_value(), !c.problem.has_value());
    }
}

TEST(CornerPinTest, AreaOfAQuadrilateral)
{
    // The comparison allows a few rounding steps, because 0.1 has no exact binary form.
    EXPECT_DOUBLE_EQ(pin({0, 0}, {1, 0}, {1, 0.1}, {0, 0.1}).area(), 0.1);
    // Trapezoid with parallel sides 1 and 0.5 and height 1.
    EXPECT_DOUBLE_EQ(pin({0.25, 0}, {0.75, 0}, {1, 1}, {0, 1}).area(), 0.75);
    // The sign of the winding does not matter.
    EXPECT_DOUBLE_EQ(pin({1, 0}, {0, 0}, {0, 1}, {1, 1}).area(), 1.0);
}

TEST(CornerPinTest, CornersByIndexFollowTheClockwiseOrder)
{
    CornerPin edited = CornerPin::identity;
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(edited.corner(index), edited.corners()[static_cast<size_t>(index)]);
    }
    edited.setCorner(2, {0.9, 0.8});
    EXPECT_EQ(edited.bottomRight, (RelativePoint{0.9, 0.8}));
    const CornerPin before = edited;
    // An index outside 0 to 3 is ignored, so the pin must equal its copy.
    edited.setCorner(4, {0.5, 0.5});
    edited.setCorner(-1, {0.5, 0.5});
    EXPECT_EQ(edited, before);
}

TEST(CornerPinTest, FileFormKeepsUnusablePins)
{
    // This pin is crossed and also leaves the unit square at 1.5. Reading must return it
    // unchanged, since decoding does not check whether a pin is usable.
    const CornerPin crossed = pin({0, 0}, {1, 1}, {1, 0}, {0, 1.5});
    const QJsonObject written = test::written(crossed).toObject();
    // QJsonObject returns its keys sorted, hence not the clockwise order.
    EXPECT_EQ(written.keys(), (QStringList{"bottomLeft", "bottomRight", "topLeft", "topRight"}));
    EXPECT_EQ(decodeCornerPin(JsonReader(written)), crossed);

    QJsonObject missing = written;
    // A missing corner fails the reading instead of being filled from the identity.
    missing.remove(QStringLiteral("bottomLeft"));
    EXPECT_EQ(test::decodingFailure(missing, decodeCornerPin), DecodingError::Kind::keyNotFound);
}

} // namespace
} // namespace vorlane

/*
 * Pins down rectangle and pixel-rounding arithmetic at its edges: containment, equality,
 * standardizing, the JSON form and conversion to 64-bit pixels. The rectangle tests treat a stored
 * value and the area it covers as two things, so containment looks through a flip while equality
 * does not. NaN and infinity run through several tests, because each operation answers them
 * differently: refusal, inequality, an encoding error or a clamped number.
 */
#include "Model/Geometry.h"

#include "support/JsonTestSupport.h"
#include "support/SampleValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

using test::nan;
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(RectTest, ContainsIsExactWithEdgesIncludedAndRefusesNaN)
{
    const Rect unit{0, 0, 1, 1};
    struct Case {
        Rect inner;
        bool contained;
    };
    // The limits have no tolerance: 0.6 + 0.5 = 1.1 passes the right edge, and an excess of 1e-10
    // is refused too.
    const Case cases[] = {
        {{0, 0, 1, 1}, true},
        {{0.5, 0, 0.5, 1}, true},
        {{0.6, 0, 0.5, 1}, false},
        {{0, 0, 1, 1.0000000001}, false},
        {{1, 0, -0.5, 1}, true}, // flipped: (0.5, 0, 0.5, 1)
        {{0, 0, nan, 1}, false},
        {{nan, 0, 0.5, 0.5}, false},
        {{0, 0, inf, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.inner.x << ", " << c.inner.y << ", " << c.inner.width << ", " << c.inner.height);
        EXPECT_EQ(unit.contains(c.inner), c.contained);
    }
    // A NaN side on the outer rectangle must refuse even an empty inner one.
    EXPECT_FALSE((Rect{0, 0, nan, 1}).contains(Rect{0, 0, 0, 0}));
}

TEST(RectTest, EqualityIsExact)
{
    EXPECT_EQ((Rect{0.1, 0.2, 0.3, 0.4}), (Rect{0.1, 0.2, 0.3, 0.4}));
    EXPECT_NE((Rect{0, 0, 1, 1}), (Rect{0, 0, 1, 1 + 1e-15}));
    // NaN differs from itself, so a rectangle holding one is unequal to its own copy.
    EXPECT_NE((Rect{0, 0, nan, 1}), (Rect{0, 0, nan, 1}));
    // A flipped rectangle covers the same area but is a different stored value.
    EXPECT_NE((Rect{1, 0, -1, 1}), (Rect{0, 0, 1, 1}));
    EXPECT_EQ((Rect{1, 0, -1, 1}).standardized(), (Rect{0, 0, 1, 1}));
}

TEST(RectTest, StandardizingKeepsPositiveSidesExact)
{
    // 0.5 + 0.05 - 0.5 is not 0.05 in doubles: recomputing the side from the
    // edges would change a stored region by a rounding step.
    const Rect rects[] = {{0.5, 0, 0.05, 1}, {0.95, 0.95, 0.05, 0.05}, {0.1, 0.2, 0.3, 0.4}};
    for (const Rect& rect : rects) {
        EXPECT_EQ(rect.standardized(), rect);
    }
    // Negative sides move the origin: x = 0.5 − 0.25 = 0.25 and y = 1 − 1 = 0.
    EXPECT_EQ((Rect{0.5, 1, -0.25, -1}).standardized(), (Rect{0.25, 0, 0.25, 1}));
}

TEST(RectTest, FileFormIsOriginThenSize)
{
    const Rect rect{0.25, 0.5, 0.75, -1};
    EXPECT_EQ(jsonBytesCompact(test::written(rect)), QByteArray("[[0.25,0.5],[0.75,-1]]"));
    EXPECT_EQ(decodeRect(JsonReader(test::written(rect))), rect);
    EXPECT_EQ(decodingFailure(json("[[0, 0], [1]]"), decodeRect), DecodingError::Kind::valueNotFound);
    EXPECT_EQ(decodingFailure(json("[[0, 0]]"), decodeRect), DecodingError::Kind::valueNotFound);
    EXPECT_EQ(decodingFailure(json(R"({"x": 0, "y": 0, "width": 1, "height": 1})"), decodeRect),
        DecodingError::Kind::typeMismatch);
    EXPECT_EQ(decodingFailure(json(R"([[0, "0"], [1, 1]])"), decodeRect), DecodingError::Kind::typeMismatch);
    // JSON has no NaN, so writing must throw instead of storing something else.
    EXPECT_THROW(test::written(Rect{0, 0, nan, 1}), EncodingError);
}

TEST(RoundedPixelsTest, HalvesGoAwayFromZeroAndEveryValueFitsTheRange)
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    struct Case {
        double value;
        qint64 pixels;
    };
    // Converting an out-of-range double to an integer is undefined in C++, so the limits must be
    // caught before the cast. 9.3e18 lies just above 2^63, about 9.22e18, and gives the largest
    // value.
    const Case cases[] = {
        {2.5, 3},
        {-2.5, -3},
        {0.49, 0},
        {1919.5, 1920},
        {nan, 0},
        {inf, largest},
        {-inf, lowest},
        {1e300, largest},
        {-1e300, lowest},
        {9.3e18, largest},
        {-9223372036854775808.0, lowest}, // -2^63 is itself in the range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(roundedPixels(c.value), c.pixels);
    }
}

} // namespace
} // namespace vorlane

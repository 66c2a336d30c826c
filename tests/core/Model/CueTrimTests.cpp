/*
 * Checks the in and out points that cut a medium to a part of its length. The setters keep at
 * least 0.1 between the two points and hold them inside the medium if its length is known. An out
 * point at or past the medium's end is stored as none, so "plays to the end" has a single form.
 * The tests cover single edits, long mixed sequences, the values derived from a trim, and numbers
 * that are NaN.
 */
#include "Model/CueTrim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace vorlane {
namespace {

// One edit and the points expected after it. An empty outPoint means that the edit must leave
// none.
struct SetterCase {
    std::string name;
    CueTrim trim;
    std::function<void(CueTrim&)> apply;
    double inPoint;
    std::optional<double> outPoint;
};

TEST(CueTrimTest, SettersKeepInAndOutPointsApart)
{
    // Three starting points: a known length without an out point, no length at all, and both
    // points with a length.
    const CueTrim ten{10.0, std::nullopt, 60.0};
    const CueTrim open{0.0, std::nullopt, std::nullopt};
    const CueTrim cut{10.0, 30.0, 60.0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Limits follow from the other point or the length: an in point of 70 becomes 60 - 0.1 = 59.9,
    // an out point of 5 becomes 10 + 0.1 = 10.1. A duration counts from the in point, so 20 puts
    // the out point at 30, and 50 reaches the length of 60 and clears it. NaN falls back to the
    // lowest value allowed: 0 for the in point, 10.1 for the out point.
    const SetterCase cases[] = {
        {"in past the end stops short of it", ten, [](CueTrim& t) { t.setIn(70); }, 59.9, std::nullopt},
        {"in before zero", ten, [](CueTrim& t) { t.setIn(-4); }, 0.0, std::nullopt},
        {"in bounded by the out point", cut, [](CueTrim& t) { t.setIn(35); }, 29.9, 30.0},
        {"in without any end is unbounded", open, [](CueTrim& t) { t.setIn(1e9); }, 1e9, std::nullopt},
        {"in NaN", cut, [&](CueTrim& t) { t.setIn(nan); }, 0.0, 30.0},
        {"out past the length clears it", ten, [](CueTrim& t) { t.setOut(61); }, 10.0, std::nullopt},
        {"out at the length clears it", cut, [](CueTrim& t) { t.setOut(60); }, 10.0, std::nullopt},
        {"out before the in point", ten, [](CueTrim& t) { t.setOut(5); }, 10.0, 10.1},
        {"out inside", ten, [](CueTrim& t) { t.setOut(42); }, 10.0, 42.0},
        {"out without a length is kept", open, [](CueTrim& t) { t.setOut(1e6); }, 0.0, 1e6},
        {"out NaN", cut, [&](CueTrim& t) { t.setOut(nan); }, 10.0, 10.1},
        {"duration past the length clears the out point", cut, [](CueTrim& t) { t.setDuration(100); }, 10.0,
            std::nullopt},
        {"duration to the length clears the out point", ten, [](CueTrim& t) { t.setDuration(50); }, 10.0,
            std::nullopt},
        {"duration zero", ten, [](CueTrim& t) { t.setDuration(0); }, 10.0, 10.1},
        {"duration negative", ten, [](CueTrim& t) { t.setDuration(-3); }, 10.0, 10.1},
        {"duration inside", ten, [](CueTrim& t) { t.setDuration(20); }, 10.0, 30.0},
        {"duration NaN", ten, [&](CueTrim& t) { t.setDuration(nan); }, 10.0, 10.1},
        {"reset", cut, [](CueTrim& t) { t.reset(); }, 0.0, std::nullopt},
    };
    for (const SetterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The edit works on a copy, so c.trim still holds the length to compare with at the end.
        CueTrim trim = c.trim;
        c.apply(trim);
        // Allows for rounding, as 60 - 0.1 need not be the same double as 59.9.
        EXPECT_DOUBLE_EQ(trim.inPoint, c.inPoint);
        // Stops the test on a mismatch, because the code below would otherwise read an empty
        // optional.
        ASSERT_EQ(trim.outPoint.has_value(), c.outPoint.has_value());
        if (c.outPoint) {
            EXPECT_DOUBLE_EQ(*trim.outPoint, *c.outPoint);
        }
        EXPECT_EQ(trim.mediaLength, c.trim.mediaLength);
    }
}

// A long mixed sequence of edits, as dragging both handles produces, never leaves
// the span shorter than the minimum or past the medium's end.
TEST(CueTrimTest, AnySequenceOfEditsStaysConsistent)
{
    // One run with a length of 60 and one with none, where only the out point can bound the in
    // point.
    for (const std::optional<double> length : {std::optional<double>(60.0), std::optional<double>()}) {
        CueTrim trim{0.0, std::nullopt, length};
        for (int step = 0; step < 400; ++step) {
            // Runs from -5 to just under 70, so it falls below zero and beyond the length of 60.
            const double value = std::fmod(step * 7.3, 75.0) - 5.0;
            switch (step % 4) {
            case 0:
                trim.setIn(value);
                break;
            case 1:
                trim.setOut(value);
                break;
            case 2:
                // Gives durations from about -1.7 to 23.3, including negative ones.
                trim.setDuration(value / 3.0);
                break;
            default:
                // Pushes the in point far to the right, up to almost 110, so it often has to be
                // stopped short of the end.
                trim.setIn(value + 40.0);
                break;
            }
            SCOPED_TRACE(step);
            ASSERT_GE(trim.inPoint, 0.0);
            if (const auto end = trim.end()) {
                // The tolerance covers rounding: an end stored as in point plus 0.1 may lie a tiny
                // bit less than 0.1 away when subtracted again.
                ASSERT_GE(*end - trim.inPoint, CueTrim::minimumLength - 1e-9);
            }
            if (length && trim.outPoint) {
                ASSERT_LE(*trim.outPoint, *length);
            }
        }
    }
}

TEST(CueTrimTest, DerivedValues)
{
    const CueTrim none;
    EXPECT_FALSE(none.end());
    EXPECT_FALSE(none.duration());
    EXPECT_FALSE(none.isTrimmed());

    // The end is the out point if there is one, otherwise the length of the medium.
    EXPECT_EQ((CueTrim{10.0, std::nullopt, 60.0}.end()), 60.0);
    EXPECT_EQ((CueTrim{10.0, 30.0, 60.0}.end()), 30.0);
    EXPECT_EQ((CueTrim{10.0, 30.0, 60.0}.duration()), 20.0);
    // An in point past the end gives a duration of 0, not 60 - 70 = -10.
    EXPECT_EQ((CueTrim{70.0, std::nullopt, 60.0}.duration()), 0.0);
    // Either point alone makes a trim; the length of the medium does not count.
    EXPECT_TRUE((CueTrim{0.0, 30.0}.isTrimmed()));
    EXPECT_TRUE((CueTrim{0.5}.isTrimmed()));
    EXPECT_FALSE((CueTrim{0.0, std::nullopt, 60.0}.isTrimmed()));

    // Without a length or an out point there is no end, and so no duration, however far the in
    // point is moved.
    CueTrim far{0.0, std::nullopt, std::nullopt};
    far.setIn(1e9);
    EXPECT_FALSE(far.duration());
    EXPECT_TRUE(far.isTrimmed());

    CueTrim cut{10.0, 30.0, 60.0};
    cut.reset();
    EXPECT_FALSE(cut.isTrimmed());
    // Resetting clears both points but keeps the length, which belongs to the medium and not to
    // the edit.
    EXPECT_EQ(cut, (CueTrim{0.0, std::nullopt, 60.0}));
}

TEST(CueTrimTest, AnEndThatIsNoNumberDoesNotBoundTheInPoint)
{
    // NaN minus 0.1 is NaN again, so using such a length as a limit could spoil the in point. It
    // has to count as no limit, and 12 stays as set.
    CueTrim trim{0.0, std::nullopt, std::numeric_limits<double>::quiet_NaN()};
    trim.setIn(12.0);
    EXPECT_EQ(trim.inPoint, 12.0);
}

} // namespace
} // namespace vorlane

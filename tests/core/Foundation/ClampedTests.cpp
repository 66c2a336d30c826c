/*
 * Checks a number type that carries its bounds as template arguments and pulls values back into
 * them when they are assigned or changed in place. Construction and setRaw are the exceptions and
 * store what they are given, so a value may lie outside its bounds until the next assignment. The
 * tests follow this split for fractions, whole numbers and optional values, with the stress on
 * overflow, division by zero and NaN.
 */
#include "Foundation/Clamped.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace vorlane {
namespace {

TEST(ClampedTest, ConstructionStoresRawAssignmentClamps)
{
    Clamped<0.0, 1.0> level = 1.4;
    EXPECT_EQ(level.value(), 1.4);
    level = 1.4;
    EXPECT_EQ(level.value(), 1.0);
    level = -3.0;
    EXPECT_EQ(level.value(), 0.0);
    level.setRaw(7.0);
    EXPECT_EQ(level.value(), 7.0);
}

TEST(ClampedTest, CompoundAssignmentClampsInPlace)
{
    Clamped<0.0, 1.0> level = 0.9;
    level += 0.3;
    EXPECT_EQ(level.value(), 1.0);
    level -= 2.0;
    EXPECT_EQ(level.value(), 0.0);
    // 50 times 3 is 150, which ends at the upper bound 99.
    Clamped<1, 99> count = 50;
    count *= 3;
    EXPECT_EQ(count.value(), 99);
}

// A whole number read from a file may lie anywhere in its type's range; an
// in-place step must still end at a bound, never overflow.
TEST(ClampedTest, WholeNumbersSaturateInPlaceInsteadOfOverflowing)
{
    using Minute = Clamped<qint64(0), qint64(1439)>;
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    constexpr qint64 least = std::numeric_limits<qint64>::min();
    struct Case {
        const char* name;
        qint64 raw;
        std::function<void(Minute&)> change;
        qint64 stored;
    };
    // The result is the bound on the side where the exact result would lie. 5 minus the smallest
    // value is 5 + 2^63, too large for the type, so it ends at 1439. Dividing by zero goes by the
    // sign of the dividend: 7 goes up, -7 goes down and 0 stays 0.
    const Case cases[] = {
        {"adding to the largest", most, [](Minute& m) { m += 1; }, 1439},
        {"adding the largest", 5, [&](Minute& m) { m += most; }, 1439},
        {"subtracting from the smallest", least, [](Minute& m) { m -= 1; }, 0},
        {"subtracting the smallest", 5, [&](Minute& m) { m -= least; }, 1439},
        {"adding the smallest", -5, [&](Minute& m) { m += least; }, 0},
        {"multiplying up", most / 2, [](Minute& m) { m *= 3; }, 1439},
        {"multiplying across zero", most / 2, [](Minute& m) { m *= -3; }, 0},
        {"multiplying two negatives", least, [](Minute& m) { m *= -1; }, 1439},
        {"dividing the smallest by -1", least, [](Minute& m) { m /= -1; }, 1439},
        {"dividing by zero upwards", 7, [](Minute& m) { m /= 0; }, 1439},
        {"dividing by zero downwards", -7, [](Minute& m) { m /= 0; }, 0},
        {"dividing zero by zero", 0, [](Minute& m) { m /= 0; }, 0},
        {"an ordinary step", 600, [](Minute& m) { m += 15; }, 615},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor keeps the raw value, which is how a change can start from far outside
        // the bounds.
        Minute minute = c.raw;
        c.change(minute);
        EXPECT_EQ(minute.value(), c.stored);
    }
}

TEST(ClampedTest, ComparesWithPlainNumbers)
{
    Clamped<0, 1439, long long> minute = 510;
    EXPECT_TRUE(minute == 510);
    EXPECT_TRUE(510 == minute);
    EXPECT_FALSE(minute != 510);
    Clamped<0.0, 1.0> level = 0.5;
    EXPECT_TRUE(level == 0.5);
}

// NaN compares false with both bounds, so a clamp made of plain comparisons could let it through.
TEST(ClampedTest, NotANumberGivesTheLowerBound)
{
    Clamped<0.5, 3.0> rate = 1.0;
    rate = std::nan("");
    EXPECT_EQ(rate.value(), 0.5);
    rate = std::numeric_limits<double>::infinity();
    EXPECT_EQ(rate.value(), 3.0);
}

// Clearing the value must not turn it into a bound, while NaN inside a present optional still
// counts as a value and becomes 0.0.
TEST(ClampedTest, OptionalClampsPresentValuesAndKeepsNone)
{
    OptionalClamped<0.0, 1.0> volume = 1.4;
    EXPECT_EQ(volume.value(), 1.4);
    volume = 1.4;
    EXPECT_EQ(volume.value(), 1.0);
    volume = std::nullopt;
    EXPECT_FALSE(volume.has_value());
    volume = std::optional<double>(std::nan(""));
    EXPECT_EQ(volume.value(), 0.0);
}

} // namespace
} // namespace vorlane

#include "Foundation/Clamped.h"

#include <gtest/gtest.h>

#include <cmath>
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
    Clamped<1, 99> count = 50;
    count *= 3;
    EXPECT_EQ(count.value(), 99);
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

TEST(ClampedTest, NotANumberGivesTheLowerBound)
{
    Clamped<0.5, 3.0> rate = 1.0;
    rate = std::nan("");
    EXPECT_EQ(rate.value(), 0.5);
    rate = std::numeric_limits<double>::infinity();
    EXPECT_EQ(rate.value(), 3.0);
}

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

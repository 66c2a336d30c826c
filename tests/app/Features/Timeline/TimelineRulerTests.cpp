/*
 * Checks how the ruler picks its tick step, writes its labels and places the GO mark on a given
 * scale. All of it is computed from the length in seconds and the width in pixels.
 */
#include "Features/Timeline/TimelineRuler.h"

#include "support/Utf8.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;

TEST(TimelineRulerTest, LabelsEveryFiveSecondsOnAThirtySecondChart)
{
    const TrimScale scale{30.0, 600.0};
    EXPECT_EQ(TimelineRuler::ticks(scale), (std::vector<double>{0, 5, 10, 15, 20, 25, 30}));
    EXPECT_EQ(TimelineRuler::tickLabel(30.0), u("0:30"));
}

TEST(TimelineRulerTest, LabelsEveryTenSecondsAtTwelvePixelsASecond)
{
    // At 12 pixels a second, 5 s would be only 60 pixels, so the step is 10 s, giving 11 ticks
    // from 0 to 100.
    const std::vector<double> ticks = TimelineRuler::ticks({100.0, 1200.0});
    ASSERT_EQ(ticks.size(), 11U);
    EXPECT_EQ(ticks[1], 10.0);
    EXPECT_EQ(TimelineRuler::tickLabel(ticks.back()), u("1:40"));
}

TEST(TimelineRulerTest, StepsGrowUntilLabelsAreSeventyPixelsApart)
{
    struct Case {
        TrimScale scale;
        double step;
    };
    // Exactly 70 pixels is enough: 700 / 10 allows 1 s, while 69.9 moves on to 2 s. Ten hours on
    // 100 pixels stay at 1800 s, though that is only 5 pixels.
    const Case cases[] = {
        {{10.0, 700.0}, 1.0}, {{10.0, 699.0}, 2.0}, {{3600.0, 3600.0 * 0.2}, 600.0}, {{36000.0, 100.0}, 1800.0},
        {{0.0, 600.0}, 120.0}, // no length: one pixel a second
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale.length);
        EXPECT_EQ(TimelineRuler::tickStep(c.scale), c.step);
    }
}

TEST(TimelineRulerTest, GoMarkStartsAtItsTimeAndNamesIt)
{
    const TrimScale scale{30.0, 600.0};
    EXPECT_EQ(TimelineRuler::goMarkRect(0.0, scale).left(), 0.0);
    EXPECT_EQ(TimelineRuler::goMarkRect(5.0, scale).left(), 100.0);
    EXPECT_EQ(TimelineRuler::goHelpText(0.0), u("GO bei 0:00.00"));
}

} // namespace
} // namespace vorlane

/*
 * Tests the fixed colours of the theme and the conversion between the model's colours and QColor,
 * including input that no colour picker could produce.
 */
#include "UI/ModelColor.h"
#include "UI/Theme.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

TEST(ThemeTest, OutputColoursRepeatAfterFourAndStartAtTheFirst)
{
    // Indices wrap upwards, so 7 gives 7 - 4 = 3. Negative ones do not wrap but take the first
    // colour, down to the smallest int, which has no positive counterpart.
    const struct {
        int index;
        int colour;
    } cases[] = {{0, 0}, {1, 1}, {3, 3}, {4, 0}, {7, 3}, {-1, 0}, {-7, 0}, {std::numeric_limits<int>::min(), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(Theme::outputColor(c.index), Theme::outputColors()[std::size_t(c.colour)]);
    }
    // Four different colours.
    const auto& colours = Theme::outputColors();
    for (std::size_t i = 0; i < colours.size(); ++i) {
        for (std::size_t j = i + 1; j < colours.size(); ++j) {
            EXPECT_NE(colours[i], colours[j]);
        }
    }
}

TEST(ThemeTest, TestPatternBarsAreThePrimaryAndSecondaryColours)
{
    const std::array<QColor, 6> expected{Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    EXPECT_EQ(Theme::testPatternBars(), expected);
}

TEST(ModelColorTest, ConvertsThroughSrgbComponentsAndTakesWhiteForNoColour)
{
    const RGBAColor color{0.25, 0.5, 0.75, 0.5};
    const RGBAColor back = modelColor(platformColor(color));
    // QColor keeps 16 bits per component, steps of about 0.000015, so the way there and back is
    // not exact.
    EXPECT_NEAR(back.red, 0.25, 1e-4);
    EXPECT_NEAR(back.green, 0.5, 1e-4);
    EXPECT_NEAR(back.blue, 0.75, 1e-4);
    EXPECT_NEAR(back.alpha, 0.5, 1e-4);
    // An invalid QColor stands for no colour and becomes white.
    EXPECT_EQ(modelColor(QColor()), RGBAColor::white);
    EXPECT_EQ(modelColor(QColor::fromHsvF(0, 1, 1)), (RGBAColor{1, 0, 0, 1}));
    // Values a file may hold that no picker colour can.
    const QColor outside = platformColor(RGBAColor{2, -1, std::numeric_limits<double>::quiet_NaN(), 1});
    EXPECT_TRUE(outside.isValid());
    EXPECT_EQ(outside, QColor::fromRgbF(1, 0, 0, 1));
}

} // namespace
} // namespace vorlane

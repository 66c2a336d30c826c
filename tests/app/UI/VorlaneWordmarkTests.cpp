/*
 * Checks the geometry and the drawing of the wordmark, then the drawing of the app icon. The
 * geometry tests compute layouts from font metrics without a widget; the drawing tests render to
 * an image and probe single pixels.
 */
#include "UI/AppIconImage.h"
#include "UI/VorlaneWordmark.h"

#include "UI/Theme.h"
#include "support/QtPrinters.h"

#include <QFontMetricsF>
#include <QImage>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Takes the metrics from the fonts of the same size, as letters and bar would not fit together
// otherwise. Without a height the layout chooses its own.
VorlaneWordmark::Layout layoutAt(double fontSize, std::optional<double> height)
{
    return VorlaneWordmark::layout(fontSize, height, QFontMetricsF(VorlaneWordmark::firstFont(fontSize)),
                                   QFontMetricsF(VorlaneWordmark::secondFont(fontSize)));
}

TEST(VorlaneWordmarkTest, TheAboutWindowsMarkHasItsMeasures)
{
    const VorlaneWordmark::Layout l = layoutAt(39.68, 64);
    // The measures are shares of the font size 39.68: spacing 0.16, bar width 0.11, bar height
    // 0.86, and 0.12 of it below the baseline.
    EXPECT_NEAR(l.spacing, 6.3488, 1e-9);
    EXPECT_NEAR(l.bar.width(), 4.3648, 1e-9);
    EXPECT_NEAR(l.bar.height(), 34.1248, 1e-9);
    EXPECT_NEAR(l.bar.bottom() - l.baseline, 4.7616, 1e-9);
    EXPECT_NEAR(l.bar.left() - l.first.right(), l.spacing, 1e-9);
    EXPECT_NEAR(l.second.left() - l.bar.right(), l.spacing, 1e-9);
    EXPECT_DOUBLE_EQ(l.size.height(), 64.0);
    EXPECT_EQ(VorlaneWordmark::firstPart(), QStringLiteral("vor"));
    EXPECT_EQ(VorlaneWordmark::secondPart(), QStringLiteral("lane"));
}

TEST(VorlaneWordmarkTest, WithoutAHeightTheRowIsTheFrameAndWithOneItSitsCentred)
{
    const VorlaneWordmark::Layout own = layoutAt(30, std::nullopt);
    // Any of the three parts may reach highest or lowest, depending on the font, so the row's
    // edges are taken over all of them.
    const double top = std::min({own.first.top(), own.bar.top(), own.second.top()});
    const double bottom = std::max({own.first.bottom(), own.bar.bottom(), own.second.bottom()});
    EXPECT_NEAR(top, 0.0, 1e-9);
    EXPECT_NEAR(bottom, own.size.height(), 1e-9);

    const VorlaneWordmark::Layout framed = layoutAt(30, 100);
    EXPECT_DOUBLE_EQ(framed.size.height(), 100.0);
    EXPECT_DOUBLE_EQ(framed.size.width(), own.size.width());
    // The spare height is split evenly: a row 40 high in a frame of 100 would move down by 30.
    const double shift = (100 - own.size.height()) / 2;
    EXPECT_NEAR(framed.baseline - own.baseline, shift, 1e-9);
    EXPECT_NEAR(framed.bar.top() - own.bar.top(), shift, 1e-9);
}

TEST(VorlaneWordmarkTest, DoublingTheFontSizeDoublesEveryMeasure)
{
    const VorlaneWordmark::Layout small = layoutAt(20, std::nullopt);
    const VorlaneWordmark::Layout large = layoutAt(40, std::nullopt);
    EXPECT_NEAR(large.spacing, 2 * small.spacing, 1e-9);
    EXPECT_NEAR(large.bar.width(), 2 * small.bar.width(), 1e-9);
    EXPECT_NEAR(large.bar.height(), 2 * small.bar.height(), 1e-9);
    EXPECT_NEAR(large.bar.bottom() - large.baseline, 2 * (small.bar.bottom() - small.baseline), 1e-9);
    // Font outlines are hinted, so the letters scale to within a pixel.
    EXPECT_NEAR(large.first.width(), 2 * small.first.width(), 1.0);
    EXPECT_NEAR(large.size.width(), 2 * small.size.width(), 2.0);
}

TEST(VorlaneWordmarkTest, DrawsTheBarInTextOnDarkBetweenTheLetters)
{
    VorlaneWordmark mark(39.68, 64);
    EXPECT_EQ(mark.sizeHint().height(), 64);
    // At its hinted size the widget matches the layout computed below, so layout coordinates can
    // be used as image coordinates.
    mark.resize(mark.sizeHint());
    const QImage image = mark.grab().toImage();
    const VorlaneWordmark::Layout l = VorlaneWordmark::layout(39.68, 64, &mark);
    // The centre of a bar more than 4 pixels wide keeps clear of its blended edges.
    const QPoint barCentre = l.bar.center().toPoint();
    EXPECT_EQ(image.pixelColor(barCentre).rgb(), Theme::textOnDark().rgb());
    EXPECT_EQ(mark.accessibleName(), QStringLiteral("Vorlane"));
}

TEST(AppIconImageTest, DrawsTheIconIntoItsSquare)
{
    AppIconImage icon(128);
    EXPECT_EQ(icon.size(), QSize(128, 128));
    const QImage image = AppIconImage::image(128);
    ASSERT_FALSE(image.isNull());
    // A dark tile with transparent corners.
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
    // Half-way across and near the top; lightness runs from 0 to 255, so below 60 is dark.
    const QColor tile = image.pixelColor(64, 24);
    EXPECT_EQ(tile.alpha(), 255);
    EXPECT_LT(tile.lightness(), 60);
    EXPECT_FALSE(AppIconImage::icon().availableSizes().isEmpty());
}

} // namespace
} // namespace vorlane

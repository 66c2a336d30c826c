/*
 * Paints the test pattern into images and compares pixels with the colours expected where
 * TestPatternLayout places each part. Because the positions come from the layout, these tests hold
 * the painter to the layout and do not check the layout's own numbers. Whole-pixel lines and
 * filled areas must match exactly, while type is found by counting similar pixels in a box or
 * band. The parameterised fixture paints a single device at two sizes; the tests of spread outputs
 * paint further images with segments.
 */
#include "Features/Output/TestPatternPainter.h"

#include "UI/Theme.h"

#include <QColor>
#include <QRect>

#include <gtest/gtest.h>

#include <cmath>

namespace vorlane {
namespace {

const QColor black(0, 0, 0);

// A grey as an 8-bit picture holds it.
QColor grey(double level)
{
    // QColor keeps 16 bits per channel and compares them all, so the level passes through the
    // 8-bit rgb() to equal what pixelColor() returns.
    return QColor(QColor::fromRgbF(float(level), float(level), float(level)).rgb());
}

struct PictureSize {
    double width;
    double height;
    // Stripes of the four fine-line fields, in the layout's order.
    int stripes[4];

    // googletest finds this friend through the argument's type and prints the parameter as
    // 1920x1080 instead of as raw bytes.
    friend void PrintTo(const PictureSize& s, std::ostream* out) { *out << s.width << "x" << s.height; }
};

// Both sizes the pattern is checked at: every position comes from the layout,
// only 1-pixel lines keep their width.
const PictureSize sizes[] = {{1920, 1080, {78, 78, 39, 39}}, {3840, 2160, {155, 155, 78, 78}}};

TestPatternInfo singleDevice()
{
    // The second field, the segment name, and the last, the segment list, are empty: the output is
    // one whole device.
    return {QStringLiteral("Ausgang 1"), {}, QStringLiteral("Monitor 2"), 60, QStringLiteral("1.0"), {}};
}

// Holds one picture per test and the layout for the same size, so layout coordinates can be used
// directly as pixel positions through at().
class TestPatternPicture : public ::testing::TestWithParam<PictureSize> {
protected:
    void SetUp() override
    {
        size = Size{GetParam().width, GetParam().height};
        layout = TestPatternLayout{size};
        image = TestPatternPainter::image(size, singleDevice());
        ASSERT_EQ(image.size(), QSize(int(size.width), int(size.height)));
    }

    // Rounds down to the pixel that contains the coordinate: 960.5 reads pixel 960.
    QColor at(double x, double y) const { return image.pixelColor(int(std::floor(x)), int(std::floor(y))); }
    QColor at(Point p) const { return at(p.x, p.y); }

    // The pixels close to that colour inside a box around a point: the core of
    // lines and of antialiased type.
    int count(const QColor& colour, Point center, double halfWidth, double halfHeight) const
    {
        return count(image, colour, QRect(int(center.x - halfWidth), int(center.y - halfHeight), int(2 * halfWidth),
                                          int(2 * halfHeight)));
    }

    // The tolerance applies to each channel separately: against black, a channel may rise to 64
    // and the pixel still counts.
    static bool isClose(const QColor& a, const QColor& b, int tolerance = 0x40)
    {
        return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
               && std::abs(a.blue() - b.blue()) <= tolerance;
    }

    static int count(const QImage& image, const QColor& colour, const QRect& box, int tolerance = 0x40)
    {
        int n = 0;
        // QRect's bottom() and right() are the last row and column inside the box, so both loops
        // include them.
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                n += isClose(image.pixelColor(x, y), colour, tolerance) ? 1 : 0;
            }
        }
        return n;
    }

    // The horizontal span of the pixels of that colour in a band of rows, away
    // from the border.
    std::pair<int, int> span(const QColor& colour, int top, int bottom) const
    {
        // These start values let the first match set both ends. Without a match right stays -1,
        // which callers check before they use the span.
        int left = image.width();
        int right = -1;
        for (int y = top; y <= bottom; ++y) {
            // Skips a tenth of the width on either side: at 1920 the columns 192 to 1727 are
            // searched.
            for (int x = image.width() / 10; x < image.width() * 9 / 10; ++x) {
                if (isClose(image.pixelColor(x, y), colour)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return {left, right};
    }

    Size size;
    TestPatternLayout layout;
    QImage image;
};

TEST_P(TestPatternPicture, DrawsGridBorderAndCrossOnWholePixels)
{
    const auto minor = layout.minorGrid();
    const auto major = layout.majorGrid();
    EXPECT_EQ(at(minor.x[0], 5), Theme::testPatternMinorGrid());
    // Black on both sides shows that the line is exactly one pixel wide and not blurred over two
    // columns.
    EXPECT_EQ(at(minor.x[0] + 1, 5), black);
    EXPECT_EQ(at(minor.x[0] - 1, 5), black);
    EXPECT_EQ(at(5, minor.y[0]), Theme::testPatternMinorGrid());
    EXPECT_EQ(at(major.x[0], 5), Theme::testPatternMajorGrid());
    EXPECT_EQ(at(5, major.y[2]), Theme::testPatternMajorGrid());

    // Five pixels below a grid line, so that the border's colour is not read where that line meets
    // it.
    const double y = minor.y[0] + 5;
    EXPECT_EQ(at(0, y), Theme::textOnDark());
    EXPECT_EQ(at(size.width - 1, y), Theme::textOnDark());
    EXPECT_EQ(at(size.width / 4, 0), Theme::textOnDark());
    EXPECT_EQ(at(size.width / 4, size.height - 1), Theme::textOnDark());

    const Point c = layout.center();
    const double r = layout.circleRadius();
    EXPECT_EQ(at(c.x, c.y - r / 2), Theme::highlight());
    EXPECT_EQ(at(c.x - r / 2, c.y), Theme::highlight());
    // One pixel below the horizontal arm the fill of the circle shows again, so the arm does not
    // spread downwards.
    EXPECT_EQ(at(c.x + r / 2, c.y + 1), Theme::surfaceDark());
}

TEST_P(TestPatternPicture, FramesTheThreeAspectRatiosInOutputColours)
{
    // At 16:9 the frame of 16:9 lies under the border, the others stand inside.
    const Rect wide = layout.aspectFrame(1.6);
    const Rect fourByThree = layout.aspectFrame(4.0 / 3.0);
    const double y = size.height * 0.42;
    EXPECT_EQ(at(wide.x, y), Theme::outputColor(2));
    // The frame's last column lies inside its width, hence the - 1.
    EXPECT_EQ(at(wide.x + wide.width - 1, y), Theme::outputColor(2));
    EXPECT_EQ(at(fourByThree.x, y), Theme::outputColor(3));
    EXPECT_EQ(at(fourByThree.x + fourByThree.width - 1, y), Theme::outputColor(3));
    // The border is drawn over the 16:9 frame, so its colour wins in column 0.
    EXPECT_EQ(at(0, y), Theme::textOnDark());

    // Their names stand below the top edge, right of the middle.
    const double labelSize = layout.fontSizes()[2];
    for (int i = 0; i < 3; ++i) {
        const Rect frame = layout.aspectFrame(TestPatternLayout::aspectRatios[size_t(i)].ratio);
        // Each name sits one inset further left than the one before: 3, 4 and 5 insets from the
        // right edge of its own frame. This repeats the painter's placement and has to change with
        // it.
        const Point label{frame.x + frame.width - 0.5 - 3 * layout.cornerInset() - i * layout.cornerInset(),
                          0.5 + labelSize};
        // The colours are shifted by one against the ratios: index 0 takes outputColor(1), as the
        // frames above take 2 and 3.
        EXPECT_GT(count(Theme::outputColor(i + 1), label, 2 * labelSize, labelSize / 2), 0) << i;
    }
}

TEST_P(TestPatternPicture, FillsTheCentreWithCircleBarsAndGreyWedge)
{
    const Point c = layout.center();
    const double r = layout.circleRadius();
    EXPECT_EQ(at(c.x - 0.45 * r, c.y - 0.2 * r), Theme::surfaceDark());
    // Read one row above the centre, because the horizontal arm of the cross runs through the
    // centre row.
    EXPECT_EQ(at(c.x - r, c.y - 1), Theme::textOnDark());
    EXPECT_EQ(at(c.x + r, c.y - 1), Theme::textOnDark());

    const std::vector<Rect> bars = TestPatternLayout::split(layout.colorBarsRect(), 6);
    for (size_t k = 0; k < bars.size(); ++k) {
        EXPECT_EQ(at(bars[k].x + bars[k].width / 2, bars[k].y + bars[k].height / 2), Theme::testPatternBars()[k]) << k;
    }

    const std::vector<Rect> fields = layout.grayFields();
    // The loop's grey steps and the front() and back() below rely on eleven fields, from 0 to 1 in
    // steps of 0.1.
    ASSERT_EQ(fields.size(), 11u);
    for (size_t k = 0; k < fields.size(); ++k) {
        // Read at 15 % of the width, since the middle of the first and last field holds a patch of
        // another grey.
        EXPECT_EQ(at(fields[k].x + fields[k].width * 0.15, fields[k].y + fields[k].height / 2), grey(k / 10.0)) << k;
    }
    const auto middle = [](const Rect& rect) { return Point{rect.x + rect.width / 2, rect.y + rect.height / 2}; };
    // The patches differ from their fields by 0.02: almost black on black here, almost white on
    // white at the other end.
    EXPECT_EQ(at(middle(fields.front())), grey(0.02));
    EXPECT_EQ(at(middle(fields.back())), grey(0.98));

    // The icon covers most of its square.
    const Rect logo = layout.logoRect();
    const QRect logoBox(int(logo.x), int(logo.y), int(logo.width), int(logo.height));
    // With tolerance 0, only pixels that still have the plain fill colour are counted, and they
    // must make up less than half of the box.
    EXPECT_LT(count(image, Theme::surfaceDark(), logoBox, 0), logoBox.width() * logoBox.height() / 2);
}

TEST_P(TestPatternPicture, MarksTheCornersWithAnglesDigitsAndStars)
{
    const double inset = layout.cornerInset();
    const double arm = 1.6 * inset;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Point corner = layout.corners()[size_t(i)];
        // The direction into the picture lets the same formulas serve all four corners.
        const Point d = layout.inward(i);
        const Point vertex{corner.x + d.x * 0.4 * inset, corner.y + d.y * 0.4 * inset};
        EXPECT_EQ(at(vertex.x + d.x * arm / 2, vertex.y), Theme::highlight());
        EXPECT_EQ(at(vertex.x, vertex.y + d.y * arm / 2), Theme::highlight());
        // A point between the two arms stays black, so the angle is two lines and not a filled
        // shape.
        EXPECT_EQ(at(vertex.x + d.x * arm / 2, vertex.y + d.y * arm / 4), black);

        // The box is 0.8 insets wide and high, 0.64 inset² in area, so the digit has to cover
        // about a sixth of it.
        EXPECT_GT(count(Theme::highlight(), layout.digitCenter(i), 0.4 * inset, 0.4 * inset), inset * inset / 10);
        // The star's place has no pixel in the digit's colour, which would show if the two were
        // swapped.
        EXPECT_EQ(count(Theme::highlight(), layout.siemensCenter(i), 0.4 * inset, 0.4 * inset), 0);
    }

    // Wedges start every 10° and span 5°, clockwise on screen.
    const auto rim = [](Point c, double radius, double degrees) {
        // acos(-1) is π. As y grows downwards in the image, growing angles run clockwise.
        const double a = degrees * std::acos(-1.0) / 180;
        return Point{c.x + radius * std::cos(a), c.y + radius * std::sin(a)};
    };
    std::vector<std::pair<Point, double>> stars{{layout.center(), layout.centerSiemensRadius()}};
    for (int i = 0; i < 4; ++i) {
        stars.emplace_back(layout.siemensCenter(i), layout.siemensRadius());
    }
    for (const auto& [center, radius] : stars) {
        // Each angle is the middle of a wedge: 2.5° lies in the one from 0° to 5°, and 5° further,
        // 7.5° is the middle of the gap up to 10°. The four angles take one wedge from each
        // quadrant.
        for (const double degrees : {2.5, 92.5, 182.5, 272.5}) {
            EXPECT_EQ(at(rim(center, 0.8 * radius, degrees)), Theme::textOnDark()) << degrees;
            EXPECT_EQ(at(rim(center, 0.8 * radius, degrees + 5)), black) << degrees;
        }
    }
}

TEST_P(TestPatternPicture, StripesTheFineLineFieldsWithLinesAndGapsOfTheirWidth)
{
    const auto fields = layout.fineLineFields();
    for (size_t f = 0; f < fields.size(); ++f) {
        SCOPED_TRACE(f);
        const auto& [rect, lineWidth, isVertical] = fields[f];
        const int width = int(lineWidth);
        // Stripes start on a whole pixel, so the field's fractional origin is rounded before
        // counting from it.
        const int start = int(std::round(isVertical ? rect.x : rect.y));
        const double across = isVertical ? rect.y + rect.height / 2 : rect.x + rect.width / 2;
        // Reads along the direction in which the stripes follow each other, so the checks below
        // need not tell vertical from horizontal fields.
        const auto pixel = [&](int along) { return isVertical ? at(along, across) : at(across, along); };

        for (int k = 0; k < 6 * width; ++k) {
            // Three stripes and three gaps: with a width of 2, pixels 0 and 1 are lit, 2 and 3
            // black, 4 and 5 lit again.
            EXPECT_EQ(pixel(start + k), (k / width) % 2 == 0 ? Theme::textOnDark() : black) << k;
        }
        int stripes = 0;
        bool inStripe = false;
        const int extent = int(isVertical ? rect.width : rect.height);
        // Searches one stripe and one gap beyond the field's extent, so a surplus stripe at the
        // end would be counted too.
        for (int along = start; along < start + extent + 2 * width; ++along) {
            const bool lit = pixel(along) == Theme::textOnDark();
            // A stripe is counted at its first lit pixel, whatever its width.
            stripes += lit && !inStripe ? 1 : 0;
            inStripe = lit;
        }
        EXPECT_EQ(stripes, GetParam().stripes[f]);

        const double labelSize = layout.fontSizes()[1];
        EXPECT_GT(count(Theme::textSecondary(), Point{rect.x + rect.width / 2, rect.y + rect.height + labelSize},
                        labelSize * 1.5, labelSize / 2),
                  0);
    }
}

TEST_P(TestPatternPicture, CentresTheFontSamplesAndTheInfoLine)
{
    const std::array<double, 6> fonts = layout.fontSizes();
    const Point samples = layout.fontSampleCenter();
    // The band reaches further up than down from the samples' centre, by the largest size above
    // and half of it below.
    const auto [samplesLeft, samplesRight] = span(Theme::textOnDark(), int(samples.y - fonts[5]), int(samples.y + fonts[5] / 2));
    ASSERT_GE(samplesRight, 0);
    EXPECT_NEAR((samplesLeft + samplesRight) / 2.0, samples.x, fonts[5] / 2);
    // "Aa 8 Aa 10 … Aa 32" takes close to ten times the largest size.
    EXPECT_NEAR(double(samplesRight - samplesLeft) / fonts[5], 9.7, 1) << samplesLeft << " " << samplesRight;

    const Point info = layout.infoLineCenter();
    const auto [infoLeft, infoRight] = span(Theme::textOnDark(), int(info.y - fonts[3]), int(info.y + fonts[3]));
    ASSERT_GE(infoRight, 0);
    EXPECT_NEAR((infoLeft + infoRight) / 2.0, info.x, 2);
    // About half a type size per character of "Ausgang 1 · Monitor 2 · 1920 × 1080 · 60 Hz · Vorlane 1.0".
    EXPECT_NEAR(double(infoRight - infoLeft) / fonts[3], 28, 4) << infoLeft << " " << infoRight;
}

TEST_P(TestPatternPicture, OutlinesAndTitlesTheSegmentsOfASpreadOutput)
{
    TestPatternInfo info = singleDevice();
    info.segments = {TestPatternSegment{1, {}, Rect{0, 0, 0.5, 1}},
                     TestPatternSegment{2, QStringLiteral("Rechts"), Rect{0.5, 0, 0.5, 1}}};
    const QImage spread = TestPatternPainter::image(size, info);
    const int y = int(size.height * 0.3) + 5; // off the grid
    const int middle = int(size.width / 2);
    // All four probes read the second pixel from a segment's edge. Column 0 is left out because
    // the border of the whole picture lies there, and the seam is read from both sides.
    EXPECT_EQ(spread.pixelColor(1, y), Theme::outputColor(0));
    EXPECT_EQ(spread.pixelColor(middle - 2, y), Theme::outputColor(0));
    EXPECT_EQ(spread.pixelColor(middle + 1, y), Theme::outputColor(1));
    EXPECT_EQ(spread.pixelColor(int(size.width) - 2, y), Theme::outputColor(1));

    const double title = layout.fontSizes()[3];
    const auto titleBox = [&](double x) {
        // The box is centred on the middle of a segment, at a quarter or three quarters of the
        // width, and two type sizes below the top.
        return QRect(int(x - 6 * title), int(2 * title - title / 2), int(12 * title), int(title));
    };
    // The right segment has a name and the left one has none, so the right title must cover far
    // more pixels.
    EXPECT_GT(count(spread, Theme::outputColor(1), titleBox(size.width * 0.75)), 4 * count(spread, Theme::outputColor(0), titleBox(size.width * 0.25)));
    // Without this check the comparison above would also pass if the left title were absent.
    EXPECT_GT(count(spread, Theme::outputColor(0), titleBox(size.width * 0.25)), 0);

    // A single device has no outline: the border stays, the middle is the picture's.
    EXPECT_EQ(image.pixelColor(0, y), Theme::textOnDark());
    EXPECT_EQ(image.pixelColor(1, y), black);
    EXPECT_NE(image.pixelColor(middle + 1, y), Theme::outputColor(1));
    EXPECT_EQ(count(image, Theme::outputColor(1), titleBox(size.width * 0.75)), 0);
}

// The width alone names each instance, so two sizes of equal width would clash.
INSTANTIATE_TEST_SUITE_P(Sizes, TestPatternPicture, ::testing::ValuesIn(sizes),
                         [](const auto& info) { return std::to_string(int(info.param.width)); });

TEST(TestPatternPainterTest, GivesNoImageWithoutArea)
{
    // A zero, negative or NaN side gives a null image. Fractional sides are rounded up, as 800.5 ×
    // 600.2 becomes 801 × 601.
    for (const Size size : {Size{0, 1080}, Size{1920, 0}, Size{-5, 10}, Size{std::nan(""), 10}}) {
        EXPECT_TRUE(TestPatternPainter::image(size, singleDevice()).isNull());
    }
    EXPECT_EQ(TestPatternPainter::image(Size{800.5, 600.2}, singleDevice()).size(), QSize(801, 601));
}

// Counts the pixels close to the colour in the box.
int countClose(const QImage& image, const QColor& colour, const QRect& box)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A difference of exactly 0x40 does not count here, unlike in the fixture's isClose().
            n += std::abs(pixel.red() - colour.red()) < 0x40 && std::abs(pixel.green() - colour.green()) < 0x40
                    && std::abs(pixel.blue() - colour.blue()) < 0x40
                ? 1
                : 0;
        }
    }
    return n;
}

TEST(TestPatternPainterTest, AWindowOfASpreadPatternCarriesItsOwnInfoLine)
{
    // Two devices side by side: laid out over the whole surface, the info line
    // would sit on the seam, half on each device.
    TestPatternInfo info = singleDevice();
    info.segments = {TestPatternSegment{1, QStringLiteral("Links"), Rect{0, 0, 0.5, 1}},
        TestPatternSegment{2, QStringLiteral("Rechts"), Rect{0.5, 0, 0.5, 1}}};
    const Size surface{3840, 1080};
    const QImage whole = TestPatternPainter::image(surface, info);
    // The window is given in surface pixels, and the result is read in the same coordinates: the
    // right device starts at column 1920.
    const QImage right = TestPatternPainter::image(surface, info, Rect{1920, 0, 1920, 1080});
    // The layout of one device alone tells where its own info line belongs; ownLine shifts that by
    // 1920 to the right half.
    const TestPatternLayout device{Size{1920, 1080}};
    const Point own = device.infoLineCenter();
    const double size = device.fontSizes()[3];
    // Left of the line's own centre, where the seam's line never reaches.
    const QRect ownLine(int(1920 + own.x - 300), int(own.y - size / 2), 200, int(size));
    // The extra 20 keeps the check meaningful when the whole picture has no light pixel in this
    // box.
    EXPECT_GT(countClose(right, Theme::textOnDark(), ownLine), 4 * countClose(whole, Theme::textOnDark(), ownLine) + 20);
    // And none across the seam any more.
    const TestPatternLayout spread{surface};
    const QRect seam(int(spread.infoLineCenter().x - 40), int(spread.infoLineCenter().y - size / 2), 80, int(size));
    // Confirms that the undivided picture has type on the seam; otherwise the comparison below
    // would prove nothing.
    EXPECT_GT(countClose(whole, Theme::textOnDark(), seam), 20);
    EXPECT_LT(countClose(right, Theme::textOnDark(), seam), countClose(whole, Theme::textOnDark(), seam) / 4);
}

} // namespace
} // namespace vorlane

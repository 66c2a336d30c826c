/*
 * Checks the geometry that TestPatternLayout derives from a picture size against literal pixel
 * values. One parameterised test holds the values for 1920 × 1080 and multiplies them by the scale
 * of each PictureCase, so a single table serves three sizes. Values that do not follow the scale,
 * such as line widths, inward directions and font sizes, are compared unscaled. The plain tests
 * after it cover the static parts, pictures without area, and the title and frame of
 * TestPatternSegment.
 */
#include "Model/TestPatternLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace vorlane {
namespace {

// Absolute tolerance in pixels. It only absorbs binary rounding of products such as 453.6 * k;
// values compared with EXPECT_EQ have to match exactly.
constexpr double patternTolerance = 1e-9;

// A failure is reported at the lines in here, not at the caller, so loops that call it set a
// SCOPED_TRACE to tell which element was wrong.
void expectPoint(const Point& actual, const Point& expected)
{
    EXPECT_NEAR(actual.x, expected.x, patternTolerance);
    EXPECT_NEAR(actual.y, expected.y, patternTolerance);
}

void expectSameRect(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x, expected.x, patternTolerance);
    EXPECT_NEAR(actual.y, expected.y, patternTolerance);
    EXPECT_NEAR(actual.width, expected.width, patternTolerance);
    EXPECT_NEAR(actual.height, expected.height, patternTolerance);
}

// Scales about the origin, which is enough because the picture's top left corner is at 0, 0 in
// every size.
Point scaled(Point p, double k)
{
    return Point{p.x * k, p.y * k};
}

Rect scaled(Rect r, double k)
{
    return Rect{r.x * k, r.y * k, r.width * k, r.height * k};
}

// The pattern at 1920 × 1080; the smaller sizes are exact halves and quarters
// of it, and every position scales with the picture except the line widths of
// the fine-line fields (device pixels) and the font sizes (held at half).
struct PictureCase {
    Size size;
    double scale;
    // Written out per size instead of multiplied by scale, because the quarter-size picture keeps
    // the sizes of the half-size one.
    std::array<double, 6> fontSizes;
    // GoogleTest finds this by argument-dependent lookup and names a failing case "960x540"
    // instead of dumping its bytes.
    friend void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.size.width << "x" << c.size.height; }
};

class TestPatternLayoutAtSize : public testing::TestWithParam<PictureCase> {};

TEST_P(TestPatternLayoutAtSize, EveryMemberInDevicePixels)
{
    const PictureCase c = GetParam();
    const double k = c.scale;
    const TestPatternLayout layout{c.size};

    expectPoint(layout.center(), scaled(Point{960, 540}, k));
    // At full size the radius 453.6 is 0.42 × 1080, and the centre star's 108.864 is 0.24 of that
    // radius.
    EXPECT_NEAR(layout.circleRadius(), 453.6 * k, patternTolerance);
    EXPECT_NEAR(layout.cornerInset(), 64.8 * k, patternTolerance);
    EXPECT_NEAR(layout.siemensRadius(), 75.6 * k, patternTolerance);
    EXPECT_NEAR(layout.centerSiemensRadius(), 108.864 * k, patternTolerance);
    // The logo and both strips are centred horizontally: 835.26 + 249.48 / 2 = 960 and 619.8 +
    // 680.4 / 2 = 960.
    expectSameRect(layout.logoRect(), scaled(Rect{835.26, 168.048, 249.48, 249.48}, k));
    expectSameRect(layout.colorBarsRect(), scaled(Rect{619.8, 685.152, 680.4, 72.576}, k));
    expectSameRect(layout.grayWedgeRect(), scaled(Rect{619.8, 766.8, 680.4, 72.576}, k));
    expectPoint(layout.fontSampleCenter(), scaled(Point{960, 54}, k));
    expectPoint(layout.infoLineCenter(), scaled(Point{960, 1021.68}, k));

    // The four arrays below share one index: top left, top right, bottom right, bottom left.
    // Reordering one of them would pair a corner with the wrong direction. A digit lies 90.72 in
    // from both edges, so on the right x is 1920 - 90.72 = 1829.28; a star lies 287.28 in.
    const std::array<Point, 4> corners = layout.corners();
    const Point expectedCorners[] = {{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}};
    const Point inward[] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    const Point digits[] = {{90.72, 90.72}, {1829.28, 90.72}, {1829.28, 989.28}, {90.72, 989.28}};
    const Point stars[] = {{287.28, 287.28}, {1632.72, 287.28}, {1632.72, 792.72}, {287.28, 792.72}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        expectPoint(corners[static_cast<size_t>(i)], scaled(expectedCorners[i], k));
        // A direction made of signs, so it is the same at every size.
        EXPECT_EQ(layout.inward(i), inward[i]);
        expectPoint(layout.digitCenter(i), scaled(digits[i], k));
        expectPoint(layout.siemensCenter(i), scaled(stars[i], k));
    }

    // One frame per entry of aspectRatios, in the same order; a new ratio needs a new frame here,
    // as the loop runs over the ratios. For 16:10 the full height gives a width of 1080 × 1.6 =
    // 1728, which leaves (1920 - 1728) / 2 = 96 on each side.
    const Rect frames[] = {{0, 0, 1920, 1080}, {96, 0, 1728, 1080}, {240, 0, 1440, 1080}};
    for (size_t i = 0; i < TestPatternLayout::aspectRatios.size(); ++i) {
        SCOPED_TRACE(TestPatternLayout::aspectRatios[i].name);
        expectSameRect(layout.aspectFrame(TestPatternLayout::aspectRatios[i].ratio), scaled(frames[i], k));
    }
    // Wider than the picture: letter-box.
    expectSameRect(layout.aspectFrame(2.4), scaled(Rect{0, 140, 1920, 800}, k));

    const std::array<TestPatternLayout::FineLineField, 4> fields = layout.fineLineFields();
    // The right column mirrors the left: 1920 - 329.0424 - 154.224 = 1436.7336. The two rows lie
    // equally far from the middle line at 540.
    const TestPatternLayout::FineLineField expectedFields[] = {
        {{329.0424, 374.2092, 154.224, 154.224}, 1, true},
        {{329.0424, 551.5668, 154.224, 154.224}, 1, false},
        {{1436.7336, 374.2092, 154.224, 154.224}, 2, true},
        {{1436.7336, 551.5668, 154.224, 154.224}, 2, false},
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameRect(fields[i].rect, scaled(expectedFields[i].rect, k));
        EXPECT_EQ(fields[i].lineWidth, expectedFields[i].lineWidth);
        EXPECT_EQ(fields[i].isVertical, expectedFields[i].isVertical);
    }

    EXPECT_EQ(layout.fontSizes(), c.fontSizes);

    const TestPatternLayout::GridLines major = layout.majorGrid();
    const TestPatternLayout::GridLines minor = layout.minorGrid();
    // These have to be ASSERTs, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(major.x.size(), 9u);
    ASSERT_EQ(major.y.size(), 9u);
    EXPECT_NEAR(major.x.front(), 192 * k, patternTolerance);
    EXPECT_NEAR(major.y.back(), 972 * k, patternTolerance);
    // Fifty steps per axis have 49 inner lines, and the 9 that coincide with major lines are left
    // out. In x a step is 38.4, so index 3 is the fourth line at 153.6 and index 4 is already the
    // sixth at 230.4.
    EXPECT_EQ(minor.x.size(), 40u);
    EXPECT_EQ(minor.y.size(), 40u);
    EXPECT_NEAR(minor.x[3], 153.6 * k, patternTolerance);
    EXPECT_NEAR(minor.x[4], 230.4 * k, patternTolerance); // 192 is a major line
    EXPECT_NEAR(minor.y.front(), 21.6 * k, patternTolerance);

    const std::vector<Rect> gray = layout.grayFields();
    ASSERT_EQ(gray.size(), TestPatternLayout::grayLevels.size());
    const Rect wedge = layout.grayWedgeRect();
    // The first and last fields must meet the edges of the wedge, so the equal widths checked
    // below fill it without a remainder.
    EXPECT_NEAR(gray.front().x, wedge.x, patternTolerance);
    EXPECT_NEAR(gray.back().x + gray.back().width, wedge.x + wedge.width, patternTolerance);
    for (const Rect& field : gray) {
        EXPECT_NEAR(field.width, wedge.width / 11, patternTolerance);
        EXPECT_EQ(field.y, wedge.y);
        EXPECT_EQ(field.height, wedge.height);
    }
}

// The factors are powers of two, so scaling the expected values adds no rounding error of its own.
INSTANTIATE_TEST_SUITE_P(Sizes, TestPatternLayoutAtSize,
    testing::Values(PictureCase{{1920, 1080}, 1.0, {8, 10, 12, 16, 24, 32}},
        PictureCase{{960, 540}, 0.5, {4, 5, 6, 8, 12, 16}}, PictureCase{{480, 270}, 0.25, {4, 5, 6, 8, 12, 16}}));

TEST(TestPatternLayoutTest, ConstantsAndSiemensWedges)
{
    EXPECT_EQ(TestPatternLayout::grayLevels.front(), 0.0);
    // Exact on purpose: a level computed as 3 * 0.1 would be 0.30000000000000004 and fail.
    EXPECT_EQ(TestPatternLayout::grayLevels[3], 0.3);
    EXPECT_EQ(TestPatternLayout::grayLevels.back(), 1.0);
    EXPECT_EQ(TestPatternLayout::nearBlack, 0.02);
    EXPECT_EQ(TestPatternLayout::nearWhite, 0.98);
    EXPECT_STREQ(TestPatternLayout::aspectRatios[1].name, "16:10");
    EXPECT_EQ(TestPatternLayout::aspectRatios[1].ratio, 1.6);

    const Point c{100, 50};
    // Wedges and gaps alternate in steps of 5°, so wedge i spans steps 2i to 2i + 1. Wedge 9
    // starts at 18 × 5° = 90°, and wedge 35 ends at step 71, which is 355°.
    const auto wedges = TestPatternLayout::siemensWedges(c, 10);
    ASSERT_EQ(wedges.size(), 36u);
    const double fiveDegrees = std::numbers::pi / 36;
    for (const auto& wedge : wedges) {
        EXPECT_EQ(wedge[0], c);
    }
    expectPoint(wedges[0][1], {110, 50});
    expectPoint(wedges[0][2], {100 + 10 * std::cos(fiveDegrees), 50 + 10 * std::sin(fiveDegrees)});
    // The wedge at 90° lies below the centre: angles grow clockwise with y down.
    expectPoint(wedges[9][1], {100, 60});
    expectPoint(wedges[35][2], {100 + 10 * std::cos(71 * fiveDegrees), 50 + 10 * std::sin(71 * fiveDegrees)});
}

TEST(TestPatternLayoutTest, AspectFrameOfAPictureWithoutAreaIsZero)
{
    // NaN is listed because it compares false with everything, so a check like width <= 0 alone
    // would let it through.
    const Size sizes[] = {{0, 1080}, {1920, 0}, {-1920, 1080}, {1920, -5}, {0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 1080}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " × " << size.height);
        for (const auto& aspect : TestPatternLayout::aspectRatios) {
            // Exact equality also rules out a NaN in the result, which would not even equal
            // itself.
            EXPECT_EQ(TestPatternLayout{size}.aspectFrame(aspect.ratio), Rect{});
        }
    }
}

TEST(TestPatternLayoutTest, SplitCutsEqualColumns)
{
    // A count of zero or less gives no columns instead of dividing by it.
    EXPECT_TRUE(TestPatternLayout::split(Rect{0, 0, 10, 10}, 0).empty());
    EXPECT_TRUE(TestPatternLayout::split(Rect{0, 0, 10, 10}, -2).empty());
    EXPECT_EQ(TestPatternLayout::split(Rect{10, 5, 30, 2}, 3),
        (std::vector<Rect>{{10, 5, 10, 2}, {20, 5, 10, 2}, {30, 5, 10, 2}}));
}

TEST(TestPatternSegmentTest, TitleAndFrame)
{
    // Without a name the title is the bare number, with no separator. The extra parentheses keep
    // the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((TestPatternSegment{2, QString(), Rect{}}.title()), QStringLiteral("2"));
    EXPECT_EQ((TestPatternSegment{2, QStringLiteral("Bühne links"), Rect{}}.title()),
        QStringLiteral("2 \u00B7 Bühne links"));
    EXPECT_EQ((TestPatternSegment{12, QStringLiteral("X"), Rect{}}.title()), QStringLiteral("12 · X"));
    // The segment's rect holds fractions of the picture: 0.5 × 1920 = 960 and 0.75 × 1080 = 810.
    const TestPatternSegment segment{1, QString(), Rect{0.5, 0.25, 0.5, 0.75}};
    EXPECT_EQ(segment.frame(Size{1920, 1080}), (Rect{960, 270, 960, 810}));
}

} // namespace
} // namespace vorlane

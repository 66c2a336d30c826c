/*
 * Works out where the parts of a test pattern lie in a picture of a given size, as geometry
 * without any drawing. Most measures are fractions of the shorter side, taken through
 * circleRadius(), cornerInset() and siemensRadius(), so the parts keep their proportions in wide
 * and tall pictures. The grids and aspectFrame() follow both sides instead. Results are computed
 * from size on each call, so the order of calls does not matter.
 */
#include "Model/TestPatternLayout.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vorlane {

namespace {

// The interior points dividing length into count equal parts.
std::vector<double> steps(int count, double length)
{
    std::vector<double> result;
    for (int j = 1; j < count; ++j) {
        // Multiplying before dividing makes lines of two grids come out equal when the products
        // are exact: 5 * 1920 / 50 and 1 * 1920 / 10 are both 192.
        result.push_back((j * length) / count);
    }
    return result;
}

// Compares exactly, without a tolerance, so it depends on steps() giving the same double for the
// same position.
std::vector<double> without(const std::vector<double>& values, const std::vector<double>& removed)
{
    std::vector<double> result;
    for (const double value : values) {
        if (std::find(removed.begin(), removed.end(), value) == removed.end()) {
            result.push_back(value);
        }
    }
    return result;
}

int checkedCorner(int corner)
{
    // A debug build stops at a bad corner; with assertions off, corner 0 stands in, so the array
    // index stays in range.
    Q_ASSERT(corner >= 0 && corner < 4);
    return corner >= 0 && corner < 4 ? corner : 0;
}

} // namespace

Point TestPatternLayout::center() const
{
    return Point{size.width * 0.5, size.height * 0.5};
}

double TestPatternLayout::circleRadius() const
{
    return std::min(size.width, size.height) * 0.42;
}

double TestPatternLayout::cornerInset() const
{
    return std::min(size.width, size.height) * 0.06;
}

double TestPatternLayout::siemensRadius() const
{
    return std::min(size.width, size.height) * 0.07;
}

double TestPatternLayout::centerSiemensRadius() const
{
    return circleRadius() * 0.24;
}

Rect TestPatternLayout::logoRect() const
{
    // The square runs from 0.82 r to 0.27 r before the centre in y, and its outer corners are
    // about 0.86 r away from it, inside the circle.
    const double r = circleRadius();
    const double side = 0.55 * r;
    const Point c = center();
    return Rect{c.x - side * 0.5, c.y - 0.82 * r, side, side};
}

Rect TestPatternLayout::colorBarsRect() const
{
    const double r = circleRadius();
    const Point c = center();
    return Rect{c.x - 1.5 * r * 0.5, c.y + 0.32 * r, 1.5 * r, 0.16 * r};
}

Rect TestPatternLayout::grayWedgeRect() const
{
    // Starts 0.02 r after the colour bars end at 0.48 r. The far corners, 0.75 r across and 0.66 r
    // down, are just under r from the centre, so a larger wedge would cross the circle.
    const double r = circleRadius();
    const Point c = center();
    return Rect{c.x - 1.5 * r * 0.5, c.y + 0.5 * r, 1.5 * r, 0.16 * r};
}

std::vector<Rect> TestPatternLayout::grayFields() const
{
    return split(grayWedgeRect(), static_cast<int>(grayLevels.size()));
}

TestPatternLayout::GridLines TestPatternLayout::majorGrid() const
{
    return GridLines{steps(10, size.width), steps(10, size.height)};
}

TestPatternLayout::GridLines TestPatternLayout::minorGrid() const
{
    const GridLines major = majorGrid();
    // Every fifth of the 50 steps falls on a major line and is taken out, so no line belongs to
    // both grids.
    return GridLines{without(steps(50, size.width), major.x), without(steps(50, size.height), major.y)};
}

std::array<Point, 4> TestPatternLayout::corners() const
{
    return {Point{0, 0}, Point{size.width, 0}, Point{size.width, size.height}, Point{0, size.height}};
}

Point TestPatternLayout::inward(int corner) const
{
    const Point p = corners()[static_cast<size_t>(checkedCorner(corner))];
    // Each component is a sign pointing into the picture: (1, 1) for corner 0, (-1, -1) for corner
    // 2. The exact test works because corners() writes a literal 0.
    return Point{p.x == 0.0 ? 1.0 : -1.0, p.y == 0.0 ? 1.0 : -1.0};
}

Point TestPatternLayout::digitCenter(int corner) const
{
    const Point p = corners()[static_cast<size_t>(checkedCorner(corner))];
    const Point direction = inward(corner);
    const double distance = cornerInset() * 1.4;
    return Point{p.x + direction.x * distance, p.y + direction.y * distance};
}

Point TestPatternLayout::siemensCenter(int corner) const
{
    const Point p = corners()[static_cast<size_t>(checkedCorner(corner))];
    const Point direction = inward(corner);
    // Continues on the digit's diagonal by 2.6 radii per axis, which leaves 1.6 radii per axis
    // between the digit's centre and the star's rim.
    const double distance = cornerInset() * 1.4 + siemensRadius() * 2.6;
    return Point{p.x + direction.x * distance, p.y + direction.y * distance};
}

std::vector<std::array<Point, 3>> TestPatternLayout::siemensWedges(Point center, double radius)
{
    // Half a spoke period: the full turn holds twice siemensSpokes such steps. The loop fills the
    // even ones and leaves gaps of equal angle between them.
    const double step = std::numbers::pi / siemensSpokes;
    const auto rim = [&](double angle) {
        return Point{center.x + radius * std::cos(angle), center.y + radius * std::sin(angle)};
    };
    std::vector<std::array<Point, 3>> wedges;
    wedges.reserve(siemensSpokes);
    for (int i = 0; i < 2 * siemensSpokes; i += 2) {
        const double angle = i * step;
        wedges.push_back({center, rim(angle), rim(angle + step)});
    }
    return wedges;
}

Rect TestPatternLayout::aspectFrame(double ratio) const
{
    const double w = size.width;
    const double h = size.height;
    // Written as negations so that a NaN side is caught too, before the division by h.
    if (!(w > 0.0) || !(h > 0.0)) {
        return Rect{};
    }
    // Pillar-box when the frame is narrower than the picture, else letter-box.
    const Size frame = ratio < w / h ? Size{ratio * h, h} : Size{w, w / ratio};
    // A ratio of 4:3 in 1920 × 1080 gives a frame of 1440 × 1080 starting at x = 240.
    return Rect{(w - frame.width) * 0.5, (h - frame.height) * 0.5, frame.width, frame.height};
}

std::array<TestPatternLayout::FineLineField, 4> TestPatternLayout::fineLineFields() const
{
    const double r = circleRadius();
    const Point c = center();
    // e is a field's side, f its distance from the circle and g half the space between the two
    // fields of a pair. The left pair ends at c.x - r - f and the right one begins at c.x + r + f.
    const double e = 0.34 * r;
    const double f = 0.15 * e;
    const double g = f * 0.5;
    return {{
        {Rect{c.x - r - f - e, c.y - e - g, e, e}, 1.0, true},
        {Rect{c.x - r - f - e, c.y + g, e, e}, 1.0, false},
        {Rect{c.x + r + f, c.y - e - g, e, e}, 2.0, true},
        {Rect{c.x + r + f, c.y + g, e, e}, 2.0, false},
    }};
}

std::array<double, 6> TestPatternLayout::fontSizes() const
{
    // Below half the size of a 1080-pixel picture the samples could not be read.
    const double scale = std::max(0.5, std::min(size.width, size.height) / 1080.0);
    // A shorter side of 1080 gives 8 to 32, 2160 doubles that, and 360 is held at half, 4 to 16.
    return {8 * scale, 10 * scale, 12 * scale, 16 * scale, 24 * scale, 32 * scale};
}

Point TestPatternLayout::fontSampleCenter() const
{
    const Point c = center();
    // In a landscape picture the circle ends 0.08 of the height from the edge; this point lies
    // 0.03 beyond it and 0.05 from the edge.
    return Point{c.x, c.y - circleRadius() - cornerInset() * 0.5};
}

Point TestPatternLayout::infoLineCenter() const
{
    return Point{center().x, size.height - cornerInset() * 0.9};
}

std::vector<Rect> TestPatternLayout::split(const Rect& rect, int count)
{
    std::vector<Rect> result;
    if (count <= 0) {
        return result;
    }
    const Rect r = rect.standardized();
    const double width = r.width / count;
    for (int k = 0; k < count; ++k) {
        // Each start is computed from k, so rounding errors do not add up over many parts.
        result.push_back(Rect{r.x + width * k, r.y, width, r.height});
    }
    return result;
}

QString TestPatternSegment::title() const
{
    // The local variable hides the member already in its own initialiser, so this-> is needed to
    // read the member.
    const QString number = QString::number(this->number);
    // The middle dot (U+00B7) between blanks.
    return name.isEmpty() ? number : number + QStringLiteral(" \u00B7 ") + name;
}

Rect TestPatternSegment::frame(Size in) const
{
    // Scales unit coordinates to the output: x = 0.5 and width 0.5 in an output 3840 wide give
    // 1920 for both.
    const Rect r = region.standardized();
    return Rect{r.x * in.width, r.y * in.height, r.width * in.width, r.height * in.height};
}

} // namespace vorlane

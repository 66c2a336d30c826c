/*
 * Describes a picture pulled to four freely placed corners, and decides whether that shape can be
 * used. The corners run round the shape from top left by way of top right, and area(), the turn
 * test and the mapping rely on that order. setCorner() takes any point without checking it;
 * problem() judges the whole shape afterwards, and homography() gives a mapping only when it finds
 * nothing wrong.
 */
#include "Model/CornerPin.h"

#include "Foundation/Json.h"

#include <QtGlobal>

#include <cmath>

namespace vorlane {

namespace {

// Lets through corners that rounding has moved a hair past the edge, such as 1.0000000001.
constexpr double boundsTolerance = 1e-9;

struct Vector {
    double x;
    double y;
};

Vector operator-(RelativePoint a, RelativePoint b)
{
    return Vector{a.x - b.x, a.y - b.y};
}

// Positive when v turns clockwise from u with y pointing down: (1, 0) and (0, 1) give 1.
double cross(Vector u, Vector v)
{
    return u.x * v.y - u.y * v.x;
}

bool inBounds(double value)
{
    // A NaN fails both comparisons and so counts as out of bounds.
    return value >= -boundsTolerance && value <= 1.0 + boundsTolerance;
}

// True when segment a–b and segment c–d cross properly; touching or collinear
// segments (a product of 0) do not count.
bool edgesCross(RelativePoint a, RelativePoint b, RelativePoint c, RelativePoint d)
{
    // A negative product means that two ends lie on opposite sides of the other segment's line.
    // Both pairs must do so; one alone would also count segments that only meet when extended.
    const double d1 = cross(d - c, a - c);
    const double d2 = cross(d - c, b - c);
    const double d3 = cross(b - a, c - a);
    const double d4 = cross(b - a, d - a);
    return d1 * d2 < 0.0 && d3 * d4 < 0.0;
}

} // namespace

RelativePoint CornerPin::corner(int index) const
{
    // Where asserts are compiled out, any other index reads topLeft, whereas setCorner() ignores
    // it.
    Q_ASSERT(index >= 0 && index < 4);
    switch (index) {
    case 1:
        return topRight;
    case 2:
        return bottomRight;
    case 3:
        return bottomLeft;
    default:
        return topLeft;
    }
}

void CornerPin::setCorner(int index, RelativePoint point)
{
    switch (index) {
    case 0:
        topLeft = point;
        break;
    case 1:
        topRight = point;
        break;
    case 2:
        bottomRight = point;
        break;
    case 3:
        bottomLeft = point;
        break;
    default:
        break;
    }
}

bool CornerPin::isIdentity() const
{
    return *this == identity;
}

double CornerPin::area() const
{
    // Shoelace formula: the unit square sums to 2 and gives 1. The absolute value hides mirroring,
    // and the halves of a crossed shape cancel out, so problem() tests for both first.
    const auto points = corners();
    double sum = 0.0;
    for (size_t i = 0; i < points.size(); ++i) {
        const RelativePoint& p = points[i];
        const RelativePoint& q = points[(i + 1) % points.size()];
        sum += p.x * q.y - p.y * q.x;
    }
    return 0.5 * std::abs(sum);
}

// The first problem found wins, so the order matters: a crossed shape also has turns of both signs
// and would otherwise be reported as concave.
std::optional<CornerPin::Problem> CornerPin::problem() const
{
    const auto points = corners();
    for (const RelativePoint& point : points) {
        if (!inBounds(point.x) || !inBounds(point.y)) {
            return Problem::outOfBounds;
        }
    }
    // Top edge against bottom edge, then left edge against right edge.
    if (edgesCross(bottomRight, bottomLeft, topLeft, topRight) || edgesCross(bottomLeft, topLeft, topRight, bottomRight)) {
        return Problem::crossed;
    }
    // Four turns of one sign mean a convex shape. A straight or doubled corner gives a turn of 0,
    // counts for neither side and so ends as concave.
    int positive = 0;
    int negative = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        const RelativePoint& previous = points[i];
        const RelativePoint& current = points[(i + 1) % 4];
        const RelativePoint& next = points[(i + 2) % 4];
        const double turn = cross(current - previous, next - current);
        positive += turn > 0.0 ? 1 : 0;
        negative += turn < 0.0 ? 1 : 0;
    }
    if (negative == 4) {
        return Problem::mirrored;
    }
    if (positive != 4) {
        return Problem::concave;
    }
    if (area() < minimumArea) {
        return Problem::tooSmall;
    }
    return std::nullopt;
}

std::optional<Homography> CornerPin::homography() const
{
    // Checked afresh on each call, so that squareTo() only gets convex, unmirrored corners with at
    // least the minimum area.
    if (problem()) {
        return std::nullopt;
    }
    return Homography::squareTo(corners());
}

void encode(JsonWriter& out, const CornerPin& pin)
{
    out.set("topLeft", pin.topLeft);
    out.set("topRight", pin.topRight);
    out.set("bottomRight", pin.bottomRight);
    out.set("bottomLeft", pin.bottomLeft);
}

CornerPin decodeCornerPin(const JsonReader& in)
{
    return CornerPin{in.object("topLeft", decodeRelativePoint), in.object("topRight", decodeRelativePoint),
        in.object("bottomRight", decodeRelativePoint), in.object("bottomLeft", decodeRelativePoint)};
}

} // namespace vorlane

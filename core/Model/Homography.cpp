/*
 * Computes projective 3 × 3 matrices for mapping a picture onto four corners and carries them over
 * to view pixels. squareTo builds a matrix in unit coordinates, after chains matrices, and
 * inPixels uses that chaining to wrap the unit matrix in scalings, flips and shifts. apply maps a
 * single point through the finished matrix.
 */
#include "Model/Homography.h"

namespace vorlane {

Homography Homography::squareTo(const std::array<RelativePoint, 4>& corners)
{
    const auto [x0, y0] = corners[0];
    const auto [x1, y1] = corners[1];
    const auto [x2, y2] = corners[2];
    const auto [x3, y3] = corners[3];

    const double dx1 = x1 - x2;
    const double dx2 = x3 - x2;
    const double dy1 = y1 - y2;
    const double dy2 = y3 - y2;
    // Both sums are 0 for a parallelogram, so g and h become 0 and the mapping stays affine.
    const double sx = x0 - x1 + x2 - x3;
    const double sy = y0 - y1 + y2 - y3;
    const double den = dx1 * dy2 - dx2 * dy1;

    double g = 0.0;
    double h = 0.0;
    if (den != 0.0) {
        g = (sx * dy2 - dx2 * sy) / den;
        h = (dx1 * sy - sx * dy1) / den;
    }
    return {{
        x1 - x0 + g * x1, x3 - x0 + h * x3, x0,
        y1 - y0 + g * y1, y3 - y0 + h * y3, y0,
        g, h, 1.0,
    }};
}

Homography Homography::after(const Homography& other) const
{
    Homography product;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += values[row * 3 + k] * other.values[k * 3 + column];
            }
            product.values[row * 3 + column] = sum;
        }
    }
    return product;
}

std::optional<Point> Homography::apply(double x, double y) const
{
    const auto& [a, b, c, d, e, f, g, h, i] = values;
    const double w = g * x + h * y + i;
    // The negated test also rejects a NaN weight, which w <= 0.0 would let through.
    if (!(w > 0.0)) {
        return std::nullopt;
    }
    return Point{(a * x + b * y + c) / w, (d * x + e * y + f) / w};
}

Homography Homography::inPixels(double width, double height, bool yUp, Point origin) const
{
    // Read from right to left: pixels become unit coordinates, are corrected and are scaled back.
    // In a 200 × 100 view, (100, 50) enters the correction as (0.5, 0.5).
    Homography pixels = scale(width, height).after(*this).after(scale(1.0 / width, 1.0 / height));
    if (yUp) {
        // The flip maps y to height − y and is its own inverse, so the same matrix serves before
        // and after.
        const Homography flip{{1, 0, 0, 0, -1, height, 0, 0, 1}};
        pixels = flip.after(pixels).after(flip);
    }
    return translation(-origin.x, -origin.y).after(pixels).after(translation(origin.x, origin.y));
}

} // namespace vorlane

#pragma once

#include "Model/Geometry.h"
#include "Model/RelativePoint.h"

#include <array>
#include <optional>

namespace vorlane {

// A projective transform of the plane, the 3 × 3 matrix [a b c; d e f; g h i]
// stored row by row. A point (x, y) maps to ((a·x + b·y + c) / w, (d·x + e·y + f) / w)
// with w = g·x + h·y + i.
//
// The layout is row-major for column vectors, which is also the argument order
// of QMatrix4x4's 16-value constructor once the z row and column are inserted:
// (a, b, 0, c,  d, e, 0, f,  0, 0, 1, 0,  g, h, 0, i). A layer matrix written for
// row vectors is the transpose of that.
struct Homography {
    std::array<double, 9> values{1, 0, 0, 0, 1, 0, 0, 0, 1};

    static const Homography identity;
    static constexpr Homography translation(double x, double y) { return {{1, 0, x, 0, 1, y, 0, 0, 1}}; }
    static constexpr Homography scale(double x, double y) { return {{x, 0, 0, 0, y, 0, 0, 0, 1}}; }

    // The transform that takes the unit square's corners (0, 0), (1, 0), (1, 1),
    // (0, 1) to the four points in that order. When the quadrilateral's far-corner
    // determinant is exactly 0 the result is affine.
    static Homography squareTo(const std::array<RelativePoint, 4>& corners);

    // The product self · other: applying it equals applying other, then self.
    Homography after(const Homography& other) const;

    // The mapped point; none when the weight w is not above 0 (the point lies on
    // or behind the horizon of the projection).
    std::optional<Point> apply(double x, double y) const;

    // The same correction in the pixels of a view of width × height (both above
    // 0; the caller checks), for use as the transform of a layer whose anchor lies
    // at origin (pixels from the view's top left). With yUp the view's y axis
    // points up; a Qt Quick item's points down and its transform is anchored at
    // its top left, so it passes false and (0, 0).
    Homography inPixels(double width, double height, bool yUp, Point origin) const;

    // Exact comparison of the nine values.
    friend bool operator==(const Homography&, const Homography&) = default;
};

inline constexpr Homography Homography::identity{};

} // namespace vorlane

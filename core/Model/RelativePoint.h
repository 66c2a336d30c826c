#pragma once

namespace vorlane {
class JsonReader;
class JsonWriter;

// A point in unit coordinates of an output: x from the left edge (0) to the
// right edge (1), y from the top edge (0) to the bottom edge (1).
struct RelativePoint {
    double x = 0.0;
    double y = 0.0;

    static const RelativePoint center;

    // Moved by dx, dy, each coordinate held to 0…1: a point outside the unit
    // square is pulled onto its border by any offset.
    RelativePoint offset(double dx, double dy) const;

    friend bool operator==(const RelativePoint&, const RelativePoint&) = default;
};

inline constexpr RelativePoint RelativePoint::center{0.5, 0.5};

void encode(JsonWriter& out, const RelativePoint& point);
RelativePoint decodeRelativePoint(const JsonReader& in); // throws DecodingError

} // namespace vorlane

#pragma once

#include <QtGlobal>

#include <algorithm>

namespace vorlane {
class JsonReader;
class JsonWriter;

// A point in a plane of doubles: unit coordinates, pixels or screen points, as
// the function that takes it says.
struct Point {
    double x = 0.0;
    double y = 0.0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0.0;
    double height = 0.0;
    friend bool operator==(const Size&, const Size&) = default;
};

// A rectangle of doubles. Equality compares the four stored values exactly (a NaN
// is equal to nothing). The min/max accessors read the standardised form: a
// negative width or height counts as flipped to the other side of the origin.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double width = 0.0;
    double height = 0.0;

    constexpr double minX() const { return std::min(x, x + width); }
    constexpr double maxX() const { return std::max(x, x + width); }
    constexpr double minY() const { return std::min(y, y + height); }
    constexpr double maxY() const { return std::max(y, y + height); }
    // A negative side is flipped; other values stay exactly as stored (x + width
    // - x need not give width back).
    constexpr Rect standardized() const
    {
        Rect result = *this;
        if (width < 0.0) {
            result.x += width;
            result.width = -width;
        }
        if (height < 0.0) {
            result.y += height;
            result.height = -height;
        }
        return result;
    }
    // All four values finite.
    bool isFinite() const;
    // True when other lies inside this rectangle, edges included. Exact: no
    // tolerance, and a rectangle with a NaN is never inside nor contains anything.
    bool contains(const Rect& other) const;

    friend bool operator==(const Rect&, const Rect&) = default;
};

// A length or coordinate in whole pixels: rounded half away from zero, held to
// the 64-bit range, NaN giving 0, so that no stored value makes the conversion
// undefined.
qint64 roundedPixels(double value);

// The file form of a rectangle: [[x, y], [width, height]].
void encode(JsonWriter& out, const Rect& rect);
Rect decodeRect(const JsonReader& in); // throws DecodingError

} // namespace vorlane

#include "Model/Geometry.h"

#include "Foundation/Json.h"

#include <cmath>
#include <limits>

namespace vorlane {

bool Rect::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

namespace {
bool hasNaN(const Rect& rect)
{
    return std::isnan(rect.x) || std::isnan(rect.y) || std::isnan(rect.width) || std::isnan(rect.height);
}
} // namespace

bool Rect::contains(const Rect& other) const
{
    // std::min and std::max pass a NaN through or drop it depending on its side,
    // so the accessors alone cannot be trusted with one.
    if (hasNaN(*this) || hasNaN(other)) {
        return false;
    }
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

qint64 roundedPixels(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double limit = 9223372036854775808.0; // 2^63, the first double past the range
    const double rounded = std::round(value);
    if (rounded >= limit) {
        return std::numeric_limits<qint64>::max();
    }
    if (rounded < -limit) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(rounded);
}

void encode(JsonWriter& out, const Rect& rect)
{
    out.setValue(QJsonArray{
        QJsonArray{jsonNumber(rect.x), jsonNumber(rect.y)},
        QJsonArray{jsonNumber(rect.width), jsonNumber(rect.height)},
    });
}

Rect decodeRect(const JsonReader& in)
{
    const JsonReader origin = in.at(0);
    const JsonReader size = in.at(1);
    return Rect{origin.at(0).toDouble(), origin.at(1).toDouble(), size.at(0).toDouble(), size.at(1).toDouble()};
}

} // namespace vorlane

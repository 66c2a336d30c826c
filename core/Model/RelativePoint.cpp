/*
 * Moves a point within the unit square and converts it to and from JSON; reading does not clamp,
 * so a decoded point may lie outside until offset() is applied.
 */
#include "Model/RelativePoint.h"

#include "Foundation/Clamped.h"
#include "Foundation/Json.h"

namespace vorlane {

RelativePoint RelativePoint::offset(double dx, double dy) const
{
    return RelativePoint{clampedTo(x + dx, 0.0, 1.0), clampedTo(y + dy, 0.0, 1.0)};
}

void encode(JsonWriter& out, const RelativePoint& point)
{
    out.set("x", point.x);
    out.set("y", point.y);
}

RelativePoint decodeRelativePoint(const JsonReader& in)
{
    return RelativePoint{in.number("x"), in.number("y")};
}

} // namespace vorlane

#include "Model/SoftEdge.h"

#include "Foundation/Json.h"
#include "Foundation/Tr.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

QString title(SegmentEdge edge)
{
    switch (edge) {
    case SegmentEdge::left:
        return vtr("Links");
    case SegmentEdge::top:
        return vtr("Oben");
    case SegmentEdge::right:
        return vtr("Rechts");
    case SegmentEdge::bottom:
        return vtr("Unten");
    }
    return {};
}

double EdgeOverlap::clamped(double value)
{
    if (!std::isfinite(value) || value <= 0.0) {
        return 0.0;
    }
    return std::min(value, maximum);
}

double EdgeOverlap::operator[](SegmentEdge edge) const
{
    switch (edge) {
    case SegmentEdge::left:
        return left;
    case SegmentEdge::top:
        return top;
    case SegmentEdge::right:
        return right;
    case SegmentEdge::bottom:
        return bottom;
    }
    return 0.0;
}

void EdgeOverlap::set(SegmentEdge edge, double value)
{
    const double stored = clamped(value);
    switch (edge) {
    case SegmentEdge::left:
        left = stored;
        break;
    case SegmentEdge::top:
        top = stored;
        break;
    case SegmentEdge::right:
        right = stored;
        break;
    case SegmentEdge::bottom:
        bottom = stored;
        break;
    }
}

void encode(JsonWriter& out, const EdgeOverlap& overlap)
{
    out.set("left", overlap.left);
    out.set("top", overlap.top);
    out.set("right", overlap.right);
    out.set("bottom", overlap.bottom);
}

EdgeOverlap decodeEdgeOverlap(const JsonReader& in)
{
    return EdgeOverlap{in.number("left"), in.number("top"), in.number("right"), in.number("bottom")};
}

void encode(JsonWriter& out, const SoftEdge& softEdge)
{
    out.set("curve", softEdge.curve);
    out.set("gamma", softEdge.gamma);
}

SoftEdge decodeSoftEdge(const JsonReader& in)
{
    return SoftEdge{in.number("curve"), in.number("gamma")};
}

} // namespace vorlane

/*
 * Computes how a projector's picture fades in the bands it shares with its neighbours. SoftEdge
 * turns a position in a band into a share of light and then, through the inverse gamma, into a
 * picture value. SoftEdgeMask divides a point's distance from each border by the overlap there and
 * multiplies the resulting factors. The JSON functions pass numbers through unchanged, so curve
 * and gamma are limited on each use.
 */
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
    // Without the finite test, positive infinity would come out as maximum and a NaN would be
    // returned as it is. 0.7 gives 0.5, -0.1 gives 0.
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

double SoftEdge::lightShare(double t) const
{
    if (!std::isfinite(t)) {
        return 0.0;
    }
    const double position = std::clamp(t, 0.0, 1.0);
    const double steepness = std::isfinite(curve) ? std::clamp(curve, curveRange.lower, curveRange.upper) : 1.0;
    // Two mirrored power curves meet at one half. With steepness 2, t = 0.25 gives 0.5 * 0.5 * 0.5
    // = 0.125 and t = 0.75 gives 1 - 0.125 = 0.875.
    if (position < 0.5) {
        return 0.5 * std::pow(2.0 * position, steepness);
    }
    return 1.0 - 0.5 * std::pow(2.0 * (1.0 - position), steepness);
}

double SoftEdge::factor(double t) const
{
    const double share = lightShare(t);
    // A gamma of 1 or less leaves the share unchanged. With 2.2, a share of 0.5 becomes about
    // 0.73.
    const double exponent = std::isfinite(gamma) && gamma > 1.0 ? 1.0 / std::min(gamma, gammaRange.upper) : 1.0;
    return share > 0.0 ? std::pow(share, exponent) : 0.0;
}

double SoftEdgeMask::value(double x, double y) const
{
    double result = 1.0;
    // Skipping an edge without overlap also avoids dividing by zero. Past a band's inner end the
    // ratio exceeds 1 and the factor is 1; where two bands cross, both factors apply.
    if (overlap.left > 0.0) {
        result *= softEdge.factor(x / overlap.left);
    }
    if (overlap.right > 0.0) {
        result *= softEdge.factor((1.0 - x) / overlap.right);
    }
    if (overlap.top > 0.0) {
        result *= softEdge.factor(y / overlap.top);
    }
    if (overlap.bottom > 0.0) {
        result *= softEdge.factor((1.0 - y) / overlap.bottom);
    }
    return result;
}

std::vector<RampStop> SoftEdgeMask::rampStops(int count) const
{
    // Five stops lie at 0, 0.25, 0.5, 0.75 and 1; a count below 3, even a negative one, gives just
    // the two ends.
    const int intervals = count < 3 ? 1 : count - 1;
    std::vector<RampStop> stops;
    stops.reserve(static_cast<size_t>(intervals) + 1);
    for (int i = 0; i <= intervals; ++i) {
        const double location = static_cast<double>(i) / intervals;
        stops.push_back(RampStop{location, softEdge.factor(location)});
    }
    return stops;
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

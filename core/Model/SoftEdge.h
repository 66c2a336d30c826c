#pragma once

#include "Foundation/Clamped.h"

#include <QString>

#include <array>
#include <vector>

namespace vorlane {
class JsonReader;
class JsonWriter;

// The four edges of a segment.
enum class SegmentEdge { left, top, right, bottom };

inline constexpr std::array<SegmentEdge, 4> segmentEdges{
    SegmentEdge::left, SegmentEdge::top, SegmentEdge::right, SegmentEdge::bottom};

constexpr SegmentEdge opposite(SegmentEdge edge)
{
    switch (edge) {
    case SegmentEdge::left:
        return SegmentEdge::right;
    case SegmentEdge::top:
        return SegmentEdge::bottom;
    case SegmentEdge::right:
        return SegmentEdge::left;
    case SegmentEdge::bottom:
        return SegmentEdge::top;
    }
    return edge;
}

// The label of an edge in the surface editor ("Links", "Oben", …).
QString title(SegmentEdge edge);

// The share of a segment's own width (left, right) or height (top, bottom) that
// its picture shares with the neighbouring projector at that edge. Meaningful
// values lie in 0…maximum; the fields keep whatever is stored in them (a file is
// read as it is), and the blend clamps where it uses them.
struct EdgeOverlap {
    static constexpr double maximum = 0.5;
    static const EdgeOverlap zero;

    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool isZero() const { return left == 0.0 && top == 0.0 && right == 0.0 && bottom == 0.0; }

    // A non-finite value gives 0; otherwise the value held to 0…maximum.
    static double clamped(double value);

    double operator[](SegmentEdge edge) const;
    // Stores clamped(value) on that edge.
    void set(SegmentEdge edge, double value);

    friend bool operator==(const EdgeOverlap&, const EdgeOverlap&) = default;
};

inline constexpr EdgeOverlap EdgeOverlap::zero{};

// The blend curve of a projector blend: how steep the S-shaped fade is and which
// display gamma it compensates. Stored as given; limited to the ranges where used.
struct SoftEdge {
    static constexpr double defaultOverlap = 0.15;
    static constexpr ClosedRange<double> curveRange{1.0, 4.0};
    static constexpr ClosedRange<double> gammaRange{1.0, 3.0};

    double curve = 2.0;
    double gamma = 2.2;

    // The share of light this projector gives at position t of a band (0 at the
    // segment's outer border, 1 at the inner end of the band). The two
    // projectors of a seam always add up to full light: lightShare(t) +
    // lightShare(1 - t) = 1. t is held to 0…1, a non-finite t gives 0.
    double lightShare(double t) const;
    // The picture value that, after the display's gamma, gives lightShare(t).
    double factor(double t) const;

    friend bool operator==(const SoftEdge&, const SoftEdge&) = default;
};

// One stop of an edge's gradient: position across the band and picture value.
struct RampStop {
    double location = 0.0;
    double value = 0.0;
    friend bool operator==(const RampStop&, const RampStop&) = default;
};

// The brightness mask of one blended segment: how its picture fades out in the
// bands it shares with its neighbours.
struct SoftEdgeMask {
    EdgeOverlap overlap;
    SoftEdge softEdge;

    bool isActive() const { return !overlap.isZero(); }
    // The brightness factor 0…1 at a point of the segment in its own unit
    // coordinates (y down): the product of the factors of the edges whose band
    // holds the point; 1 outside every band.
    double value(double x, double y) const;
    // The stops of one edge's gradient from the outer border (0) to the inner end
    // of the band (1), evenly spaced; at least the two ends.
    std::vector<RampStop> rampStops(int count) const;

    friend bool operator==(const SoftEdgeMask&, const SoftEdgeMask&) = default;
};

// Every key is required when reading, nothing is clamped; all are always written.
void encode(JsonWriter& out, const EdgeOverlap& overlap);
EdgeOverlap decodeEdgeOverlap(const JsonReader& in); // throws DecodingError
void encode(JsonWriter& out, const SoftEdge& softEdge);
SoftEdge decodeSoftEdge(const JsonReader& in); // throws DecodingError

} // namespace vorlane

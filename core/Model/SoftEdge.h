#pragma once

#include <QString>

#include <array>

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
    struct Range {
        double lower;
        double upper;
    };
    static constexpr double defaultOverlap = 0.15;
    static constexpr Range curveRange{1.0, 4.0};
    static constexpr Range gammaRange{1.0, 3.0};

    double curve = 2.0;
    double gamma = 2.2;

    friend bool operator==(const SoftEdge&, const SoftEdge&) = default;
};

// Every key is required when reading, nothing is clamped; all are always written.
void encode(JsonWriter& out, const EdgeOverlap& overlap);
EdgeOverlap decodeEdgeOverlap(const JsonReader& in); // throws DecodingError
void encode(JsonWriter& out, const SoftEdge& softEdge);
SoftEdge decodeSoftEdge(const JsonReader& in); // throws DecodingError

} // namespace vorlane

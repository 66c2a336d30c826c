// The projector-blend operations of a surface: neighbours, the overlaps of both
// sides of a seam, the mask of a segment and the canvas folded into the overlaps.

#include "Model/OutputSurface.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// The tolerance works both ways: edges closer than this count as meeting, and a shared stretch
// must be longer than this to count as a border.
constexpr double contactTolerance = 1e-6;

// The edge is the side of r on which o must lie. With r spanning x 0.5 to 1 and o spanning x 0 to
// 0.5 at equal heights, o touches the left edge of r, since o.maxX() and r.minX() are both 0.5.
bool touches(const Rect& r, const Rect& o, SegmentEdge edge)
{
    // The length two ranges have in common, negative when they lie apart. Segments that meet only
    // at a corner share length 0 and so are no neighbours.
    const auto shared = [](double aMin, double aMax, double bMin, double bMax) {
        return std::min(aMax, bMax) - std::max(aMin, bMin) > contactTolerance;
    };
    switch (edge) {
    case SegmentEdge::left:
        return std::abs(o.maxX() - r.minX()) < contactTolerance && shared(o.minY(), o.maxY(), r.minY(), r.maxY());
    case SegmentEdge::right:
        return std::abs(o.minX() - r.maxX()) < contactTolerance && shared(o.minY(), o.maxY(), r.minY(), r.maxY());
    case SegmentEdge::top:
        return std::abs(o.maxY() - r.minY()) < contactTolerance && shared(o.minX(), o.maxX(), r.minX(), r.maxX());
    case SegmentEdge::bottom:
        return std::abs(o.minY() - r.maxY()) < contactTolerance && shared(o.minX(), o.maxX(), r.minX(), r.maxX());
    }
    return false;
}

} // namespace

// An edge can have several neighbours, such as two stacked segments beside one tall one. The
// results are copies, so changes to them do not reach the surface; an unknown id gives an empty
// list.
std::vector<OutputSegment> OutputSurface::neighbors(const QUuid& id, SegmentEdge edge) const
{
    const OutputSegment* own = segment(id);
    if (!own) {
        return {};
    }
    const Rect r = own->effectiveRegion();
    std::vector<OutputSegment> result;
    for (const OutputSegment& other : segments) {
        if (other.id != id && touches(r, other.effectiveRegion(), edge)) {
            result.push_back(other);
        }
    }
    return result;
}

bool OutputSurface::hasNeighbor(const QUuid& id, SegmentEdge edge) const
{
    return !neighbors(id, edge).empty();
}

EdgeOverlap OutputSurface::effectiveOverlap(const QUuid& id) const
{
    const OutputSegment* own = segment(id);
    if (kind != SurfaceKind::projectorBlend || !own) {
        return EdgeOverlap::zero;
    }
    // Each seam is stored on its right (lower) segment: the own right and bottom
    // values are never read, so the two sides cannot disagree.
    const auto fromNeighbors = [&](SegmentEdge edge) {
        double largest = 0.0;
        for (const OutputSegment& neighbor : neighbors(id, edge)) {
            largest = std::max(largest, EdgeOverlap::clamped(neighbor.edgeOverlap()[opposite(edge)]));
        }
        return largest;
    };
    const EdgeOverlap stored = own->edgeOverlap();
    EdgeOverlap result;
    // A stored value on an edge without a neighbour stays in the segment but counts as 0 here.
    result.left = hasNeighbor(id, SegmentEdge::left) ? EdgeOverlap::clamped(stored.left) : 0.0;
    result.top = hasNeighbor(id, SegmentEdge::top) ? EdgeOverlap::clamped(stored.top) : 0.0;
    result.right = fromNeighbors(SegmentEdge::right);
    result.bottom = fromNeighbors(SegmentEdge::bottom);
    return result;
}

// Writes both sides of the seam. Setting a right edge therefore takes effect through the left
// values of the neighbours, which are the ones effectiveOverlap() reads.
void OutputSurface::setOverlap(double value, SegmentEdge edge, const QUuid& id)
{
    // Only ids are kept, because neighbors() returns copies and the change must go into segments
    // itself.
    std::vector<QUuid> neighborIDs;
    for (const OutputSegment& neighbor : neighbors(id, edge)) {
        neighborIDs.push_back(neighbor.id);
    }
    const double clamped = EdgeOverlap::clamped(value);
    const auto setEdge = [&](OutputSegment& target, SegmentEdge targetEdge) {
        // The other three edges are written back as they were.
        EdgeOverlap overlap = target.edgeOverlap();
        overlap.set(targetEdge, clamped);
        target.setEdgeOverlap(overlap);
    };
    for (OutputSegment& target : segments) {
        if (target.id == id) {
            setEdge(target, edge);
        }
        if (std::find(neighborIDs.begin(), neighborIDs.end(), target.id) != neighborIDs.end()) {
            setEdge(target, opposite(edge));
        }
    }
}

// A seam is the left or top edge of the segment behind it, so visiting those two edges reaches
// every seam, and setOverlap() carries the value across. Outer edges keep what they store.
void OutputSurface::setAllOverlaps(double value)
{
    std::vector<QUuid> ids;
    for (const OutputSegment& s : segments) {
        ids.push_back(s.id);
    }
    for (const QUuid& id : ids) {
        if (hasNeighbor(id, SegmentEdge::left)) {
            setOverlap(value, SegmentEdge::left, id);
        }
        if (hasNeighbor(id, SegmentEdge::top)) {
            setOverlap(value, SegmentEdge::top, id);
        }
    }
}

// Fills in only what is absent: an existing soft edge and seams with an overlap above 0 are kept.
// The kind must already be projectorBlend, since effectiveOverlap() otherwise reports 0 for every
// seam and the default would replace stored values.
void OutputSurface::prepareProjectorBlend()
{
    if (!softEdge) {
        softEdge = SoftEdge{};
    }
    std::vector<QUuid> ids;
    for (const OutputSegment& s : segments) {
        ids.push_back(s.id);
    }
    for (const QUuid& id : ids) {
        for (const SegmentEdge edge : {SegmentEdge::left, SegmentEdge::top}) {
            if (hasNeighbor(id, edge) && effectiveOverlap(id)[edge] == 0.0) {
                setOverlap(SoftEdge::defaultOverlap, edge, id);
            }
        }
    }
}

// None when the segment has no band to fade; a surface without its own soft edge uses the default
// one.
std::optional<SoftEdgeMask> OutputSurface::softEdgeMask(const QUuid& id) const
{
    const EdgeOverlap overlap = effectiveOverlap(id);
    if (kind != SurfaceKind::projectorBlend || overlap.isZero()) {
        return std::nullopt;
    }
    return SoftEdgeMask{overlap, softEdge.value_or(SoftEdge{})};
}

// Two halves with a left overlap of 0.2 on the right one: the band is 0.2 * 0.5 = 0.1, the right
// half moves to 0.4, and the extent becomes 0.9. Divided by it, the regions start at 0 and 0.444,
// are each 0.556 wide and share the stretch between 0.444 and 0.556.
OutputSurface::Layout OutputSurface::overlapLayout() const
{
    Layout layout;
    std::vector<EdgeOverlap> overlaps;
    for (const OutputSegment& s : segments) {
        layout.regions.push_back(s.effectiveRegion());
        overlaps.push_back(effectiveOverlap(s.id));
    }
    // Also true for a surface without segments, so the steps below have at least one region.
    if (std::all_of(overlaps.begin(), overlaps.end(), [](const EdgeOverlap& o) { return o.isZero(); })) {
        return layout;
    }
    const std::vector<Rect>& regions = layout.regions;
    std::vector<double> minX, maxX, minY, maxY;
    for (const Rect& r : regions) {
        minX.push_back(r.minX());
        maxX.push_back(r.maxX());
        minY.push_back(r.minY());
        maxY.push_back(r.maxY());
    }
    // Each seam pulls the right (lower) segment back by its band, and the pulls
    // add up along a row (column).
    const std::vector<double> offsetX
        = seamOffsets(minX, maxX, [&](size_t, size_t i) { return -overlaps[i].left * regions[i].width; });
    const std::vector<double> offsetY
        = seamOffsets(minY, maxY, [&](size_t, size_t i) { return -overlaps[i].top * regions[i].height; });
    // A margin the layout leaves free at the right or bottom stays free.
    const auto extent = [](const std::vector<double>& ends, const std::vector<double>& offsets) {
        double furthestEnd = ends.empty() ? 1.0 : ends.front();
        double furthestShifted = ends.empty() ? 1.0 : ends.front() + offsets.front();
        for (size_t i = 1; i < ends.size(); ++i) {
            furthestEnd = std::max(furthestEnd, ends[i]);
            furthestShifted = std::max(furthestShifted, ends[i] + offsets[i]);
        }
        // With segments ending at 0.8 and pulled back to 0.7, the extent is 0.2 + 0.7 = 0.9: the
        // free 0.2 is kept in full.
        return (1.0 - furthestEnd) + furthestShifted;
    };
    const double extentX = extent(maxX, offsetX);
    const double extentY = extent(maxY, offsetY);
    // Position and size are divided by the same extent, so the folded canvas again fills 0 to 1
    // and the bands keep their proportion.
    for (size_t i = 0; i < layout.regions.size(); ++i) {
        const Rect r = layout.regions[i];
        layout.regions[i] = Rect{(r.minX() + offsetX[i]) / extentX, (r.minY() + offsetY[i]) / extentY,
            r.width / extentX, r.height / extentY};
    }
    layout.scale = Size{extentX, extentY};
    return layout;
}

} // namespace vorlane

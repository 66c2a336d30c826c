// The layout operations of a surface: templates, editing segments, and the
// regions the devices finally show (video walls spread over their bezel gaps).

#include "Model/OutputSurface.h"

#include "Foundation/Tr.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {

namespace {

// Slack in unit coordinates for recognising a grid cell, as thirds have no exact double value.
constexpr double templateTolerance = 1e-6;
constexpr double seamTolerance = 1e-6;

QString defaultName(size_t index)
{
    return vtr("Gerät %1").arg(static_cast<qint64>(index) + 1);
}

bool sameCell(const Rect& stored, const Rect& cell)
{
    const Rect r = stored.standardized();
    return std::abs(r.x - cell.x) < templateTolerance && std::abs(r.y - cell.y) < templateTolerance
        && std::abs(r.width - cell.width) < templateTolerance && std::abs(r.height - cell.height) < templateTolerance;
}

// On the snap grid, never below lower; a non-finite value counts as lower.
double snapped(double value, double lower)
{
    const double onGrid = std::round(value / OutputSurface::snapStep) * OutputSurface::snapStep;
    // std::fmax ignores a NaN operand, so a NaN position or size ends up at lower instead of
    // spreading into the region.
    return std::fmax(onGrid, lower);
}

qint64 saturatedProduct(qint64 a, qint64 b)
{
    qint64 result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        // A product that overflows has no zero factor, so the signs alone tell which limit is
        // nearer.
        return (a < 0) != (b < 0) ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }
    return result;
}

// The canvas the segments share: the stored size, else one device of the
// default size, as a surface without a size has no canvas of its own.
PixelSize canvasOf(const OutputSurface& surface)
{
    return surface.size.value_or(OutputSurface::defaultDeviceSize);
}

} // namespace

const OutputSegment* OutputSurface::segment(const QUuid& id) const
{
    // With a repeated id the first segment wins; displayRegions() follows the same rule.
    const auto found = std::find_if(segments.begin(), segments.end(), [&](const auto& s) { return s.id == id; });
    return found == segments.end() ? nullptr : &*found;
}

OutputSegment* OutputSurface::segment(const QUuid& id)
{
    // The const overload does the search. Casting const away is allowed because this object is not
    // const here. The pointer lasts only until segments is replaced, reallocated or shortened
    // before it.
    return const_cast<OutputSegment*>(std::as_const(*this).segment(id));
}

// Compares each segment with the cell at the same index, so the right regions in another order
// still count as free. Names, ids and the canvas size play no part.
SurfaceTemplate OutputSurface::surfaceTemplate() const
{
    for (const SurfaceTemplate candidate :
        {SurfaceTemplate::twoByOne, SurfaceTemplate::threeByOne, SurfaceTemplate::twoByTwo}) {
        const std::vector<Rect> cells = regions(candidate);
        if (cells.size() != segments.size()) {
            continue;
        }
        bool matches = true;
        for (size_t k = 0; k < cells.size() && matches; ++k) {
            matches = sameCell(segments[k].region, cells[k]);
        }
        if (matches) {
            return candidate;
        }
    }
    return SurfaceTemplate::free;
}

// Lays the segments out on the template's grid. Existing segments take the cells by index and keep
// their id and any name they have; missing ones are created with newID and surplus ones are
// dropped. The canvas becomes one device per cell: twoByTwo with devices of 1920 × 1080 gives 3840
// × 2160. The free template changes nothing.
void OutputSurface::apply(SurfaceTemplate surfaceTemplate, PixelSize deviceSize, const std::function<QUuid()>& newID)
{
    const std::optional<SurfaceGrid> cellGrid = grid(surfaceTemplate);
    if (!cellGrid) {
        return;
    }
    const std::vector<Rect> cells = regions(surfaceTemplate);
    std::vector<OutputSegment> laidOut;
    laidOut.reserve(cells.size());
    for (size_t k = 0; k < cells.size(); ++k) {
        OutputSegment cell = k < segments.size()
            ? segments[k]
            : OutputSegment{newID(), QString(), OutputSegment::fullRegion, {}, std::nullopt};
        cell.region = cells[k];
        if (cell.name.isEmpty()) {
            cell.name = defaultName(k);
        }
        laidOut.push_back(std::move(cell));
    }
    segments = std::move(laidOut);
    size = PixelSize{saturatedProduct(deviceSize.width, cellGrid->columns),
        saturatedProduct(deviceSize.height, cellGrid->rows)};

    // Segments and size are already in place when the blend is prepared. A blend stays a blend,
    // while a surface of another kind becomes a video wall; a bezel that is already set survives
    // the change of template.
    if (kind == SurfaceKind::projectorBlend) {
        prepareProjectorBlend();
        return;
    }
    kind = SurfaceKind::videoWall;
    if (!bezel) {
        bezel = BezelCompensation{0.0, BezelCompensation::defaultPanelWidth};
    }
}

// Reduces the surface to its first segment, which keeps its id. primaryID is used only when there
// is no segment to keep.
void OutputSurface::makeSingle(const QUuid& primaryID)
{
    // Copied out first, because the assignment at the end replaces the whole surface, including
    // the list this segment comes from.
    OutputSegment kept = segments.empty()
        ? OutputSegment{primaryID, QString(), OutputSegment::fullRegion, {}, std::nullopt}
        : segments.front();
    kept.region = OutputSegment::fullRegion;
    kept.name.clear();
    kept.overlap.reset();
    *this = OutputSurface{std::nullopt, SurfaceKind::single, {std::move(kept)}, std::nullopt, std::nullopt};
}

// Adds a segment over the top left quarter. Its name follows from the current count, so names need
// not be unique; id should be new, because lookups stop at the first match.
QUuid OutputSurface::addSegment(const QUuid& id)
{
    segments.push_back(OutputSegment{id, defaultName(segments.size()), Rect{0.0, 0.0, 0.5, 0.5}, {}, std::nullopt});
    return id;
}

void OutputSurface::removeSegment(const QUuid& id)
{
    if (segments.size() < 2) {
        return;
    }
    const auto isRemoved = [&](const OutputSegment& s) { return s.id == id; };
    // Two segments of one id exist only in a hand-edited file; removing both
    // must still not leave the surface without a segment.
    if (std::all_of(segments.begin(), segments.end(), isRemoved)) {
        return;
    }
    // An unknown id matches nothing and leaves the list unchanged.
    std::erase_if(segments, isRemoved);
}

void OutputSurface::moveSegment(const QUuid& id, Point origin)
{
    OutputSegment* moved = segment(id);
    if (!moved) {
        return;
    }
    // The effective region is written back, not the stored one, so a move also makes any
    // correction by effectiveRegion() permanent.
    const Rect current = moved->effectiveRegion();
    // The upper limit is applied after snapping and wins over the grid: a segment 0.3 wide can go
    // no further right than x = 0.7.
    const double x = std::min(std::max(1.0 - current.width, 0.0), snapped(origin.x, 0.0));
    const double y = std::min(std::max(1.0 - current.height, 0.0), snapped(origin.y, 0.0));
    moved->region = Rect{x, y, current.width, current.height};
}

void OutputSurface::resizeSegment(const QUuid& id, Size newSize)
{
    OutputSegment* resized = segment(id);
    if (!resized) {
        return;
    }
    const Rect current = resized->effectiveRegion();
    // An origin closer to the far edge than the minimum size would push the
    // region out of the surface, and an outside region falls back to the whole
    // surface: move it in just enough instead.
    const double x = std::min(current.x, 1.0 - minimumSegmentSize);
    const double y = std::min(current.y, 1.0 - minimumSegmentSize);
    // The space right of x is the last limit, even off the grid. As x was held to 1 -
    // minimumSegmentSize, that space is not below the minimum size, apart from rounding.
    const double width = std::min(1.0 - x, snapped(newSize.width, minimumSegmentSize));
    const double height = std::min(1.0 - y, snapped(newSize.height, minimumSegmentSize));
    resized->region = Rect{x, y, width, height};
}

void OutputSurface::renameSegment(const QUuid& id, const QString& name)
{
    if (OutputSegment* renamed = segment(id)) {
        renamed->name = name;
    }
}

// Converts the gap ratio into canvas pixels, with the first segment's width standing for every
// panel. A canvas 3840 wide, a segment of width 0.5 and a ratio of 0.02 give 38.4 pixels.
double OutputSurface::gapPixels() const
{
    if (kind != SurfaceKind::videoWall || !bezel || !bezel->isActive() || segments.empty()) {
        return 0.0;
    }
    const double canvasWidth = static_cast<double>(canvasOf(*this).width);
    return canvasWidth * segments.front().effectiveRegion().width * bezel->gapRatio();
}

// Gives each interval the sum of the gaps before it. An interval that ends where this one starts
// passes on its offset plus the gap of that seam; one that ends earlier passes on its offset
// alone. The candidate of largest magnitude wins, so negative gaps add up as well. Cells starting
// at 0, 1/3 and 2/3 with a gap of 0.02 get the offsets 0, 0.02 and 0.04.
std::vector<double> OutputSurface::seamOffsets(const std::vector<double>& starts, const std::vector<double>& ends,
    const std::function<double(size_t j, size_t i)>& gap)
{
    const size_t count = std::min(starts.size(), ends.size());
    std::vector<double> offsets(count, 0.0);
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) {
        order[i] = i;
    }
    // In ascending order, intervals wider than the tolerance find the offsets of all their
    // predecessors final; in another order they would read the initial 0.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return starts[a] < starts[b]; });
    for (const size_t i : order) {
        std::optional<double> best;
        for (size_t j = 0; j < count; ++j) {
            // The negated test also skips an end that is NaN.
            if (!(ends[j] <= starts[i] + seamTolerance)) {
                continue;
            }
            const bool touches = std::abs(ends[j] - starts[i]) < seamTolerance;
            const double candidate = touches ? offsets[j] + gap(j, i) : offsets[j];
            if (!best || std::abs(candidate) > std::abs(*best)) {
                best = candidate;
            }
        }
        offsets[i] = best.value_or(0.0);
    }
    return offsets;
}

std::vector<double> OutputSurface::gapOffsets(
    const std::vector<double>& starts, const std::vector<double>& ends, double gap)
{
    return seamOffsets(starts, ends, [gap](size_t, size_t) { return gap; });
}

// Pushes the regions of a wall apart by the bezel gap, then divides by the grown extent so that
// they fit the unit square again. Two halves with a gap of 0.02 first span 0 to 0.5 and 0.52 to
// 1.02; divided by 1.02, the second starts at about 0.51 and each is about 0.49 wide.
OutputSurface::Layout OutputSurface::compensatedLayout() const
{
    if (kind == SurfaceKind::projectorBlend) {
        return overlapLayout();
    }
    Layout layout;
    for (const OutputSegment& s : segments) {
        layout.regions.push_back(s.effectiveRegion());
    }
    const double gap = gapPixels();
    if (!(gap > 0.0) || segments.size() < 2) {
        return layout;
    }
    const PixelSize canvas = canvasOf(*this);
    const double canvasWidth = static_cast<double>(canvas.width);
    const double canvasHeight = static_cast<double>(canvas.height);

    std::vector<double> minX, maxX, minY, maxY;
    for (const Rect& r : layout.regions) {
        minX.push_back(r.minX());
        maxX.push_back(r.maxX());
        minY.push_back(r.minY());
        maxY.push_back(r.maxY());
    }
    // The same pixels are a different fraction on each axis: 38.4 is 0.01 of 3840 but about 0.018
    // of 2160. The width is not zero here, as the gap is a multiple of it and would have ended the
    // method above.
    const std::vector<double> offsetX = gapOffsets(minX, maxX, gap / canvasWidth);
    // A canvas without height (only from a hand-edited file) gets no vertical
    // gap rather than an infinite one.
    const std::vector<double> offsetY = gapOffsets(minY, maxY, canvasHeight > 0.0 ? gap / canvasHeight : 0.0);
    const auto extent = [](const std::vector<double>& ends, const std::vector<double>& offsets) {
        // Starting at 1 keeps the canvas from shrinking when the segments leave its far edge free.
        double largest = 1.0;
        for (size_t i = 0; i < ends.size(); ++i) {
            largest = std::max(largest, ends[i] + offsets[i]);
        }
        return largest;
    };
    const double extentX = extent(maxX, offsetX);
    const double extentY = extent(maxY, offsetY);
    for (size_t i = 0; i < layout.regions.size(); ++i) {
        const Rect& r = layout.regions[i];
        layout.regions[i] = Rect{(r.minX() + offsetX[i]) / extentX, (r.minY() + offsetY[i]) / extentY,
            r.width / extentX, r.height / extentY};
    }
    layout.scale = Size{extentX, extentY};
    return layout;
}

QHash<QUuid, Rect> OutputSurface::displayRegions() const
{
    const Layout layout = compensatedLayout();
    QHash<QUuid, Rect> result;
    // Relies on the layout holding one region per segment in the same order.
    for (size_t i = 0; i < segments.size(); ++i) {
        // Without this test, insert would let a later segment of the same id replace the first.
        if (!result.contains(segments[i].id)) {
            result.insert(segments[i].id, layout.regions[i]);
        }
    }
    return result;
}

std::optional<PixelSize> OutputSurface::compensatedSize() const
{
    if (!size) {
        return std::nullopt;
    }
    // For a wall, the canvas grows by the factor its regions were divided by, so each segment
    // keeps its size in pixels apart from rounding.
    const Size scale = compensatedLayout().scale;
    return PixelSize{roundedPixels(static_cast<double>(size->width) * scale.width),
        roundedPixels(static_cast<double>(size->height) * scale.height)};
}

} // namespace vorlane

/*
 * Checks how overlaps between neighbouring projector images are stored, read back and turned into
 * displayed positions. Small builders make surfaces from unit-square regions. The tests store
 * overlaps with setOverlap, setAllOverlaps or prepareProjectorBlend, then read them through
 * effectiveOverlap, displayRegions, compensatedSize and softEdgeMask. A stored overlap takes
 * effect only where two segments share an edge, so neighbors underlies the other results. The last
 * test drives the seam arithmetic directly, with plain lists of starts and ends.
 */
#include "Model/OutputSurface.h"

#include "support/EditingProjects.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::uuid;

// The default tolerance suits expected values written with six decimals, such as 0.540541. Tests
// that can state the expected value as an expression pass 1e-12 instead.
void expectRect(const Rect& actual, const Rect& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// The fixed 1e-12 leaves room for rounding only. Stored overlaps are compared with EXPECT_EQ
// instead, because those must come back exactly as written.
void expectOverlap(const EdgeOverlap& actual, const EdgeOverlap& expected)
{
    EXPECT_NEAR(actual.left, expected.left, 1e-12);
    EXPECT_NEAR(actual.top, expected.top, 1e-12);
    EXPECT_NEAR(actual.right, expected.right, 1e-12);
    EXPECT_NEAR(actual.bottom, expected.bottom, 1e-12);
}

// Leaving out the overlap stores nullopt, which differs from storing EdgeOverlap::zero when the
// field itself is compared, although edgeOverlap() reads both as zero.
OutputSegment blendSegment(int n, Rect region, std::optional<EdgeOverlap> overlap = std::nullopt)
{
    return OutputSegment{uuid(n), QString(), region, {}, overlap};
}

// The last two fields are the bezel and the soft edge. Both stay empty, so a test can tell whether
// a call has filled in the soft edge. Without a size, compensatedSize has no pixels to scale and
// gives nullopt.
OutputSurface blend(std::vector<OutputSegment> segments, std::optional<PixelSize> size = std::nullopt)
{
    return OutputSurface{size, SurfaceKind::projectorBlend, std::move(segments), std::nullopt, std::nullopt};
}

// Each half is 1920 pixels wide. No overlap and no soft edge are stored yet, so this also serves
// as the untouched state that later results are compared with.
OutputSurface twoProjectors()
{
    return blend({blendSegment(1, {0, 0, 0.5, 1}), blendSegment(2, {0.5, 0, 0.5, 1})}, PixelSize{3840, 1080});
}

OutputSurface threeProjectors()
{
    const double third = 1.0 / 3.0;
    return blend({blendSegment(1, {0, 0, third, 1}), blendSegment(2, {third, 0, third, 1}), blendSegment(3, {2 * third, 0, third, 1})},
        PixelSize{5760, 1080});
}

// Keeps the order of the segments, so comparing the result also fixes the order in which
// neighbours are reported.
std::vector<QUuid> ids(const std::vector<OutputSegment>& segments)
{
    std::vector<QUuid> result;
    for (const OutputSegment& s : segments) {
        result.push_back(s.id);
    }
    return result;
}

// The raw field and the accessor are checked apart: edgeOverlap() turns a missing value into zero,
// while setEdgeOverlap turns zero back into a missing value. Surfaces that blend nothing therefore
// compare equal however they got there. The setter does not limit 0.9 to 0.5, unlike
// OutputSurface::setOverlap.
TEST(OutputSegmentTest, EdgeOverlapStoresNothingForZero)
{
    OutputSegment s = blendSegment(1, {0, 0, 1, 1});
    EXPECT_EQ(s.edgeOverlap(), EdgeOverlap::zero);
    s.setEdgeOverlap(EdgeOverlap{0, 0, 0.1, 0});
    EXPECT_EQ(s.overlap, (EdgeOverlap{0, 0, 0.1, 0}));
    s.setEdgeOverlap(EdgeOverlap{0.9, 0, 0, 0}); // stored as given
    EXPECT_EQ(s.edgeOverlap(), (EdgeOverlap{0.9, 0, 0, 0}));
    s.setEdgeOverlap(EdgeOverlap::zero);
    EXPECT_EQ(s.overlap, std::nullopt);
}

// Two segments are neighbours when their edges meet and they share a stretch of positive length
// along that edge. Segments 2 and 4 meet at the point (0.9, 0.5) and share a length of 0, so
// neither counts. Segment 5 spans 0.8 to 0.9 below segment 2, and that short stretch is enough.
TEST(ProjectorBlendTest, NeighboursShareAnEdgeNotACorner)
{
    // 1 | 2 side by side; 3 below 1; 4 touches 2 only at its bottom-right corner;
    // 5 below 2, sharing only 0.1 of its width.
    const OutputSurface surface = blend({
        blendSegment(1, {0, 0, 0.5, 0.5}),
        blendSegment(2, {0.5, 0, 0.4, 0.5}),
        blendSegment(3, {0, 0.5, 0.5, 0.5}),
        blendSegment(4, {0.9, 0.5, 0.1, 0.5}),
        blendSegment(5, {0.8, 0.5, 0.1, 0.5}),
    });
    struct Case {
        int segment;
        SegmentEdge edge;
        std::vector<QUuid> neighbours;
    };
    const Case cases[] = {
        {1, SegmentEdge::right, {uuid(2)}},
        {2, SegmentEdge::left, {uuid(1)}},
        {1, SegmentEdge::bottom, {uuid(3)}},
        {3, SegmentEdge::top, {uuid(1)}},
        {1, SegmentEdge::left, {}},
        {2, SegmentEdge::bottom, {uuid(5)}},
        {4, SegmentEdge::top, {}}, // corner contact with 2
        {3, SegmentEdge::right, {}},
        {9, SegmentEdge::left, {}}, // unknown id
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.segment << " " << title(c.edge).toStdString());
        EXPECT_EQ(ids(surface.neighbors(uuid(c.segment), c.edge)), c.neighbours);
    }
    // Found from the regions alone, whatever the kind; a segment of the same id
    // is never its own neighbour.
    OutputSurface wall = surface;
    wall.kind = SurfaceKind::videoWall;
    // This twin starts at 0.5, exactly where the first segment 1 ends, so geometry alone would
    // report it next to segment 2. It is left out because its id equals the one asked about.
    wall.segments.push_back(blendSegment(1, {0.5, 0, 0.5, 0.5}));
    EXPECT_EQ(ids(wall.neighbors(uuid(1), SegmentEdge::right)), std::vector<QUuid>{uuid(2)});
}

// Worked example: an overlap of 0.15 on a width of 0.5 pulls the right segment back by 0.075, to
// 0.425. The picture then ends at 0.925, and dividing by that extent gives a start of 0.425 /
// 0.925 = 0.459459 and a width of 0.5 / 0.925 = 0.540541. The width in pixels shrinks alike, 3840
// × 0.925 = 3552.
TEST(ProjectorBlendTest, TwoProjectorExample)
{
    OutputSurface surface = twoProjectors();
    // Fills in what is missing: the default soft edge, and 0.15 on both sides of the seam. The
    // outer edges stay at 0.
    surface.prepareProjectorBlend();
    EXPECT_EQ(surface.softEdge, (SoftEdge{2.0, 2.2}));
    EXPECT_EQ(surface.segments[0].overlap, (EdgeOverlap{0, 0, 0.15, 0}));
    EXPECT_EQ(surface.segments[1].overlap, (EdgeOverlap{0.15, 0, 0, 0}));
    expectOverlap(surface.effectiveOverlap(uuid(1)), {0, 0, 0.15, 0});
    expectOverlap(surface.effectiveOverlap(uuid(2)), {0.15, 0, 0, 0});

    const QHash<QUuid, Rect> regions = surface.displayRegions();
    const Rect left = regions.value(uuid(1));
    const Rect right = regions.value(uuid(2));
    expectRect(left, {0, 0, 0.540541, 1});
    expectRect(right, {0.459459, 0, 0.540541, 1});
    // The shared band is exactly the overlap of each segment's displayed width.
    EXPECT_NEAR(left.maxX() - right.minX(), 0.15 * right.width, 1e-12);
    EXPECT_NEAR(left.maxX() - right.minX(), 0.081081, 1e-6);
    EXPECT_EQ(surface.compensatedSize(), (PixelSize{3552, 1080}));
}

// Shifts add up along a row: the second segment moves by 0.05 and the third by 0.1, which leaves
// an extent of 0.9. The second then starts at (0.333333 - 0.05) / 0.9 = 0.314815, the third at
// (0.666667 - 0.1) / 0.9 = 0.629630.
TEST(ProjectorBlendTest, ThreeProjectorExample)
{
    OutputSurface surface = threeProjectors();
    surface.setAllOverlaps(0.15);
    const double third = 1.0 / 3.0;
    std::vector<double> starts, ends;
    for (const OutputSegment& s : surface.segments) {
        starts.push_back(s.region.minX());
        ends.push_back(s.region.maxX());
    }
    // The callback gives the shift at one seam as a fraction of the canvas. A negative value pulls
    // segments together, a positive one pushes them apart as a bezel does.
    const std::vector<double> offsets
        = OutputSurface::seamOffsets(starts, ends, [&](size_t, size_t) { return -0.15 * third; });
    // Stops the test here on a wrong size, because the index accesses below would otherwise run
    // past the end.
    ASSERT_EQ(offsets.size(), 3u);
    EXPECT_NEAR(offsets[0], 0, 1e-12);
    EXPECT_NEAR(offsets[1], -0.05, 1e-12);
    EXPECT_NEAR(offsets[2], -0.1, 1e-12);

    const QHash<QUuid, Rect> regions = surface.displayRegions();
    expectRect(regions.value(uuid(1)), {0, 0, 0.370370, 1});
    expectRect(regions.value(uuid(2)), {0.314815, 0, 0.370370, 1});
    expectRect(regions.value(uuid(3)), {0.629630, 0, 0.370370, 1});
    EXPECT_EQ(surface.compensatedSize(), (PixelSize{5184, 1080})); // 5760 × 0.9
    expectOverlap(surface.effectiveOverlap(uuid(2)), {0.15, 0, 0.15, 0});
}

// Preparing must only add defaults. If it overwrote stored values, a blend that had already been
// adjusted would fall back to 0.15 and to a soft edge of 2.0 and 2.2.
TEST(ProjectorBlendTest, PreparingKeepsOverlapsAlreadySet)
{
    OutputSurface surface = twoProjectors();
    surface.setOverlap(0.2, SegmentEdge::left, uuid(2));
    surface.softEdge = SoftEdge{3.0, 1.8};
    surface.prepareProjectorBlend();
    expectOverlap(surface.effectiveOverlap(uuid(2)), {0.2, 0, 0, 0});
    EXPECT_EQ(surface.softEdge, (SoftEdge{3.0, 1.8}));
}

TEST(ProjectorBlendTest, SettingAnOverlapWritesBothSidesOfTheSeam)
{
    OutputSurface surface = twoProjectors();
    surface.setOverlap(0.3, SegmentEdge::right, uuid(1));
    EXPECT_EQ(surface.segments[0].overlap, (EdgeOverlap{0, 0, 0.3, 0}));
    EXPECT_EQ(surface.segments[1].overlap, (EdgeOverlap{0.3, 0, 0, 0}));
    expectOverlap(surface.effectiveOverlap(uuid(1)), {0, 0, 0.3, 0});

    // Addressing the seam from its other side changes the same pair of values. 0.7 is limited to
    // 0.5 before it is stored, in both segments.
    surface.setOverlap(0.7, SegmentEdge::left, uuid(2));
    EXPECT_EQ(surface.segments[0].overlap->right, 0.5);
    EXPECT_EQ(surface.segments[1].overlap->left, 0.5);

    // Zero removes the stored overlaps instead of keeping two zero values. This is what lets the
    // surface equal a fresh twoProjectors() at the end of the test.
    surface.setOverlap(0, SegmentEdge::left, uuid(2));
    EXPECT_EQ(surface.segments[0].overlap, std::nullopt);
    EXPECT_EQ(surface.segments[1].overlap, std::nullopt);

    // An unknown id changes nothing.
    surface.setOverlap(0.2, SegmentEdge::left, uuid(9));
    EXPECT_EQ(surface, twoProjectors());
}

TEST(ProjectorBlendTest, EachSeamIsReadFromItsRightOrLowerSegment)
{
    // The left segment's own right value and the outer left value are not read;
    // an edge without neighbour never blends.
    OutputSurface surface = twoProjectors();
    // The two sides of the seam disagree on purpose. The 0.9 on the left of segment 2 decides and
    // is limited to 0.5 when read, so both sides blend by 0.5. The 0.4 on segment 1 has no effect.
    surface.segments[0].overlap = EdgeOverlap{0.3, 0.2, 0.4, 0.1};
    surface.segments[1].overlap = EdgeOverlap{0.9, 0, 0.25, 0};
    expectOverlap(surface.effectiveOverlap(uuid(1)), {0, 0, 0.5, 0});
    expectOverlap(surface.effectiveOverlap(uuid(2)), {0.5, 0, 0, 0});
    expectOverlap(surface.effectiveOverlap(uuid(7)), EdgeOverlap::zero);

    // With two lower neighbours the larger of their top values counts.
    OutputSurface stacked = blend({blendSegment(1, {0, 0, 1, 0.5}), blendSegment(2, {0, 0.5, 0.5, 0.5}, EdgeOverlap{0, 0.1, 0, 0}),
        blendSegment(3, {0.5, 0.5, 0.5, 0.5}, EdgeOverlap{0, 0.2, 0, 0})});
    // Segment 1 has no bottom value of its own. It takes 0.2, the larger of 0.1 and 0.2.
    expectOverlap(stacked.effectiveOverlap(uuid(1)), {0, 0, 0, 0.2});
}

TEST(ProjectorBlendTest, SettingAllOverlapsCoversEverySeamOfAGrid)
{
    OutputSurface surface = blend({blendSegment(1, {0, 0, 0.5, 0.5}), blendSegment(2, {0.5, 0, 0.5, 0.5}),
        blendSegment(3, {0, 0.5, 0.5, 0.5}), blendSegment(4, {0.5, 0.5, 0.5, 0.5})});
    surface.setAllOverlaps(0.1);
    EXPECT_EQ(surface.segments[0].overlap, (EdgeOverlap{0, 0, 0.1, 0.1}));
    EXPECT_EQ(surface.segments[1].overlap, (EdgeOverlap{0.1, 0, 0, 0.1}));
    EXPECT_EQ(surface.segments[2].overlap, (EdgeOverlap{0, 0.1, 0.1, 0}));
    EXPECT_EQ(surface.segments[3].overlap, (EdgeOverlap{0.1, 0.1, 0, 0}));
    const QHash<QUuid, Rect> regions = surface.displayRegions();
    // Each axis folds by half a band of 0.1: extent 0.95.
    expectRect(regions.value(uuid(4)), {0.45 / 0.95, 0.45 / 0.95, 0.5 / 0.95, 0.5 / 0.95}, 1e-12);
}

// A mask needs three things: a known id, the projectorBlend kind and an edge that really blends.
// Otherwise the result is nullopt, not a mask without effect.
TEST(ProjectorBlendTest, MasksOnlyForBlendedSegmentsOfAProjectorBlend)
{
    OutputSurface surface = twoProjectors();
    surface.setAllOverlaps(0.15);
    const std::optional<SoftEdgeMask> mask = surface.softEdgeMask(uuid(1));
    ASSERT_TRUE(mask.has_value());
    EXPECT_EQ(mask->softEdge, (SoftEdge{2.0, 2.2})); // the default while none is stored
    expectOverlap(mask->overlap, {0, 0, 0.15, 0});
    EXPECT_EQ(surface.softEdgeMask(uuid(9)), std::nullopt);

    // The copy still holds the overlaps of 0.15. Changing the kind makes them inactive without
    // deleting them, and the regions return to their stored place.
    OutputSurface wall = surface;
    wall.kind = SurfaceKind::videoWall;
    EXPECT_EQ(wall.softEdgeMask(uuid(1)), std::nullopt);
    EXPECT_EQ(wall.effectiveOverlap(uuid(2)), EdgeOverlap::zero);
    EXPECT_EQ(wall.displayRegions().value(uuid(2)), (Rect{0.5, 0, 0.5, 1}));

    // The segments end at 0.4 and start at 0.6, so they share no seam and their stored 0.2 is
    // ignored.
    OutputSurface apart = blend({blendSegment(1, {0, 0, 0.4, 1}, EdgeOverlap{0, 0, 0.2, 0}),
        blendSegment(2, {0.6, 0, 0.4, 1}, EdgeOverlap{0.2, 0, 0, 0})});
    EXPECT_EQ(apart.softEdgeMask(uuid(2)), std::nullopt);
    EXPECT_EQ(apart.displayRegions().value(uuid(2)), (Rect{0.6, 0, 0.4, 1}));
}

TEST(ProjectorBlendTest, FreeMarginAtTheFarEndIsKept)
{
    // Two projectors covering only the left 0.8: the 0.2 at the right stays free.
    OutputSurface surface = blend({blendSegment(1, {0, 0, 0.4, 1}), blendSegment(2, {0.4, 0, 0.4, 1})});
    surface.setAllOverlaps(0.25);
    // The seam folds 0.25 × 0.4 = 0.1, so the covered part shrinks from 0.8 to 0.7 while the
    // margin stays 0.2. The extent is 0.9, and the second segment starts at 0.3 / 0.9. Dividing by
    // 0.7 alone would stretch the picture over the free margin.
    const double extent = 0.2 + (0.8 - 0.1);
    const QHash<QUuid, Rect> regions = surface.displayRegions();
    expectRect(regions.value(uuid(2)), {0.3 / extent, 0, 0.4 / extent, 1}, 1e-12);
    EXPECT_EQ(surface.compensatedSize(), std::nullopt);
}

// With a gap of 1.0 an offset simply counts the seams before a segment, and the sums are exact, so
// EXPECT_EQ is enough. Results follow the input order, even where the starts are unsorted. In the
// longest-chain row the third segment touches the second (1 + 1 = 2) and the fourth (0 + 1 = 1),
// so 2 wins. The tolerance rows lie 8e-7 and 2e-6 apart.
TEST(SeamOffsetsTest, LargestAccumulatedShiftWins)
{
    struct Case {
        const char* name;
        std::vector<double> starts;
        std::vector<double> ends;
        std::vector<double> offsets;
    };
    const Case cases[] = {
        {"empty", {}, {}, {}},
        {"given out of order", {0.5, 0}, {1, 0.5}, {1, 0}},
        {"a row accumulates", {0, 0.25, 0.5, 0.75}, {0.25, 0.5, 0.75, 1}, {0, 1, 2, 3}},
        {"a hole keeps the offset without a gap", {0, 0.3, 0.7}, {0.3, 0.6, 1}, {0, 1, 1}},
        {"the longest chain counts", {0, 0.5, 0.75, 0}, {0.5, 0.75, 1, 0.75}, {0, 1, 2, 0}},
        {"within the tolerance", {0, 0.5000004}, {0.4999996, 1}, {0, 1}},
        {"beyond the tolerance", {0, 0.500001}, {0.499999, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OutputSurface::gapOffsets(c.starts, c.ends, 1.0), c.offsets);
    }
    // Of two candidates of equal magnitude the earlier one wins.
    const std::vector<double> tie
        = OutputSurface::seamOffsets({0, 0, 0.5}, {0.5, 0.5, 1}, [](size_t j, size_t) { return j == 0 ? -1.0 : 1.0; });
    EXPECT_EQ(tie, (std::vector<double>{0, 0, -1}));
}

} // namespace
} // namespace vorlane

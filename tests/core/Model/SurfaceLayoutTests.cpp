/*
 * Checks how the segments of a surface are laid out, edited and corrected for the frames between
 * screens. Templates supply the cells, apply and makeSingle convert a whole surface, and the
 * segment methods add, remove, move, resize or rename one segment by its id. Editing changes the
 * stored regions. The bezel correction works on top of them: gapPixels feeds gapOffsets, and
 * displayRegions and compensatedSize derive their results without changing the stored layout.
 */
#include "Model/OutputDefinition.h"
#include "Model/OutputSurface.h"

#include "support/EditingProjects.h"
#include "support/SampleValues.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using test::uuid;

using test::nan;

using test::kKeystone;
// Attached to a calibration in the conversion tests, to show that a segment's calibrations survive
// a change of layout.
const ScreenIdentity kNamedBeamer{QStringLiteral("UUID-B"), QStringLiteral("Beamer")};

// The default tolerance is for expected values given with six decimals; results that can be
// written as a formula use a tighter one.
void expectRectNear(const Rect& actual, const Rect& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// The name is empty unless given. That matters for apply, which fills in empty names but keeps the
// others.
OutputSegment layoutSegment(int n, Rect region, QString name = {})
{
    return OutputSegment{uuid(n), std::move(name), region, {}, std::nullopt};
}

// Hands out uuid(100), uuid(101), … so that tests can name the segments apply makes.
struct IdCounter {
    // The number the next call will use. Starting at 100 keeps new ids apart from the small ones
    // in the layouts, and the value afterwards tells how many ids were drawn.
    int next = 100;
    QUuid operator()() { return uuid(next++); }
};

// Passing {} as the bezel gives a default BezelCompensation, which is not the same as a surface
// without one; for that, a test resets the field.
OutputSurface wall(std::vector<OutputSegment> segments, std::optional<PixelSize> size, BezelCompensation bezel)
{
    return OutputSurface{size, SurfaceKind::videoWall, std::move(segments), bezel, std::nullopt};
}

// Only the ratio of gap to panel enters the result. With 20 and 1210 on a screen 1920 pixels wide,
// the gap is 1920 × 20 / 1210 = 31.7355 pixels.
OutputSurface twoByOneWall(double gap, double panel = 1210)
{
    return wall({layoutSegment(1, {0, 0, 0.5, 1}), layoutSegment(2, {0.5, 0, 0.5, 1})}, PixelSize{3840, 1080}, {gap, panel});
}

// The cells run row by row: 1 and 2 on top, 3 and 4 below. The order matters, because a smaller
// template keeps segments from the front of the list.
OutputSurface twoByTwoWall(double gap)
{
    return wall({layoutSegment(1, {0, 0, 0.5, 0.5}), layoutSegment(2, {0.5, 0, 0.5, 0.5}), layoutSegment(3, {0, 0.5, 0.5, 0.5}),
                    layoutSegment(4, {0.5, 0.5, 0.5, 0.5})},
        PixelSize{3840, 2160}, {gap, 1210});
}

TEST(SurfaceTemplateTest, CellsTitlesAndGrids)
{
    struct Case {
        SurfaceTemplate surfaceTemplate;
        const char* raw;
        QString title;
        std::optional<SurfaceGrid> grid;
        std::vector<Rect> cells;
    };
    const double third = 1.0 / 3.0;
    const Case cases[] = {
        {SurfaceTemplate::twoByOne, "twoByOne", QStringLiteral("2 × 1"), SurfaceGrid{2, 1},
            {{0, 0, 0.5, 1}, {0.5, 0, 0.5, 1}}},
        {SurfaceTemplate::threeByOne, "threeByOne", QStringLiteral("3 × 1"), SurfaceGrid{3, 1},
            {{0, 0, third, 1}, {third, 0, third, 1}, {2 * third, 0, third, 1}}},
        {SurfaceTemplate::twoByTwo, "twoByTwo", QStringLiteral("2 × 2"), SurfaceGrid{2, 2},
            {{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}, {0, 0.5, 0.5, 0.5}, {0.5, 0.5, 0.5, 0.5}}},
        {SurfaceTemplate::free, "free", QStringLiteral("Frei"), std::nullopt, {}},
    };
    // A template added without a row in the table makes this fail, so none goes unchecked.
    EXPECT_EQ(allCases<SurfaceTemplate>().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(toRaw(c.surfaceTemplate), QLatin1StringView(c.raw));
        EXPECT_EQ(title(c.surfaceTemplate), c.title);
        EXPECT_EQ(grid(c.surfaceTemplate), c.grid);
        const std::vector<Rect> cells = regions(c.surfaceTemplate);
        // The loop below indexes both lists, so a difference in length has to end the test first.
        // For the free template both are empty.
        ASSERT_EQ(cells.size(), c.cells.size());
        for (size_t k = 0; k < cells.size(); ++k) {
            expectRectNear(cells[k], c.cells[k], 1e-15);
        }
    }
}

// Counts up to 2, including zero and negative ones, give the smallest wall. From 4 upwards the
// proposal stays at 2 × 2, the largest template there is.
TEST(SurfaceTemplateTest, ProposalFollowsTheNumberOfScreens)
{
    const std::pair<qint64, SurfaceTemplate> cases[] = {
        {-1, SurfaceTemplate::twoByOne},
        {0, SurfaceTemplate::twoByOne},
        {1, SurfaceTemplate::twoByOne},
        {2, SurfaceTemplate::twoByOne},
        {3, SurfaceTemplate::threeByOne},
        {4, SurfaceTemplate::twoByTwo},
        {5, SurfaceTemplate::twoByTwo},
        {9, SurfaceTemplate::twoByTwo},
    };
    for (const auto& [count, proposal] : cases) {
        SCOPED_TRACE(count);
        EXPECT_EQ(surfaceTemplateProposal(count), proposal);
    }
}

// Nothing stores which template was used, so it is derived by comparing the regions with the
// template cells. A deviation of 5e-7 still matches, as rounding may cause it, while one snap step
// of 1/120 (about 0.0083) is a real move and makes the layout free.
TEST(SurfaceLayoutTest, TemplateIsRecognisedFromStoredRegions)
{
    EXPECT_EQ(OutputSurface::single(uuid(1)).surfaceTemplate(), SurfaceTemplate::free);
    EXPECT_EQ(twoByOneWall(0).surfaceTemplate(), SurfaceTemplate::twoByOne);
    EXPECT_EQ(twoByTwoWall(0).surfaceTemplate(), SurfaceTemplate::twoByTwo);

    OutputSurface nearly = twoByOneWall(0);
    nearly.segments[1].region.x += 5e-7;
    EXPECT_EQ(nearly.surfaceTemplate(), SurfaceTemplate::twoByOne);
    OutputSurface moved = twoByOneWall(0);
    moved.moveSegment(uuid(2), Point{0.5 - OutputSurface::snapStep, 0});
    EXPECT_EQ(moved.surfaceTemplate(), SurfaceTemplate::free);
    // Stored, not effective, regions count: an unusable region is no full cell.
    OutputSurface unusable = twoByOneWall(0);
    unusable.segments[1].region = Rect{0.5, 0, nan, 1};
    EXPECT_EQ(unusable.surfaceTemplate(), SurfaceTemplate::free);
}

// The given pixel size is that of one screen, so two columns of 1920 give a canvas of 3840. The
// existing segment takes the first cell and keeps its id and calibrations, and a new segment is
// made for the second.
TEST(SurfaceLayoutTest, ApplyingATemplateToASingleDeviceMakesAWall)
{
    OutputSurface surface = OutputSurface::single(uuid(1));
    surface.segments[0].calibrations.push_back(DeviceCalibration{kNamedBeamer, kKeystone});
    IdCounter ids;
    // std::ref passes the counter itself, not a copy. The last check depends on this: 101 means
    // exactly one id was taken.
    surface.apply(SurfaceTemplate::twoByOne, PixelSize{1920, 1080}, std::ref(ids));

    EXPECT_EQ(surface.kind, SurfaceKind::videoWall);
    EXPECT_EQ(surface.size, (PixelSize{3840, 1080}));
    EXPECT_EQ(surface.bezel, (BezelCompensation{0, 1210}));
    EXPECT_EQ(surface.softEdge, std::nullopt);
    ASSERT_EQ(surface.segments.size(), 2u);
    EXPECT_EQ(surface.segments[0],
        (OutputSegment{uuid(1), QStringLiteral("Gerät 1"), Rect{0, 0, 0.5, 1}, {{kNamedBeamer, kKeystone}}, std::nullopt}));
    EXPECT_EQ(surface.segments[1],
        (OutputSegment{uuid(100), QStringLiteral("Gerät 2"), Rect{0.5, 0, 0.5, 1}, {}, {}}));
    EXPECT_EQ(surface.surfaceTemplate(), SurfaceTemplate::twoByOne);
    EXPECT_EQ(ids.next, 101);
}

// Segments 3 and 4 are dropped. The first two move to the new cells but keep their ids and
// overlaps, and the empty name of the second is filled in with its position. The canvas is
// computed anew from the new screen size, 2 × 1280 = 2560.
TEST(SurfaceLayoutTest, ApplyingASmallerTemplateKeepsTheFirstSegments)
{
    OutputSurface surface = twoByTwoWall(20);
    surface.segments[0].name = QStringLiteral("Oben links");
    surface.segments[1].overlap = EdgeOverlap{0.1, 0, 0, 0};
    // No new segment is needed here, so this id must not turn up in the result.
    surface.apply(SurfaceTemplate::twoByOne, PixelSize{1280, 720}, [] { return uuid(99); });
    ASSERT_EQ(surface.segments.size(), 2u);
    EXPECT_EQ(surface.segments[0].id, uuid(1));
    EXPECT_EQ(surface.segments[0].name, QStringLiteral("Oben links"));
    EXPECT_EQ(surface.segments[1].id, uuid(2));
    EXPECT_EQ(surface.segments[1].name, QStringLiteral("Gerät 2"));
    EXPECT_EQ(surface.segments[1].overlap, (EdgeOverlap{0.1, 0, 0, 0}));
    EXPECT_EQ(surface.segments[1].region, (Rect{0.5, 0, 0.5, 1}));
    EXPECT_EQ(surface.size, (PixelSize{2560, 720}));
    EXPECT_EQ(surface.bezel, (BezelCompensation{20, 1210})); // an existing bezel stays
}

// A blend stays a blend where a single device would become a wall. It gets no bezel but the
// default soft edge, and the middle segment receives 0.15 on both sides because it has a seam left
// and right.
TEST(SurfaceLayoutTest, ApplyingATemplateToABlendPreparesItsSeams)
{
    OutputSurface surface = OutputSurface::single(uuid(1));
    surface.kind = SurfaceKind::projectorBlend;
    surface.apply(SurfaceTemplate::threeByOne, PixelSize{1920, 1200}, IdCounter{});
    EXPECT_EQ(surface.kind, SurfaceKind::projectorBlend);
    EXPECT_EQ(surface.size, (PixelSize{5760, 1200}));
    EXPECT_EQ(surface.bezel, std::nullopt);
    EXPECT_EQ(surface.softEdge, (SoftEdge{2.0, 2.2}));
    EXPECT_EQ(surface.segments[1].overlap, (EdgeOverlap{0.15, 0, 0.15, 0}));
}

TEST(SurfaceLayoutTest, ApplyingFreeChangesNothing)
{
    // The free template has no cells to apply. Both a single surface and a wall are tried, so
    // neither the kind nor the size may change on the way.
    for (const OutputSurface& before : {OutputSurface::single(uuid(1)), twoByTwoWall(20)}) {
        OutputSurface surface = before;
        surface.apply(SurfaceTemplate::free, PixelSize{1920, 1080}, IdCounter{});
        EXPECT_EQ(surface, before);
    }
}

// Only the id and the calibrations of the first segment survive. Name, overlap, size and bezel are
// reset and the region becomes the full square, since they describe a place among several screens.
TEST(SurfaceLayoutTest, MakeSingleKeepsTheFirstSegmentsCalibrations)
{
    OutputSurface surface = twoByOneWall(20);
    surface.segments[0].name = QStringLiteral("Links");
    surface.segments[0].overlap = EdgeOverlap{0, 0, 0.2, 0};
    surface.segments[0].calibrations.push_back(DeviceCalibration{kNamedBeamer, kKeystone});
    // The id passed in is a spare one, used only if there is no segment to keep. That is the
    // second case below, where the surface starts out empty.
    surface.makeSingle(uuid(9));
    EXPECT_EQ(surface, (OutputSurface{std::nullopt, SurfaceKind::single,
                           {OutputSegment{uuid(1), QString(), Rect{0, 0, 1, 1}, {{kNamedBeamer, kKeystone}}, std::nullopt}},
                           std::nullopt, std::nullopt}));

    OutputSurface empty;
    empty.kind = SurfaceKind::videoWall;
    empty.makeSingle(uuid(9));
    EXPECT_EQ(empty, OutputSurface::single(uuid(9)));
}

TEST(SurfaceLayoutTest, AddingAndRemovingSegments)
{
    OutputSurface surface = twoByOneWall(20);
    // The new segment starts in the top left corner at half width and half height, whatever lies
    // there already. Its name follows from its position in the list. Canvas size and kind stay the
    // same.
    EXPECT_EQ(surface.addSegment(uuid(3)), uuid(3));
    EXPECT_EQ(surface.segments.back(), layoutSegment(3, {0, 0, 0.5, 0.5}, QStringLiteral("Gerät 3")));
    EXPECT_EQ(surface.kind, SurfaceKind::videoWall);
    EXPECT_EQ(surface.size, (PixelSize{3840, 1080}));

    // Segment 2 moves up to the front, so later checks by index see a different segment than
    // before.
    surface.removeSegment(uuid(1));
    ASSERT_EQ(surface.segments.size(), 2u);
    EXPECT_EQ(surface.segments[0].id, uuid(2));
    surface.removeSegment(uuid(7)); // unknown
    EXPECT_EQ(surface.segments.size(), 2u);
    surface.removeSegment(uuid(3));
    // After segment 3 is gone this is the only one left, and a surface must keep at least one
    // segment, so the call does nothing.
    surface.removeSegment(uuid(2)); // the last one stays
    ASSERT_EQ(surface.segments.size(), 1u);
    EXPECT_EQ(surface.segments[0].id, uuid(2));

    // Only a hand-edited file can give two segments one id; removing that id
    // must still leave a segment.
    OutputSurface twins = wall({layoutSegment(1, {0, 0, 0.5, 1}), layoutSegment(1, {0.5, 0, 0.5, 1})}, std::nullopt, {});
    // Removing by id would take both segments at once, and so neither is removed.
    twins.removeSegment(uuid(1));
    EXPECT_EQ(twins.segments.size(), 2u);
}

// Positions snap to steps of 1/120, and the segment keeps its size while being held inside the
// unit square. 0.251 is 30.12 steps and becomes 30, or 0.25. 0.0125 is 1.5 steps and becomes 2. A
// segment 0.25 wide can start at 0.75 at most. A region reaching to 1.3 is unusable, so the full
// square is moved instead, and that fits only at the origin.
TEST(SurfaceLayoutTest, MovingSnapsAndKeepsTheSegmentInside)
{
    struct Case {
        const char* name;
        Rect region;
        Point to;
        Rect expected;
    };
    const Case cases[] = {
        {"past the right edge", {0, 0, 0.5, 1}, {0.7, 0}, {0.5, 0, 0.5, 1}},
        {"before the left edge", {0.5, 0, 0.5, 1}, {-0.2, 0}, {0, 0, 0.5, 1}},
        {"snapped to 30/120", {0, 0, 0.5, 1}, {0.251, 0}, {0.25, 0, 0.5, 1}},
        {"half a step rounds away from zero", {0, 0, 0.5, 0.5}, {0.0125, 0.3}, {2.0 / 120, 0.3, 0.5, 0.5}},
        {"both axes", {0, 0, 0.25, 0.25}, {0.9, 0.9}, {0.75, 0.75, 0.25, 0.25}},
        {"unusable region becomes full size", {0.8, 0, 0.5, 1}, {0.3, 0.3}, {0, 0, 1, 1}},
        {"not a number counts as 0", {0.5, 0.5, 0.5, 0.5}, {nan, nan}, {0, 0, 0.5, 0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Segment 1 covers the same area and must stay where it is: moving neither pushes other
        // segments away nor avoids them.
        OutputSurface surface = wall({layoutSegment(1, {0, 0, 1, 1}), layoutSegment(2, c.region)}, std::nullopt, {});
        surface.moveSegment(uuid(2), c.to);
        expectRectNear(surface.segments[1].region, c.expected, 1e-12);
        EXPECT_EQ(surface.segments[0].region, (Rect{0, 0, 1, 1}));
    }
    OutputSurface surface = twoByOneWall(0);
    surface.moveSegment(uuid(5), Point{0.1, 0.1});
    EXPECT_EQ(surface, twoByOneWall(0));
}

// A size snaps to 1/120, is at least 0.05 and may not pass the far edge. From x = 0.5 the width
// 0.9 ends at 0.5, and 0.301 is 36.12 steps, so 0.3. The minimum comes before the origin: at x =
// 0.97 only 0.03 is free, so the segment moves back to 0.95 to be 0.05 wide.
TEST(SurfaceLayoutTest, ResizingSnapsAndHoldsTheMinimumAndTheEdges)
{
    struct Case {
        const char* name;
        Rect region;
        Size to;
        Rect expected;
    };
    const Case cases[] = {
        {"past the right edge", {0.5, 0, 0.5, 1}, {0.9, 1}, {0.5, 0, 0.5, 1}},
        {"below the minimum", {0.5, 0, 0.5, 1}, {0.01, 1}, {0.5, 0, 0.05, 1}},
        {"snapped", {0, 0, 0.5, 0.5}, {0.301, 0.2}, {0, 0, 0.3, 0.2}},
        {"not a number gives the minimum", {0, 0, 0.5, 0.5}, {nan, nan}, {0, 0, 0.05, 0.05}},
        {"unusable region starts at the origin", {0.8, 0, 0.5, 1}, {0.4, 0.4}, {0, 0, 0.4, 0.4}},
        // Keeping the origin would put the minimum size past the edge, where the
        // whole region would fall back to the full surface.
        {"closer to the edge than the minimum", {0.97, 0.98, 0.03, 0.02}, {0.01, 0.5}, {0.95, 0.95, 0.05, 0.05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputSurface surface = wall({layoutSegment(1, c.region)}, std::nullopt, {});
        surface.resizeSegment(uuid(1), c.to);
        const Rect resized = surface.segments[0].region;
        expectRectNear(resized, c.expected, 1e-12);
        // effectiveRegion replaces an unusable region by the full square. Equality shows that the
        // stored result is usable as it stands.
        EXPECT_EQ(surface.segments[0].effectiveRegion(), resized); // still inside the unit square
    }
}

TEST(SurfaceLayoutTest, RenamingTakesTheNameAsGiven)
{
    OutputSurface surface = twoByOneWall(0);
    // The outer spaces are kept; trimming would be up to the caller.
    surface.renameSegment(uuid(2), QStringLiteral("  Rechts "));
    EXPECT_EQ(surface.segments[1].name, QStringLiteral("  Rechts "));
    surface.renameSegment(uuid(2), QString());
    EXPECT_EQ(surface.segments[1].name, QString());
    surface.renameSegment(uuid(9), QStringLiteral("X"));
    // Holds because the name was set back to empty before, and the unknown id 9 changed nothing.
    EXPECT_EQ(surface, twoByOneWall(0));
}

TEST(SurfaceLayoutTest, TwoByOneBezelExample)
{
    const OutputSurface surface = twoByOneWall(20);
    EXPECT_NEAR(surface.gapPixels(), 1920.0 * 20 / 1210, 1e-9);
    // gapOffsets works in fractions of the canvas, so the pixels are divided by the canvas width
    // first.
    const std::vector<double> offsets = OutputSurface::gapOffsets({0, 0.5}, {0.5, 1}, surface.gapPixels() / 3840);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[0], 0.0);
    EXPECT_NEAR(offsets[1], 0.0082645, 1e-7);

    const QHash<QUuid, Rect> regions = surface.displayRegions();
    ASSERT_EQ(regions.size(), 2);
    expectRectNear(regions.value(uuid(1)), {0, 0, 0.495902, 1});
    expectRectNear(regions.value(uuid(2)), {0.504098, 0, 0.495902, 1});
    // The picture runs on behind the frames: the gap between the two regions is
    // the bezel's share of the compensated canvas.
    EXPECT_NEAR(regions.value(uuid(2)).x - regions.value(uuid(1)).width, (1920.0 * 20 / 1210) / 3871.7355, 1e-7);
    EXPECT_EQ(surface.compensatedSize(), (PixelSize{3872, 1080}));
}

// One gap in pixels, derived from the width of a screen, is used for both axes. Its share differs
// because the canvas is not square: 31.7355 / 3840 = 0.0082645 across and 31.7355 / 2160 =
// 0.0146924 down. The height becomes 2191.7355, rounded to 2192.
TEST(SurfaceLayoutTest, TwoByTwoBezelExampleCompensatesBothAxes)
{
    const OutputSurface surface = twoByTwoWall(20);
    const double gap = 1920.0 * 20 / 1210;
    const double extentX = 1 + gap / 3840;
    const double extentY = 1 + gap / 2160;
    const QHash<QUuid, Rect> regions = surface.displayRegions();
    expectRectNear(regions.value(uuid(1)), {0, 0, 0.5 / extentX, 0.5 / extentY}, 1e-12);
    expectRectNear(regions.value(uuid(4)), {(0.5 + gap / 3840) / extentX, (0.5 + gap / 2160) / extentY, 0.5 / extentX,
                                         0.5 / extentY},
        1e-12);
    EXPECT_EQ(surface.compensatedSize(), (PixelSize{3872, 2192}));
}

TEST(SurfaceLayoutTest, WithoutActiveBezelTheRegionsStayAsTheyAre)
{
    OutputSurface blend = twoByOneWall(20);
    blend.kind = SurfaceKind::projectorBlend;
    OutputSurface noBezel = twoByOneWall(20);
    noBezel.bezel.reset();
    OutputSurface oneSegment = twoByOneWall(20);
    // This wall still has a gap in pixels, but with one segment there is no seam to apply it to.
    // It is the one row where gapPixels is not 0 and the regions stay the same nevertheless.
    oneSegment.segments.pop_back();
    struct Case {
        const char* name;
        OutputSurface surface;
        double gapPixels;
    };
    const Case cases[] = {
        {"no gap", twoByOneWall(0), 0},
        {"no panel width", twoByOneWall(20, 0), 0},
        {"negative gap", twoByOneWall(-5), 0},
        {"no bezel", noBezel, 0},
        {"a blend", blend, 0},
        {"one layoutSegment", oneSegment, 1920.0 * 20 / 1210},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.surface.gapPixels(), c.gapPixels, 1e-9);
        for (const OutputSegment& s : c.surface.segments) {
            // Compared exactly: without a shift the regions must come back unscaled, not divided
            // by an extent that is merely close to 1.
            EXPECT_EQ(c.surface.displayRegions().value(s.id), s.effectiveRegion());
        }
        EXPECT_EQ(c.surface.compensatedSize(), c.surface.size);
    }
}

TEST(SurfaceLayoutTest, OnlyTouchingSeamsAddAGap)
{
    // Three screens in a row with a hole before the third: the second moves by
    // one gap, the third keeps the second's offset without adding another.
    const OutputSurface surface = wall({layoutSegment(1, {0, 0, 0.25, 1}), layoutSegment(2, {0.25, 0, 0.25, 1}),
                                           layoutSegment(3, {0.6, 0, 0.25, 1})},
        std::nullopt, {121, 1210});
    // The screen is 0.25 × 1920 = 480 pixels wide, and 121 / 1210 is a tenth of that, so 48 pixels
    // or 0.025 of the canvas. The second screen moves to 0.275 and the third to 0.625, ending at
    // 0.875.
    const double gap = 1920.0 * 0.25 * 0.1 / 1920; // canvas 1920 without size
    EXPECT_NEAR(surface.gapPixels(), 48.0, 1e-9);
    const QHash<QUuid, Rect> regions = surface.displayRegions();
    // The far end stays at 0.85 + gap, below 1: the extent keeps the canvas at 1.
    expectRectNear(regions.value(uuid(2)), {0.25 + gap, 0, 0.25, 1}, 1e-12);
    expectRectNear(regions.value(uuid(3)), {0.6 + gap, 0, 0.25, 1}, 1e-12);
    EXPECT_EQ(surface.compensatedSize(), std::nullopt);
}

// An output passes on complete segments in which only the region is replaced, so ids and order
// match the stored list.
TEST(SurfaceLayoutTest, DisplaySegmentsOfAnOutputCarryTheDisplayRegions)
{
    const OutputDefinition output(uuid(50), QStringLiteral("Wand"), twoByOneWall(20));
    const std::vector<OutputSegment> shown = output.displaySegments();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, uuid(1));
    expectRectNear(shown[1].region, {0.504098, 0, 0.495902, 1});
    EXPECT_EQ(output.segments()[1].region, (Rect{0.5, 0, 0.5, 1})); // the stored layout is untouched

    const OutputDefinition single(uuid(50), QStringLiteral("Eins"));
    // A new output without a given surface has nothing to correct, so the shown and the stored
    // segments are equal.
    EXPECT_EQ(single.displaySegments(), single.segments());
}

} // namespace
} // namespace vorlane

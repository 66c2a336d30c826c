/*
 * Checks the surface editor from its buttons, rows and drag calls down to the surface stored in
 * the project, and back to what the widgets then show. Tests change the layout through the editor
 * and read the result from the project, which holds the layout; the selection and the preference
 * for a free layout live in the editor. Canvas tests need a window on screen, since they work with
 * real geometry and mouse events. Further tests cover the routing of screens to segments, the test
 * pattern that follows the editor's lifetime, undo, and the text describing the size.
 */
#include "Features/OutputSetup/SurfaceEditorView.h"

#include "Features/Output/OutputWindowController.h"
#include "Features/OutputSetup/OutputSetupSheet.h"
#include "Features/OutputSetup/ScreenPicker.h"
#include "Features/OutputSetup/SurfaceCanvas.h"
#include "SurfaceEditorFixture.h"
#include "support/EditingProjects.h"
#include "support/Utf8.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>

namespace vorlane {
namespace {

using test::u;
using test::uuid;

// Regions are fractions of the surface, and values such as 0.5 - 0.1 need not match 0.4 to the
// last bit. The tolerance is far below one snapping step of 1/120, so a wrong step still fails.
constexpr double surfaceEditorTolerance = 1e-9;

void expectRegion(const Rect& actual, const Rect& expected)
{
    EXPECT_NEAR(actual.x, expected.x, surfaceEditorTolerance);
    EXPECT_NEAR(actual.y, expected.y, surfaceEditorTolerance);
    EXPECT_NEAR(actual.width, expected.width, surfaceEditorTolerance);
    EXPECT_NEAR(actual.height, expected.height, surfaceEditorTolerance);
}

// Adds routing and changes of the connected screens to the fixture, for tests in which a segment's
// device matters.
class SurfaceEditorViewTest : public test::SurfaceEditorFixture {
protected:
    // A usable pin that is not the identity.
    static CornerPin skewedPin()
    {
        CornerPin pin = CornerPin::identity;
        pin.topLeft = {0.05, 0.02};
        return pin;
    }

    // The first segment carries the output's own ID, so a route for the output is also the route
    // of that segment. It works before and after the surface becomes a wall.
    void routeFirstTo(quint32 screen) { routing.assign(outputID(), display(screen).identity()); }

    // Leaves the control screen and the given number of external screens.
    void keepExternalScreens(size_t count)
    {
        // Entry 0 is the control screen. The external ones are appended with numbers from 2 and
        // names from "HDMI-1", each 1920 further to the right so that they do not overlap.
        source->list.resize(1);
        for (size_t i = 0; i < count; ++i) {
            // Held in a local variable because constData points into it and must stay valid during
            // the call below.
            const QByteArray name = "HDMI-" + QByteArray::number(qsizetype(i + 1));
            source->list.push_back(
                test::screenFacts(quint32(i + 2), name.constData(), QPoint(1920 * int(i + 1), 0)));
        }
        // Changing the list alone tells nobody; the source has to report it, and the change must
        // have settled before a test reads the screens.
        source->report();
        settleScreens();
    }
};

TEST_F(SurfaceEditorViewTest, SingleBecomesATwoByOneWallKeepingTheFirstDevice)
{
    OutputSurface single = OutputSurface::single(outputID());
    // The calibration belongs to the same screen that is routed below, so the test can follow the
    // device and its pin together into the wall.
    single.segments[0].calibrations.push_back(DeviceCalibration{display(2).identity(), skewedPin()});
    open(single);
    routeFirstTo(2);
    EXPECT_EQ(editor->title()->text(), u("Fläche – Bühne"));
    // isHidden asks only whether the widget itself was hidden, so it also works here, where the
    // editor is never put on screen. isVisible would be false for all of them.
    EXPECT_FALSE(editor->singleText()->isHidden());
    EXPECT_TRUE(editor->wallEditor()->isHidden());
    EXPECT_TRUE(editor->addButton()->isHidden());

    editor->kindButton(SurfaceKind::videoWall)->click();

    const OutputSurface wall = surface();
    EXPECT_EQ(wall.kind, SurfaceKind::videoWall);
    ASSERT_EQ(wall.segments.size(), 2U);
    // Keeping the output's ID is what keeps the route and the calibration with the first segment,
    // hence "HDMI-1" below. The second segment gets a new ID, for which no route exists yet.
    EXPECT_EQ(wall.segments[0].id, outputID());
    EXPECT_EQ(wall.segments[0].name, u("Gerät 1"));
    EXPECT_EQ(wall.segments[0].calibrations, single.segments[0].calibrations);
    EXPECT_EQ(wall.segments[1].name, u("Gerät 2"));
    EXPECT_NE(wall.segments[1].id, outputID());
    EXPECT_TRUE(wall.segments[1].calibrations.empty());
    // Two devices of 1920 × 1080 side by side: 2 × 1920 = 3840 wide and one device high.
    EXPECT_EQ(wall.size, (PixelSize{3840, 1080}));
    EXPECT_EQ(wall.bezel, (BezelCompensation{0.0, 1210.0}));
    EXPECT_EQ(editor->screenName(wall.segments[0].id), u("HDMI-1"));
    EXPECT_EQ(editor->screenName(wall.segments[1].id), u("kein Gerät"));
    EXPECT_EQ(editor->sizeLabel()->text(), u("Fläche 3840 × 1080 px"));
    EXPECT_TRUE(editor->templateButton(SurfaceTemplate::twoByOne)->isChecked());
    EXPECT_TRUE(editor->kindButton(SurfaceKind::videoWall)->isChecked());
    EXPECT_FALSE(editor->wallEditor()->isHidden());
    EXPECT_FALSE(editor->addButton()->isHidden());
    ASSERT_EQ(editor->segmentRows().size(), 2U);
    EXPECT_EQ(editor->segmentRows()[1].name->text(), u("Gerät 2"));
    EXPECT_EQ(editor->segmentRows()[1].screen->segmentID(), wall.segments[1].id);
}

struct WallProposalCase {
    const char* name;
    size_t externalScreens;
    SurfaceTemplate expected;
    PixelSize size;
};

class SurfaceEditorProposalTest : public SurfaceEditorViewTest,
                                  public ::testing::WithParamInterface<WallProposalCase> {};

// Screens are set up before the wall is chosen, because the proposal depends on how many are
// there. Three give one row of 3 × 1920 = 5760; four give two rows of two, 3840 × 2160, and five
// stay with that. With no external screen the proposal is still two by one, with devices of 1920 ×
// 1080.
TEST_P(SurfaceEditorProposalTest, TheFirstWallFollowsTheNumberOfExternalScreens)
{
    keepExternalScreens(GetParam().externalScreens);
    open();
    editor->chooseKind(SurfaceKind::videoWall);
    EXPECT_EQ(surface().surfaceTemplate(), GetParam().expected);
    EXPECT_EQ(surface().size, GetParam().size);
}

// The last argument makes the readable name the end of the test name. GoogleTest requires these to
// be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Screens, SurfaceEditorProposalTest,
    ::testing::Values(WallProposalCase{"none", 0, SurfaceTemplate::twoByOne, {3840, 1080}},
        WallProposalCase{"two", 2, SurfaceTemplate::twoByOne, {3840, 1080}},
        WallProposalCase{"three", 3, SurfaceTemplate::threeByOne, {5760, 1080}},
        WallProposalCase{"four", 4, SurfaceTemplate::twoByTwo, {3840, 2160}},
        WallProposalCase{"five", 5, SurfaceTemplate::twoByTwo, {3840, 2160}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceEditorViewTest, TheDeviceSizeIsTheFirstSegmentsScreenElseTheFirstExternalOne)
{
    // Each external screen gets its own size, so the result tells which one was asked. Index 2 is
    // the screen numbered 3.
    source->list[2].platformSize = QSize(1280, 720);
    source->list[1].platformSize = QSize(1024, 768);
    source->report();
    settleScreens();
    open();
    EXPECT_EQ(editor->deviceSize(), (PixelSize{1024, 768}));
    // Until now no segment had a screen, so the first external one counted. A route on the first
    // segment takes precedence, and the wall is then 2 × 1280 = 2560 wide.
    routeFirstTo(3);
    EXPECT_EQ(editor->deviceSize(), (PixelSize{1280, 720}));
    editor->chooseKind(SurfaceKind::videoWall);
    EXPECT_EQ(surface().size, (PixelSize{2560, 720}));
}

TEST_F(SurfaceEditorViewTest, ABlendKeepsTheWallAndGetsItsSeamsThenSingleDropsItAll)
{
    OutputSurface single = OutputSurface::single(outputID());
    single.segments[0].calibrations.push_back(DeviceCalibration{display(2).identity(), skewedPin()});
    open(single);
    editor->chooseKind(SurfaceKind::videoWall);
    // Kept as the reference: the change to a blend must leave the segments' IDs and regions and
    // the size of the surface alone, and only add overlap and soft edge.
    const OutputSurface wall = surface();

    editor->kindButton(SurfaceKind::projectorBlend)->click();
    const OutputSurface blend = surface();
    EXPECT_EQ(blend.kind, SurfaceKind::projectorBlend);
    EXPECT_EQ(blend.size, wall.size);
    ASSERT_EQ(blend.segments.size(), 2U);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(blend.segments[i].id, wall.segments[i].id);
        EXPECT_EQ(blend.segments[i].region, wall.segments[i].region);
    }
    EXPECT_EQ(blend.softEdge, (SoftEdge{2.0, 2.2}));
    EXPECT_DOUBLE_EQ(blend.effectiveOverlap(blend.segments[0].id).right, 0.15);
    EXPECT_DOUBLE_EQ(blend.effectiveOverlap(blend.segments[1].id).left, 0.15);
    EXPECT_TRUE(editor->sizeLabel()->text().contains(u("mit Überlappung")));

    // Going back keeps only the first segment, with its ID and calibrations. Its name, its region
    // and the values of wall and blend return to those of a single device.
    editor->kindButton(SurfaceKind::single)->click();
    const OutputSurface back = surface();
    EXPECT_EQ(back.kind, SurfaceKind::single);
    ASSERT_EQ(back.segments.size(), 1U);
    EXPECT_EQ(back.segments[0].id, outputID());
    EXPECT_EQ(back.segments[0].calibrations, single.segments[0].calibrations);
    EXPECT_EQ(back.segments[0].name, QString());
    EXPECT_EQ(back.segments[0].region, OutputSegment::fullRegion);
    EXPECT_EQ(back.size, std::nullopt);
    EXPECT_EQ(back.bezel, std::nullopt);
    EXPECT_EQ(back.softEdge, std::nullopt);
    EXPECT_TRUE(editor->addButton()->isHidden());
    EXPECT_EQ(editor->sizeLabel()->text(), QString());
}

TEST_F(SurfaceEditorViewTest, FreeMovesNothingAndADragBackOntoTheCellsShowsTheTemplateAgain)
{
    openTwoByOneWall();
    const OutputSurface before = surface();
    // Choosing the free layout only sets a preference in the editor. The project stays as it was,
    // although the regions still match two by one.
    editor->templateButton(SurfaceTemplate::free)->click();
    EXPECT_EQ(surface(), before);
    EXPECT_TRUE(editor->templateButton(SurfaceTemplate::free)->isChecked());
    EXPECT_TRUE(editor->prefersFreeLayout());

    editor->templateButton(SurfaceTemplate::twoByOne)->click();
    EXPECT_FALSE(editor->prefersFreeLayout());

    const QUuid second = segment(1).id;
    // Sizes passed to drag are fractions of the surface: the segment starts at 0.5 and moves to
    // 0.4, which matches no template any more.
    editor->drag(second, SurfaceEditorView::DragKind::move, Size{-0.1, 0.0});
    expectRegion(region(1), Rect{0.4, 0.0, 0.5, 1.0});
    EXPECT_TRUE(editor->templateButton(SurfaceTemplate::free)->isChecked());
    EXPECT_EQ(editor->selectedSegment(), second);
    // The start stays the region the drag began with, not the one just written.
    editor->drag(second, SurfaceEditorView::DragKind::move, Size{-0.2, 0.0});
    // Measured from the start, 0.5 - 0.2 gives 0.3. Measured from the 0.4 written before, it would
    // be 0.2, and a drag would run away from the pointer.
    expectRegion(region(1), Rect{0.3, 0.0, 0.5, 1.0});
    editor->drag(second, SurfaceEditorView::DragKind::move, Size{0.0, 0.0});
    // The end of a drag decides what the picker shows: the region is back at 0.5, so the
    // preference for the free layout is dropped.
    editor->endDrag();
    EXPECT_EQ(surface().surfaceTemplate(), SurfaceTemplate::twoByOne);
    EXPECT_FALSE(editor->prefersFreeLayout());
    EXPECT_TRUE(editor->templateButton(SurfaceTemplate::twoByOne)->isChecked());

    // A drag that ends off the cells leaves the picker on "Frei".
    editor->drag(second, SurfaceEditorView::DragKind::move, Size{-0.25, 0.0});
    editor->endDrag();
    EXPECT_TRUE(editor->prefersFreeLayout());
}

TEST_F(SurfaceEditorViewTest, MovesSnapToA120thOfTheSurfaceAndStopAtTheBorder)
{
    openTwoByOneWall();
    const QUuid first = segment(0).id;
    const QUuid second = segment(1).id;
    // 0.123 is 14.76 steps of 1/120 and snaps to 15 steps, which is 0.125.
    editor->drag(first, SurfaceEditorView::DragKind::move, Size{0.123, 0.0});
    expectRegion(region(0), Rect{15.0 / 120.0, 0.0, 0.5, 1.0});
    editor->endDrag();

    // The left edge would land at 1.4, but a segment half as wide as the surface can start at 0.5
    // at most. At full height there is no room to move down at all.
    editor->drag(second, SurfaceEditorView::DragKind::move, Size{0.9, 0.7});
    expectRegion(region(1), Rect{0.5, 0.0, 0.5, 1.0});
    // Still the same drag, so it counts from 0.5 again; the left edge stops at 0 and the width is
    // kept.
    editor->drag(second, SurfaceEditorView::DragKind::move, Size{-3.0, -1.0});
    expectRegion(region(1), Rect{0.0, 0.0, 0.5, 1.0});
    editor->endDrag();
}

TEST_F(SurfaceEditorViewTest, ResizingKeepsEverySideAboveTheMinimumAndInsideTheSurface)
{
    openTwoByOneWall();
    const QUuid second = segment(1).id;
    // Asks for a width of -0.4 and a height of -1; both stop at the minimum of 0.05. The top left
    // corner stays in place when resizing.
    editor->drag(second, SurfaceEditorView::DragKind::resize, Size{-0.9, -2.0});
    expectRegion(region(1), Rect{0.5, 0.0, 0.05, 0.05});
    // The limit depends on the position: starting at 0.5, the segment can be no wider than 0.5,
    // whatever the pointer asks for.
    editor->drag(second, SurfaceEditorView::DragKind::resize, Size{0.9, 0.5});
    expectRegion(region(1), Rect{0.5, 0.0, 0.5, 1.0});
    // Counted from the region at the start of the drag, 0.5 by 1.0, and not from the one just
    // written: 0.5 - 0.2 = 0.3 and 1.0 - 0.5 = 0.5.
    editor->drag(second, SurfaceEditorView::DragKind::resize, Size{-0.2, -0.5});
    expectRegion(region(1), Rect{0.5, 0.0, 0.3, 0.5});
    editor->endDrag();
    EXPECT_TRUE(editor->prefersFreeLayout());
}

TEST_F(SurfaceEditorViewTest, ADragOfManyChangesIsOneUndoStep)
{
    openTwoByOneWall();
    // Past the merging window of the kind change before.
    time.advance(5.0);
    const int steps = project->undo().stack().count();
    const QUuid second = segment(1).id;
    // Each pass writes a different region, from -0.02 to -0.2, so the project really changes while
    // the drag goes on.
    for (int i = 1; i <= 10; ++i) {
        editor->drag(second, SurfaceEditorView::DragKind::move, Size{-0.02 * i, 0.0});
    }
    editor->endDrag();
    EXPECT_EQ(project->undo().stack().count(), steps + 1);
    // One undo must bring back the region from before the drag and no more. If the drag had merged
    // with the change of kind, the wall would be gone too.
    project->undo().stack().undo();
    expectRegion(region(1), Rect{0.5, 0.0, 0.5, 1.0});
    EXPECT_EQ(surface().kind, SurfaceKind::videoWall);
}

class SurfaceCanvasTest : public SurfaceEditorViewTest {
protected:
    // Tiles and handles have positions only once the editor is laid out, so it gets a fixed size
    // and must be on screen before a test asks for geometry. The expected width of 672 in the
    // tests below depends on the 720 set here.
    void SetUp() override
    {
        openTwoByOneWall();
        editor->resize(720, 900);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    }
};

TEST_F(SurfaceCanvasTest, IsAsWideAsTheEditorAllowsAndDrawsTilesWhereTheRegionsAre)
{
    SurfaceCanvas* canvas = editor->canvas();
    const QRectF area = canvas->canvasRect();
    EXPECT_NEAR(area.width(), 672.0, 1.0);
    // The canvas has the proportions of the surface: 672 × 1080 / 3840 = 189.
    EXPECT_NEAR(area.height(), 672.0 * 1080.0 / 3840.0, 1.0);
    const QRectF tile = canvas->tileRect(segment(1).id);
    EXPECT_NEAR(tile.left(), area.left() + area.width() / 2.0, 1e-9);
    EXPECT_EQ(canvas->hit(tile.center()), (SurfaceCanvas::Hit{segment(1).id, SurfaceEditorView::DragKind::move}));
    // The handle lies in the bottom right corner of the tile and wins over the tile there; a point
    // elsewhere in the tile moves it, and one outside the canvas hits nothing.
    EXPECT_EQ(canvas->hit(tile.bottomRight() - QPointF(3, 3)),
        (SurfaceCanvas::Hit{segment(1).id, SurfaceEditorView::DragKind::resize}));
    EXPECT_EQ(canvas->hit(area.topLeft() - QPointF(5, 5)), std::nullopt);
}

TEST_F(SurfaceCanvasTest, ATwoByTwoWallIsAtMost260PointsHigh)
{
    editor->templateButton(SurfaceTemplate::twoByTwo)->click();
    QTest::qWait(0);
    // The static variant computes the rectangle from a given space, so the result does not depend
    // on the window. At full width the 16:9 surface would be 672 × 9 / 16 = 378 high; the limit of
    // 260 makes it about 462 wide, centred at 672 / 2 = 336.
    const QRectF area = SurfaceCanvas::canvasRect(QSizeF(672, 400), surface().size);
    EXPECT_DOUBLE_EQ(area.height(), 260.0);
    EXPECT_NEAR(area.width(), 260.0 * 16.0 / 9.0, 1e-9);
    EXPECT_NEAR(area.center().x(), 336.0, 1e-9);
}

TEST_F(SurfaceCanvasTest, DrawsTheWrittenLayoutWithTheSelectionBrighter)
{
    SurfaceCanvas* canvas = editor->canvas();
    const QUuid first = segment(0).id;
    const QUuid second = segment(1).id;
    // Shrinks the second segment to a quarter of the width and half the height, leaving the bottom
    // right of the canvas bare. The drag also selects the segment, which the comparison of the
    // fills relies on.
    editor->drag(second, SurfaceEditorView::DragKind::resize, Size{-0.25, -0.5});
    editor->endDrag();
    const QImage picture = canvas->grab().toImage();
    // A point of the selected tile, one of the other tile (both off their
    // labels) and one the shrunk segment left uncovered.
    const QRectF selected = canvas->tileRect(second);
    const QRectF other = canvas->tileRect(first);
    const QColor selectedFill = picture.pixelColor((selected.topLeft() + QPointF(6, 6)).toPoint());
    const QColor otherFill = picture.pixelColor((other.topLeft() + QPointF(6, 6)).toPoint());
    const QColor uncovered = picture.pixelColor((canvas->canvasRect().bottomRight() - QPointF(20, 20)).toPoint());
    // Compares the order of brightness instead of exact fill colours, so the palette can change
    // without breaking the test. Only the bare surface has a fixed colour, black.
    EXPECT_GT(selectedFill.blue(), otherFill.blue());
    EXPECT_GT(otherFill.blue(), uncovered.blue());
    EXPECT_EQ(uncovered, QColor(Qt::black));
}

TEST_F(SurfaceCanvasTest, DraggingATileMovesItsSegmentAndSelectsIt)
{
    SurfaceCanvas* canvas = editor->canvas();
    const QUuid second = segment(1).id;
    const QRectF area = canvas->canvasRect();
    const QPoint start = canvas->tileRect(second).center().toPoint();
    // The canvas takes whole pixels, so the distance is rounded. The check therefore allows one
    // snapping step of 1/120 around the expected 0.5 - 0.25 = 0.25.
    const QPoint end = start - QPoint(int(std::round(area.width() * 0.25)), 0);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(canvas, end);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_NEAR(region(1).x, 0.25, 1.0 / 120.0);
    EXPECT_EQ(editor->selectedSegment(), second);
    EXPECT_TRUE(editor->templateButton(SurfaceTemplate::free)->isChecked());
}

TEST_F(SurfaceCanvasTest, DraggingTheHandleResizes)
{
    SurfaceCanvas* canvas = editor->canvas();
    const QUuid first = segment(0).id;
    const QRectF area = canvas->canvasRect();
    // The press has to land in the handle; anywhere else in the tile the same movement would move
    // the segment instead. A quarter of the width and half the height are taken off, and the left
    // edge stays at 0.
    const QPoint start = canvas->handleRect(first).center().toPoint();
    const QPoint end = start - QPoint(int(std::round(area.width() * 0.25)), int(std::round(area.height() * 0.5)));
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(canvas, end);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_NEAR(region(0).width, 0.25, 1.0 / 120.0);
    EXPECT_NEAR(region(0).height, 0.5, 1.0 / 120.0);
    EXPECT_EQ(region(0).x, 0.0);
}

// On the canvas a drag begins with the movement, not with the press, so a plain click must leave
// neither an undo step nor a selection.
TEST_F(SurfaceCanvasTest, APressWithoutMovementWritesAndSelectsNothing)
{
    SurfaceCanvas* canvas = editor->canvas();
    const int steps = project->undo().stack().count();
    const QPoint point = canvas->tileRect(segment(1).id).center().toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, point);
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, point);
    EXPECT_EQ(project->undo().stack().count(), steps);
    EXPECT_EQ(editor->selectedSegment(), std::nullopt);
}

// A new segment lies on top of the first one and does not enlarge the surface. Its name takes the
// next number, it has no route yet, and three segments laid out like this match no template.
TEST_F(SurfaceEditorViewTest, AddingPutsANewSelectedSegmentInTheTopLeftQuarter)
{
    openTwoByOneWall();
    editor->addButton()->click();
    ASSERT_EQ(surface().segments.size(), 3U);
    EXPECT_EQ(segment(2).name, u("Gerät 3"));
    expectRegion(region(2), Rect{0.0, 0.0, 0.5, 0.5});
    EXPECT_EQ(editor->selectedSegment(), segment(2).id);
    EXPECT_TRUE(editor->templateButton(SurfaceTemplate::free)->isChecked());
    EXPECT_EQ(surface().size, (PixelSize{3840, 1080}));
    EXPECT_EQ(editor->screenName(segment(2).id), u("kein Gerät"));
    EXPECT_EQ(editor->segmentRows().size(), 3U);
}

TEST_F(SurfaceEditorViewTest, RemovingShowsTheTemplateTheRestMatchesAndNeverTheLastSegment)
{
    openTwoByOneWall();
    editor->addButton()->click();
    const QUuid added = segment(2).id;
    editor->segmentRows().at(2).remove->click();
    EXPECT_EQ(surface().segments.size(), 2U);
    EXPECT_TRUE(editor->templateButton(SurfaceTemplate::twoByOne)->isChecked());
    // Removing does not change the selection, which now selects nothing.
    EXPECT_EQ(editor->selectedSegment(), added);

    // What remains is a segment covering only the left half, which matches no template, so the
    // picker shows the free layout.
    editor->segmentRows().at(1).remove->click();
    ASSERT_EQ(surface().segments.size(), 1U);
    EXPECT_TRUE(editor->templateButton(SurfaceTemplate::free)->isChecked());
    ASSERT_EQ(editor->segmentRows().size(), 1U);
    EXPECT_FALSE(editor->segmentRows()[0].remove->isEnabled());
    // Called directly because the button is disabled: the editor itself must also refuse to remove
    // the last segment, or the surface would have none.
    editor->removeSegment(segment(0).id);
    EXPECT_EQ(surface().segments.size(), 1U);
}

TEST_F(SurfaceEditorViewTest, NamesAreWrittenAsTypedAndATapOnARowSelectsIt)
{
    openTwoByOneWall();
    QLineEdit* name = editor->segmentRows().at(1).name;
    name->selectAll();
    // Each key writes the name straight to the project, with no Return needed. Spaces at the ends
    // are kept and an empty name is allowed, since correcting the text while typing would get in
    // the operator's way.
    QTest::keyClicks(name, u(" Links "));
    EXPECT_EQ(segment(1).name, u(" Links "));
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(segment(1).name, QString());

    QTest::mouseClick(editor->segmentRows().at(0).number, Qt::LeftButton);
    EXPECT_EQ(editor->selectedSegment(), segment(0).id);
}

// One state of a segment's screen, with what its row must then offer; the last field is the text
// expected from screenName.
struct CornerButtonCase {
    const char* name;
    int screen; // 0: none, -1: a screen that is unplugged
    bool enabled;
    const char* tile;
};

class SurfaceEditorCornerTest : public SurfaceEditorViewTest, public ::testing::WithParamInterface<CornerButtonCase> {};

TEST_P(SurfaceEditorCornerTest, CornersNeedAConnectedExternalScreen)
{
    openTwoByOneWall();
    const QUuid second = segment(1).id;
    if (GetParam().screen > 0) {
        routing.assign(second, display(quint32(GetParam().screen)).identity());
    } else if (GetParam().screen < 0) {
        // The route is set while the screen is still connected and the screen is removed
        // afterwards, so the segment keeps a route that leads nowhere. It must then look like a
        // segment without a device.
        routing.assign(second, display(3).identity());
        unplug(3);
    }
    const SurfaceEditorView::SegmentRow& row = editor->segmentRows().at(1);
    EXPECT_EQ(row.corners->isEnabled(), GetParam().enabled);
    EXPECT_EQ(row.corners->toolTip(), GetParam().enabled ? u("Eckenkorrektur für das Gerät dieses Segments")
                                                         : u("Nur mit angeschlossenem externem Bildschirm"));
    EXPECT_EQ(editor->screenName(second), u(GetParam().tile));
    // Clicking a disabled button does nothing in Qt, so the callback is checked only where the
    // button is enabled. It must receive the segment's ID, not the output's.
    if (GetParam().enabled) {
        row.corners->click();
        EXPECT_EQ(cornerRequests, std::vector<QUuid>{second});
    }
}

// The control screen is connected and shown by name, yet its corners cannot be edited, so being
// routed is not enough to enable the button.
INSTANTIATE_TEST_SUITE_P(Screens, SurfaceEditorCornerTest,
    ::testing::Values(CornerButtonCase{"none", 0, false, "kein Gerät"},
        CornerButtonCase{"controlScreen", 1, false, "Steuerung"},
        CornerButtonCase{"unplugged", -1, false, "kein Gerät"},
        CornerButtonCase{"external", 2, true, "HDMI-1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurfaceEditorViewTest, TheTestPatternIsOnWhileTheEditorLivesAndComesBackAsItWas)
{
    open();
    const OutputWindowController* controller = manager->controller(outputID());
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->showsTestPattern());
    editor.reset();
    EXPECT_FALSE(controller->showsTestPattern());

    // Switched on before the editor exists. The editor must then restore this state at its end,
    // and not simply switch the pattern off.
    manager->setShowsTestPattern(true, outputID());
    makeEditor(outputID());
    EXPECT_TRUE(controller->showsTestPattern());
    editor.reset();
    EXPECT_TRUE(controller->showsTestPattern());
}

TEST_F(SurfaceEditorViewTest, InTheSheetDoneLeadsBackAndSwitchesTheTestPatternOff)
{
    open();
    const OutputWindowController* controller = manager->controller(outputID());
    ASSERT_NE(controller, nullptr);
    // The fixture's editor has to go first. It keeps the test pattern on, so the editor made by
    // the sheet would take that for the earlier state and leave the pattern on at the end.
    editor.reset();
    OutputSetupSheet sheet(*project, *manager);
    sheet.setSurfaceEditorMaker([this](const QUuid& id, auto onEditCorners, auto onClose) -> QWidget* {
        return new SurfaceEditorView(*project, *manager, id, std::move(onEditCorners), std::move(onClose));
    });
    sheet.editSurface(outputID());
    auto* shown = qobject_cast<SurfaceEditorView*>(sheet.currentFace());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(controller->showsTestPattern());
    shown->doneButton()->click();
    // Waits for the list instead of checking at once, because the sheet may change its face only
    // after further events have run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet.face() == OutputSetupSheet::Face::list; }));
    EXPECT_FALSE(controller->showsTestPattern());
}

// An editor may be asked for an ID the project does not contain. It then shows a single device
// with that ID and an empty name, and changes to the kind or the segments must not create an
// output.
TEST_F(SurfaceEditorViewTest, WithoutItsOutputItShowsOneDeviceAndWritesNothing)
{
    open();
    makeEditor(uuid(999));
    EXPECT_EQ(editor->title()->text(), u("Fläche – "));
    EXPECT_EQ(editor->surface(), OutputSurface::single(uuid(999)));
    const Project before = project->project();
    editor->chooseKind(SurfaceKind::videoWall);
    editor->addSegment();
    EXPECT_EQ(project->project(), before);
}

TEST_F(SurfaceEditorViewTest, DoneOnlyCallsBack)
{
    openTwoByOneWall();
    const Project before = project->project();
    editor->doneButton()->click();
    // The fixture counts the calls of the close callback: exactly one, with the project unchanged,
    // because edits were stored as they were made.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(project->project(), before);
}

// A single device has no size and gives an empty text. Without a gap the compensated size equals
// the plain one and is left out.
TEST(SurfaceEditorSizeDescription, NamesTheCompensatedSizeOnlyWhereItDiffers)
{
    OutputSurface surface = OutputSurface::single(uuid(1));
    EXPECT_EQ(SurfaceEditorView::sizeDescription(surface), QString());
    surface.apply(SurfaceTemplate::twoByOne, PixelSize{1920, 1080}, [] { return QUuid::createUuid(); });
    EXPECT_EQ(SurfaceEditorView::sizeDescription(surface), u("Fläche 3840 × 1080 px"));

    surface.bezel = BezelCompensation{6.0, 1210.0};
    // The expected numbers come from the surface itself, so this test checks the wording and the
    // choice of size and leaves the arithmetic aside.
    const PixelSize wall = surface.compensatedSize().value();
    EXPECT_EQ(SurfaceEditorView::sizeDescription(surface),
        u("Fläche 3840 × 1080 px, mit Rahmenausgleich %1 × %2 px").arg(wall.width).arg(wall.height));

    surface.kind = SurfaceKind::projectorBlend;
    // Setting the kind by hand gives the surface no overlap. This step adds it, and only then does
    // the compensated size differ from 3840 × 1080 through the seams.
    surface.prepareProjectorBlend();
    const PixelSize blend = surface.compensatedSize().value();
    EXPECT_EQ(SurfaceEditorView::sizeDescription(surface),
        u("Fläche 3840 × 1080 px, mit Überlappung %1 × %2 px").arg(blend.width).arg(blend.height));
}

} // namespace
} // namespace vorlane

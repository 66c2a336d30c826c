/*
 * Checks the pure geometry behind the layer canvas: moving a layer by a drag, finding the layer
 * under a point, and fitting the picture into the available space. Positions are shares of the
 * picture from 0 to 1, while drags and frames are in canvas points, so the cases show the
 * conversion between the two.
 */
#include "Features/LayerEditor/LayerCanvasGeometry.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace LayerCanvasGeometry;

struct DragCase {
    const char* name;
    RelativePoint start;
    QPointF translation;
    RelativePoint expected;
};

class DraggedPositionTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(DraggedPositionTest, MovesByTheShareOfTheCanvasAndHoldsToThePicture)
{
    const DragCase& c = GetParam();
    const RelativePoint moved = draggedPosition(c.start, c.translation, QSizeF(640, 360));
    EXPECT_NEAR(moved.x, c.expected.x, 1e-12);
    EXPECT_NEAR(moved.y, c.expected.y, 1e-12);
}

// On a canvas of 640 by 360, 64 points are 64 / 640 = 0.1, which takes 0.5 to 0.6. Each axis is
// held to 0 to 1 separately: -128 points take 0.1 to -0.1, held to 0, while 36 points take 0.9 to
// exactly 1.
INSTANTIATE_TEST_SUITE_P(Cases, DraggedPositionTest,
    ::testing::Values(DragCase{"SixtyFourPointsRight", {0.5, 0.5}, {64, 0}, {0.6, 0.5}},
        DragCase{"OneAndAHalfWidthsRight", {0.5, 0.5}, {960, 0}, {1.0, 0.5}},
        DragCase{"AboveTheTop", {0.5, 0.2}, {0, -200}, {0.5, 0.0}},
        DragCase{"EachCoordinateOnItsOwn", {0.1, 0.9}, {-128, 36}, {0.0, 1.0}},
        DragCase{"Diagonal", {0.25, 0.25}, {160, 90}, {0.5, 0.5}}),
    [](const auto& info) { return std::string(info.param.name); });

// A width of zero allows no division, so the start comes back for both axes, although the height
// is valid.
TEST(LayerCanvasGeometryTest, ACanvasWithoutSizeMovesNothing)
{
    const RelativePoint moved = draggedPosition({0.3, 0.4}, {50, 50}, QSizeF(0, 360));
    EXPECT_DOUBLE_EQ(moved.x, 0.3);
    EXPECT_DOUBLE_EQ(moved.y, 0.4);
}

TEST(LayerCanvasGeometryTest, TheLaterLayerTakesTheClickAndThePaddingCounts)
{
    const QUuid below = QUuid::createUuid();
    const QUuid above = QUuid::createUuid();
    // The frames run from bottom to top and overlap from (250, 150) to (300, 200).
    const std::vector<LayerFrame> frames{{below, QRectF(100, 100, 200, 100)}, {above, QRectF(250, 150, 100, 100)}};
    EXPECT_EQ(layerAt(frames, {275, 175}), above); // both hold it: the top one wins
    EXPECT_EQ(layerAt(frames, {150, 150}), below);
    EXPECT_EQ(layerAt(frames, {97, 150}), below); // in the 4-point margin
    EXPECT_EQ(layerAt(frames, {95, 150}), std::nullopt);
    EXPECT_EQ(layerAt(frames, {500, 300}), std::nullopt);
    EXPECT_EQ(layerAt({}, {150, 150}), std::nullopt);
}

TEST(LayerCanvasGeometryTest, ThePictureIsSixteenByNineCentredInItsSpace)
{
    EXPECT_EQ(fittedPicture(QSizeF(640, 360)), QRectF(0, 0, 640, 360));
    // The spare space is split evenly: (800 - 640) / 2 = 80 at the sides, and (500 - 360) / 2 = 70
    // above and below in the next case.
    EXPECT_EQ(fittedPicture(QSizeF(800, 360)), QRectF(80, 0, 640, 360));
    EXPECT_EQ(fittedPicture(QSizeF(640, 500)), QRectF(0, 70, 640, 360));
}

} // namespace
} // namespace vorlane

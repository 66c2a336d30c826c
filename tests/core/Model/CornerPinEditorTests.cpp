/*
 * Drives an editor that holds one corner pin for a device of a given pixel size and checks which
 * edits it takes. A move or nudge is clamped to the unit square first and then accepted only if
 * the pin changes and stays usable, which the bool result reports. The editor also keeps the pin
 * it started from, so the tests compare against both after each call. The last test filters the
 * stored calibrations of a segment.
 */
#include "Model/CornerPinEditor.h"
#include "support/SampleValues.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Corners run clockwise from the top left, so index 0 is (0.1, 0.1) and index 2 is (0.9, 0.9).
const CornerPin kInset{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
using test::kCrossed;

TEST(CornerPinEditorTest, StartsOnTheGivenPinWithAtLeastOnePixel)
{
    const CornerPinEditor editor(kInset, PixelSize{0, 0});
    EXPECT_EQ(editor.deviceSize(), (PixelSize{1, 1}));
    EXPECT_EQ(editor.original(), kInset);
    EXPECT_EQ(editor.pin(), kInset);
    EXPECT_EQ(editor.selectedCorner(), 0);
    EXPECT_FALSE(editor.hasChanges());
    // Width and height are raised to 1 separately: -5 becomes 1 while 1080 stays.
    EXPECT_EQ(CornerPinEditor(kInset, PixelSize{-5, 1080}).deviceSize(), (PixelSize{1, 1080}));
}

TEST(CornerPinEditorTest, RefusedMoves)
{
    const CornerPin band{{0, 0}, {1, 0}, {1, 0.1}, {0, 0.1}}; // exactly the minimum area
    struct Case {
        const char* name;
        CornerPin start;
        int corner;
        RelativePoint to;
        int selectedAfter;
    };
    // A valid index selects its corner even when the move is refused, while 5 and -1 leave the
    // selection alone. In the row with the neighbours, corners 2 and 0 span the diagonal y = x,
    // and (0.5, 0.5) lies on it.
    const Case cases[] = {
        {"to where it is", kInset, 1, {0.9, 0.1}, 1},
        {"index beyond the corners keeps the selection", kInset, 5, {0.5, 0.5}, 2},
        {"negative index", kInset, -1, {0.5, 0.5}, 2},
        {"crossing the opposite edge", kInset, 0, {0.95, 0.95}, 0},
        {"onto the line of its neighbours", kInset, 3, {0.5, 0.5}, 3},
        {"bent inwards", kInset, 2, {0.15, 0.15}, 2},
        {"flipped over", kInset, 0, {0.95, 0.5}, 0},
        {"below the minimum area", band, 2, {1, 0.09}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CornerPinEditor editor(c.start, PixelSize{1920, 1080});
        // Starting on corner 2 shows whether the refused move changed the selection, as a new
        // editor would start on 0.
        editor.select(2);
        EXPECT_FALSE(editor.move(c.corner, c.to));
        EXPECT_EQ(editor.pin(), c.start);
        EXPECT_EQ(editor.selectedCorner(), c.selectedAfter);
    }
}

TEST(CornerPinEditorTest, MoveSelectsAndHoldsTheCornerToTheDevice)
{
    CornerPinEditor editor(kInset, PixelSize{1920, 1080});
    // The target is clamped per axis before it is judged: 1.5 becomes 1.0 and -0.2 becomes 0.0.
    EXPECT_TRUE(editor.move(1, RelativePoint{1.5, -0.2}));
    EXPECT_EQ(editor.selectedCorner(), 1);
    EXPECT_EQ(editor.pin().topRight, (RelativePoint{1.0, 0.0}));
    EXPECT_TRUE(editor.hasChanges());
    EXPECT_EQ(editor.original(), kInset);
    // Already at the edge: the clamped target is the same point.
    EXPECT_FALSE(editor.move(1, RelativePoint{2.0, -1.0}));
}

TEST(CornerPinEditorTest, NudgeMovesTheSelectedCornerByDevicePixels)
{
    CornerPinEditor editor(CornerPin::identity, PixelSize{1920, 1080});
    // The top left corner is already at 0, so the clamped target equals the current point and
    // counts as no move.
    EXPECT_FALSE(editor.nudge(-1, 0)) << "held at x = 0";
    EXPECT_FALSE(editor.nudge(0, -CornerPinEditor::largeStep));
    // A large step is 10 pixels, so x becomes 10 / 1920 of the width and y 1 / 1080 of the height.
    EXPECT_TRUE(editor.nudge(CornerPinEditor::largeStep, 1));
    EXPECT_EQ(editor.pin().topLeft, (RelativePoint{10.0 / 1920.0, 1.0 / 1080.0}));
    EXPECT_EQ(editor.selectedCornerInPixels(), (std::pair<qint64, qint64>{10, 1}));

    editor.select(2);
    EXPECT_TRUE(editor.nudge(-1, -1));
    EXPECT_EQ(editor.pin().bottomRight, (RelativePoint{1.0 - 1.0 / 1920.0, 1.0 - 1.0 / 1080.0}));
    EXPECT_EQ(editor.selectedCornerInPixels(), (std::pair<qint64, qint64>{1919, 1079}));
}

TEST(CornerPinEditorTest, SelectionCyclesAndIgnoresUnknownCorners)
{
    CornerPinEditor editor(CornerPin::identity, PixelSize{1920, 1080});
    // True steps backwards, and from corner 0 it wraps round to 3.
    editor.selectNext(true);
    EXPECT_EQ(editor.selectedCorner(), 3);
    editor.selectNext(false);
    EXPECT_EQ(editor.selectedCorner(), 0);
    editor.select(3);
    editor.selectNext(false);
    EXPECT_EQ(editor.selectedCorner(), 0);
    editor.select(4);
    editor.select(-1);
    EXPECT_EQ(editor.selectedCorner(), 0);
}

TEST(CornerPinEditorTest, ResetAndAdopt)
{
    CornerPinEditor editor(kInset, PixelSize{1920, 1080});
    editor.select(2);
    // Reset goes to the full area and not to the starting pin, so an editor opened on an inset pin
    // now has changes.
    editor.reset();
    EXPECT_EQ(editor.pin(), CornerPin::identity);
    EXPECT_EQ(editor.original(), kInset);
    EXPECT_EQ(editor.selectedCorner(), 2);
    EXPECT_TRUE(editor.hasChanges());

    // The crossed pin is refused and the current one stays.
    editor.adopt(kCrossed);
    EXPECT_EQ(editor.pin(), CornerPin::identity);
    editor.adopt(kInset);
    EXPECT_EQ(editor.pin(), kInset);
    EXPECT_EQ(editor.selectedCorner(), 2);
    // Changes are judged by comparing with the starting pin, so returning to it clears them.
    EXPECT_FALSE(editor.hasChanges());
}

TEST(CornerPinEditorTest, SelectedCornerInPixelsRoundsHalvesAwayFromZero)
{
    CornerPinEditor editor(CornerPin::identity, PixelSize{1920, 1080});
    ASSERT_TRUE(editor.move(0, RelativePoint{0.5, 0.25}));
    EXPECT_EQ(editor.selectedCornerInPixels(), (std::pair<qint64, qint64>{960, 270}));

    // 0.625 × 4 = 2.5 and 0.25 × 2 = 0.5 exactly: both round up, not to even.
    const CornerPin pin{{0.625, 0.25}, {1, 0}, {1, 1}, {0, 1}};
    ASSERT_TRUE(pin.isValid());
    EXPECT_EQ(CornerPinEditor(pin, PixelSize{4, 2}).selectedCornerInPixels(), (std::pair<qint64, qint64>{3, 1}));
}

TEST(CornerPinEditorTest, OtherCalibrationsOfASegment)
{
    // The own entry has no UUID, yet it is left out for this screen because the names match.
    const ScreenIdentity own{QStringLiteral("UUID-OWN"), QStringLiteral("Beamer links")};
    const DeviceCalibration ownEntry{ScreenIdentity{std::nullopt, QStringLiteral("Beamer links")}, kInset};
    const DeviceCalibration usable{ScreenIdentity{std::nullopt, QStringLiteral("Beamer rechts")}, kInset};
    const DeviceCalibration broken{ScreenIdentity{std::nullopt, QStringLiteral("Alt")}, kCrossed};
    const DeviceCalibration last{ScreenIdentity{QStringLiteral("UUID-3"), QStringLiteral("Dritter")}, CornerPin::identity};
    const OutputSegment segment{QUuid::createUuid(), QString(), OutputSegment::fullRegion,
        {usable, ownEntry, broken, last}, std::nullopt};

    EXPECT_EQ(segment.calibrationsOtherThan(own), (std::vector{usable, last}));
    // No entry matches this name, so the own one is listed too. The crossed pin is missing from
    // both results, and the stored order is kept.
    EXPECT_EQ(segment.calibrationsOtherThan(ScreenIdentity{std::nullopt, QStringLiteral("Neu")}),
        (std::vector{usable, ownEntry, last}));
}

} // namespace
} // namespace vorlane

/*
 * Checks the trim track from its arithmetic up to its mouse handling. TrimScale converts between
 * seconds and pixels, TrimTrackLayout turns a set of values into rectangles, triangles and hit
 * areas, and the TrimTrack widget paints these and reports drags as signals. Most tests share one
 * worked example at 50 pixels per second, so the same numbers recur in layout, pixels and drags.
 * Positions are given relative to the track, and the fixture adds the overhang around it before it
 * touches the widget.
 */
#include "Features/Trim/TrimTrack.h"

#include "UI/Theme.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vorlane {
namespace {

// One conversion in each direction on the same scale. With length 10 and width 500, 2 s lies at 2
// / 10 * 500 = 100 and pixel 250 stands for 5 s. Results are clamped to the track, and a zero
// length, a zero width or NaN gives 0 instead of a division result.
struct TrimScaleCase {
    double length;
    double width;
    double seconds;
    double x;      // x(seconds)
    double atX;    // asked for time(atX)
    double timeAt; // its answer
};

class TrimScaleTest : public ::testing::TestWithParam<TrimScaleCase> {};

TEST_P(TrimScaleTest, ConvertsWithinTheTrack)
{
    const TrimScaleCase& c = GetParam();
    const TrimScale scale{c.length, c.width};
    EXPECT_DOUBLE_EQ(scale.x(c.seconds), c.x);
    EXPECT_DOUBLE_EQ(scale.time(c.atX), c.timeAt);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrimScaleTest,
    ::testing::Values(TrimScaleCase{10, 500, 2, 100, 250, 5}, // inside
        TrimScaleCase{10, 500, -3, 0, -40, 0},                 // before the start
        TrimScaleCase{10, 500, 12, 500, 900, 10},              // past the end
        TrimScaleCase{0, 500, 4, 0, 250, 0},                   // no length
        TrimScaleCase{10, 0, 4, 0, 30, 0},                     // no width
        TrimScaleCase{10, 500, NAN, 0, NAN, 0}));

// The worked example: in 2 s, end 8 s, fades 1 s and 2 s on 10 s, 500 wide.
TrimTrackValues trimExampleValues()
{
    TrimTrackValues values;
    values.length = 10.0;
    // In point, out point and the medium's own length. On 500 pixels the in point lies at 100, the
    // out point at 400, the fade knobs at 150 and 300, and the head at 250.
    values.trim = CueTrim{2.0, 8.0, 10.0};
    values.fades = AudioLevel::Fades{1.0, 2.0};
    values.head = 5.0;
    return values;
}

TEST(TrimTrackLayoutTest, PlacesTheWorkedExample)
{
    const TrimTrackLayout layout(trimExampleValues(), 500, 60);
    EXPECT_EQ(layout.end, 8.0);
    EXPECT_EQ(layout.dimmedBefore(), QRectF(0, 0, 100, 60));
    EXPECT_EQ(layout.dimmedAfter(), QRectF(400, 0, 100, 60));
    EXPECT_EQ(layout.rangeFrame(), QRectF(100, 0, 300, 60));
    EXPECT_EQ(layout.fadeInTriangle(), QPolygonF({QPointF(100, 0), QPointF(100, 60), QPointF(150, 0)}));
    EXPECT_EQ(layout.fadeOutTriangle(), QPolygonF({QPointF(400, 0), QPointF(400, 60), QPointF(300, 0)}));
    EXPECT_EQ(layout.knobGrab(layout.xFadeIn).center(), QPointF(150, 0));
    EXPECT_EQ(layout.knobGrab(layout.xFadeOut).center(), QPointF(300, 0));
    // The play head is 2 pixels wide and centred on 250, hence 249; the handle is 8 wide and
    // centred on 100, hence 96.
    EXPECT_EQ(layout.playhead(), QRectF(249, 0, 2, 60));
    EXPECT_EQ(layout.handle(layout.xIn), QRectF(96, 0, 8, 60));
}

// With length 0 each time maps to x = 0. The area after the range then covers the whole track, the
// range frame keeps a minimum width of 1, and the 2-pixel play head, centred on 0, starts at -1.
TEST(TrimTrackLayoutTest, WithoutLengthEverythingSitsAtTheLeftEdge)
{
    TrimTrackValues values = trimExampleValues();
    values.length = 0.0;
    values.trim = CueTrim{2.0, std::nullopt, std::nullopt};
    const TrimTrackLayout layout(values, 500, 60);
    EXPECT_EQ(layout.dimmedAfter(), QRectF(0, 0, 500, 60));
    EXPECT_EQ(layout.rangeFrame(), QRectF(0, 0, 1, 60));
    EXPECT_EQ(layout.playhead().left(), -1.0);
    EXPECT_EQ(layout.xFadeIn, 0.0);
    EXPECT_EQ(layout.xFadeOut, 0.0);
}

TEST(TrimTrackLayoutTest, WithoutOutPointOrKnownLengthTheEndIsTheTracksLength)
{
    TrimTrackValues values = trimExampleValues();
    values.trim = CueTrim{2.0, std::nullopt, std::nullopt};
    const TrimTrackLayout layout(values, 500, 60);
    // The out point is missing and so is the trim's own length, so the end falls back to
    // values.length.
    EXPECT_EQ(layout.end, 10.0);
    EXPECT_EQ(layout.xEnd, 500.0);
}

TEST(TrimTrackLayoutTest, HandlesLieAboveKnobsAndKnobsAboveTheBackground)
{
    const TrimTrackLayout layout(trimExampleValues(), 500, 60);
    EXPECT_EQ(layout.partAt(400, 30), TrimTrackPart::outHandle);
    // The grab area is wider than the painted handle, which ends at 104: 113 still hits the in
    // handle and 114 no longer does.
    EXPECT_EQ(layout.partAt(113, 30), TrimTrackPart::inHandle);
    EXPECT_EQ(layout.partAt(114, 30), TrimTrackPart::background);
    EXPECT_EQ(layout.partAt(150, 5), TrimTrackPart::fadeInKnob);
    // A knob can also be grabbed above the track, at negative y, while at y = 20 the same column
    // as the fade-in knob is background again.
    EXPECT_EQ(layout.partAt(300, -10), TrimTrackPart::fadeOutKnob);
    EXPECT_EQ(layout.partAt(150, 20), TrimTrackPart::background);
}

// A track 500 pixels wide and 60 high over a flat grey background.
class TrimTrackWidgetTest : public ::testing::Test {
protected:
    TrimTrackWidgetTest()
    {
        auto* ground = new QWidget;
        // Without this the plain widget would not paint its palette's window colour, and the pixel
        // tests would have no known grey to compare with.
        ground->setAutoFillBackground(true);
        QPalette palette = ground->palette();
        palette.setColor(QPalette::Window, grey);
        ground->setPalette(palette);
        track.setBackground(ground);
        // The overhang is added on top so that the track itself measures exactly 500 by 60.
        track.resize(500 + TrimTrack::overhang.left() + TrimTrack::overhang.right(), 60 + TrimTrack::overhang.top());
        track.setValues(trimExampleValues());
    }

    // Sends a mouse event to whatever takes the pointer at the track's place.
    // A press grabs the pointer: the moves and the release that follow go to
    // the same widget, wherever they are.
    void mouse(QEvent::Type type, QPointF at, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // Callers pass track coordinates; childAt and mapFrom need them relative to the whole
        // widget, overhang included.
        const QPointF local = at + QPointF(track.trackRect().topLeft());
        QWidget* target = grabbed ? grabbed.data() : track.childAt(local.toPoint());
        ASSERT_NE(target, nullptr);
        if (type == QEvent::MouseButtonPress) {
            grabbed = target;
        } else if (type == QEvent::MouseButtonRelease) {
            grabbed = nullptr;
        }
        const QPointF inTarget = target->mapFrom(&track, local);
        // Qt reports no button as the cause of a move; the held ones are passed in buttons. A
        // release is the reverse: the left button caused it and none is held any more.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, inTarget, target->mapToGlobal(inTarget), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void press(QPointF at) { mouse(QEvent::MouseButtonPress, at); }
    void drag(QPointF to) { mouse(QEvent::MouseMove, to); }
    void release(QPointF at) { mouse(QEvent::MouseButtonRelease, at, Qt::NoButton); }

    QColor pixel(int x, int y)
    {
        const QImage image = track.grab().toImage();
        return image.pixelColor(QPoint(x, y) + track.trackRect().topLeft());
    }

    const QColor grey{128, 128, 128};
    TrimTrack track;
    QPointer<QWidget> grabbed;
};

TEST_F(TrimTrackWidgetTest, PaintsTheWorkedExampleAtItsPixels)
{
    const auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
            && std::abs(a.blue() - b.blue()) <= 3;
    };
    // Dimming keeps 45 % of each channel: 128 * 0.45 = 57.6, rounded to 58.
    const QColor dimmed(std::lround(128 * 0.45), std::lround(128 * 0.45), std::lround(128 * 0.45));
    const QColor& highlight = Theme::highlight();
    EXPECT_TRUE(near(pixel(50, 30), dimmed));
    EXPECT_TRUE(near(pixel(450, 30), dimmed));
    EXPECT_TRUE(near(pixel(200, 30), grey)) << "the range is not dimmed";
    // The slanted edge runs from (300, 0) to (400, 60), so at row 30 the triangle starts only at x
    // = 350.
    EXPECT_TRUE(near(pixel(320, 30), grey)) << "the fade-out triangle narrows to the top edge at 300";
    // The frame's 2-pixel line lies inside the range, on its top edge too.
    EXPECT_TRUE(near(pixel(200, 0), highlight));
    EXPECT_TRUE(near(pixel(200, 1), highlight));
    EXPECT_TRUE(near(pixel(200, 2), grey));
    // The play head at 5 s covers pixels 249 and 250.
    EXPECT_TRUE(near(pixel(249, 30), Theme::playhead()));
    EXPECT_TRUE(near(pixel(250, 30), Theme::playhead()));
    EXPECT_TRUE(near(pixel(252, 30), grey));
    // Handles 8 pixels wide centred on 100 and 400.
    EXPECT_TRUE(near(pixel(97, 30), highlight));
    EXPECT_TRUE(near(pixel(402, 30), highlight));
    // Inside the fade-in triangle near its base the grey is shaded with the highlight.
    const QColor shaded = pixel(110, 40);
    // At row 40 the fade-in triangle reaches to about 116.7 and the fade-out triangle begins at
    // about 366.7. The handles end at 104 and start at 396, so 110 and 390 show the shading alone.
    EXPECT_FALSE(near(shaded, grey));
    EXPECT_FALSE(near(shaded, highlight));
    EXPECT_EQ(pixel(390, 40), shaded) << "both triangles are shaded alike";
    // The knobs reach above the track.
    const QImage image = track.grab().toImage();
    const QPoint origin = track.trackRect().topLeft();
    EXPECT_TRUE(near(image.pixelColor(origin + QPoint(150, -2)), highlight));
    EXPECT_TRUE(near(image.pixelColor(origin + QPoint(300, -2)), highlight));
}

TEST_F(TrimTrackWidgetTest, APressOnTheBackgroundMovesTheHeadAtOnce)
{
    QSignalSpy heads(&track, &TrimTrack::headDragged);
    press({200, 30});
    ASSERT_EQ(heads.count(), 1);
    EXPECT_DOUBLE_EQ(heads.at(0).at(0).toDouble(), 4.0);
    // Three pixels are enough here, as scrubbing has no starting threshold, unlike the handles and
    // knobs.
    drag({203, 30});
    ASSERT_EQ(heads.count(), 2);
    EXPECT_DOUBLE_EQ(heads.at(1).at(0).toDouble(), 203.0 / 50.0);
    release({203, 30});
}

struct TrimDragCase {
    const char* name;
    QPointF from;
    double toX;
    // Index into the spies array of the test below, so both must keep the same order.
    int signal; // 0 in, 1 out, 2 fade in, 3 fade out
    double reported;
};

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class TrimTrackDragTest : public TrimTrackWidgetTest, public ::testing::WithParamInterface<TrimDragCase> {};

TEST_P(TrimTrackDragTest, ReportsOnlyAfterTenPixelsThenEveryMove)
{
    const TrimDragCase& c = GetParam();
    QSignalSpy in(&track, &TrimTrack::inDragged);
    QSignalSpy out(&track, &TrimTrack::outDragged);
    QSignalSpy fadeIn(&track, &TrimTrack::fadeInDragged);
    QSignalSpy fadeOut(&track, &TrimTrack::fadeOutDragged);
    QSignalSpy heads(&track, &TrimTrack::headDragged);
    QSignalSpy* spies[] = {&in, &out, &fadeIn, &fadeOut};

    press(c.from);
    // Nine pixels stay below the threshold. The next move goes well past it and is reported once,
    // and the release adds no further signal.
    drag(c.from + QPointF(9, 0));
    for (QSignalSpy* spy : spies) {
        EXPECT_EQ(spy->count(), 0) << "a press and a small movement change nothing";
    }
    drag(QPointF(c.toX, c.from.y()));
    release(QPointF(c.toX, c.from.y()));
    QSignalSpy& reported = *spies[c.signal];
    ASSERT_EQ(reported.count(), 1);
    EXPECT_NEAR(reported.at(0).at(0).toDouble(), c.reported, 1e-9);
    EXPECT_EQ(heads.count(), 0) << "grabbing a handle does not scrub";
}

// Handles report a time held within the track, so 900 gives 10 and -300 gives 0. Knobs report a
// distance: 200 is 4 s, minus the in point 2, gives 2; 250 is 5 s, and the end 8 minus 5 gives 3.
// That distance may be negative: a fade-in knob at 50 gives 1 - 2 = -1.
INSTANTIATE_TEST_SUITE_P(Cases, TrimTrackDragTest,
    ::testing::Values(TrimDragCase{"InHandle", {100, 30}, 150, 0, 3.0},
        TrimDragCase{"OutHandle", {400, 30}, 350, 1, 7.0},
        TrimDragCase{"OutHandlePastTheRightEdge", {400, 30}, 900, 1, 10.0},
        TrimDragCase{"InHandlePastTheLeftEdge", {100, 30}, -300, 0, 0.0},
        TrimDragCase{"FadeInKnob", {150, 3}, 200, 2, 2.0},
        TrimDragCase{"FadeInKnobBeforeTheInPoint", {150, 3}, 50, 2, -1.0},
        TrimDragCase{"FadeOutKnob", {300, 3}, 250, 3, 3.0},
        TrimDragCase{"FadeOutKnobPastTheRightEdge", {300, 3}, 900, 3, -2.0}),
    [](const ::testing::TestParamInfo<TrimDragCase>& info) { return info.param.name; });

TEST_F(TrimTrackWidgetTest, WithoutLengthEveryDragReportsTheStart)
{
    TrimTrackValues values = trimExampleValues();
    values.length = 0.0;
    // The out point stays at 8 although the track has no length, which is why the fade-out drag
    // below reports 8 - 0 = 8.
    values.trim = CueTrim{2.0, 8.0, std::nullopt};
    track.setValues(values);
    QSignalSpy heads(&track, &TrimTrack::headDragged);
    QSignalSpy fadeOut(&track, &TrimTrack::fadeOutDragged);
    press({250, 30});
    release({250, 30});
    ASSERT_EQ(heads.count(), 1);
    EXPECT_EQ(heads.at(0).at(0).toDouble(), 0.0);
    // Both knobs sit at 0; above the track the fade-out knob lies on top and
    // reports the whole end, as the place it is dragged to counts as 0.
    press({0, -5});
    drag({40, -5});
    release({40, -5});
    ASSERT_EQ(fadeOut.count(), 1);
    EXPECT_EQ(fadeOut.at(0).at(0).toDouble(), 8.0);
}

TEST_F(TrimTrackWidgetTest, HandlesShowTheColumnResizePointer)
{
    QWidget* surface = track.childAt(track.trackRect().topLeft() + QPoint(100, 30));
    ASSERT_NE(surface, nullptr);
    // A move with no button held and no press before it is a plain hover, so the pointer shape
    // must follow the part underneath.
    mouse(QEvent::MouseMove, {100, 30}, Qt::NoButton);
    EXPECT_EQ(surface->cursor().shape(), Qt::SplitHCursor);
    mouse(QEvent::MouseMove, {200, 30}, Qt::NoButton);
    EXPECT_NE(surface->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(track.helpAt(track.trackRect().topLeft() + QPoint(100, 30)), QStringLiteral("In-Punkt ziehen"));
    EXPECT_EQ(track.helpAt(track.trackRect().topLeft() + QPoint(150, 2)), QStringLiteral("Fade ein ziehen"));
    // The background offers no help text, only the draggable parts do.
    EXPECT_TRUE(track.helpAt(track.trackRect().topLeft() + QPoint(200, 30)).isEmpty());
}

} // namespace
} // namespace vorlane

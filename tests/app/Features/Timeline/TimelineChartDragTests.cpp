/*
 * Sends the chart the pointer, key and drag-and-drop events the window system would deliver and
 * checks what it reports back. The chart fetches a context from the fixture; the callbacks in it
 * append to the lists of moves, drops and highlights that the tests compare. Bars are dragged by a
 * press, some moves and a release, with the move reported on release, while outside data goes
 * through enter, hover and drop. Held keys are part of the application's global state, so a test
 * that presses one has to let it go again.
 */
#include "Features/Timeline/TimelineChart.h"

#include "Features/CueList/CueListDropData.h"
#include "Features/Timeline/TimelineRuler.h"
#include "Model/OutputDefinition.h"
#include "app/Features/Timeline/TimelineTestBars.h"
#include "support/EditingProjects.h"
#include "support/Utf8.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QtTest/qtestspontaneevent.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorlane {
namespace {

using test::u;

const TimelineLane chartDragOutputLane = TimelineLane::output(test::uuid(50));

// Cue 1 waits 1 s and comes up at 4.0 until 8.0, and comes again at 15.0 in
// a second pass; cue 2 runs from 10.0 to 12.0; cue 3 is a sound from 0 to 5.4.
ShowTimeline chartDragTimeline()
{
    ShowTimeline timeline;
    // The order matters, since tests pick bars by index: 0 is cue 1, 1 is cue 2, 2 is the second
    // pass of cue 1 and 3 is the sound.
    timeline.bars = {test::timelineBar(1, 3.0, 4.0, 8.0, 8.0, chartDragOutputLane),
        test::timelineBar(2, 10.0, 10.0, 12.0, 12.0, chartDragOutputLane),
        test::timelineBar(1, 15.0, 15.0, 18.0, 18.0, chartDragOutputLane),
        test::timelineBar(3, 0.0, 0.0, 5.4, 5.4, TimelineLane::audio())};
    timeline.goTimes = {0.0};
    return timeline;
}

struct ChartDragMove {
    QUuid cueID;
    double time = 0.0;
    friend bool operator==(const ChartDragMove&, const ChartDragMove&) = default;
};

struct ChartDragDrop {
    std::vector<CueListDrop> items;
    TimelineLane lane;
    double time = 0.0;
};

// The chart 600 pixels wide for 30 s (0.05 s a pixel), with a context whose
// callbacks only record what they are asked.
class TimelineChartDragTest : public ::testing::Test {
protected:
    TimelineChartDragTest()
    {
        timeline = std::make_shared<const ShowTimeline>(chartDragTimeline());
        chart.setTimelineLayout(TimelineLayout(*timeline, {OutputDefinition(test::uuid(50), u("Bühne"))}));
        // The chart gets a function, not a finished context. A call builds one from the fixture's
        // current fields, so a test can change locked or dropInserts after the chart was set up.
        chart.setDragContextSource([this] {
            TimelineDragContext context;
            context.timeline = timeline;
            context.lockedCueIDs = locked;
            context.onMove = [this](const QUuid& cueID, double time, const ShowTimeline&) {
                moves.push_back({cueID, time});
            };
            context.onDrop = [this](const std::vector<CueListDrop>& items, const TimelineLane& lane, double time) {
                drops.push_back({items, lane, time});
                // The return value tells the chart whether the drop inserted something; a test
                // sets it to false to have the drop refused.
                return dropInserts;
            };
            context.parallelReference = [this](const QUuid&, double time) -> std::optional<TimelineReference> {
                if (time >= 9.0) {
                    return TimelineReference{test::uuid(2), 10.0};
                }
                return std::nullopt;
            };
            context.highlightedCueID = highlighted;
            // Records the request and also keeps it, so that the next context carries the
            // highlight the chart last asked for.
            context.onHighlight = [this](std::optional<QUuid> id) {
                highlights.push_back(id);
                highlighted = id;
            };
            return context;
        });
        // The pixel numbers in the tests rest on this width: 20 pixels are one second. With
        // another width the expected times no longer fit.
        chart.resize(int(TimelineChart::labelWidth) + 612, 300);
        chart.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&chart));
    }

    // Held keys outlive the chart because the application keeps them. Releasing them here, while
    // the chart still exists to receive the event, keeps a pressed Alt out of the next test.
    ~TimelineChartDragTest() override { setModifiers(Qt::NoModifier); }

    QPoint barPoint(const TimelineBar& bar) const
    {
        // The bar must be in the layout, as the optional is dereferenced unchecked. For cue 1 the
        // point is 22 pixels right of the bar's left edge: 20 for the wait from 3.0 to 4.0, and 2
        // more. A bar without a come-up time is taken at its start.
        const QRectF rect = *chart.itemRect(bar.id());
        // Inside the bar, a little right of its come-up point.
        const double x = rect.left() + chart.scale().x(bar.appear.value_or(bar.start)) - chart.scale().x(bar.start) + 2.0;
        return chart.viewportPoint({x, rect.center().y()}).toPoint();
    }

    // Held keys as the platform reports them, through key events as the
    // window system would send them.
    void setModifiers(Qt::KeyboardModifiers modifiers)
    {
        if (modifiers & Qt::AltModifier) {
            QTest::keyPress(chart.viewport(), Qt::Key_Alt, modifiers);
        } else if (modifiers & Qt::ControlModifier) {
            QTest::keyPress(chart.viewport(), Qt::Key_Control, modifiers);
        } else {
            QTest::keyRelease(chart.viewport(), Qt::Key_Alt, modifiers);
        }
    }

    // A pointer event as the window system delivers it, so that its keys
    // become the platform's state as well.
    void mouse(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(point), QPointF(chart.viewport()->mapToGlobal(point)), button, buttons,
            modifiers);
        // The event is marked as coming from the window system and handed to notify() directly,
        // because sendEvent() would clear the mark again.
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(chart.viewport(), &event);
    }

    // Presses on the bar and moves the pointer by each of the steps in
    // turn, leaving it pressed.
    void drag(const TimelineBar& bar, std::initializer_list<int> steps, Qt::KeyboardModifiers modifiers = {})
    {
        const QPoint start = barPoint(bar);
        mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, modifiers);
        // The steps are distances from the press point, not from one another: {5, 20, 32} ends 32
        // pixels away, not 57.
        for (int step : steps) {
            mouse(QEvent::MouseMove, start + QPoint(step, 0), Qt::NoButton, Qt::LeftButton, modifiers);
        }
    }
    void release(const TimelineBar& bar, int dx, Qt::KeyboardModifiers modifiers = {})
    {
        // dx is counted from the same point as the steps in drag(), so passing the last step
        // releases where the pointer already is.
        mouse(QEvent::MouseButtonRelease, barPoint(bar) + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton, modifiers);
    }
    std::optional<double> target() const
    {
        // Empty both when no bar is pressed and when the press hasn't become a drag yet.
        return chart.barDrag() ? chart.barDrag()->target() : std::nullopt;
    }

    // A drag of the data from outside, delivered as the platform does:
    // entered and moved at the point, then dropped there (only a widget that
    // took the entry gets the drop). True when the drop was accepted.
    bool dropAt(const QMimeData& data, QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        enter(data, point);
        hover(data, point);
        QDropEvent event(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(chart.viewport(), &event);
        // An accepted event whose action was set to ignore counts as refused too.
        return event.isAccepted() && event.dropAction() != Qt::IgnoreAction;
    }
    bool enter(const QMimeData& data, QPoint point)
    {
        QDragEnterEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart.viewport(), &event);
        return event.isAccepted();
    }
    bool hover(const QMimeData& data, QPoint point)
    {
        QDragMoveEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(chart.viewport(), &event);
        return event.isAccepted();
    }
    void leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(chart.viewport(), &event);
    }
    // The viewport point at a time, in the middle of the first lane's row.
    QPoint lanePoint(double x, std::size_t lane = 0) const
    {
        // x is in pixels along the time axis, not in seconds: 100 means 5.0 s. The height is the
        // ruler, plus the lanes above the wanted one, plus 11 pixels into its row.
        double top = TimelineRuler::height;
        for (std::size_t index = 0; index < lane; ++index) {
            top += TimelineChart::laneHeight(chart.timelineLayout().lanes[index]);
        }
        return chart.viewportPoint({x, top + 11.0}).toPoint();
    }
    static std::unique_ptr<QMimeData> mediumData()
    {
        // The function returns a raw pointer that the caller has to delete, so it goes straight
        // into a unique_ptr.
        return std::unique_ptr<QMimeData>(mediumReferenceMimeData(test::uuid(101)));
    }

    const TimelineBar& bar(int index) const { return timeline->bars[std::size_t(index)]; }

    std::shared_ptr<const ShowTimeline> timeline;
    QSet<QUuid> locked;
    std::optional<QUuid> highlighted;
    std::vector<std::optional<QUuid>> highlights;
    std::vector<ChartDragMove> moves;
    std::vector<ChartDragDrop> drops;
    bool dropInserts = true;
    // Declared last and therefore destroyed first: the context source and its callbacks reach into
    // the fields above, which must still exist as long as the chart does.
    TimelineChart chart;
};

TEST_F(TimelineChartDragTest, UnderThreePixelsAPressIsAClickThatSelects)
{
    QSignalSpy clicks(&chart, &TimelineChart::itemClicked);
    QSignalSpy began(&chart, &TimelineChart::barDragBegan);
    // The press already creates the drag object, but 2 pixels don't start it. The release is
    // therefore a click, and no highlight is cleared since no drag has to be ended.
    drag(bar(0), {2});
    EXPECT_FALSE(chart.barDrag()->isDragging());
    release(bar(0), 2);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].value<QUuid>(), test::uuid(1));
    EXPECT_EQ(began.count(), 0);
    EXPECT_TRUE(moves.empty());
    EXPECT_TRUE(highlights.empty());
}

struct ChartDragCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    double expected;
};

class TimelineChartDragModifierTest
    : public TimelineChartDragTest, public ::testing::WithParamInterface<ChartDragCase> {};

// 32 pixels from 4.0 are 5.6; the sound ends at 5.4, 0.2 s before.
TEST_P(TimelineChartDragModifierTest, ThirtyTwoPixelsLandAndMoveOnce)
{
    QSignalSpy clicks(&chart, &TimelineChart::itemClicked);
    QSignalSpy began(&chart, &TimelineChart::barDragBegan);
    // The first step is past the threshold and two more follow, so a beginning or a move reported
    // per step would show up as more than one.
    drag(bar(0), {5, 20, 32}, GetParam().modifiers);
    EXPECT_EQ(target(), GetParam().expected);
    EXPECT_EQ(chart.viewport()->cursor().shape(), Qt::ClosedHandCursor);
    release(bar(0), 32, GetParam().modifiers);
    ASSERT_EQ(began.count(), 1);
    EXPECT_EQ(began[0][0].value<QUuid>(), test::uuid(1));
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(moves, (std::vector<ChartDragMove>{{test::uuid(1), GetParam().expected}}));
    EXPECT_EQ(chart.barDrag(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Keys, TimelineChartDragModifierTest,
    ::testing::Values(ChartDragCase{"Snapping", Qt::NoModifier, 5.4}, ChartDragCase{"Alt", Qt::AltModifier, 5.6},
        ChartDragCase{"Ctrl", Qt::ControlModifier, 5.6}, ChartDragCase{"Shift", Qt::ShiftModifier, 5.4}),
    [](const ::testing::TestParamInfo<ChartDragCase>& info) { return std::string(info.param.name); });

TEST_F(TimelineChartDragTest, AKeyPressedDuringTheDragCountsAtTheNextStep)
{
    drag(bar(0), {32});
    EXPECT_EQ(target(), 5.4);
    QTest::keyPress(chart.viewport(), Qt::Key_Alt, Qt::AltModifier);
    // The pointer event of this step still carries the key: read from the
    // platform, it is held.
    QMouseEvent step(QEvent::MouseMove, QPointF(barPoint(bar(0)) + QPoint(33, 0)),
        QPointF(chart.viewport()->mapToGlobal(barPoint(bar(0)) + QPoint(33, 0))), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    // The step is built without a modifier and sent with sendEvent(), so the snapping can be
    // turned off by the held key alone. 33 pixels give 5.65, rounded to 5.7; once Alt is released,
    // the same event snaps to the sound's end at 5.4, 0.25 s away.
    QApplication::sendEvent(chart.viewport(), &step);
    EXPECT_EQ(target(), 5.7);
    QTest::keyRelease(chart.viewport(), Qt::Key_Alt, Qt::NoModifier);
    QApplication::sendEvent(chart.viewport(), &step);
    EXPECT_EQ(target(), 5.4);
    release(bar(0), 33);
}

TEST_F(TimelineChartDragTest, FarLeftLandsAtZero)
{
    // 20 pixels to the left are still 3.0, but 200 would be -6.0 and stop at 0.
    drag(bar(0), {-20, -200});
    EXPECT_EQ(target(), 0.0);
    release(bar(0), -200);
    EXPECT_EQ(moves, (std::vector<ChartDragMove>{{test::uuid(1), 0.0}}));
}

TEST_F(TimelineChartDragTest, ReleasedAtItsOwnTimeMovesNothing)
{
    drag(bar(0), {40, 0}, Qt::AltModifier);
    EXPECT_EQ(target(), 4.0);
    release(bar(0), 0, Qt::AltModifier);
    EXPECT_TRUE(moves.empty());
    // No reference came up on the way to 6.0 and back; the single entry is the clearing that ends
    // a drag.
    EXPECT_EQ(highlights, (std::vector<std::optional<QUuid>>{std::nullopt}));
}

TEST_F(TimelineChartDragTest, SecondPassAndRunningBarsDoNotDragButSelectOnClick)
{
    locked = {test::uuid(2)};
    QSignalSpy clicks(&chart, &TimelineChart::itemClicked);
    QSignalSpy began(&chart, &TimelineChart::barDragBegan);
    // Bar 1 belongs to the locked cue 2, bar 2 is cue 1's second pass. Both are first pulled 40
    // pixels, which must give neither a drag nor a click, and then clicked in place, which selects
    // them.
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        drag(bar(index), {10, 40});
        EXPECT_EQ(chart.barDrag(), nullptr);
        release(bar(index), 40);
        QTest::mouseClick(chart.viewport(), Qt::LeftButton, {}, barPoint(bar(index)));
    }
    EXPECT_EQ(began.count(), 0);
    EXPECT_TRUE(moves.empty());
    ASSERT_EQ(clicks.count(), 2); // a drag away is no click
    EXPECT_EQ(clicks[0][0].value<QUuid>(), test::uuid(2));
    EXPECT_EQ(clicks[1][0].value<QUuid>(), test::uuid(1));
}

TEST_F(TimelineChartDragTest, OpenHandOnlyOverBarsThatCanBeDragged)
{
    locked = {test::uuid(2)};
    const auto hoverShape = [&](QPoint point) {
        mouse(QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
        return chart.viewport()->cursor().shape();
    };
    EXPECT_EQ(hoverShape(barPoint(bar(0))), Qt::OpenHandCursor);
    EXPECT_EQ(hoverShape(barPoint(bar(1))), Qt::ArrowCursor);
    EXPECT_EQ(hoverShape(barPoint(bar(2))), Qt::ArrowCursor);
    EXPECT_EQ(hoverShape(barPoint(bar(3))), Qt::OpenHandCursor);
    // 500 pixels are 25.0 s, after the last bar of the first lane has ended at 18.0.
    EXPECT_EQ(hoverShape(lanePoint(500.0)), Qt::ArrowCursor);
}

TEST_F(TimelineChartDragTest, HighlightsTheReferenceWhenItChangesAndClearsItAtTheEnd)
{
    // From 9.0 on cue 2, started at 10.0, is the reference.
    drag(bar(0), {20, 110, 130, 131}, Qt::AltModifier);
    // The steps reach 5.0, 9.5, 10.5 and 10.55. Cue 2 becomes the reference at the second and
    // stays it, so one highlight is recorded. The last time is rounded to 10.6, which is 0.6 s
    // after cue 2's start.
    EXPECT_EQ(highlights, (std::vector<std::optional<QUuid>>{test::uuid(2)}));
    EXPECT_EQ(target(), 10.6);
    EXPECT_EQ(chart.barDrag()->labelText(), u("0:10.60 · +0:00.60"));
    chart.viewport()->repaint();
    EXPECT_EQ(chart.dragContext().highlightedCueID, test::uuid(2));
    release(bar(0), 131, Qt::AltModifier);
    EXPECT_EQ(highlights, (std::vector<std::optional<QUuid>>{test::uuid(2), std::nullopt}));
    EXPECT_EQ(moves, (std::vector<ChartDragMove>{{test::uuid(1), 10.6}}));
}

TEST_F(TimelineChartDragTest, DropsLandAtTheTimeUnderThePointerOnItsLane)
{
    const auto data = mediumData();
    // 20 pixels a second: x 100 is 5.0 s, and nothing is within 6 pixels.
    EXPECT_TRUE(dropAt(*data, lanePoint(100.0)));
    // Cue 1's own end counts when dropping; Alt turns the snapping off.
    EXPECT_TRUE(dropAt(*data, lanePoint(162.0)));
    // 104 pixels are 5.2 s and the sound ends at 5.4, within reach, so this drop snaps. The next
    // one, at the same point with Alt held, stays at 5.2.
    EXPECT_TRUE(dropAt(*data, lanePoint(104.0, 1)));
    // Alt is pressed as a key and isn't passed to dropAt, so the drop has to look at the held
    // keys.
    setModifiers(Qt::AltModifier);
    EXPECT_TRUE(dropAt(*data, lanePoint(104.0, 1)));
    setModifiers(Qt::NoModifier);
    ASSERT_EQ(drops.size(), 4U);
    EXPECT_EQ(drops[0].time, 5.0);
    EXPECT_EQ(drops[0].lane, chartDragOutputLane);
    EXPECT_EQ(drops[0].items, (std::vector<CueListDrop>{{CueListDrop::Medium{test::uuid(101)}}}));
    EXPECT_EQ(drops[1].time, 8.0);
    EXPECT_EQ(drops[2].time, 5.4);
    EXPECT_EQ(drops[2].lane, TimelineLane::audio());
    EXPECT_EQ(drops[3].time, 5.2);
}

TEST_F(TimelineChartDragTest, RefusesDropsThatInsertNothingOrCarryNothingUsable)
{
    // The chart still asks the callback, which is why one drop is recorded although the event is
    // refused. The later attempts don't get that far and leave the count at 1.
    dropInserts = false;
    const auto data = mediumData();
    EXPECT_FALSE(dropAt(*data, lanePoint(100.0)));
    EXPECT_EQ(drops.size(), 1U);

    QMimeData text;
    text.setText(u("Bühne"));
    // Plain text is turned away on entry already.
    EXPECT_FALSE(enter(text, lanePoint(100.0)));
    EXPECT_FALSE(dropAt(text, lanePoint(100.0)));
    // Over the ruler there is no lane to drop on.
    EXPECT_FALSE(dropAt(*data, chart.viewportPoint({100.0, 5.0}).toPoint()));
    EXPECT_EQ(drops.size(), 1U);
    EXPECT_FALSE(chart.targetedLane());
}

TEST_F(TimelineChartDragTest, TintsTheLaneWhileAcceptableItemsHover)
{
    const auto data = mediumData();
    // Far enough right that no bar covers the pixel, so its colour is the lane's background alone.
    const QPoint empty = lanePoint(500.0);
    const QColor plain = chart.viewport()->grab().toImage().pixelColor(empty);
    // The entry is accepted over the ruler although no lane is there to drop on. Refusing it would
    // keep the following moves from arriving, and the drag could not reach a lane further down.
    EXPECT_TRUE(enter(*data, chart.viewportPoint({100.0, 5.0}).toPoint()));
    EXPECT_FALSE(chart.targetedLane());
    EXPECT_TRUE(hover(*data, empty));
    ASSERT_EQ(chart.targetedLane(), 0U);
    const QColor tinted = chart.viewport()->grab().toImage().pixelColor(empty);
    EXPECT_NE(tinted, plain);
    // The lane's colour at 0.15 over the plain surface.
    const QColor lane = TimelineChart::color(chart.timelineLayout().lanes[0]);
    // 85 % of the surface colour plus 15 % of the lane's. The tolerance of 0.01 covers the
    // rounding to 8 bits a channel, where one step is about 0.004.
    EXPECT_NEAR(tinted.redF(), plain.redF() * 0.85 + lane.redF() * 0.15, 0.01);
    EXPECT_NEAR(tinted.blueF(), plain.blueF() * 0.85 + lane.blueF() * 0.15, 0.01);

    EXPECT_TRUE(hover(*data, lanePoint(500.0, 1)));
    EXPECT_EQ(chart.targetedLane(), 1U);
    leave();
    EXPECT_FALSE(chart.targetedLane());
    EXPECT_EQ(chart.viewport()->grab().toImage().pixelColor(empty), plain);

    EXPECT_TRUE(enter(*data, empty));
    EXPECT_EQ(chart.targetedLane(), 0U);
    // Whether the drop is taken doesn't matter here; like leaving, it has to end the tint.
    dropAt(*data, empty);
    EXPECT_FALSE(chart.targetedLane());
}

} // namespace
} // namespace vorlane

/*
 * Tests how the split between an upper and a lower view limits the lower height, first in the
 * static calculations and then in a shown widget. The wanted height is kept as given, while the
 * shown height is held between 140 and what remains beside the upper view. In the widget tests
 * synthetic mouse events go straight to the handle, and the resulting heights are read from the
 * change signal and the geometry.
 */
#include "Features/Control/BottomDockSplit.h"

#include "support/QtPrinters.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

struct ShownHeightCase {
    double wanted;
    double splitHeight;
    double shown;
};

class BottomDockShownHeightTest : public ::testing::TestWithParam<ShownHeightCase> {};

TEST_P(BottomDockShownHeightTest, HoldsTheWantedHeightToTheBounds)
{
    EXPECT_DOUBLE_EQ(BottomDockSplit::shownHeight(GetParam().wanted, GetParam().splitHeight), GetParam().shown);
}

// The lower bound wins when both cannot be met: a split of 300 leaves 300 − 6 − 220 = 74, yet 140
// is shown. The last two rows sit on the edge, where 365 leaves 139 and is raised to 140, while
// 366 leaves exactly 140.
INSTANTIATE_TEST_SUITE_P(Heights, BottomDockShownHeightTest,
    ::testing::Values(ShownHeightCase{1000, 600, 374}, // 600 − 6 − 220
        ShownHeightCase{50, 600, 140}, ShownHeightCase{260, 600, 260}, ShownHeightCase{260, 300, 140},
        ShownHeightCase{1000, 365, 140}, ShownHeightCase{140, 366, 140}));

TEST(BottomDockDraggedHeightTest, MovesTheStartHeightByTheTranslationWithinTheBounds)
{
    // Dragging up gives a negative translation and enlarges the lower view: 260 − (−100) = 360.
    EXPECT_DOUBLE_EQ(BottomDockSplit::draggedHeight(260, -100, 794), 360);
    EXPECT_DOUBLE_EQ(BottomDockSplit::draggedHeight(260, 50, 794), 210);
    EXPECT_DOUBLE_EQ(BottomDockSplit::draggedHeight(260, 500, 794), 140);
    // The total passed here does not include the handle, so the upper bound is 794 − 220 = 574,
    // without the 6 that shownHeight takes off.
    EXPECT_DOUBLE_EQ(BottomDockSplit::draggedHeight(260, -1000, 794), 574);
    EXPECT_DOUBLE_EQ(BottomDockSplit::draggedHeight(260, -100, 300), 140);
}

// Drags the handle by sending the mouse events a real drag would, in global
// coordinates.
void dragDockHandle(QWidget* handle, double fromY, double toY)
{
    // The local position stays the same in each event, so a drag that read it instead of the
    // global one would see no movement.
    const QPointF local(10, 3);
    const auto send = [handle, local](QEvent::Type type, double globalY, Qt::MouseButtons buttons) {
        // As in Qt's own events, a move names no causing button and reports the held one in
        // buttons.
        QMouseEvent event(type, local, QPointF(100, globalY), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, fromY, Qt::LeftButton);
    // The halfway step exposes a drag that adds up its moves: from 260 by −100 the steps give 310
    // and then 360, whereas adding each translation to the current height would end at 410.
    send(QEvent::MouseMove, (fromY + toY) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, toY, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, toY, Qt::NoButton);
}

class BottomDockSplitWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        split.setBottom(bottom);
        split.resize(800, 600);
        split.show();
    }

    QWidget* top = new QWidget;
    QWidget* bottom = new QWidget;
    BottomDockSplit split{top, 1000};
};

TEST_F(BottomDockSplitWidgetTest, ShowsAStoredHeightClampedAndKeepsIt)
{
    EXPECT_EQ(bottom->height(), 374);
    // 600 − 374 − 6 leaves 220 for the upper view, and the handle starts right below it.
    EXPECT_EQ(split.handle()->geometry(), QRect(0, 220, 800, 6));
    EXPECT_EQ(top->height(), 220);
    EXPECT_EQ(split.bottomHeight(), 1000.0);
    split.setBottomHeight(50);
    EXPECT_EQ(bottom->height(), 140);
    EXPECT_EQ(split.bottomHeight(), 50.0);
}

TEST_F(BottomDockSplitWidgetTest, ADragWritesTheStartHeightMovedByTheWholeTranslation)
{
    split.setBottomHeight(260);
    QSignalSpy written(&split, &BottomDockSplit::bottomHeightChanged);
    dragDockHandle(split.handle(), 500, 400);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.last().at(0).toDouble(), 360.0);
    EXPECT_EQ(bottom->height(), 360);
    EXPECT_FALSE(split.isDragging());

    // Far beyond the bound: the bound is written, never more.
    dragDockHandle(split.handle(), 400, -2000);
    EXPECT_EQ(written.last().at(0).toDouble(), 374.0);
}

TEST_F(BottomDockSplitWidgetTest, ANewDragStartsFromTheHeightShownThen)
{
    // Stored 1000, shown 374: the drag starts from 374, not from 1000.
    QSignalSpy written(&split, &BottomDockSplit::bottomHeightChanged);
    dragDockHandle(split.handle(), 300, 350);
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(written.last().at(0).toDouble(), 324.0);
    // The second drag starts from the 324 the first one left: 324 − 30 = 294.
    dragDockHandle(split.handle(), 300, 330);
    EXPECT_EQ(written.last().at(0).toDouble(), 294.0);
}

TEST_F(BottomDockSplitWidgetTest, WithoutALowerViewTheUpperOneFillsEverything)
{
    split.setBottom(nullptr);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 800, 600));
    EXPECT_FALSE(split.handle()->isVisibleTo(&split));
    // The split gives the removed view back without a parent, so nothing else deletes it and the
    // test has to.
    EXPECT_EQ(bottom->parent(), nullptr);
    delete bottom;
}

} // namespace
} // namespace vorlane

// The gestures of the timeline's chart: bars dragged to move their cues in
// time, clicks that select, and media dragged onto a lane.

#include "Features/Timeline/TimelineChart.h"

#include "Features/CueList/CueListDropData.h"
#include "UI/Theme.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLineF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <utility>

namespace vorlane {

namespace {

// Half of the height a row leaves over around an item. Painting the dragged bar and testing a
// press both add it to the row's top, so the spot that can be grabbed matches the spot that is
// drawn.
constexpr double gestureItemInset = (TimelineChart::rowHeight - TimelineItemView::height) / 2.0;
constexpr double gestureLabelPadding = 3.0;
constexpr double gestureLabelRadius = 2.0;

} // namespace

// Reads m_barDrag unchecked, so it must be set before the call. The bar comes from the drag itself
// and is shifted by the drag's offset, while m_layout keeps its old times. originX and originY are
// where the chart's point 0, 0 falls for the painter.
void TimelineChart::paintDraggedBar(
    QPainter& painter, double originX, double originY, double visibleLeft, double visibleRight)
{
    const TimelineBar& bar = m_barDrag->bar();
    const TimelineItem item = TimelineItem::bar(bar);
    const QColor laneColor = [&] {
        for (const TimelineLayout::Lane& lane : m_layout.lanes) {
            if (lane.lane == bar.lane) {
                return color(lane);
            }
        }
        // Reached when no lane of the layout equals the bar's lane.
        return Theme::audioLane();
    }();
    TimelineItemView::Style style;
    style.color = laneColor;
    style.isSelected = m_selection.contains(bar.cueID);
    style.isHighlighted = m_drag.highlightedCueID == bar.cueID;
    const double x = originX + TimelineItemView::itemX(item, m_scale);
    const double top = originY + m_barDrag->rowTop() + gestureItemInset;
    // The visible limits go in unshifted, because paint() subtracts the origin from them itself.
    TimelineItemView::paint(painter, item, m_scale, style, cueLabel(bar.cueID),
        QPointF(x + m_barDrag->offset(m_scale), top), visibleLeft, visibleRight);

    // The target time at the bar's come-up point, whole even where it is
    // wider than the bar.
    static const QFont font = [] {
        QFont labelFont = Theme::font(Theme::TextStyle::Caption);
        labelFont.setStyleHint(QFont::Monospace);
        return labelFont;
    }();
    const QFontMetricsF metrics(font);
    const QString text = m_barDrag->labelText();
    // The box is the text's width plus 3 pixels on either side, so a text of 40 pixels gets a box
    // of 46, centred on the bar's height.
    const QRectF label(x + m_barDrag->labelX(m_scale),
        top + (TimelineItemView::height - metrics.height()) / 2.0,
        metrics.horizontalAdvance(text) + 2.0 * gestureLabelPadding, metrics.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surfaceDark());
    painter.drawRoundedRect(label, gestureLabelRadius, gestureLabelRadius);
    painter.setFont(font);
    painter.setPen(Theme::textOnDark());
    painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, text);
}

// Without a source the previous context stays in place, so the code that offers a drag tests
// m_dragSource as well as canDrag().
void TimelineChart::refreshDragContext()
{
    if (m_dragSource) {
        m_drag = m_dragSource();
    }
}

// Needs m_laneTops to hold one entry for each lane of m_layout, in the same order. A lane owns its
// top edge but not its bottom one: with one row it is 26 pixels high, so from a top of 30 it takes
// y from 30 up to, but not including, 56.
std::optional<std::size_t> TimelineChart::laneAt(QPointF viewportPoint) const
{
    const double y = viewportPoint.y() + offsetY();
    for (std::size_t index = 0; index < m_layout.lanes.size(); ++index) {
        if (y >= m_laneTops[index] && y < m_laneTops[index] + laneHeight(m_layout.lanes[index])) {
            return index;
        }
    }
    return std::nullopt;
}

double TimelineChart::dropTime(QPointF viewportPoint, Qt::KeyboardModifiers modifiers) const
{
    // Scrolling counts towards the time. On a scale of 600 seconds over 7200 pixels, a point at x
    // 120 with the view scrolled by 240 gives 360 / 12 = 30 seconds.
    const double time = (viewportPoint.x() + offsetX()) * TimelineDragging::secondsPerPixel(m_scale);
    // No cue is excluded, so the bars of every cue can be snapped to.
    return m_drag.snapped(time, std::nullopt, m_scale, TimelineDragging::snapsFreely(modifiers));
}

void TimelineChart::setTargetedLane(std::optional<std::size_t> lane)
{
    // Drag moves arrive at every pointer step; repainting only when the lane changes keeps them
    // cheap.
    if (lane != m_targetedLane) {
        m_targetedLane = lane;
        viewport()->update();
    }
}

void TimelineChart::updateCursor(QPointF viewportPoint)
{
    if (m_barDrag && m_barDrag->isDragging()) {
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    // canDrag() below reads m_drag as it stands, so the context has to be refreshed before this
    // call for the hand to match the locked cues.
    const Hit hit = hitAt(viewportPoint);
    const TimelineBar* bar = hit.item != nullptr ? hit.item->asBar() : nullptr;
    if (bar != nullptr && m_dragSource && m_drag.canDrag(*bar)) {
        viewport()->setCursor(Qt::OpenHandCursor);
    } else {
        viewport()->unsetCursor();
    }
}

// Ends the gesture without calling the drag's end(), so no move is asked for. The outline is taken
// back only if the drag had really begun, and that must happen before the reset, which forgets it.
void TimelineChart::cancelBarDrag()
{
    if (m_barDrag && m_barDrag->isDragging() && m_drag.onHighlight) {
        m_drag.onHighlight(std::nullopt);
    }
    m_barDrag.reset();
    m_press.reset();
}

void TimelineChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    event->accept();
    // Clears what is left of an earlier press whose release never arrived, before a new one is
    // recorded.
    cancelBarDrag();
    const Hit hit = hitAt(event->position());
    if (hit.item == nullptr) {
        return;
    }
    // Recorded before the tests for dragging, so that loop bands and bars that cannot be dragged
    // still answer to a click.
    m_press = Press{TimelineItemView::selectionID(*hit.item), event->position()};
    refreshDragContext();
    const TimelineBar* bar = hit.item->asBar();
    if (bar == nullptr || !m_dragSource || !m_drag.canDrag(*bar)) {
        return;
    }
    // The drag keeps chart coordinates, so the scroll offset is added here and again at each move;
    // the distance then stays right if the chart scrolls in between.
    const QPointF point = event->position() + QPointF(offsetX(), offsetY());
    // The hit does not say which row it lies in, so the row is found again by height. This only
    // arms the drag; move() decides later whether it becomes one.
    for (const RowIndex& row : m_rows) {
        const double top = row.top + gestureItemInset;
        if (point.y() >= top && point.y() < top + TimelineItemView::height) {
            m_barDrag.emplace(*bar, point, row.top);
            break;
        }
    }
}

void TimelineChart::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    if (!(event->buttons() & Qt::LeftButton)) {
        refreshDragContext();
        updateCursor(event->position());
        return;
    }
    if (!m_barDrag) {
        // A bar that cannot be dragged is still clicked, but only while the
        // pointer stays where it was pressed.
        if (m_press && QLineF(m_press->point, event->position()).length() >= TimelineBarDrag::minimumDistance) {
            m_press.reset();
        }
        return;
    }
    refreshDragContext();
    // Asks for the keys held right now instead of those stored in the event, so pressing or
    // letting go of Alt in mid-drag counts at the next step.
    const bool freely = TimelineDragging::snapsFreely(QGuiApplication::queryKeyboardModifiers());
    const bool wasDragging = m_barDrag->isDragging();
    const std::optional<double> before = m_barDrag->target();
    const bool drags = m_barDrag->move(event->position() + QPointF(offsetX(), offsetY()), m_drag, m_scale, freely,
        [this](const QUuid& cueID) { Q_EMIT barDragBegan(cueID); });
    if (drags) {
        m_press.reset(); // no click any more
        if (!wasDragging) {
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
        // Steps that leave the target time unchanged need no new frame.
        if (!wasDragging || before != m_barDrag->target()) {
            viewport()->update();
        }
    }
}

void TimelineChart::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // Letting go of another button leaves a drag under the left button running.
    if (event->button() != Qt::LeftButton) {
        return;
    }
    std::optional<TimelineBarDrag> drag = std::move(m_barDrag);
    // Moving out of an optional leaves it engaged, so it has to be reset. This happens before any
    // callback or signal, which then finds no drag in progress.
    m_barDrag.reset();
    const std::optional<Press> press = std::exchange(m_press, std::nullopt);
    if (drag && drag->isDragging()) {
        refreshDragContext();
        // The move rebuilds the show and with it this chart's context: the
        // callbacks run from a copy of their own.
        const TimelineDragContext context = m_drag;
        drag->end(context);
        viewport()->update();
    } else if (press) {
        Q_EMIT itemClicked(press->selectionID);
    }
    // The move or the click may have changed what can be dragged, so the cursor is chosen from a
    // new context.
    refreshDragContext();
    updateCursor(event->position());
}

void TimelineChart::dragEnterEvent(QDragEnterEvent* event)
{
    if (cueListDrops(*event->mimeData()).empty()) {
        // Once the enter is ignored, Qt delivers no moves and no drop for this drag.
        event->ignore();
        return;
    }
    // Taken over the ruler too, so that the moves onto a lane arrive.
    event->acceptProposedAction();
    setTargetedLane(laneAt(event->position()));
}

void TimelineChart::dragMoveEvent(QDragMoveEvent* event)
{
    const std::optional<std::size_t> lane = laneAt(event->position());
    if (lane && !cueListDrops(*event->mimeData()).empty()) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
    setTargetedLane(lane && event->isAccepted() ? lane : std::nullopt);
}

void TimelineChart::dragLeaveEvent(QDragLeaveEvent* event)
{
    event->accept();
    setTargetedLane(std::nullopt);
}

void TimelineChart::dropEvent(QDropEvent* event)
{
    // Qt sends no leave event after a drop, so the tint is removed here, ahead of the early
    // return.
    setTargetedLane(std::nullopt);
    const std::optional<std::size_t> lane = laneAt(event->position());
    const std::vector<CueListDrop> items = cueListDrops(*event->mimeData());
    // Comes before the test of onDrop and before dropTime(), which both read m_drag.
    refreshDragContext();
    if (!lane || items.empty() || !m_drag.onDrop) {
        event->ignore();
        return;
    }
    const double time = dropTime(event->position(), QGuiApplication::queryKeyboardModifiers());
    const TimelineDragContext context = m_drag; // the drop may bring a new layout
    // Copied out, because the index and any reference into m_layout could go stale once onDrop
    // brings a new layout.
    const TimelineLane target = m_layout.lanes[*lane].lane;
    if (context.onDrop(items, target, time)) {
        event->acceptProposedAction();
    } else {
        // Tells the source of the drag that nothing was taken.
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

} // namespace vorlane

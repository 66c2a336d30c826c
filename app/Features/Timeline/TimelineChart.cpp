/*
 * Paints the lanes of a timeline layout with their ruler, and finds the item or GO mark under a
 * point. A new layout or size passes through updateHeight() and updateScrollBars(), which derive
 * the scale; rebuildIndex() then caches for each row its top, colour and how far its items reach.
 * Painting and hit testing both search this index, so it must match the layout and the scale. Its
 * positions are chart coordinates, which the scroll offsets turn into viewport coordinates. The
 * label column is a separate widget that reads the same layout and lane tops.
 */
#include "Features/Timeline/TimelineChart.h"

#include "Features/Timeline/TimelineRuler.h"
#include "UI/Theme.h"

#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {

namespace {

// The gap above and below an item in its row. Painting, itemRect() and hitAt() share it, so that
// what is hit is what is seen.
constexpr double chartItemInset = (TimelineChart::rowHeight - TimelineItemView::height) / 2.0;
constexpr double chartLabelInset = 12.0;
// The dot and its spacing lie within this width, which leaves 96 - 8 - 5 = 83 pixels for the name.
constexpr double chartLabelFrameWidth = 96.0;
constexpr double chartLabelDotSize = 8.0;
constexpr double chartLabelDotSpacing = 5.0;

constexpr double chartLaneTint = 0.15;

QColor chartDividerColor()
{
    QColor color = Theme::textOnDark();
    color.setAlphaF(0.12F);
    return color;
}

int chartScrollRange(double content, double visible)
{
    const double range = std::ceil(content - visible);
    if (!(range > 0.0)) {
        return 0;
    }
    return range >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(range);
}

} // namespace

// The lane labels beside the time area: they scroll up and down with the
// lanes but stay put while the time area scrolls sideways.
class TimelineChart::Labels final : public QWidget {
public:
    // A child of the chart itself, not of its viewport, so it lies in the left margin and stays
    // there.
    explicit Labels(TimelineChart& chart) : QWidget(&chart), m_chart(chart) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const TimelineLayout& layout = m_chart.m_layout;
        const QFont font = Theme::font(Theme::TextStyle::Caption);
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        const double top = -m_chart.offsetY();
        for (size_t index = 0; index < layout.lanes.size(); ++index) {
            const TimelineLayout::Lane& lane = layout.lanes[index];
            const double laneTop = top + m_chart.m_laneTops[index];
            const double height = laneHeight(lane);
            // Lanes scrolled wholly out of the column are skipped.
            if (laneTop > this->height() || laneTop + height < 0.0) {
                continue;
            }
            const double middle = laneTop + height / 2.0;
            painter.setPen(Qt::NoPen);
            painter.setBrush(color(lane));
            painter.drawEllipse(
                QRectF(chartLabelInset, middle - chartLabelDotSize / 2.0, chartLabelDotSize, chartLabelDotSize));
            const double textLeft = chartLabelInset + chartLabelDotSize + chartLabelDotSpacing;
            const double textWidth = chartLabelInset + chartLabelFrameWidth - textLeft;
            QString name = lane.name;
            // Line breaks go before the name is measured and elided, as it gets a single line.
            name.replace(QLatin1Char('\n'), QLatin1Char(' '));
            painter.setPen(Theme::textOnDark());
            painter.drawText(QRectF(textLeft, laneTop, textWidth, height),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                metrics.elidedText(name, Qt::ElideRight, textWidth));
            painter.fillRect(QRectF(0.0, laneTop + height - 1.0, width(), 1.0), chartDividerColor());
        }
    }

private:
    TimelineChart& m_chart;
};

double TimelineChart::laneHeight(const TimelineLayout::Lane& lane)
{
    // A lane without rows still takes the height of one, so its label has room.
    return double(std::max<size_t>(lane.rows.size(), 1)) * rowHeight + lanePadding;
}

double TimelineChart::contentHeight(const TimelineLayout& layout)
{
    // The ruler is part of the content and scrolls with it; the lane tops in setTimelineLayout()
    // start from the same height and have to agree with this sum.
    double height = TimelineRuler::height;
    for (const TimelineLayout::Lane& lane : layout.lanes) {
        height += laneHeight(lane);
    }
    return height;
}

QColor TimelineChart::color(const TimelineLayout::Lane& lane)
{
    return lane.outputIndex ? Theme::outputColor(*lane.outputIndex) : Theme::audioLane();
}

double TimelineChart::chartWidth(double available, double length)
{
    // The chart fills the room less the trailing space, but a long timeline keeps its minimum of
    // pixels per second and scrolls instead.
    return std::max(available - trailingSpace, minimumPointsPerSecond * length);
}

TimelineChart::TimelineChart(QWidget* parent) : QAbstractScrollArea(parent), m_labels(new Labels(*this))
{
    setFrameShape(QFrame::NoFrame);
    // Frees the strip on the left in which updateScrollBars() places the label column.
    setViewportMargins(int(labelWidth), 0, 0, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Tracking for the open hand over bars that can be dragged.
    viewport()->setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(int(rowHeight));
    updateHeight();
}

TimelineChart::~TimelineChart() = default;

QWidget* TimelineChart::labelColumn() const
{
    return m_labels;
}

void TimelineChart::setTimelineLayout(TimelineLayout layout)
{
    // A new dry run under a dragged bar may have moved it or taken it away.
    cancelBarDrag();
    // The row index points into the old layout's rows, which go away here. Nothing may read it
    // until it is rebuilt.
    m_layout = std::move(layout);
    m_laneTops.clear();
    double top = TimelineRuler::height;
    for (const TimelineLayout::Lane& lane : m_layout.lanes) {
        m_laneTops.push_back(top);
        top += laneHeight(lane);
    }
    // The targeted lane is kept by index, so it is dropped once the new layout has fewer lanes.
    if (m_targetedLane && *m_targetedLane >= m_layout.lanes.size()) {
        m_targetedLane.reset();
    }
    updateHeight();
    updateScrollBars();
    // Needed even though updateScrollBars() may just have rebuilt the index: it does so for a
    // changed scale, and a new layout of the same length and width has the same scale.
    rebuildIndex();
    viewport()->update();
    m_labels->update();
}

void TimelineChart::setSelection(const QSet<QUuid>& ids)
{
    if (ids != m_selection) {
        m_selection = ids;
        viewport()->update();
    }
}

void TimelineChart::setCueLabels(std::function<QString(const QUuid&)> labels)
{
    m_labelSource = std::move(labels);
    // The texts kept so far came from the previous source.
    clearCueLabels();
}

void TimelineChart::clearCueLabels()
{
    m_cueLabels.clear();
    viewport()->update();
}

void TimelineChart::setDragContextSource(std::function<TimelineDragContext()> source)
{
    m_dragSource = std::move(source);
    viewport()->update();
}

TrimScale TimelineChart::scale() const
{
    return m_scale;
}

// The place of an item in chart coordinates, before scrolling, found by walking through the rows;
// empty when no item has the ID.
std::optional<QRectF> TimelineChart::itemRect(const QString& itemID) const
{
    for (const RowIndex& row : m_rows) {
        for (const TimelineItem& item : *row.row) {
            if (item.id() == itemID) {
                return QRectF(TimelineItemView::itemX(item, m_scale), row.top + chartItemInset,
                    TimelineItemView::itemWidth(item, m_scale), TimelineItemView::height);
            }
        }
    }
    return std::nullopt;
}

QPointF TimelineChart::viewportPoint(QPointF chartPoint) const
{
    return chartPoint - QPointF(offsetX(), offsetY());
}

QString TimelineChart::helpText(QPointF viewportPoint) const
{
    const Hit hit = hitAt(viewportPoint);
    if (hit.goTime) {
        return TimelineRuler::goHelpText(*hit.goTime);
    }
    if (hit.item == nullptr) {
        return {};
    }
    QString label;
    if (const TimelineBar* bar = hit.item->asBar()) {
        // cueLabel() is not const because it fills the cache. Nothing else changes through the
        // cast.
        label = const_cast<TimelineChart*>(this)->cueLabel(bar->cueID);
    }
    return TimelineItemView::helpText(*hit.item, label);
}

double TimelineChart::offsetX() const
{
    return horizontalScrollBar()->value();
}

double TimelineChart::offsetY() const
{
    return verticalScrollBar()->value();
}

void TimelineChart::rebuildIndex()
{
    m_rows.clear();
    for (size_t laneIndex = 0; laneIndex < m_layout.lanes.size(); ++laneIndex) {
        const TimelineLayout::Lane& lane = m_layout.lanes[laneIndex];
        const QColor laneColor = color(lane);
        for (size_t rowIndex = 0; rowIndex < lane.rows.size(); ++rowIndex) {
            RowIndex row;
            row.top = m_laneTops[laneIndex] + double(rowIndex) * rowHeight;
            // A pointer into m_layout, valid until the layout is replaced.
            row.row = &lane.rows[rowIndex];
            row.color = laneColor;
            double reach = 0.0;
            row.reach.reserve(row.row->size());
            for (const TimelineItem& item : *row.row) {
                const double right = TimelineItemView::itemX(item, m_scale) + TimelineItemView::itemWidth(item, m_scale);
                // The furthest right edge up to this item, not its own: edges at 50, 30 and 80
                // give 50, 50 and 80. The values thus never fall, which the binary searches in
                // paintEvent() and hitAt() require, even where a long item outlasts those after
                // it.
                reach = std::max(reach, right);
                row.reach.push_back(reach);
            }
            m_rows.push_back(std::move(row));
        }
    }
}

void TimelineChart::updateScrollBars()
{
    const double available = viewport()->width();
    const TrimScale scale{m_layout.length, chartWidth(available, m_layout.length)};
    // When the chart just fills the viewport, its width plus the trailing space equals the
    // available width and the range is 0.
    horizontalScrollBar()->setRange(0, chartScrollRange(scale.width + trailingSpace, available));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    verticalScrollBar()->setRange(0, chartScrollRange(contentHeight(m_layout), viewport()->height()));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
    // Item edges depend on the scale, so a new scale makes the index stale; a change of height
    // alone does not.
    if (scale != m_scale) {
        m_scale = scale;
        rebuildIndex();
    }
    // The column starts level with the viewport and is as tall, so the same vertical offset lines
    // up labels and lanes.
    m_labels->setGeometry(frameWidth(), frameWidth(), int(labelWidth), viewport()->height());
}

void TimelineChart::updateHeight()
{
    // Grows with the lanes up to the maximum; beyond that they scroll.
    const double visible = std::min(contentHeight(m_layout), maximumVisibleHeight);
    // The sideways scroll bar takes its room below the lanes, never from them.
    const double available = width() - labelWidth - (contentHeight(m_layout) > maximumVisibleHeight
        ? verticalScrollBar()->sizeHint().width() : 0);
    // Works out ahead whether the sideways bar will appear, from the width left beside the
    // vertical one. The half pixel absorbs rounding: subtracting the trailing space and adding it
    // again need not give the exact width back.
    const bool scrollsSideways = chartWidth(available, m_layout.length) + trailingSpace > available + 0.5;
    const int bar = scrollsSideways ? horizontalScrollBar()->sizeHint().height() : 0;
    setFixedHeight(int(std::ceil(visible)) + bar + 2 * frameWidth());
}

void TimelineChart::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // May resize the widget again from within its own resize. This settles, because the height
    // follows from the layout and the width, not from the present height.
    updateHeight();
    updateScrollBars();
}

void TimelineChart::scrollContentsBy(int, int dy)
{
    // Repaints at the new offset instead of shifting pixels; the labels need it for vertical
    // scrolling alone.
    viewport()->update();
    if (dy != 0) {
        m_labels->update();
    }
}

// Asks the source once for each cue and keeps the answer, an empty one too, until
// clearCueLabels(). That call also ends the life of the returned reference, so callers copy the
// text.
const QString& TimelineChart::cueLabel(const QUuid& cueID)
{
    auto found = m_cueLabels.find(cueID);
    if (found == m_cueLabels.end()) {
        found = m_cueLabels.insert(cueID, m_labelSource ? m_labelSource(cueID) : QString());
    }
    return *found;
}

void TimelineChart::paintEvent(QPaintEvent* event)
{
    // Fetched anew for each paint, so a changed highlight needs no more than an update of the
    // viewport.
    if (m_dragSource) {
        m_drag = m_dragSource();
    }
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect dirty = event->rect();
    const double originX = -offsetX();
    const double originY = -offsetY();
    const double visibleLeft = dirty.left();
    // QRect::right() is the last pixel, not the edge: a rectangle from 0 with width 100 gives 99,
    // and the edge is at 100.
    const double visibleRight = dirty.right() + 1.0;

    if (originY + TimelineRuler::height > dirty.top()) {
        painter.save();
        painter.translate(0.0, originY);
        TimelineRuler::paint(painter, m_scale, m_layout.goTimes, originX, visibleLeft, visibleRight);
        painter.restore();
    }

    if (m_targetedLane && *m_targetedLane < m_layout.lanes.size()) {
        const TimelineLayout::Lane& lane = m_layout.lanes[*m_targetedLane];
        QColor tint = color(lane);
        // Scales the colour's own alpha instead of replacing it; an opaque colour ends at 0.15.
        tint.setAlphaF(float(tint.alphaF() * chartLaneTint));
        const double left = std::max(visibleLeft, originX);
        const double right = std::min(visibleRight, originX + m_scale.width);
        if (right > left) {
            painter.fillRect(
                QRectF(left, originY + m_laneTops[*m_targetedLane], right - left, laneHeight(lane)), tint);
        }
    }

    const QColor divider = chartDividerColor();
    // Dividers end with the chart and do not run into the trailing space.
    const double dividerRight = std::min(visibleRight, originX + m_scale.width);
    for (size_t index = 0; index < m_layout.lanes.size(); ++index) {
        const double bottom = originY + m_laneTops[index] + laneHeight(m_layout.lanes[index]);
        if (bottom >= dirty.top() && bottom - 1.0 <= dirty.bottom() + 1.0 && dividerRight > visibleLeft) {
            painter.fillRect(QRectF(visibleLeft, bottom - 1.0, dividerRight - visibleLeft, 1.0), divider);
        }
    }

    // Empty without a real drag, so a bar that is merely pressed is painted in its place like the
    // others.
    const QString draggedID
        = m_barDrag && m_barDrag->isDragging() ? m_barDrag->bar().id() : QString();
    const double chartLeft = visibleLeft - originX;
    const double chartRight = visibleRight - originX;
    for (const RowIndex& row : m_rows) {
        const double top = originY + row.top;
        if (top + rowHeight < dirty.top() || top > dirty.bottom() + 1.0) {
            continue;
        }
        // Items of a row follow each other by start; the first visible one is
        // the first whose reach gets into view.
        const auto first = std::partition_point(row.reach.begin(), row.reach.end(),
            [&](double reach) { return reach < chartLeft; });
        for (auto index = size_t(first - row.reach.begin()); index < row.row->size(); ++index) {
            const TimelineItem& item = (*row.row)[index];
            const double x = TimelineItemView::itemX(item, m_scale);
            // The items after it start even further right.
            if (x > chartRight) {
                break;
            }
            if (!draggedID.isEmpty() && item.asBar() != nullptr && item.id() == draggedID) {
                continue; // drawn above everything, where the pointer has it
            }
            TimelineItemView::Style style;
            style.color = row.color;
            style.isSelected = m_selection.contains(TimelineItemView::selectionID(item));
            QString label;
            if (const TimelineBar* bar = item.asBar()) {
                style.isHighlighted = m_drag.highlightedCueID == bar->cueID;
                label = cueLabel(bar->cueID);
            }
            TimelineItemView::paint(painter, item, m_scale, style, label, QPointF(originX + x, top + chartItemInset),
                visibleLeft, visibleRight);
        }
    }
    // Comes last so that the dragged bar lies over the lanes and the other items.
    if (!draggedID.isEmpty()) {
        paintDraggedBar(painter, originX, originY, visibleLeft, visibleRight);
    }
}

// Adds the scroll offsets to get chart coordinates, then looks for a GO mark in the ruler or an
// item in the rows. The item in the result points into the layout and must not be kept beyond it.
TimelineChart::Hit TimelineChart::hitAt(QPointF viewportPoint) const
{
    const QPointF point = viewportPoint + QPointF(offsetX(), offsetY());
    Hit hit;
    if (point.y() < TimelineRuler::height) {
        // The latest GO under the pointer wins, as it is drawn on top.
        for (auto it = m_layout.goTimes.rbegin(); it != m_layout.goTimes.rend(); ++it) {
            if (TimelineRuler::goMarkRect(*it, m_scale).contains(point)) {
                hit.goTime = *it;
                break;
            }
        }
        // A point in the ruler ends here even without a mark and never reaches the rows.
        return hit;
    }
    for (const RowIndex& row : m_rows) {
        // The gap between the items of two rows hits nothing.
        if (point.y() < row.top + chartItemInset || point.y() >= row.top + chartItemInset + TimelineItemView::height) {
            continue;
        }
        const auto first = std::partition_point(row.reach.begin(), row.reach.end(),
            [&](double reach) { return reach < point.x(); });
        for (auto index = size_t(first - row.reach.begin()); index < row.row->size(); ++index) {
            const TimelineItem& item = (*row.row)[index];
            const double x = TimelineItemView::itemX(item, m_scale);
            if (x > point.x()) {
                break;
            }
            if (point.x() <= x + TimelineItemView::itemWidth(item, m_scale)) {
                // The search goes on after a match, so of overlapping items the last one wins,
                // which is the one painted on top.
                hit.item = &item;
            }
        }
        // Rows do not overlap in height, so no other row can hold the point.
        return hit;
    }
    return hit;
}

bool TimelineChart::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = helpText(QPointF(help->pos()));
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // Labels come from the project: shown as they are, never as markup.
            QToolTip::showText(help->globalPos(),
                QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>"),
                viewport());
        }
        // Handled in both cases; without a text, the ignored event and the hidden tip keep an old
        // help text from lingering.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace vorlane

#pragma once

#include "Features/Timeline/TimelineBarDrag.h"
#include "Features/Timeline/TimelineDragContext.h"
#include "Features/Timeline/TimelineItemView.h"
#include "Features/Trim/TrimScale.h"
#include "Playback/TimelineLayout.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

// The chart of the timeline: a fixed column of lane labels on the left and the
// painted time area beside it, the ruler on top and the lanes' rows below.
// Nothing in it is a widget as wide as the chart: at 12 pixels a second, a
// show of hours is wider than any widget may be, so the viewport paints the
// visible rows and items in double coordinates and the scroll bars carry the
// offset. The chart is at most 220 pixels high and scrolls beyond that.
//
// The first bar of a cue that is not running can be dragged sideways to move
// the cue in time; media dropped on a lane become cues there. Both only hand
// times to the drag context, which changes the project. Alt or Ctrl, read at
// every step and at the drop, turns the snapping to other bars off.
class TimelineChart final : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double labelWidth = 108.0;
    static constexpr double rowHeight = 22.0;
    static constexpr double lanePadding = 4.0;
    static constexpr double maximumVisibleHeight = 220.0;
    static constexpr double trailingSpace = 12.0;
    static constexpr double minimumPointsPerSecond = 12.0;

    // (rows, at least 1) × 22 + 4.
    static double laneHeight(const TimelineLayout::Lane& lane);
    // The ruler and every lane; only the ruler without lanes.
    static double contentHeight(const TimelineLayout& layout);
    static QColor color(const TimelineLayout::Lane& lane);
    // The available width less the trailing space, but 12 pixels a second at
    // least.
    static double chartWidth(double available, double length);

    explicit TimelineChart(QWidget* parent = nullptr);
    ~TimelineChart() override;

    const TimelineLayout& timelineLayout() const { return m_layout; }
    void setTimelineLayout(TimelineLayout layout);
    void setSelection(const QSet<QUuid>& ids);
    // Gives a cue's label; called only for bars on screen, once per layout.
    void setCueLabels(std::function<QString(const QUuid&)> labels);
    // Forgets the labels asked for, after the project changed.
    void clearCueLabels();
    // Asked once for every frame painted.
    void setDragContextSource(std::function<TimelineDragContext()> source);
    // The context of the last frame painted or event handled.
    const TimelineDragContext& dragContext() const { return m_drag; }

    // The bar being dragged, while the pointer is pressed on one that can be.
    const TimelineBarDrag* barDrag() const { return m_barDrag ? &*m_barDrag : nullptr; }
    // The lane that acceptable dragged items hover over, tinted in its colour.
    std::optional<std::size_t> targetedLane() const { return m_targetedLane; }
    // The lane at a viewport point; none over the ruler or below the lanes.
    std::optional<std::size_t> laneAt(QPointF viewportPoint) const;
    // Where media dropped at a viewport point land, in seconds.
    double dropTime(QPointF viewportPoint, Qt::KeyboardModifiers modifiers) const;

    // The scale of the time area at its present width.
    TrimScale scale() const;
    // The item's frame in chart coordinates (0, 0 at the ruler's left end),
    // for the first item with the id.
    std::optional<QRectF> itemRect(const QString& itemID) const;
    // The point of the viewport that shows a chart point now.
    QPointF viewportPoint(QPointF chartPoint) const;
    // The tooltip at a viewport point; empty where there is none.
    QString helpText(QPointF viewportPoint) const;
    QWidget* labelColumn() const;

Q_SIGNALS:
    // A single click on a bar (its cue) or a band (its group): released
    // less than 3 pixels from where it was pressed.
    void itemClicked(const QUuid& id);
    // A bar began to be dragged: its cue alone is to be selected.
    void barDragBegan(const QUuid& cueID);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Labels;
    struct Hit {
        const TimelineItem* item = nullptr;
        std::optional<double> goTime;
    };
    // Where each row begins and how far its items reach, for finding the
    // visible ones without walking the row.
    struct RowIndex {
        double top = 0.0; // in chart coordinates
        const TimelineLayout::Row* row = nullptr;
        QColor color;
        std::vector<double> reach; // the furthest right edge up to each item, in pixels
    };

    void rebuildIndex();
    void updateScrollBars();
    void updateHeight();
    double offsetX() const;
    double offsetY() const;
    Hit hitAt(QPointF viewportPoint) const;
    const QString& cueLabel(const QUuid& cueID);
    void refreshDragContext();
    void setTargetedLane(std::optional<std::size_t> lane);
    void updateCursor(QPointF viewportPoint);
    void cancelBarDrag();
    void paintDraggedBar(QPainter& painter, double originX, double originY, double visibleLeft, double visibleRight);

    TimelineLayout m_layout;
    TrimScale m_scale;
    std::vector<RowIndex> m_rows;
    std::vector<double> m_laneTops; // in chart coordinates, one per lane
    QSet<QUuid> m_selection;
    std::function<QString(const QUuid&)> m_labelSource;
    QHash<QUuid, QString> m_cueLabels;
    std::function<TimelineDragContext()> m_dragSource;
    TimelineDragContext m_drag;
    // A press on an item, until its release: the click's selection.
    struct Press {
        QUuid selectionID;
        QPointF point; // in the viewport
    };
    std::optional<Press> m_press;
    std::optional<TimelineBarDrag> m_barDrag; // points in chart coordinates
    std::optional<std::size_t> m_targetedLane;
    Labels* m_labels = nullptr;
};

} // namespace vorlane

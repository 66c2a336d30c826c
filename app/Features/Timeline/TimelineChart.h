#pragma once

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
    // The context of the last frame painted.
    const TimelineDragContext& dragContext() const { return m_drag; }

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
    // A single click on a bar (its cue) or a band (its group).
    void itemClicked(const QUuid& id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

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

    TimelineLayout m_layout;
    TrimScale m_scale;
    std::vector<RowIndex> m_rows;
    std::vector<double> m_laneTops; // in chart coordinates, one per lane
    QSet<QUuid> m_selection;
    std::function<QString(const QUuid&)> m_labelSource;
    QHash<QUuid, QString> m_cueLabels;
    std::function<TimelineDragContext()> m_dragSource;
    TimelineDragContext m_drag;
    Labels* m_labels = nullptr;
};

} // namespace vorlane

#pragma once

#include "Features/Timeline/TimelineDragContext.h"

#include <QPointF>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

// One press on a draggable bar, until its release. It becomes a drag once the
// pointer is 3 pixels or more from where it was pressed; less is a click,
// left to the chart. While dragging it knows the come-up time the bar is
// dragged to (snapped as the context says) and the start of the cue the bar
// would then start together with. No window is needed: the chart hands in
// points, the scale and whether the snapping is off.
class TimelineBarDrag {
public:
    static constexpr double minimumDistance = 3.0; // pixels

    // `rowTop` is where the bar's row begins in the chart, for drawing it.
    TimelineBarDrag(TimelineBar bar, QPointF pressPoint, double rowTop);

    const TimelineBar& bar() const { return m_bar; }
    double rowTop() const { return m_rowTop; }
    bool isDragging() const { return m_target.has_value(); }
    std::optional<double> target() const { return m_target; }
    std::optional<double> referenceStart() const { return m_referenceStart; }

    // A move of the pointer to the point (same coordinates as the press).
    // The first step of the drag calls `select` with the bar's cue; every
    // step updates the target and calls the context's onHighlight when the
    // reference cue differs from the one highlighted. False while the pointer
    // has not yet moved far enough to drag.
    bool move(QPointF point, const TimelineDragContext& context, const TrimScale& scale, bool freely,
        const std::function<void(const QUuid& cueID)>& select);
    // The release: a drag that ends away from the bar's own come-up time moves
    // the cue once; in every case the highlight is cleared and the drag is
    // over.
    void end(const TimelineDragContext& context);

    // Pixels the whole bar is drawn to the right of its place; 0 at rest.
    double offset(const TrimScale& scale) const;
    // Where the label begins, to the right of the bar's left end at rest: the
    // bar's come-up point, moved with the bar.
    double labelX(const TrimScale& scale) const;
    // The label while dragging; empty at rest.
    QString labelText() const;
    // "0:05.60", and " · +0:01.60" behind it with a reference that started
    // 1.6 s before.
    static QString labelText(double time, std::optional<double> referenceStart);

private:
    TimelineBar m_bar;
    QPointF m_pressPoint;
    double m_rowTop = 0.0;
    std::optional<double> m_target;
    std::optional<double> m_referenceStart;
    // The snap targets without the bar's own cue, kept for the timeline they
    // were found in.
    std::shared_ptr<const ShowTimeline> m_targetsTimeline;
    std::vector<double> m_targets;
};

} // namespace vorlane

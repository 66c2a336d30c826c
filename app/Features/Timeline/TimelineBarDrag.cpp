/*
 * Turns pointer positions into a snapped come-up time for one bar and reports it through the
 * context's callbacks. move() sets the target, on which the offset and the label depend; end()
 * hands a changed target to onMove and then clears it, so it has to come last.
 */
#include "Features/Timeline/TimelineBarDrag.h"

#include "Model/TimeFormat.h"
#include "Model/TimelineSnap.h"

#include <QLineF>

#include <algorithm>

namespace vorlane {

TimelineBarDrag::TimelineBarDrag(TimelineBar bar, QPointF pressPoint, double rowTop)
    : m_bar(std::move(bar)), m_pressPoint(pressPoint), m_rowTop(rowTop)
{
}

bool TimelineBarDrag::move(QPointF point, const TimelineDragContext& context, const TrimScale& scale, bool freely,
    const std::function<void(const QUuid& cueID)>& select)
{
    // The distance counts until a target exists; after that the pointer may return close to the
    // press and the drag goes on.
    if (!m_target && QLineF(m_pressPoint, point).length() < minimumDistance) {
        return false;
    }
    if (!m_target && select) {
        select(m_bar.cueID);
    }
    // Targets are searched again when another timeline arrives. Holding the shared pointer keeps
    // the old one alive, so a new timeline cannot appear at its address and pass for it.
    if (context.timeline && context.timeline != m_targetsTimeline) {
        m_targetsTimeline = context.timeline;
        m_targets = TimelineSnap::targets(*context.timeline, m_bar.cueID);
    }
    // Measured from the press, not from the last step, so snapping and rounding do not add up over
    // a drag.
    const double raw = TimelineDragging::comeUpTime(m_bar)
        + (point.x() - m_pressPoint.x()) * TimelineDragging::secondsPerPixel(scale);
    const double time = context.snapped(raw, m_bar.cueID, scale, freely, context.timeline ? &m_targets : nullptr);
    const std::optional<TimelineReference> reference
        = context.parallelReference ? context.parallelReference(m_bar.cueID, time) : std::nullopt;
    m_target = time;
    m_referenceStart = reference ? std::optional<double>(reference->start) : std::nullopt;
    const std::optional<QUuid> referenceID = reference ? std::optional<QUuid>(reference->cueID) : std::nullopt;
    if (referenceID != context.highlightedCueID && context.onHighlight) {
        context.onHighlight(referenceID);
    }
    return true;
}

void TimelineBarDrag::end(const TimelineDragContext& context)
{
    // A bar dropped exactly on its own come-up time is left alone and causes no edit.
    if (m_target && *m_target != TimelineDragging::comeUpTime(m_bar) && context.onMove && context.timeline) {
        context.onMove(m_bar.cueID, *m_target, *context.timeline);
    }
    m_target.reset();
    m_referenceStart.reset();
    if (context.onHighlight) {
        context.onHighlight(std::nullopt);
    }
}

double TimelineBarDrag::offset(const TrimScale& scale) const
{
    if (!m_target || !(scale.length > 0.0)) {
        return 0.0;
    }
    // Seconds to pixels: 2 s later on a scale of 10 s over 500 pixels gives 100.
    return (*m_target - TimelineDragging::comeUpTime(m_bar)) / scale.length * scale.width;
}

double TimelineBarDrag::labelX(const TrimScale& scale) const
{
    return offset(scale)
        + (TimelineDragging::comeUpTime(m_bar) - m_bar.start) / std::max(scale.length, 1.0) * scale.width;
}

QString TimelineBarDrag::labelText() const
{
    return m_target ? labelText(*m_target, m_referenceStart) : QString();
}

QString TimelineBarDrag::labelText(double time, std::optional<double> referenceStart)
{
    QString text = TimeFormat::string(time);
    if (referenceStart) {
        text += QStringLiteral(" · +") + TimeFormat::string(time - *referenceStart);
    }
    return text;
}

} // namespace vorlane

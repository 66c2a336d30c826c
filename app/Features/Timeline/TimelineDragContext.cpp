/*
 * Decides which bars may be dragged and at what time a dragged or dropped position lands. The
 * snapping distance is fixed in pixels and turned into seconds through the scale, so the more
 * pixels a second has, the finer the snapping in time.
 */
#include "Features/Timeline/TimelineDragContext.h"

#include "Model/TimelineSnap.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

bool TimelineDragContext::canDrag(const TimelineBar& bar) const
{
    if (lockedCueIDs.contains(bar.cueID) || !timeline) {
        return false;
    }
    const TimelineBar* first = timeline->bar(bar.cueID);
    return first != nullptr && first->id() == bar.id();
}

double TimelineDragContext::snapped(double time, const std::optional<QUuid>& excluding, const TrimScale& scale,
    bool freely, const std::vector<double>* targets) const
{
    // NaN and infinite times count as 0.
    const double at = std::isfinite(time) ? std::max(time, 0.0) : 0.0;
    if (!freely && timeline) {
        // At 12 pixels a second, 6 pixels make a tolerance of 0.5 seconds.
        const double tolerance = TimelineDragging::snapPixels * TimelineDragging::secondsPerPixel(scale);
        const std::optional<double> target = targets != nullptr
            ? TimelineSnap::snap(at, *targets, tolerance)
            : TimelineSnap::snap(at, TimelineSnap::targets(*timeline, excluding), tolerance);
        if (target) {
            return *target;
        }
    }
    return TimelineDragging::roundedToTenth(at);
}

namespace TimelineDragging {

bool snapsFreely(Qt::KeyboardModifiers modifiers)
{
    return modifiers.testAnyFlags(Qt::AltModifier | Qt::ControlModifier);
}

double secondsPerPixel(const TrimScale& scale)
{
    return scale.width > 0.0 ? scale.length / scale.width : 0.0;
}

double roundedToTenth(double seconds)
{
    // For example, 2.25 becomes 22.5, rounds to 23 and gives 2.3.
    return std::round(seconds * 10.0) / 10.0;
}

double comeUpTime(const TimelineBar& bar)
{
    return bar.appear.value_or(bar.start);
}

} // namespace TimelineDragging
} // namespace vorlane

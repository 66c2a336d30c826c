/*
 * Collects the times a dragged bar can snap to, then picks the closest one within reach. The
 * search scans the whole list, and its order matters only for ties.
 */
#include "Model/TimelineSnap.h"

#include "Playback/ShowTimeline.h"

#include <algorithm>
#include <cmath>

namespace vorlane::TimelineSnap {

std::vector<double> targets(const ShowTimeline& timeline, const std::optional<QUuid>& excluding)
{
    std::vector<double> times;
    times.reserve(timeline.bars.size() * 3 + timeline.goTimes.size());
    for (const TimelineBar& bar : timeline.bars) {
        if (excluding && bar.cueID == *excluding) {
            continue;
        }
        times.push_back(bar.start);
        if (bar.appear) {
            times.push_back(*bar.appear);
        }
        if (bar.end) {
            times.push_back(*bar.end);
        }
    }
    times.insert(times.end(), timeline.goTimes.begin(), timeline.goTimes.end());
    std::sort(times.begin(), times.end());
    // unique drops only neighbouring equals, hence the sort first. Times that differ by a rounding
    // error both stay.
    times.erase(std::unique(times.begin(), times.end()), times.end());
    return times;
}

std::optional<double> snap(double time, const std::vector<double>& targets, double tolerance)
{
    std::optional<double> nearest;
    double nearestDistance = 0.0;
    for (const double target : targets) {
        const double distance = std::abs(target - time);
        // The strict comparison keeps the first of two equally near targets: time 3 with targets 2
        // and 4 and tolerance 1 gives 2.
        if (distance <= tolerance && (!nearest || distance < nearestDistance)) {
            nearest = target;
            nearestDistance = distance;
        }
    }
    return nearest;
}

} // namespace vorlane::TimelineSnap

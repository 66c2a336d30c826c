#pragma once

#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {

struct ShowTimeline;

// Where a dragged bar on the timeline snaps to: the edges of the other bars
// and the GO times.
namespace TimelineSnap {

// The start of every bar whose cue is not the excluded one, its appear and
// end times where set, and every GO time: each value once, ascending.
std::vector<double> targets(const ShowTimeline& timeline, const std::optional<QUuid>& excluding = std::nullopt);

// The target nearest to the time among those at most tolerance seconds away
// (a target exactly at the tolerance counts); of two equally near ones the
// earlier in targets. None when no target is that near.
std::optional<double> snap(double time, const std::vector<double>& targets, double tolerance);

} // namespace TimelineSnap
} // namespace vorlane

#pragma once

#include "Playback/ShowTimeline.h"
#include "support/EditingProjects.h"

#include <optional>

namespace vorlane::test {

// A bar of the cue numbered `cue`, on the lane of the output numbered 50
// unless another lane is given.
inline TimelineBar timelineBar(int cue, double start, std::optional<double> appear, std::optional<double> end,
    std::optional<double> visibleUntil, TimelineLane lane = TimelineLane::output(uuid(50)))
{
    TimelineBar bar;
    bar.cueID = uuid(cue);
    bar.lane = lane;
    bar.start = start;
    bar.appear = appear;
    bar.end = end;
    bar.visibleUntil = visibleUntil;
    return bar;
}

} // namespace vorlane::test

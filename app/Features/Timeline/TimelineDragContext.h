#pragma once

#include "Features/Trim/TrimScale.h"
#include "Model/Project.h"
#include "Playback/ShowTimeline.h"
#include "Storage/CueListDrop.h"

#include <QSet>
#include <QUuid>
#include <Qt>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

// What the bars and lanes of the timeline need to be dragged and dropped on:
// the dry run they come from, the cues that may not move, the callbacks that
// change the project, and the cue outlined as the one a dragged bar would
// start with. The panel builds it afresh for every frame, so the locked cues
// follow the engine while the show plays. Callbacks may be empty: then the
// gesture changes nothing.
struct TimelineDragContext {
    std::shared_ptr<const ShowTimeline> timeline; // the dry run on screen
    QSet<QUuid> lockedCueIDs; // waiting, loading or running in the engine
    // Makes the cue's first bar come up at the time (seconds), measured in the
    // timeline given.
    std::function<void(const QUuid& cueID, double time, const ShowTimeline& timeline)> onMove;
    // Inserts the dropped items on the lane at the time; true when a cue was
    // inserted.
    std::function<bool(const std::vector<CueListDrop>& items, const TimelineLane& lane, double time)> onDrop;
    // The cue that the given one, moved to come up at the time, would start
    // together with, and when that cue starts.
    std::function<std::optional<TimelineReference>(const QUuid& cueID, double time)> parallelReference;
    std::optional<QUuid> highlightedCueID;
    std::function<void(std::optional<QUuid>)> onHighlight;

    // Not while its cue is locked, and only the first bar the dry run recorded
    // for the cue: the bars of later passes follow from the first.
    bool canDrag(const TimelineBar& bar) const;
    // Where a time dragged or dropped to lands: never below 0; without
    // `freely`, the nearest edge of another bar or GO time within 6 pixels
    // (the earlier of two equally near); else, and when none is that near, the
    // time to the nearest tenth of a second. Bars of `excluding` are no
    // targets. `targets`, when given, are the snap targets already found for
    // that cue, so that a drag needs not collect them on every step.
    double snapped(double time, const std::optional<QUuid>& excluding, const TrimScale& scale, bool freely,
        const std::vector<double>* targets = nullptr) const;
};

namespace TimelineDragging {

// The pixels within which a dragged or dropped time snaps.
inline constexpr double snapPixels = 6.0;

// "With the Option key": Alt, or Ctrl, since window managers often take
// Alt with a drag for themselves.
bool snapsFreely(Qt::KeyboardModifiers modifiers);
// Seconds per pixel; 0 for a scale without width.
double secondsPerPixel(const TrimScale& scale);
// Halves away from zero.
double roundedToTenth(double seconds);
// When the bar's cue came up, or when it started if it never did.
double comeUpTime(const TimelineBar& bar);

} // namespace TimelineDragging
} // namespace vorlane

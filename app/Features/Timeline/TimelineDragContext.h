#pragma once

#include "Playback/ShowTimeline.h"

#include <QSet>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace vorlane {

// What the bars of the timeline need to be dragged: the dry run they come
// from, the cues that may not move, and the cue outlined as the one a dragged
// bar would start with. The panel builds it afresh for every frame, so the
// locked cues follow the engine while the show plays.
struct TimelineDragContext {
    std::shared_ptr<const ShowTimeline> timeline; // the dry run on screen
    QSet<QUuid> lockedCueIDs; // waiting, loading or running in the engine
    std::optional<QUuid> highlightedCueID;
    std::function<void(std::optional<QUuid>)> onHighlight;

    bool canDrag(const QUuid& cueID) const { return !lockedCueIDs.contains(cueID); }
};

} // namespace vorlane

#pragma once

#include "Features/CueList/CueRowModel.h"
#include "Model/Project.h"

#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {

class CueEngine;
class CueShow;

// The engine plays this list: its show holds exactly the project's cue ids in
// the same order. Which window owns the engine does not matter, so two windows
// of one project both show the status.
bool showsList(const CueShow& show, const Project& project);

// The playback side of a cue row, read from the engine once per update.
// A missing medium or target wins over every playback state; the running
// states and the playhead show only while the engine shows this list.
struct CueRowPlayback {
    std::optional<CueStatus> status;
    std::optional<StepProgress> progress; // none while loading
    std::optional<CuePlayerState> player;
    friend bool operator==(const CueRowPlayback&, const CueRowPlayback&) = default;
};
CueRowPlayback cueRowPlayback(const CueRowModel& model, const CueEngine& engine, bool showsThisList, bool isLocked);
void setPlayback(CueRowModel& model, const CueRowPlayback& playback);

// A group header shows the status of its first member (in list order) that is
// running, paused, waiting, loading or under the playhead; missing members are
// passed over.
std::optional<CueStatus> groupStatus(const std::vector<std::optional<CueStatus>>& memberStatuses);

// The one output that every picture cue of the group plays on (which may be no
// output); none when they differ or the group has no picture cue.
std::optional<QUuid> commonOutput(const std::vector<const CueRowModel*>& members);

} // namespace vorlane

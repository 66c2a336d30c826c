/*
 * Works out what a cue row and a group header show about playback. Nothing is kept between calls:
 * cueRowPlayback reads the engine into a plain value, which can be compared, and setPlayback
 * copies that value into the row's model. groupStatus and commonOutput then condense the values of
 * several rows into one for the group.
 */
#include "Features/CueList/CueListPlayback.h"

#include "Playback/CueEngine.h"

#include <set>

namespace vorlane {

bool showsList(const CueShow& show, const Project& project)
{
    // Equal sizes make the shared index below valid for both lists; two empty lists match.
    if (show.cues.size() != project.cues.size()) {
        return false;
    }
    for (std::size_t i = 0; i < show.cues.size(); ++i) {
        if (show.cues[i].id != project.cues[i].id) {
            return false;
        }
    }
    return true;
}

CueRowPlayback cueRowPlayback(const CueRowModel& model, const CueEngine& engine, bool showsThisList, bool isLocked)
{
    CueRowPlayback playback;
    const QUuid& id = model.cue.id;
    const RunningCue* running = nullptr;
    // Without this list in the engine, running stays null, so the row gets neither progress nor
    // player and missing is the one status left.
    if (showsThisList) {
        const auto found = engine.running().find(id);
        running = found == engine.running().end() ? nullptr : &found->second;
    }
    // This decides the status alone. A cue that runs while its medium is missing still gets its
    // progress and player further down.
    if (model.isMissing()) {
        playback.status = CueStatus::missing;
    } else if (running) {
        if (engine.isPaused(id)) {
            playback.status = CueStatus::paused;
        } else {
            switch (running->phase) {
            case CuePhase::waiting:
                playback.status = CueStatus::waiting;
                break;
            case CuePhase::loading:
                playback.status = CueStatus::loading;
                break;
            case CuePhase::running:
                playback.status = CueStatus::running;
                break;
            }
        }
    } else if (showsThisList && engine.playheadID() == id) {
        playback.status = CueStatus::playhead;
    }
    if (running) {
        if (running->phase != CuePhase::loading) {
            playback.progress = running->progress;
        }
        // isPaused(id) asks about this cue, isPaused() about the whole engine.
        playback.player = CuePlayerState{engine.isPaused(id), !engine.isPaused(), !isLocked};
    }
    return playback;
}

void setPlayback(CueRowModel& model, const CueRowPlayback& playback)
{
    model.status = playback.status;
    model.progress = playback.progress;
    model.player = playback.player;
}

std::optional<CueStatus> groupStatus(const std::vector<std::optional<CueStatus>>& memberStatuses)
{
    // For example, missing, none, running, paused gives running.
    for (const std::optional<CueStatus>& status : memberStatuses) {
        if (status && *status != CueStatus::missing) {
            return status;
        }
    }
    return std::nullopt;
}

std::optional<QUuid> commonOutput(const std::vector<const CueRowModel*>& members)
{
    // No output counts as a value of its own, so members on A, A and no output make two entries
    // and end the search.
    std::set<std::optional<QUuid>> outputs;
    for (const CueRowModel* member : members) {
        if (!member->isAudio()) {
            outputs.insert(member->cue.outputID);
            if (outputs.size() > 1) {
                return std::nullopt;
            }
        }
    }
    return outputs.size() == 1 ? *outputs.begin() : std::nullopt;
}

} // namespace vorlane

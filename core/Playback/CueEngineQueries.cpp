// Read-only summaries of what the outputs show, and loop ending.

#include "Playback/CueEngine.h"

#include <set>

namespace vorlane {

// Answers questions about the current state from the output channels, the running cues and the
// playhead. Loop ending is the exception that writes: endLoop picks its groups through loopTargets
// and records the ending in their running entries, where finishInGroup reads it once the current
// cue is over.
std::optional<QUuid> CueEngine::playheadOutputID() const
{
    if (const auto index = playheadIndex()) {
        const ShowCue& cue = m_show->cues[static_cast<size_t>(*index)];
        if (cue.isVisual()) {
            return effectiveOutput(cue);
        }
    }
    return m_show->primaryOutputID;
}

int CueEngine::parallelVideoCount() const
{
    int count = 0;
    for (const auto& [outputID, channel] : m_channels) {
        const CueFrame* frame = channel.content.frame();
        if (frame && frame->item.medium.kind == Medium::Kind::video) {
            ++count;
        }
    }
    return count;
}

bool CueEngine::isShowing(const QUuid& mediumID) const
{
    for (const auto& [outputID, channel] : m_channels) {
        const CueFrame* frame = channel.content.frame();
        if (frame && frame->item.medium.id == mediumID) {
            return true;
        }
    }
    return false;
}

// Collected in a set first, so a cue on several outputs is listed once, then put in show order. A
// deleted cue whose picture is still up is left out.
std::vector<QUuid> CueEngine::visibleCueIDs() const
{
    std::set<QUuid> shown;
    for (const auto& [outputID, channel] : m_channels) {
        if (const CueFrame* frame = channel.content.frame()) {
            shown.insert(frame->cueID);
        }
    }
    std::vector<QUuid> result;
    for (const ShowCue& cue : m_show->cues) {
        if (shown.contains(cue.id)) {
            result.push_back(cue.id);
        }
    }
    return result;
}

// The playhead narrows the choice: with groups A and B running and the playhead in B, only B is
// returned. If it is elsewhere, both are.
std::set<QUuid> CueEngine::loopTargets() const
{
    std::set<QUuid> running;
    for (const auto& [cueID, entry] : m_running) {
        if (entry.groupRun) {
            running.insert(entry.groupRun->groupID);
        }
    }
    if (const auto index = playheadIndex()) {
        if (const ShowGroup* group = m_show->group(*index); group && running.contains(group->id)) {
            return {group->id};
        }
    }
    return running;
}

// Empty both when the group is not running and when it runs with no ending requested.
std::optional<LoopEnding> CueEngine::loopEnding(const QUuid& groupID) const
{
    for (const auto& [cueID, entry] : m_running) {
        if (entry.groupRun && entry.groupRun->groupID == groupID) {
            return entry.groupRun->ending;
        }
    }
    return std::nullopt;
}

bool CueEngine::endLoop(LoopEnding ending)
{
    const std::set<QUuid> targets = loopTargets();
    if (targets.empty()) {
        return false;
    }
    // Changed copies are gathered first, so that setRunning does not alter the map while it is
    // being walked.
    std::vector<RunningCue> changed;
    for (const auto& [cueID, entry] : m_running) {
        if (entry.groupRun && targets.contains(entry.groupRun->groupID)) {
            changed.push_back(entry);
            changed.back().groupRun->ending = ending;
        }
    }
    for (RunningCue& entry : changed) {
        const QUuid cueID = entry.cueID;
        setRunning(cueID, std::move(entry));
    }
    return true;
}

} // namespace vorlane

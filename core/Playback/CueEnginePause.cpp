// Pause and resume: every timed step is frozen by cancelling its timer and
// recording when; resuming moves the recorded starts by the pause and
// schedules the time that was left.

#include "Playback/CueEngine.h"

#include "Playback/CueEngineWork.h"

#include <vector>

namespace vorlane {

namespace {

template <class Map>
std::vector<QUuid> keys(const Map& map)
{
    std::vector<QUuid> result;
    result.reserve(map.size());
    for (const auto& [key, value] : map) {
        result.push_back(key);
    }
    return result;
}

} // namespace

bool CueEngine::togglePause()
{
    // A paused show always resumes, also when everything in it was stopped or
    // deleted meanwhile: else it would stay paused, and skip its timed starts,
    // until the next GO.
    if (m_isPaused) {
        resume();
        return true;
    }
    if (m_running.empty() && m_pendingStarts.empty()) {
        return false;
    }
    pause();
    return true;
}

bool CueEngine::isPaused(const QUuid& cueID) const
{
    const auto entry = m_running.find(cueID);
    return entry != m_running.end() && entry->second.pausedAt.has_value();
}

bool CueEngine::togglePause(const QUuid& cueID)
{
    if (m_isPaused) {
        return false;
    }
    const auto entry = m_running.find(cueID);
    if (entry == m_running.end()) {
        return false;
    }
    const Instant now = m_clock.now();
    const bool pausing = !entry->second.pausedAt;
    if (pausing) {
        pauseCue(cueID, now);
    } else {
        resumeCue(cueID, now);
    }
    if (m_audibleSteps.contains(cueID)) {
        if (pausing) {
            m_soloPausedAudio.insert(cueID);
        } else {
            m_soloPausedAudio.erase(cueID);
        }
        m_audio.setPaused(pausing, cueID);
    }
    return true;
}

void CueEngine::pause()
{
    const Instant now = m_clock.now();
    setPausedFlag(true);
    m_audio.setPaused(true);
    for (const QUuid& cueID : keys(m_running)) {
        pauseCue(cueID, now);
    }
    for (const QUuid& cueID : keys(m_pendingStarts)) {
        pausePendingStart(cueID, now);
    }
}

void CueEngine::pauseCue(const QUuid& cueID, Instant at)
{
    const auto found = m_running.find(cueID);
    if (found == m_running.end() || found->second.pausedAt) {
        return;
    }
    withdraw(m_handles, cueID);
    RunningCue entry = found->second;
    entry.pausedAt = at;
    if (entry.progress) {
        entry.progress->pausedAt = at;
    }
    setRunning(cueID, std::move(entry));
    pausePendingStart(cueID, at);
}

void CueEngine::pausePendingStart(const QUuid& cueID, Instant at)
{
    const auto found = m_pendingStarts.find(cueID);
    if (found == m_pendingStarts.end() || found->second.pausedAt) {
        return;
    }
    withdraw(m_pendingHandles, cueID);
    found->second.pausedAt = at;
}

void CueEngine::resume()
{
    const Instant now = m_clock.now();
    setPausedFlag(false);
    // Sounds paused one by one first, so that resuming all brings back every sound.
    for (const QUuid& cueID : std::exchange(m_soloPausedAudio, {})) {
        m_audio.setPaused(false, cueID);
    }
    m_audio.setPaused(false);
    for (const QUuid& cueID : keys(m_running)) {
        resumeCue(cueID, now);
    }
    for (const QUuid& cueID : keys(m_pendingStarts)) {
        resumePendingStart(cueID, now);
    }
}

void CueEngine::resumeCue(const QUuid& cueID, Instant at)
{
    const auto found = m_running.find(cueID);
    if (found == m_running.end() || !found->second.pausedAt) {
        return;
    }
    RunningCue entry = found->second;
    const double paused = at - *entry.pausedAt;
    entry.pausedAt.reset();
    if (entry.progress) {
        entry.progress = entry.progress->resumed(at);
    }
    if (entry.appearedAt) {
        *entry.appearedAt += paused;
    }
    if (entry.dueAt) {
        *entry.dueAt += paused;
    }
    setRunning(cueID, entry);
    reschedule(entry);
    resumePendingStart(cueID, at);
}

void CueEngine::resumePendingStart(const QUuid& cueID, Instant at)
{
    const auto found = m_pendingStarts.find(cueID);
    if (found == m_pendingStarts.end() || !found->second.pausedAt) {
        return;
    }
    found->second = found->second.resumed(at);
    schedulePending(cueID, found->second.remaining(at));
}

void CueEngine::reschedule(const RunningCue& entry)
{
    const QUuid cueID = entry.cueID;
    // The time left, never negative: a step used up when it was paused runs on
    // a later turn of the event loop, not inside the resume.
    const double remaining = entry.progress ? entry.progress->remaining(m_clock.now()) : 0.0;
    switch (entry.phase) {
    case CuePhase::waiting:
        schedule(cueID, remaining, [cueID](CueEngine& engine) { engine.runAppear(cueID); });
        break;
    case CuePhase::loading:
        if (!entry.isMediaReady) {
            schedule(cueID, remaining,
                [cueID, step = entry.step](CueEngine& engine) { engine.mediaIsReady(cueID, step); });
        } else {
            runAppear(cueID);
        }
        break;
    case CuePhase::running:
        // A cue that ends with its medium has a timer only for its known length.
        if (const ShowCue* shown = cue(cueID); shown && (!shown->endsWithMedia || (entry.progress && shown->duration))) {
            scheduleEnd(*shown, remaining);
        }
        break;
    }
}

} // namespace vorlane

// Stopping: one cue, one output, everything; and the two black switches,
// which are independent of playback.

#include "Playback/CueEngine.h"

#include <vector>

namespace vorlane {

void CueEngine::stop(const QUuid& cueID)
{
    // Pending starts are keyed by the cue whose post-wait runs: this drops
    // the start of the cue after it.
    dropPendingStart(cueID);
    // An inactive cue has nothing to stop; only the pending start dropped above could have been
    // left.
    if (isActive(cueID)) {
        stopCue(cueID, audioStopFade);
    }
}

void CueEngine::stopAll()
{
    stopEverything(audioStopFade);
}

void CueEngine::emergencyStop()
{
    stopEverything(0.0);
}

void CueEngine::toggleBlack()
{
    setBlack(!m_isBlack);
}

void CueEngine::toggleBlack(const QUuid& outputID)
{
    // erase returns how many ids it removed, so 0 means the output was not black and is added;
    // otherwise the erase itself has already lifted the black.
    if (m_blackOutputIDs.erase(outputID) == 0) {
        m_blackOutputIDs.insert(outputID);
    }
    Q_EMIT blackOutputIDsChanged(m_blackOutputIDs);
}

bool CueEngine::isActive(const QUuid& cueID) const
{
    if (m_running.contains(cueID) || m_audibleSteps.contains(cueID)) {
        return true;
    }
    // A picture that stays up after its cue has ended still counts.
    for (const auto& [outputID, channel] : m_channels) {
        const CueFrame* frame = channel.content.frame();
        if (frame && frame->cueID == cueID) {
            return true;
        }
    }
    return false;
}

void CueEngine::stopCue(const QUuid& cueID, double fadeOut)
{
    stopAudio(cueID, fadeOut);
    cancel(cueID);
    removeLevel(cueID);
    // The outputs are gathered first and blanked afterwards, because blank() goes through
    // setChannel() and must not alter m_channels during the walk. One cue may show on several
    // outputs.
    std::vector<QUuid> showing;
    for (const auto& [outputID, channel] : m_channels) {
        const CueFrame* frame = channel.content.frame();
        if (frame && frame->cueID == cueID) {
            showing.push_back(outputID);
        }
    }
    for (const QUuid& outputID : showing) {
        blank(outputID, fadeOut);
    }
}

void CueEngine::stopAudio(const QUuid& cueID, double fadeOut)
{
    // The entry marks sound the player has not been told to stop: a second call finds it gone and
    // leaves a running fade alone.
    if (m_audibleSteps.erase(cueID) == 0) {
        return;
    }
    m_soloPausedAudio.erase(cueID);
    m_audio.stop(cueID, fadeOut);
}

void CueEngine::stopEverything(double audioFade)
{
    // The member is empty before the player is called, so code that runs during a stop finds no
    // audible cue.
    const std::map<QUuid, qint64> audible = std::exchange(m_audibleSteps, {});
    for (const auto& [cueID, step] : audible) {
        m_soloPausedAudio.erase(cueID);
        m_audio.stop(cueID, audioFade);
    }
    // m_isPaused still holds the old state here. Moving setPausedFlag(false) above this test would
    // skip the resume.
    if (m_isPaused) {
        m_audio.setPaused(false);
    }
    for (const auto& [cueID, handle] : std::exchange(m_handles, {})) {
        handle.cancel();
    }
    for (const auto& [cueID, handle] : std::exchange(m_pendingHandles, {})) {
        handle.cancel();
    }
    m_pendingStarts.clear();

    if (!m_running.empty()) {
        m_running.clear();
        Q_EMIT runningChanged(m_running);
    }
    // Channels are dropped outright, with no transition, since audioFade shapes only the sound.
    // The map is emptied before the signal, so listeners read the final state.
    if (!m_channels.empty()) {
        m_channels.clear();
        Q_EMIT channelsChanged();
    }
    if (!m_levels.empty()) {
        m_levels.clear();
        Q_EMIT levelsChanged(m_levels);
    }
    setPausedFlag(false);
    m_soloPausedAudio.clear();
    setMissingCueID(std::nullopt);
    setInactiveTargetCueID(std::nullopt);
}

void CueEngine::stopOutput(const QUuid& outputID, double fadeOut)
{
    // cancel() waits until the walk has ended, so m_running does not change under its iterator.
    std::vector<QUuid> dropped;
    for (const auto& [cueID, entry] : m_running) {
        const ShowCue* started = cue(cueID);
        if (started && started->isVisual() && effectiveOutput(*started) == outputID) {
            dropped.push_back(cueID);
        }
    }
    for (const QUuid& cueID : dropped) {
        cancel(cueID);
        removeLevel(cueID);
    }
    // Runs even when no cue was dropped, so a picture that outlived its cue is blanked too.
    blank(outputID, fadeOut);
}

void CueEngine::blank(const QUuid& outputID, double transition)
{
    setChannel(outputID, Channel{OutputContent::blank(takeStep()), transition});
}

} // namespace vorlane

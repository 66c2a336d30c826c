// Live update of the loaded show, and handing changed layers and levels to
// what is on air.

#include "Playback/CueEngine.h"

#include <vector>

namespace vorlane {

void CueEngine::update(CueShow show)
{
    update(std::make_shared<const CueShow>(std::move(show)));
}

void CueEngine::takeOver(CueShowPtr show, const QUuid& owner)
{
    setOwnerID(owner);
    update(std::move(show));
}

void CueEngine::update(CueShowPtr show)
{
    const std::optional<qsizetype> playhead = playheadIndex();
    setShow(std::move(show));

    std::vector<QUuid> deleted;
    for (const auto& [cueID, entry] : m_running) {
        if (!indexOf(cueID)) {
            deleted.push_back(cueID);
        }
    }
    // Their pictures stay; with no timer left they do not end by themselves.
    for (const QUuid& cueID : deleted) {
        stopAudio(cueID, audioStopFade);
        cancel(cueID);
    }
    std::vector<QUuid> orphaned;
    for (const auto& [cueID, progress] : m_pendingStarts) {
        if (!indexOf(cueID)) {
            orphaned.push_back(cueID);
        }
    }
    for (const QUuid& cueID : orphaned) {
        dropPendingStart(cueID);
    }

    refreshVisibleFrames();
    refreshAudio();
    refreshUnknownDurations();

    if (m_playheadID && !indexOf(*m_playheadID)) {
        const bool keepsIndex = playhead && *playhead < static_cast<qsizetype>(m_show->cues.size());
        setPlayheadID(keepsIndex ? std::optional(m_show->cues[static_cast<size_t>(*playhead)].id) : std::nullopt);
    }
}

void CueEngine::refreshVisibleFrames()
{
    std::vector<std::pair<QUuid, CueFrame>> changed;
    for (const auto& [outputID, channel] : m_channels) {
        const CueFrame* frame = channel.content.frame();
        if (!frame) {
            continue;
        }
        const ShowCue* shown = cue(frame->cueID);
        const ShowCue::Media* media = shown ? shown->media() : nullptr;
        // A cue whose medium was exchanged keeps showing the old one until it
        // is started again.
        if (!media || media->item != frame->item) {
            continue;
        }
        CueFrame updated = *frame;
        updated.layers = media->layers;
        updated.playback = playbackSettings(*shown);
        changed.emplace_back(outputID, std::move(updated));
    }
    for (auto& [outputID, frame] : changed) {
        const auto channel = m_channels.find(outputID);
        if (channel == m_channels.end()) {
            continue;
        }
        // Same step and transition: the output applies the change in place.
        setChannel(outputID, Channel{OutputContent::cue(std::move(frame)), channel->second.transition});
    }
}

void CueEngine::refreshAudio()
{
    std::vector<QUuid> audible;
    for (const auto& [cueID, step] : m_audibleSteps) {
        audible.push_back(cueID);
    }
    for (const QUuid& cueID : audible) {
        if (const ShowCue* playing = cue(cueID)) {
            m_audio.update(cueID, playbackSettings(*playing));
        }
    }
}

void CueEngine::refreshUnknownDurations()
{
    std::vector<RunningCue> changed;
    for (const auto& [cueID, entry] : m_running) {
        if (entry.phase != CuePhase::running || entry.progress || !entry.appearedAt) {
            continue;
        }
        const ShowCue* shown = cue(cueID);
        if (!shown || !shown->duration) {
            continue;
        }
        // Measured from the appearance, which every pause has moved; a current
        // pause carries over. No timer: the medium's end report still ends it.
        changed.push_back(entry);
        changed.back().progress = StepProgress{*entry.appearedAt, *shown->duration, entry.pausedAt};
    }
    for (RunningCue& entry : changed) {
        const QUuid cueID = entry.cueID;
        setRunning(cueID, std::move(entry));
    }
}

} // namespace vorlane

// Handing changed layers and levels to what is on air.

#include "Playback/CueEngine.h"

#include <vector>

namespace vorlane {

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

} // namespace vorlane

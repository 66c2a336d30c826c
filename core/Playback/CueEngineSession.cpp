// Taking and restoring the playing state of a session.

#include "Playback/CueEngine.h"

#include "Foundation/Uuid.h"

#include <algorithm>

namespace vorlane {

// Captures what is visible, the playhead and the black state, and brings them back by starting
// cues anew. Positions within cues, waits and loop passes are not recorded, so restored cues begin
// from their start.
SessionSnapshot CueEngine::snapshot(std::optional<QString> projectPath) const
{
    SessionSnapshot result;
    result.projectPath = std::move(projectPath);
    result.visibleCueIDs = visibleCueIDs();
    result.playheadID = m_playheadID;
    result.isBlack = m_isBlack;
    result.blackOutputIDs.assign(m_blackOutputIDs.begin(), m_blackOutputIDs.end());
    // By text, not by QUuid's own order, so that equal sets always write equal JSON.
    std::sort(result.blackOutputIDs.begin(), result.blackOutputIDs.end(),
        [](const QUuid& a, const QUuid& b) { return uuidText(a) < uuidText(b); });
    return result;
}

void CueEngine::restore(const SessionSnapshot& snapshot)
{
    for (const QUuid& cueID : snapshot.visibleCueIDs) {
        start(cueID);
    }
    // Set after the starts, because each of them moves the playhead behind its own chain.
    if (snapshot.playheadID && indexOf(*snapshot.playheadID)) {
        setPlayhead(snapshot.playheadID);
    }
    setBlack(snapshot.isBlack);

    // Made a set again because the snapshot is sorted by text, while the comparison needs both
    // sides in the same order. With A and B black and B and C wanted, A and C are toggled.
    const std::set<QUuid> wanted(snapshot.blackOutputIDs.begin(), snapshot.blackOutputIDs.end());
    std::vector<QUuid> differing;
    std::set_symmetric_difference(m_blackOutputIDs.begin(), m_blackOutputIDs.end(), wanted.begin(), wanted.end(),
        std::back_inserter(differing));
    for (const QUuid& outputID : differing) {
        const bool isOutput = std::any_of(m_show->outputs.begin(), m_show->outputs.end(),
            [&](const OutputDefinition& output) { return output.id == outputID; });
        if (isOutput) {
            toggleBlack(outputID);
        }
    }
}

} // namespace vorlane

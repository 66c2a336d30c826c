/*
 * Hashes cue ids to list indexes once, so that later lookups need no walk through the list; range
 * resolves both bounds of a group through index.
 */
#include "Model/CuePositions.h"

namespace vorlane {

CuePositions::CuePositions(const Project& project)
{
    m_indexes.reserve(static_cast<qsizetype>(project.cues.size()));
    // Backwards, so that the first cue with an id is the one that stays.
    for (std::size_t index = project.cues.size(); index-- > 0;) {
        m_indexes.insert(project.cues[index].id, index);
    }
}

std::optional<std::size_t> CuePositions::index(const QUuid& cueID) const
{
    const auto found = m_indexes.constFind(cueID);
    return found == m_indexes.constEnd() ? std::nullopt : std::optional(*found);
}

std::optional<CueRange> CuePositions::range(const CueGroup& group) const
{
    if (group.isEmpty()) {
        return std::nullopt;
    }
    const auto first = index(group.firstCueID);
    const auto last = index(group.lastCueID);
    // A bound without a cue, or bounds in reverse order, give no range, so callers can count from
    // first up to last.
    if (!first || !last || *last < *first) {
        return std::nullopt;
    }
    return CueRange{*first, *last};
}

} // namespace vorlane

/*
 * Answers lookups on a compiled show without changing it. The kind tests of a cue all go through
 * item(), so a missing or control cue, which has no medium, is neither visual nor audio. Cues,
 * groups and outputs are found by linear search, and the segment queries fall back to a default
 * when the output is unknown.
 */
#include "Playback/CueShow.h"

#include <algorithm>

namespace vorlane {

const PlayableMedium* ShowCue::item() const
{
    const Media* content = media();
    return content ? &*content->item : nullptr;
}

bool ShowCue::isVisual() const
{
    const PlayableMedium* medium = item();
    return medium && medium->medium.kind != Medium::Kind::audio;
}

bool ShowCue::hasKind(Medium::Kind kind) const
{
    const PlayableMedium* medium = item();
    return medium && medium->medium.kind == kind;
}

std::optional<qsizetype> CueShow::index(const QUuid& cueID) const
{
    const auto found = std::find_if(cues.begin(), cues.end(), [&](const ShowCue& cue) { return cue.id == cueID; });
    if (found == cues.end()) {
        return std::nullopt;
    }
    return found - cues.begin();
}

const ShowGroup* CueShow::group(qsizetype index) const
{
    // Groups may overlap and the first match wins: with ranges 0 to 4 and 3 to 6, index 3 yields
    // the first group. Both ends count as inside.
    const auto found =
        std::find_if(groups.begin(), groups.end(), [&](const ShowGroup& group) { return group.range.contains(index); });
    return found != groups.end() ? &*found : nullptr;
}

const OutputDefinition* CueShow::output(const QUuid& outputID) const
{
    const auto found = std::find_if(
        outputs.begin(), outputs.end(), [&](const OutputDefinition& output) { return output.id == outputID; });
    return found != outputs.end() ? &*found : nullptr;
}

OutputSegment CueShow::primarySegment(const QUuid& outputID) const
{
    if (const OutputDefinition* known = output(outputID)) {
        return known->primarySegment();
    }
    OutputSegment segment;
    segment.id = outputID;
    return segment;
}

std::vector<OutputSegment> CueShow::segments(const QUuid& outputID) const
{
    if (const OutputDefinition* known = output(outputID)) {
        return known->displaySegments();
    }
    return {primarySegment(outputID)};
}

} // namespace vorlane

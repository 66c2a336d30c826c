// Turning drags and drops on the timeline into waits, follow actions and list
// order.

#include "Model/Project.h"

#include "Model/CuePositions.h"
#include "Playback/ShowTimeline.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// A block of the cue list by its first cue's index, and when it started.
struct Anchor {
    std::size_t firstIndex = 0;
    double start = 0.0;
};

// The block that was started last at or before the time; of blocks started
// at the same moment the one earlier in the list.
std::optional<Anchor> timelineAnchor(const Project& project, double time, const ShowTimeline& timeline)
{
    QHash<QUuid, double> firstStarts;
    for (auto bar = timeline.bars.rbegin(); bar != timeline.bars.rend(); ++bar) {
        firstStarts.insert(bar->cueID, bar->start); // backwards: the first bar stays
    }
    std::optional<Anchor> anchor;
    const auto consider = [&](std::size_t first, std::size_t last) {
        std::optional<double> start;
        for (std::size_t index = first; index <= last; ++index) {
            const auto found = firstStarts.constFind(project.cues[index].id);
            if (found != firstStarts.constEnd()) {
                start = start ? std::min(*start, *found) : *found;
            }
        }
        if (!start || time < *start) {
            return;
        }
        if (!anchor || *start > anchor->start || (*start == anchor->start && first < anchor->firstIndex)) {
            anchor = Anchor{first, *start};
        }
    };
    const CuePositions positions(project);
    std::vector<bool> inGroup(project.cues.size(), false);
    for (const CueGroup& group : project.groups) {
        if (const auto range = positions.range(group)) {
            consider(range->first, range->last);
            std::fill(inGroup.begin() + static_cast<std::ptrdiff_t>(range->first),
                inGroup.begin() + static_cast<std::ptrdiff_t>(range->last) + 1, true);
        }
    }
    for (std::size_t index = 0; index < project.cues.size(); ++index) {
        if (!inGroup[index]) {
            consider(index, index);
        }
    }
    return anchor;
}

// When the cue at the index would be started if its predecessor, outside
// groups like itself, started it together with itself instead of on its end.
std::optional<double> joinStart(const Project& project, std::size_t index, const ShowTimeline& timeline)
{
    if (index == 0) {
        return std::nullopt;
    }
    const Cue& previous = project.cues[index - 1];
    if (previous.followAction != FollowAction::followOnEnd || project.groupContaining(previous.id)
        || project.groupContaining(project.cues[index].id)) {
        return std::nullopt;
    }
    const TimelineBar* bar = timeline.bar(previous.id);
    if (!bar) {
        return std::nullopt;
    }
    return bar->start + previous.postWait;
}

// The link that replaces two links of a chain when the cue between them
// leaves: a hold on either side stops the chain, two starts together stay
// together, anything else waits for the end.
FollowAction combined(FollowAction before, FollowAction after)
{
    if (before == FollowAction::hold || after == FollowAction::hold) {
        return FollowAction::hold;
    }
    if (before == FollowAction::continueWithNext && after == FollowAction::continueWithNext) {
        return FollowAction::continueWithNext;
    }
    return FollowAction::followOnEnd;
}

// Moves the cue in front of the reference cue, which it then starts at once,
// and closes the gap it leaves in its old chain.
void placeParallel(Project& project, const QUuid& movingID, const QUuid& referenceID, double wait)
{
    const auto index = project.cueIndex(movingID);
    const auto reference = project.cueIndex(referenceID);
    if (!index || !reference) {
        return;
    }
    if (*index > 0) {
        Cue& previous = project.cues[*index - 1];
        previous.followAction = combined(previous.followAction, project.cues[*index].followAction);
    }
    project.moveCues({movingID}, static_cast<std::ptrdiff_t>(*reference));
    Cue& moved = project.cues[*project.cueIndex(movingID)];
    moved.followAction = FollowAction::continueWithNext;
    moved.postWait = 0.0;
    moved.wait = wait;
}

} // namespace

std::optional<double> Project::moveInTimeline(const QUuid& cueID, double appearAt, const ShowTimeline& timeline)
{
    const auto index = cueIndex(cueID);
    const TimelineBar* bar = timeline.bar(cueID);
    // A wait that is not finite could never be written to the project file.
    if (!index || !bar || !std::isfinite(appearAt)) {
        return std::nullopt;
    }
    const double time = std::max(appearAt, 0.0);
    if (time >= bar->start) {
        cues[*index].wait = time - bar->start;
        return time;
    }
    if (const auto reference = parallelReference(cueID, time, timeline)) {
        placeParallel(*this, cueID, reference->cueID, time - reference->start);
        return time;
    }
    if (const auto joined = joinStart(*this, *index, timeline); joined && *joined <= time) {
        cues[*index - 1].followAction = FollowAction::continueWithNext;
        cues[*index].wait = time - *joined;
        return time;
    }
    cues[*index].wait = 0.0;
    return bar->start;
}

std::optional<TimelineReference> Project::parallelReference(
    const QUuid& cueID, double appearAt, const ShowTimeline& timeline) const
{
    const TimelineBar* bar = timeline.bar(cueID);
    if (!bar || !bar->lane.isAudio() || !(appearAt < bar->start) || groupContaining(cueID)) {
        return std::nullopt;
    }
    const auto anchor = timelineAnchor(*this, std::max(appearAt, 0.0), timeline);
    if (!anchor) {
        return std::nullopt;
    }
    return TimelineReference{cues[anchor->firstIndex].id, anchor->start};
}

bool Project::accepts(const QUuid& mediumID, const TimelineLane& lane) const
{
    const Medium* dropped = medium(mediumID);
    if (!dropped) {
        return false;
    }
    const bool isSound = dropped->kind == Medium::Kind::audio;
    if (lane.isAudio()) {
        return isSound;
    }
    return !isSound && output(*lane.outputID());
}

std::vector<QUuid> Project::insertCuesInTimeline(const std::vector<QUuid>& mediumIDs, double time,
    const TimelineLane& lane, const ShowTimeline& timeline, const MediaLengthLookup& mediaLength)
{
    std::vector<QUuid> accepted;
    std::copy_if(mediumIDs.begin(), mediumIDs.end(), std::back_inserter(accepted),
        [&](const QUuid& id) { return accepts(id, lane); });
    if (accepted.empty() || !std::isfinite(time)) {
        return {};
    }
    const double at = std::max(time, 0.0);
    const auto anchor = timelineAnchor(*this, at, timeline);
    const std::size_t index = anchor ? anchor->firstIndex : cues.size();
    const std::vector<QUuid> made = insertCues(accepted, static_cast<std::ptrdiff_t>(index));
    if (made.empty()) {
        return made;
    }
    // Started together at the anchor's moment, each comes up when the one
    // before it ends.
    double offset = at - (anchor ? anchor->start : 0.0);
    for (std::size_t k = 0; k < made.size(); ++k) {
        Cue& cue = cues[index + k];
        if (const auto outputID = lane.outputID()) {
            cue.outputID = *outputID;
        }
        cue.wait = offset;
        cue.followAction = FollowAction::continueWithNext;
        offset += duration(cue, mediaLength ? mediaLength(cue) : std::nullopt).value_or(0.0);
    }
    // Appended at the end there is no block that the last cue must still start.
    if (!anchor) {
        cues[index + made.size() - 1].followAction = FollowAction::hold;
    }
    return made;
}

} // namespace vorlane

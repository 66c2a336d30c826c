// The edits and questions of loop groups.

#include "Model/Project.h"

#include "Foundation/Tr.h"
#include "Model/CuePositions.h"

#include <algorithm>
#include <limits>

namespace vorlane {

namespace {

// The indexes lo…hi of a selection that can become a group: one unbroken run
// of the list that holds every group it touches whole.
std::optional<CueRange> groupBounds(const Project& project, const QSet<QUuid>& cueIDs)
{
    std::optional<std::size_t> lo;
    std::size_t hi = 0;
    std::size_t count = 0;
    for (std::size_t index = 0; index < project.cues.size(); ++index) {
        // Ids that match no cue are ignored, so a selection made only of unknown ids counts as
        // empty and gives no bounds.
        if (cueIDs.contains(project.cues[index].id)) {
            if (!lo) {
                lo = index;
            }
            hi = index;
            ++count;
        }
    }
    // Gaps show up as a count smaller than the span: cues 2 and 4 selected give lo 2, hi 4, count
    // 2, but the span is 3, so no group can form. The same line catches an empty selection, where
    // lo was never set.
    if (!lo || count != hi - *lo + 1) {
        return std::nullopt;
    }
    const CueRange bounds{*lo, hi};
    const CuePositions positions(project);
    for (const CueGroup& group : project.groups) {
        const auto range = positions.range(group);
        // A group may lie wholly inside the bounds, but one that sticks out at either end blocks
        // the selection. With bounds 2…5, a group over 3…4 passes and one over 4…6 is refused. A
        // group without a range cannot block.
        if (range && range->overlaps(bounds) && (range->first < bounds.first || range->last > bounds.last)) {
            return std::nullopt;
        }
    }
    return bounds;
}

} // namespace

QHash<QUuid, QUuid> Project::groupMembership() const
{
    QHash<QUuid, QUuid> membership;
    const CuePositions positions(*this);
    for (const CueGroup& group : groups) {
        // A group whose range cannot be resolved contributes nothing, so its cues stay out of the
        // map. If two groups covered one cue, the later group in the list would win, because
        // insert replaces the earlier entry.
        if (const auto range = positions.range(group)) {
            for (std::size_t index = range->first; index <= range->last; ++index) {
                membership.insert(cues[index].id, group.id);
            }
        }
    }
    return membership;
}

bool Project::canFormGroup(const QSet<QUuid>& cueIDs) const
{
    return groupBounds(*this, cueIDs).has_value();
}

std::vector<Cue> Project::members(const CueGroup& group) const
{
    const auto range = cueRange(group);
    if (!range) {
        return {};
    }
    // The range includes its last index while an end iterator is exclusive, hence the + 1. The
    // result holds copies, so changing them leaves the project's cues untouched.
    return std::vector<Cue>(cues.begin() + static_cast<std::ptrdiff_t>(range->first),
        cues.begin() + static_cast<std::ptrdiff_t>(range->last) + 1);
}

// Adds up wait and own duration of each member. A group without a range lasts 0, but a single
// member of unknown duration makes the whole sum unknown rather than too short. Members with waits
// 1 and 0 and durations 5 and 3 give 9.
std::optional<double> Project::duration(const CueGroup& group, const MediaLengthLookup& mediaLength) const
{
    const auto range = cueRange(group);
    if (!range) {
        return 0.0;
    }
    double total = 0.0;
    for (std::size_t index = range->first; index <= range->last; ++index) {
        const Cue& member = cues[index];
        // An empty lookup function is allowed and means that no media length is known; calling it
        // unchecked would throw.
        const auto own = duration(member, mediaLength ? mediaLength(member) : std::nullopt);
        if (!own) {
            return std::nullopt;
        }
        total += member.wait + *own;
    }
    return total;
}

bool Project::followActionIsSetByGroup(const Cue& cue) const
{
    const CueGroup* group = groupContaining(cue.id);
    if (!group) {
        return false;
    }
    // True for each member but the last: in a group over cues 2…4 the answer is true for 2 and 3
    // and false for 4.
    return cueIndex(cue.id) != cueRange(*group)->last;
}

bool Project::postWaitApplies(const Cue& cue) const
{
    // A cue inside a group is excluded whatever its position there, so this also holds for the
    // last member, unlike followActionIsSetByGroup.
    return cue.followAction == FollowAction::continueWithNext && !groupContaining(cue.id);
}

std::optional<QUuid> Project::formGroup(const QSet<QUuid>& cueIDs)
{
    const auto bounds = groupBounds(*this, cueIDs);
    if (!bounds) {
        return std::nullopt;
    }
    const CuePositions positions(*this);
    // Testing only the first index is enough, because groupBounds has already refused groups that
    // overlap the selection in part: whichever starts inside also ends inside. Groups without a
    // range are kept.
    std::erase_if(groups, [&](const CueGroup& group) {
        const auto range = positions.range(group);
        return range && bounds->contains(range->first);
    });
    // Counted after the absorbed groups are gone, so names may repeat.
    const QString name = vtr("Gruppe %1").arg(static_cast<qint64>(groups.size()) + 1);
    const QUuid id = QUuid::createUuid();
    // The group stores only its first and last cue, so its members follow from the order of the
    // cue list. The new entry goes to the end and is then sorted into place.
    groups.push_back(CueGroup{id, name, cues[bounds->first].id, cues[bounds->last].id});
    sortGroupsByPosition();
    return id;
}

// The ids may be those of groups or of cues: a group goes when it is named itself or when one of
// its members is. The cues stay in the list.
void Project::dissolveGroups(const QSet<QUuid>& ids)
{
    const CuePositions positions(*this);
    std::erase_if(groups, [&](const CueGroup& group) {
        if (ids.contains(group.id)) {
            return true;
        }
        const auto range = positions.range(group);
        if (!range) {
            return false;
        }
        for (std::size_t index = range->first; index <= range->last; ++index) {
            if (ids.contains(cues[index].id)) {
                return true;
            }
        }
        return false;
    });
}

void Project::setOutput(const std::optional<QUuid>& outputID, const QUuid& groupID)
{
    const auto group = std::find_if(groups.begin(), groups.end(), [&](const CueGroup& g) { return g.id == groupID; });
    if (group == groups.end()) {
        return;
    }
    // The member ids are gathered first so that the output is changed by the same apply that takes
    // a set of cue ids. An unknown group id changes nothing.
    QSet<QUuid> memberIDs;
    for (const Cue& member : members(*group)) {
        memberIDs.insert(member.id);
    }
    apply(CueEdit{CueEdit::Output{outputID}}, memberIDs);
}

void Project::sortGroupsByPosition()
{
    // The sort keys are worked out before sorting, so the comparison never looks at groups while
    // they are being moved. Groups without a range get the largest key and end up last, and the
    // stable sort keeps equal keys in their previous order.
    const CuePositions positions(*this);
    QHash<QUuid, std::size_t> keys;
    for (const CueGroup& group : groups) {
        // Two groups under one id (a hand-edited file) both sort by the first.
        if (!keys.contains(group.id)) {
            const auto range = positions.range(group);
            keys.insert(group.id, range ? range->first : std::numeric_limits<std::size_t>::max());
        }
    }
    std::stable_sort(groups.begin(), groups.end(),
        [&](const CueGroup& a, const CueGroup& b) { return keys.value(a.id) < keys.value(b.id); });
}

} // namespace vorlane

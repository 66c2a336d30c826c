/*
 * Flattens the cue list and its groups into display rows and maps row-level input back to cues.
 * listRows puts a header before a group's first cue and a bracket on each grouped cue it shows,
 * cueIDs turns selected row ids into cue ids, and dropTarget turns a gap between rows into a cue
 * offset and a group to join. Rows hold copies of cues and groups, but dropTarget looks offsets up
 * in the project's current list, so the rows passed in should match that list.
 */
#include "Model/CueListRow.h"

#include "Model/CuePositions.h"
#include "Model/Project.h"

#include <algorithm>
#include <limits>

namespace vorlane {

QUuid GroupBracket::groupID() const
{
    return std::visit([](const auto& mark) { return mark.groupID; }, bracket);
}

QUuid CueListRow::id() const
{
    if (const auto* header = std::get_if<Group>(&row)) {
        return header->group.id;
    }
    return std::get<Cue>(row).cue.id;
}

std::vector<CueListRow> Project::listRows() const
{
    // For each cue the first group, in group order, whose range holds it.
    constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> owner(cues.size(), none);
    std::vector<std::optional<CueRange>> ranges;
    const CuePositions positions(*this);
    for (const CueGroup& group : groups) {
        ranges.push_back(positions.range(group));
    }
    // Groups are painted from last to first, so the earliest group wins where ranges overlap: with
    // group 0 on cues 2 to 4 and group 1 on cues 3 to 6, cues 3 and 4 end up with group 0. Testing
    // before decrementing lets the unsigned counter handle index 0 and then stop.
    for (std::size_t g = groups.size(); g-- > 0;) {
        if (const auto& range = ranges[g]) {
            std::fill(owner.begin() + static_cast<std::ptrdiff_t>(range->first),
                owner.begin() + static_cast<std::ptrdiff_t>(range->last) + 1, g);
        }
    }

    std::vector<CueListRow> rows;
    rows.reserve(cues.size() + groups.size());
    for (std::size_t index = 0; index < cues.size(); ++index) {
        if (owner[index] == none) {
            rows.push_back({CueListRow::Cue{cues[index], std::nullopt}});
            continue;
        }
        const CueGroup& group = groups[owner[index]];
        // Safe to dereference because only groups with a range were painted into owner.
        const CueRange& range = *ranges[owner[index]];
        if (index == range.first) {
            rows.push_back({CueListRow::Group{group}});
        }
        if (!group.isCollapsed) {
            // In a one-cue group the same index is first and last, so its header is followed
            // directly by a Last bracket.
            const GroupBracket bracket = index == range.last ? GroupBracket{GroupBracket::Last{group.id}}
                                                             : GroupBracket{GroupBracket::Member{group.id}};
            rows.push_back({CueListRow::Cue{cues[index], bracket}});
        }
    }
    return rows;
}

QSet<QUuid> Project::cueIDs(const QSet<QUuid>& selection) const
{
    QSet<QUuid> result;
    for (const Cue& cue : cues) {
        if (selection.contains(cue.id)) {
            result.insert(cue.id);
        }
    }
    const CuePositions positions(*this);
    for (const CueGroup& group : groups) {
        if (!selection.contains(group.id)) {
            continue;
        }
        // Collapsing plays no part here: a selected header brings in the group's hidden cues too.
        // A cue selected both by itself and through its group is stored once, as the result is a
        // set.
        if (const auto range = positions.range(group)) {
            for (std::size_t index = range->first; index <= range->last; ++index) {
                result.insert(cues[index].id);
            }
        }
    }
    return result;
}

// The row below the gap decides the offset and the row above decides the group. With rows header
// G, A, B (last of G), C and before = 3, the offset is that of C, and G is joined only if the
// moving cues are all its own. With before = 0 there is no row above, so no group is joined.
CueDropTarget Project::dropTarget(
    const std::vector<CueListRow>& rows, std::ptrdiff_t before, const QSet<QUuid>& moving) const
{
    const auto rowAt = [&](std::ptrdiff_t index) -> const CueListRow* {
        return index >= 0 && index < static_cast<std::ptrdiff_t>(rows.size()) ? &rows[static_cast<std::size_t>(index)]
                                                                                : nullptr;
    };
    const auto end = static_cast<std::ptrdiff_t>(cues.size());

    CueDropTarget target{end, std::nullopt};
    if (const CueListRow* below = rowAt(before)) {
        if (const auto* header = std::get_if<CueListRow::Group>(&below->row)) {
            const auto range = cueRange(header->group);
            target.offset = range ? static_cast<std::ptrdiff_t>(range->first) : end;
        } else {
            const auto index = cueIndex(below->id());
            target.offset = index ? static_cast<std::ptrdiff_t>(*index) : end;
        }
    }

    const CueListRow* above = rowAt(before - 1);
    if (!above) {
        return target;
    }
    if (const auto* header = std::get_if<CueListRow::Group>(&above->row)) {
        // Below a collapsed header the drop lands after the group, outside it.
        if (!header->group.isCollapsed) {
            target.groupID = header->group.id;
        }
        return target;
    }
    const auto& bracket = std::get<CueListRow::Cue>(above->row).bracket;
    if (!bracket) {
        return target;
    }
    if (!bracket->isLast()) {
        target.groupID = bracket->groupID();
        return target;
    }
    // Below a group's last cue only the group's own cues stay inside it.
    const QHash<QUuid, QUuid> membership = groupMembership();
    // all_of is true for an empty set, so the explicit test keeps a drop with no moving cues
    // outside the group.
    const bool ownCues = !moving.isEmpty() && std::all_of(moving.begin(), moving.end(), [&](const QUuid& id) {
        const auto entry = membership.constFind(id);
        return entry != membership.constEnd() && *entry == bracket->groupID();
    });
    if (ownCues) {
        target.groupID = bracket->groupID();
    }
    return target;
}

} // namespace vorlane

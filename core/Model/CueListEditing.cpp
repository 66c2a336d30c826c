// Inserting and moving cues while keeping the loop groups around their cues.

#include "Model/Project.h"

#include "Foundation/MoveElements.h"

#include <algorithm>
#include <limits>
#include <set>

namespace vorlane {

namespace {

std::size_t clampedIndex(std::ptrdiff_t index, std::size_t count)
{
    if (index <= 0) {
        return 0;
    }
    return std::min(static_cast<std::size_t>(index), count);
}

// The number after base, step places on. Beyond the top of the range the
// numbers stay at the largest integer instead of wrapping into negatives.
QString cueNumber(qint64 base, qint64 step)
{
    qint64 number = 0;
    if (__builtin_add_overflow(base, step, &number)) {
        number = std::numeric_limits<qint64>::max();
    }
    return QString::number(number);
}

// The name without its extension: the last dot of the last path component and
// what follows it. A dot that opens the component (".hidden") starts no
// extension, and neither does one in an earlier component ("v1.0/Intro") or
// in "..".
QString withoutExtension(const QString& name)
{
    const qsizetype componentStart = name.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= componentStart || QStringView(name).sliced(componentStart) == u"..") {
        return name;
    }
    return name.left(dot);
}

} // namespace

std::vector<QUuid> Project::insertCues(
    const std::vector<QUuid>& mediumIDs, std::ptrdiff_t index, const std::optional<QUuid>& joining)
{
    const qint64 base = highestCueNumber();
    const std::optional<QUuid> firstOutput
        = outputs.empty() ? std::nullopt : std::optional<QUuid>(outputs.front().id);
    std::vector<Cue> made;
    for (const QUuid& mediumID : mediumIDs) {
        const Medium* shown = medium(mediumID);
        if (!shown) {
            continue;
        }
        const bool isSound = shown->kind == Medium::Kind::audio;
        Cue cue(QUuid::createUuid(), cueNumber(base, static_cast<qint64>(made.size()) + 1), mediumID,
            isSound ? std::nullopt : firstOutput);
        cue.name = withoutExtension(shown->displayName);
        made.push_back(std::move(cue));
    }
    QHash<QUuid, QUuid> membership = groupMembership();
    std::vector<QUuid> ids;
    for (const Cue& cue : made) {
        ids.push_back(cue.id);
        if (joining) {
            membership.insert(cue.id, *joining);
        }
    }
    const auto position = cues.begin() + static_cast<std::ptrdiff_t>(clampedIndex(index, cues.size()));
    cues.insert(position, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    rebuildGroups(membership);
    return ids;
}

QUuid Project::insertActionCue(const CueAction& action, std::ptrdiff_t index, const std::optional<QUuid>& joining)
{
    Cue cue(QUuid::createUuid(), nextCueNumber(), std::nullopt, std::nullopt);
    cue.action = action;
    QHash<QUuid, QUuid> membership = groupMembership();
    if (joining) {
        membership.insert(cue.id, *joining);
    }
    const QUuid id = cue.id;
    cues.insert(cues.begin() + static_cast<std::ptrdiff_t>(clampedIndex(index, cues.size())), std::move(cue));
    rebuildGroups(membership);
    return id;
}

void Project::moveCues(const QSet<QUuid>& cueIDs, std::ptrdiff_t offset, const std::optional<QUuid>& joining)
{
    QHash<QUuid, QUuid> membership = groupMembership();

    // A group all of whose members move goes with them as a whole.
    QHash<QUuid, qsizetype> staying;
    for (auto entry = membership.constBegin(); entry != membership.constEnd(); ++entry) {
        qsizetype& count = staying[entry.value()];
        if (!cueIDs.contains(entry.key())) {
            ++count;
        }
    }
    for (const QUuid& id : cueIDs) {
        if (joining) {
            membership.insert(id, *joining);
        } else if (const auto entry = membership.constFind(id);
                   entry != membership.constEnd() && staying.value(*entry) > 0) {
            membership.erase(entry);
        }
    }

    std::set<std::size_t> indexes;
    for (std::size_t index = 0; index < cues.size(); ++index) {
        if (cueIDs.contains(cues[index].id)) {
            indexes.insert(index);
        }
    }
    moveElements(cues, indexes, clampedIndex(offset, cues.size()));
    rebuildGroups(membership);
}

void Project::rebuildGroups(const QHash<QUuid, QUuid>& membership)
{
    QHash<QUuid, CueRange> bounds;
    for (std::size_t index = 0; index < cues.size(); ++index) {
        const auto entry = membership.constFind(cues[index].id);
        if (entry == membership.constEnd()) {
            continue;
        }
        const auto known = bounds.find(*entry);
        if (known == bounds.end()) {
            bounds.insert(*entry, CueRange{index, index});
        } else {
            known->last = index;
        }
    }
    std::erase_if(groups, [&](const CueGroup& group) { return !bounds.contains(group.id); });
    for (CueGroup& group : groups) {
        const CueRange range = bounds.value(group.id);
        group.firstCueID = cues[range.first].id;
        group.lastCueID = cues[range.last].id;
    }
    sortGroupsByPosition();
}

} // namespace vorlane

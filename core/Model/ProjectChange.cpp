#include "Model/ProjectChange.h"

#include "Foundation/Tr.h"
#include "Model/Project.h"

#include <QHash>

#include <algorithm>

#include <vector>

namespace vorlane {

namespace {

template <class Item>
QSet<QUuid> idsOf(const std::vector<Item>& items)
{
    QSet<QUuid> ids;
    ids.reserve(static_cast<qsizetype>(items.size()));
    for (const Item& item : items) {
        ids.insert(item.id);
    }
    return ids;
}

// Whether some id of `of` is missing from `in`.
bool lacksAny(const QSet<QUuid>& in, const QSet<QUuid>& of)
{
    for (const QUuid& id : of) {
        if (!in.contains(id)) {
            return true;
        }
    }
    return false;
}

template <class Item>
bool sameIDOrder(const std::vector<Item>& a, const std::vector<Item>& b)
{
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(), [](const Item& x, const Item& y) { return x.id == y.id; });
}

// The ids of the new items that the old list does not hold with an equal value.
template <class Item>
QSet<QUuid> changedIDs(const std::vector<Item>& before, const std::vector<Item>& after)
{
    QHash<QUuid, const Item*> old;
    old.reserve(static_cast<qsizetype>(before.size()));
    for (auto item = before.rbegin(); item != before.rend(); ++item) {
        old.insert(item->id, &*item); // backwards: the first item with an id stays
    }
    QSet<QUuid> changed;
    for (const Item& item : after) {
        const Item* previous = old.value(item.id);
        if (!previous || !(*previous == item)) {
            changed.insert(item.id);
        }
    }
    return changed;
}

struct IDChange {
    bool sameOrder = true;
    bool removed = false;
    bool added = false;
};

// Whether two lists hold the same ids in the same order, and if not, whether
// ids were removed or added; equal lists need no tables.
template <class Item>
IDChange idChange(const std::vector<Item>& before, const std::vector<Item>& after)
{
    if (sameIDOrder(before, after)) {
        return {};
    }
    const QSet<QUuid> old = idsOf(before);
    const QSet<QUuid> now = idsOf(after);
    return {false, lacksAny(now, old), lacksAny(old, now)};
}

} // namespace

std::optional<ProjectChange> ProjectChange::between(const Project& from, const Project& to)
{
    // Equal projects, and those that differ only in their schema version, fall
    // through every rule to none; comparing them whole first would compare
    // each list twice.
    const IDChange media = idChange(from.media, to.media);
    if (media.removed) {
        return ProjectChange{Kind::removeMedia, {}};
    }
    if (media.added) {
        return ProjectChange{Kind::addMedia, {}};
    }
    const IDChange cues = idChange(from.cues, to.cues);
    if (cues.removed) {
        return ProjectChange{Kind::removeCues, {}};
    }
    if (to.cues.size() > from.cues.size()) {
        return ProjectChange{Kind::addCues, {}};
    }
    if (!cues.sameOrder) {
        return ProjectChange{Kind::moveCues, {}};
    }
    const IDChange groups = idChange(from.groups, to.groups);
    if (groups.added) {
        return ProjectChange{Kind::formGroup, {}};
    }
    if (groups.removed) {
        return ProjectChange{Kind::dissolveGroup, {}};
    }
    if (from.cues != to.cues) {
        return ProjectChange{Kind::editCues, changedIDs(from.cues, to.cues)};
    }
    if (from.groups != to.groups) {
        return ProjectChange{Kind::editGroups, changedIDs(from.groups, to.groups)};
    }
    if (from.outputs != to.outputs) {
        return ProjectChange{Kind::editOutputs, {}};
    }
    if (!media.sameOrder) {
        return ProjectChange{Kind::reorderMedia, {}};
    }
    if (from.media != to.media) {
        return ProjectChange{Kind::editMedia, changedIDs(from.media, to.media)};
    }
    return std::nullopt;
}

QString ProjectChange::name() const
{
    switch (kind) {
    case Kind::addMedia:
        return vtr("Medien hinzufügen");
    case Kind::removeMedia:
        return vtr("Medien entfernen");
    case Kind::reorderMedia:
        return vtr("Medien sortieren");
    case Kind::editMedia:
        return vtr("Medium bearbeiten");
    case Kind::addCues:
        return vtr("Cues hinzufügen");
    case Kind::removeCues:
        return vtr("Cues löschen");
    case Kind::moveCues:
        return vtr("Cues verschieben");
    case Kind::editCues:
        return vtr("Cue bearbeiten");
    case Kind::formGroup:
        return vtr("Gruppe bilden");
    case Kind::dissolveGroup:
        return vtr("Gruppe auflösen");
    case Kind::editGroups:
        return vtr("Gruppe bearbeiten");
    case Kind::editOutputs:
        return vtr("Ausgänge bearbeiten");
    }
    return {};
}

bool ProjectChange::isCoalescable() const
{
    return kind == Kind::editMedia || kind == Kind::editCues || kind == Kind::editGroups
        || kind == Kind::editOutputs;
}

} // namespace vorlane

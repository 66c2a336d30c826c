#pragma once

#include "Foundation/RawEnum.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

namespace vorlane {

struct Project;

// What one edit did to a project, as the undo history names and merges it.
struct ProjectChange {
    enum class Kind {
        addMedia,
        removeMedia,
        reorderMedia,
        editMedia,
        addCues,
        removeCues,
        moveCues,
        editCues,
        formGroup,
        dissolveGroup,
        editGroups,
        editOutputs,
    };

    Kind kind = Kind::editCues;
    // The media, cues or groups whose value changed, for the three item edits;
    // empty for every other kind, output edits included.
    QSet<QUuid> scope;

    // The change from one project to the next, or none when nothing but the
    // schema version differs. Linear in the number of items: equal lists are
    // recognised first, the rest goes through id tables.
    static std::optional<ProjectChange> between(const Project& from, const Project& to);

    // The undo step's German name, such as "Cue bearbeiten".
    QString name() const;
    // Two changes of this kind may share an undo step.
    bool isCoalescable() const;

    friend bool operator==(const ProjectChange&, const ProjectChange&) = default;
};

inline constexpr RawName<ProjectChange::Kind> projectChangeKindNames[] = {
    {ProjectChange::Kind::addMedia, "addMedia"},
    {ProjectChange::Kind::removeMedia, "removeMedia"},
    {ProjectChange::Kind::reorderMedia, "reorderMedia"},
    {ProjectChange::Kind::editMedia, "editMedia"},
    {ProjectChange::Kind::addCues, "addCues"},
    {ProjectChange::Kind::removeCues, "removeCues"},
    {ProjectChange::Kind::moveCues, "moveCues"},
    {ProjectChange::Kind::editCues, "editCues"},
    {ProjectChange::Kind::formGroup, "formGroup"},
    {ProjectChange::Kind::dissolveGroup, "dissolveGroup"},
    {ProjectChange::Kind::editGroups, "editGroups"},
    {ProjectChange::Kind::editOutputs, "editOutputs"},
};
constexpr std::span<const RawName<ProjectChange::Kind>> rawNames(ProjectChange::Kind)
{
    return projectChangeKindNames;
}

} // namespace vorlane

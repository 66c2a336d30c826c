#include "Features/Inspector/InspectorContext.h"

#include "Playback/MediaLengths.h"

#include <QHash>

namespace vorlane {

namespace {

MediaLengthLookup inspectorLengthLookup(
    const ProjectDocument& document, const std::optional<QString>& package, MediaLengths* lengths)
{
    if (!lengths) {
        return {};
    }
    return [&document, package, lengths](const Cue& cue) { return mediaLength(cue, document, package, *lengths); };
}

} // namespace

InspectorSelection inspectorSelection(const Project& project, const QSet<QUuid>& selection)
{
    InspectorSelection result;
    if (selection.isEmpty()) {
        return result;
    }
    QSet<QUuid> ids = project.cueIDs(selection);
    if (ids.isEmpty()) {
        return result;
    }
    QHash<QUuid, Medium::Kind> kinds;
    kinds.reserve(qsizetype(project.media.size()));
    // The first medium with an id counts, as in every lookup of the project.
    for (auto medium = project.media.rbegin(); medium != project.media.rend(); ++medium) {
        kinds.insert(medium->id, medium->kind);
    }
    result.cueIDs.reserve(std::size_t(ids.size()));
    result.kinds.reserve(std::size_t(ids.size()));
    for (const Cue& cue : project.cues) {
        // Taken out once found: two cues with one id (a damaged file) stand
        // for one selected cue, the first.
        if (!ids.remove(cue.id)) {
            continue;
        }
        result.cueIDs.push_back(cue.id);
        const auto kind = cue.mediumID ? kinds.constFind(*cue.mediumID) : kinds.constEnd();
        result.kinds.push_back(kind != kinds.constEnd() ? std::optional(*kind) : std::nullopt);
    }
    return result;
}

QSet<QUuid> inspectorEditTargets(const CueEdit& edit, const InspectorSelection& selection)
{
    if (selection.isEmpty()) {
        return {};
    }
    if (!edit.appliesToSelection()) {
        return {selection.primary()};
    }
    return QSet<QUuid>(selection.cueIDs.begin(), selection.cueIDs.end());
}

void applyInspectorEdit(const ProjectDocument& document, const std::function<void(Project)>& write,
    const CueEdit& edit, const InspectorSelection& selection, const std::optional<QString>& package,
    MediaLengths* lengths)
{
    const QSet<QUuid> targets = inspectorEditTargets(edit, selection);
    if (targets.isEmpty()) {
        return;
    }
    Project changed = document.project;
    // The lengths are read from the document as it was before the edit: the
    // media do not change with a cue edit.
    changed.apply(edit, targets, inspectorLengthLookup(document, package, lengths));
    write(std::move(changed));
}

CueRowModel inspectorRowModel(
    const ProjectDocument& document, const QUuid& cueID, const std::optional<QString>& package, MediaLengths* lengths)
{
    const Cue* cue = document.project.cue(cueID);
    if (!cue) {
        return CueRowModel{Cue(cueID, QString(), std::nullopt, std::nullopt)};
    }
    return makeCueRowModel(document.project, *cue, std::nullopt, inspectorLengthLookup(document, package, lengths));
}

} // namespace vorlane

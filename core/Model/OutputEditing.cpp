// The edits of a project's output list.

#include "Model/Project.h"

#include "Foundation/Tr.h"

#include <QSet>

#include <algorithm>

namespace vorlane {

QUuid Project::addOutput()
{
    QSet<QString> names;
    for (const OutputDefinition& output : outputs) {
        names.insert(output.name);
    }
    // The loop ends at the latest after one number per output.
    qint64 n = 1;
    while (names.contains(vtr("Ausgang %1").arg(n))) {
        ++n;
    }
    outputs.push_back(OutputDefinition::numbered(n));
    return outputs.back().id;
}

void Project::renameOutput(const QUuid& id, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    const auto found = std::find_if(outputs.begin(), outputs.end(), [&](const auto& o) { return o.id == id; });
    if (found != outputs.end()) {
        found->name = trimmed;
    }
}

void Project::removeOutput(const QUuid& id)
{
    if (!canRemoveOutput()) {
        return;
    }
    const auto isRemoved = [&](const OutputDefinition& output) { return output.id == id; };
    // Every output under one id exists only in a hand-edited file; removing
    // them all would leave the project without an output.
    if (std::all_of(outputs.begin(), outputs.end(), isRemoved)) {
        return;
    }
    std::erase_if(outputs, isRemoved);
    const QUuid fallback = outputs.front().id;
    for (Cue& cue : cues) {
        if (cue.outputID == id) {
            cue.outputID = fallback;
        }
    }
}

void Project::setCornerPin(
    const CornerPin& pin, const QUuid& outputID, const std::optional<QUuid>& segment, const ScreenIdentity& device)
{
    const auto found
        = std::find_if(outputs.begin(), outputs.end(), [&](const auto& o) { return o.id == outputID; });
    if (found != outputs.end()) {
        found->setCornerPin(pin, device, segment);
    }
}

} // namespace vorlane

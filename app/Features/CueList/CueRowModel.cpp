#include "Features/CueList/CueRowModel.h"

#include "Foundation/Tr.h"
#include "Model/CueTitles.h"

namespace vorlane {

QString CueRowModel::displayName() const
{
    if (!cue.name.isEmpty()) {
        return cue.name;
    }
    if (actionTitle) {
        return *actionTitle;
    }
    if (medium) {
        return medium->displayName;
    }
    return cue.mediumID ? vtr("Medium fehlt") : vtr("Steuer-Cue");
}

CueRowModel makeCueRowModel(const Project& project, const Cue& cue, const std::optional<GroupBracket>& bracket,
    const MediaLengthLookup& mediaLength)
{
    CueRowModel model{cue};
    if (cue.mediumID) {
        if (const Medium* medium = project.medium(*cue.mediumID)) {
            model.medium = *medium;
        }
    }
    model.bracket = bracket;
    model.duration = project.duration(cue, mediaLength ? mediaLength(cue) : std::nullopt);
    model.followIsSetByGroup = project.followActionIsSetByGroup(cue);
    model.outputs = project.outputs;
    model.postWaitApplies = project.postWaitApplies(cue);
    if (cue.action) {
        model.actionTitle = title(project, *cue.action);
    }
    model.hasMissingTarget = project.hasMissingTarget(cue);
    return model;
}

} // namespace vorlane

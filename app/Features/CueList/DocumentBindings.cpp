#include "Features/CueList/DocumentBindings.h"

#include <QUrl>

namespace vorlane {

namespace {

// The measured file of a cue: none where no length is wanted.
std::optional<QUrl> lengthFile(const Cue& cue, const ProjectDocument& document, const std::optional<QString>& package)
{
    if (!cue.mediumID) {
        return std::nullopt;
    }
    const Medium* medium = document.project.medium(*cue.mediumID);
    if (!medium || Medium::isStill(medium->kind)) {
        return std::nullopt;
    }
    const std::optional<QString> path = document.media.url(*medium, package);
    if (!path) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(*path);
}

} // namespace

Binding<Cue> cueBinding(const DocumentBinding& document, const QUuid& cueID)
{
    return Binding<Cue>{
        [document, cueID] {
            if (const Cue* cue = document.get().project.cue(cueID)) {
                return *cue;
            }
            return Cue(cueID, QString(), std::nullopt, std::nullopt);
        },
        [document, cueID](const Cue& cue) {
            ProjectDocument current = document.get();
            for (Cue& item : current.project.cues) {
                if (item.id == cueID) {
                    item = cue;
                    document.set(std::move(current));
                    return;
                }
            }
        },
    };
}

Binding<CueGroup> groupBinding(const DocumentBinding& document, const QUuid& groupID)
{
    return Binding<CueGroup>{
        [document, groupID] {
            for (const CueGroup& group : document.get().project.groups) {
                if (group.id == groupID) {
                    return group;
                }
            }
            return CueGroup::empty(groupID, QString());
        },
        [document, groupID](const CueGroup& group) {
            ProjectDocument current = document.get();
            for (CueGroup& item : current.project.groups) {
                if (item.id == groupID) {
                    item = group;
                    document.set(std::move(current));
                    return;
                }
            }
        },
    };
}

std::optional<double> mediaLength(
    const Cue& cue, const ProjectDocument& document, const std::optional<QString>& package, MediaLengths& lengths)
{
    const std::optional<QUrl> file = lengthFile(cue, document, package);
    return file ? lengths.length(file) : std::nullopt;
}

std::optional<MediaLengthState> mediaLengthFailure(
    const Cue& cue, const ProjectDocument& document, const std::optional<QString>& package, const MediaLengths& lengths)
{
    const std::optional<QUrl> file = lengthFile(cue, document, package);
    if (!file) {
        return std::nullopt;
    }
    const MediaLengthState state = lengths.state(*file);
    if (state == MediaLengthState::unreadable || state == MediaLengthState::missing) {
        return state;
    }
    return std::nullopt;
}

} // namespace vorlane

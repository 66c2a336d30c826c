#pragma once

#include "Features/CueList/CueFieldEditors.h"
#include "Features/CueList/CueRowModel.h"
#include "Features/CueList/DocumentBindings.h"
#include "Features/Inspector/InspectorTab.h"
#include "Model/CueEdit.h"
#include "Model/Project.h"

#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {
class MediaLengths;

// The cues the inspector edits: what the selected rows of the cue list stand
// for, a group header for every cue of its group. Derived again from the
// project on every update, so that a selection naming cues that are gone
// simply selects fewer cues.
struct InspectorSelection {
    std::vector<QUuid> cueIDs; // in list order; the first is the primary cue
    SelectedKinds kinds;       // one per cue, in the same order

    bool isEmpty() const { return cueIDs.empty(); }
    const QUuid& primary() const { return cueIDs.front(); } // only when not empty
    // At least one cue has a video or a sound.
    bool isSound() const { return isApplicable(InspectorTab::audio, kinds); }
};
InspectorSelection inspectorSelection(const Project& project, const QSet<QUuid>& selection);

// The cues an edit reaches: the primary cue alone for the edits that only make
// sense for one cue (number, name, action, medium …), else every selected cue.
QSet<QUuid> inspectorEditTargets(const CueEdit& edit, const InspectorSelection& selection);

// Applies the edit to its targets in the document's project and hands the
// changed project to write, once. Only the project is copied: a cue edit leaves
// the media store alone. The media lengths (may be null) answer the duration
// and trim edits.
void applyInspectorEdit(const ProjectDocument& document, const std::function<void(Project)>& write,
    const CueEdit& edit, const InspectorSelection& selection, const std::optional<QString>& package,
    MediaLengths* lengths);

// The row model of the primary cue as the inspector shows it: no playback state.
CueRowModel inspectorRowModel(
    const ProjectDocument& document, const QUuid& cueID, const std::optional<QString>& package, MediaLengths* lengths);

// What every tab of the inspector works with.
struct InspectorContext {
    CueRowModel model{Cue(QUuid(), QString(), std::nullopt, std::nullopt)}; // of the primary cue
    int count = 0;     // selected cues, at least 1
    bool isSound = false;
    CueEditHandler onEdit;

    // A two-way connection for one control: it reads the given value and
    // writes by sending the edit `makeEdit` makes of the written value.
    template <class T, class MakeEdit>
    Binding<T> binding(T value, MakeEdit makeEdit) const
    {
        return Binding<T>{
            [value] { return value; },
            [onEdit = onEdit, makeEdit = std::move(makeEdit)](const T& written) {
                if (onEdit) {
                    onEdit(CueEdit{makeEdit(written)});
                }
            },
        };
    }
};

} // namespace vorlane

#pragma once

#include "Features/CueList/CueStatus.h"
#include "Model/Cue.h"
#include "Model/CueListRow.h"
#include "Model/CueTitles.h"
#include "Model/Medium.h"
#include "Model/OutputDefinition.h"
#include "Model/Project.h"
#include "Playback/MediaLengths.h"
#include "Playback/StepProgress.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {

// The state of a running cue's own pause and stop buttons.
struct CuePlayerState {
    bool isPaused = false;       // the engine reports this cue paused
    bool canTogglePause = false; // false while the whole engine is paused
    bool showsPause = false;     // false while the list is locked
    friend bool operator==(const CuePlayerState&, const CuePlayerState&) = default;
};

// What a cue's own player buttons ask of the engine, for that cue alone.
enum class CuePlayerCommand { togglePause, stop };

// Everything a cue row and the inspector show of one cue that the cue alone
// does not say. A value, rebuilt on every update; the playback fields are left
// empty by builders that have no engine to ask.
struct CueRowModel {
    Cue cue;
    std::optional<Medium> medium; // none without a medium id or when it is gone
    std::optional<GroupBracket> bracket;
    std::optional<CueStatus> status;
    std::optional<StepProgress> progress; // none while loading or not running
    std::optional<double> duration;       // none while the length it needs is unknown
    bool followIsSetByGroup = false;      // in a group and not its last cue
    std::vector<OutputDefinition> outputs;
    bool postWaitApplies = false;
    std::optional<QString> actionTitle; // control cues only
    bool hasMissingTarget = false;
    std::optional<CuePlayerState> player; // none unless the engine runs this cue of this list
    // Why the medium's length will never come (unreadable, missing), so that an
    // absent duration is not mistaken for one still being measured.
    std::optional<MediaLengthState> lengthFailure;

    bool isAudio() const { return medium && medium->kind == Medium::Kind::audio; }
    // A named medium that is gone, or a control cue whose target is gone.
    bool isMissing() const { return (cue.mediumID && !medium) ? true : hasMissingTarget; }
    // The row's title: the name, the action's title, the medium's name, else
    // "Steuer-Cue" (no medium named) or "Medium fehlt" (named but gone).
    QString displayName() const;

    friend bool operator==(const CueRowModel&, const CueRowModel&) = default;
};

// Makes the row models of many cues of one project: the fields that the
// project decides, with the project's rules, but through id tables made once,
// so that a list of thousands of cues is built in time proportional to its
// length. Status, progress, player and length failure stay empty. The project
// must outlive the builder and stay unchanged.
class CueRowModelBuilder {
public:
    explicit CueRowModelBuilder(const Project& project);

    CueRowModel model(
        const Cue& cue, const std::optional<GroupBracket>& bracket, std::optional<double> mediaLength) const;

private:
    bool hasMissingTarget(const Cue& cue) const;

    const Project& m_project;
    QHash<QUuid, const Cue*> m_cues;
    QHash<QUuid, const Medium*> m_media;
    QHash<QUuid, const OutputDefinition*> m_outputs;
    // Every cue in a group's range: whether it is the range's last cue; the
    // first group whose range holds the cue decides.
    QHash<QUuid, bool> m_isLastInGroup;
    TitleLookup m_lookup;
};

// One cue's row model (for the inspector); the length function gives the
// cue's media length (see mediaLength).
CueRowModel makeCueRowModel(const Project& project, const Cue& cue, const std::optional<GroupBracket>& bracket,
    const MediaLengthLookup& mediaLength = {});

// The title a cue shows wherever it is named: its name, the action's title,
// the medium's name (`medium` null when there is none or it is gone), else
// "Steuer-Cue" or "Medium fehlt".
QString shownCueTitle(const Cue& cue, const Medium* medium, const std::optional<QString>& actionTitle);

} // namespace vorlane

#pragma once

#include <QString>
#include <QUuid>

namespace vorlane {
struct CueAction;
struct Project;

// The short label of a cue, "Cue 4 Intro": its number and its name, else its
// medium's display name. Blanks and tabs at both ends are trimmed, line breaks
// are kept. "Cue ?" when no cue has the id.
QString cueLabel(const Project& project, const QUuid& cueID);

// The German title of a control cue by what it does, for example
// "Stopp Cue 3 Intro" or "Fade Cue 2 Video → Ton 30 %, Stopp". Levels are
// shown as whole percentages of the value held to 0…1.
QString title(const Project& project, const CueAction& action);

} // namespace vorlane

#pragma once

#include <QString>
#include <QUuid>

#include <functional>

namespace vorlane {
struct Cue;
struct CueAction;
struct Medium;
struct OutputDefinition;
struct Project;

// How a title finds what it names: the project's own lookups search its lists;
// a caller that titles many cues can hand in id tables instead. Each returns
// the first item with the id, or null.
struct TitleLookup {
    std::function<const Cue*(const QUuid&)> cue;
    std::function<const Medium*(const QUuid&)> medium;
    std::function<const OutputDefinition*(const QUuid&)> output;

    static TitleLookup of(const Project& project);
};

// The short label of a cue, "Cue 4 Intro": its number and its name, else its
// medium's display name. Blanks and tabs at both ends are trimmed, line breaks
// are kept. "Cue ?" when no cue has the id.
QString cueLabel(const Project& project, const QUuid& cueID);
QString cueLabel(const TitleLookup& lookup, const QUuid& cueID);

// The German title of a control cue by what it does, for example
// "Stopp Cue 3 Intro" or "Fade Cue 2 Video → Ton 30 %, Stopp". Levels are
// shown as whole percentages of the value held to 0…1.
QString title(const Project& project, const CueAction& action);
QString title(const TitleLookup& lookup, const CueAction& action);

} // namespace vorlane

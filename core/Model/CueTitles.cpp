/*
 * Builds the display texts for cues and control actions. The Project overloads wrap the project in
 * a TitleLookup and forward to the lookup overloads, where title calls cueLabel for cue targets.
 * An id that finds nothing yields a text with a question mark instead of an error.
 */
#include "Model/CueTitles.h"

#include "Foundation/Clamped.h"
#include "Foundation/Text.h"
#include "Foundation/Tr.h"
#include "Model/Project.h"

#include <cmath>

namespace vorlane {

namespace {

// A level read from a file may hold any value; the title shows it as the
// editor would after clamping, so the number is always a sane percentage.
QString percent(double level)
{
    // 0.304 shows as 30 and 1.7 as 100.
    return QString::number(std::llround(clampedTo(level, 0.0, 1.0) * 100.0));
}

} // namespace

// The lambdas hold the project by reference, so the lookup must not outlive it.
TitleLookup TitleLookup::of(const Project& project)
{
    return TitleLookup{
        [&project](const QUuid& id) { return project.cue(id); },
        [&project](const QUuid& id) { return project.medium(id); },
        [&project](const QUuid& id) { return project.output(id); },
    };
}

QString cueLabel(const Project& project, const QUuid& cueID)
{
    return cueLabel(TitleLookup::of(project), cueID);
}

QString cueLabel(const TitleLookup& lookup, const QUuid& cueID)
{
    const Cue* cue = lookup.cue(cueID);
    if (!cue) {
        return vtr("Cue ?");
    }
    QString label = cue->name;
    if (label.isEmpty() && cue->mediumID) {
        if (const Medium* medium = lookup.medium(*cue->mediumID)) {
            label = medium->displayName;
        }
    }
    // Passing both values to one arg call fills the places in a single pass, so a "%2" inside the
    // cue number stays literal. With no name and no medium the label is empty, and trimming
    // removes the blank left after the number.
    return trimmedBlanks(vtr("Cue %1 %2").arg(cue->number, label)).toString();
}

QString title(const Project& project, const CueAction& action)
{
    return title(TitleLookup::of(project), action);
}

QString title(const TitleLookup& lookup, const CueAction& action)
{
    if (const StopAction* stop = action.stop()) {
        // A target never chosen and a target id that no longer resolves read differently: the
        // first says so in words, the second shows "?".
        if (!stop->target) {
            return vtr("Stopp – kein Ziel");
        }
        if (const auto* cue = std::get_if<StopAction::Cue>(&*stop->target)) {
            return vtr("Stopp %1").arg(cueLabel(lookup, cue->id));
        }
        const OutputDefinition* output = lookup.output(std::get<StopAction::Output>(*stop->target).id);
        return vtr("Stopp %1").arg(output ? output->name : QStringLiteral("?"));
    }
    // Past the stop branch the action has to be a fade, as the pointer is dereferenced
    // unconditionally.
    const FadeAction& fade = *action.fade();
    const QString target = fade.targetCueID ? cueLabel(lookup, *fade.targetCueID) : vtr("kein Ziel");
    QStringList parts;
    if (fade.volume) {
        parts.append(vtr("Ton %1 %").arg(percent(*fade.volume)));
    }
    if (fade.opacity) {
        parts.append(vtr("Bild %1 %").arg(percent(*fade.opacity)));
    }
    if (fade.stopsTarget) {
        parts.append(vtr("Stopp"));
    }
    return vtr("Fade %1 → %2").arg(target, parts.join(QStringLiteral(", ")));
}

} // namespace vorlane

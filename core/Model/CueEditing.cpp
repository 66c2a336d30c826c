// The field edits of cues.

#include "Model/Project.h"

#include "Foundation/Text.h"
#include "Model/CueTrim.h"


namespace vorlane {

namespace {

// What an edit may change depends on the kind of the cue's medium; a cue
// without medium id, or whose medium is gone, has none.
std::optional<Medium::Kind> kindOf(const Project& project, const Cue& cue)
{
    if (!cue.mediumID) {
        return std::nullopt;
    }
    const Medium* shown = project.medium(*cue.mediumID);
    return shown ? std::optional(shown->kind) : std::nullopt;
}

bool isAudioKind(std::optional<Medium::Kind> kind)
{
    // An empty optional equals no kind, so a cue without a known medium counts as neither audio
    // here nor sound below.
    return kind == Medium::Kind::audio;
}

bool isSoundKind(std::optional<Medium::Kind> kind)
{
    return kind == Medium::Kind::video || kind == Medium::Kind::audio;
}

// One edit, two meanings: a still stores the time as its own duration, where the assignment clamps
// it to 0.1…3600 (0 becomes 0.1), while other media have their trim changed. Without a medium
// there is nothing to time and the edit is dropped.
void setDuration(Cue& cue, std::optional<Medium::Kind> kind, double seconds, std::optional<double> length)
{
    if (!kind) {
        return;
    }
    if (Medium::isStill(*kind)) {
        cue.stillDuration = seconds;
        return;
    }
    // The trim is a separate value that knows the media length; the cue changes when applyTrim
    // writes both points back.
    CueTrim trim = cue.trim(length);
    trim.setDuration(seconds);
    cue.applyTrim(trim);
}

void replaceMedium(Cue& cue, const Project& project, const QUuid& mediumID)
{
    const Medium* medium = project.medium(mediumID);
    // Tested before the first write, so an unknown id leaves the cue wholly as it was.
    if (!medium) {
        return;
    }
    cue.mediumID = mediumID;
    // The old points are seconds into the old medium: a trim from 40 to 55 would lie beyond the
    // end of a 30-second clip.
    cue.inPoint = 0.0;
    cue.outPoint.reset();
    // An audio cue holds no output, matching apply, which refuses output edits for it. A cue that
    // later gets a picture again receives the project's first output; an output already chosen is
    // kept.
    if (medium->kind == Medium::Kind::audio) {
        cue.outputID.reset();
    } else if (!cue.outputID && !project.outputs.empty()) {
        cue.outputID = project.outputs.front().id;
    }
}

void applyPlayback(Cue& cue, std::optional<Medium::Kind> kind, const CueEdit& edit)
{
    const bool audio = isAudioKind(kind);
    const bool sound = isSoundKind(kind);
    if (const auto* scaling = std::get_if<CueEdit::Scaling>(&edit.edit)) {
        // A cue without a known medium passes this test, so its scaling and blends can be set
        // before a medium is chosen. The sound fields further down need video or audio.
        if (!audio) {
            cue.scaling = scaling->scaling;
        }
    } else if (const auto* blendIn = std::get_if<CueEdit::BlendIn>(&edit.edit)) {
        if (!audio) {
            cue.blendIn = blendIn->seconds;
        }
    } else if (const auto* blendOut = std::get_if<CueEdit::BlendOut>(&edit.edit)) {
        if (!audio) {
            cue.blendOut = blendOut->seconds;
        }
    } else if (const auto* volume = std::get_if<CueEdit::Volume>(&edit.edit)) {
        if (sound) {
            // The field clamps on assignment, so a gain of 1.4 is stored as 1.0; the blends and
            // fades work likewise with their own ranges.
            cue.volume = volume->gain;
        }
    } else if (const auto* fadeIn = std::get_if<CueEdit::FadeIn>(&edit.edit)) {
        if (sound) {
            cue.fadeIn = fadeIn->seconds;
        }
    } else if (const auto* fadeOut = std::get_if<CueEdit::FadeOut>(&edit.edit)) {
        if (sound) {
            cue.fadeOut = fadeOut->seconds;
        }
    } else if (const auto* muted = std::get_if<CueEdit::Muted>(&edit.edit)) {
        if (sound) {
            cue.isMuted = muted->isMuted;
        }
    }
}

void applyTrim(Cue& cue, std::optional<Medium::Kind> kind, const CueEdit& edit, std::optional<double> length)
{
    // Stills have a duration instead of a trim, and without a medium the points would refer to
    // nothing.
    if (!kind || Medium::isStill(*kind)) {
        return;
    }
    CueTrim trim = cue.trim(length);
    if (std::holds_alternative<CueEdit::ResetTrim>(edit.edit)) {
        trim.reset();
    } else if (const auto* out = std::get_if<CueEdit::OutPoint>(&edit.edit)) {
        trim.setOut(out->seconds);
    } else if (const auto* in = std::get_if<CueEdit::InPoint>(&edit.edit)) {
        trim.setIn(in->seconds);
    }
    cue.applyTrim(trim);
}

} // namespace

// Makes the same edit to the cues named in ids, judging each by its own medium. In a mixed
// selection a volume edit therefore changes the videos and passes over the stills without
// reporting it.
void Project::apply(const CueEdit& edit, const QSet<QUuid>& ids, const MediaLengthLookup& mediaLength)
{
    // A clamp would keep NaN (it is neither below nor above a range), colours
    // and actions are stored as given, and the file writer cannot store a
    // value that is not finite; an infinite value is no edit either.
    if (!edit.isFinite()) {
        return;
    }
    // Without a lookup the length is none. It is asked for per cue and just for duration and trim
    // edits, so other edits cost no lookup.
    const auto lengthOf = [&](const Cue& cue) { return mediaLength ? mediaLength(cue) : std::nullopt; };
    // Walks the cues rather than the ids, so an id without a cue is simply passed over.
    for (Cue& cue : cues) {
        if (!ids.contains(cue.id)) {
            continue;
        }
        std::visit(
            [&](const auto& change) {
                using Case = std::decay_t<decltype(change)>;
                if constexpr (std::is_same_v<Case, CueEdit::Number>) {
                    // Text of blanks alone gives an empty number; nothing here refuses it or a
                    // number another cue already has.
                    cue.number = trimmedBlanks(change.text).toString();
                } else if constexpr (std::is_same_v<Case, CueEdit::Name>) {
                    cue.name = change.text;
                } else if constexpr (std::is_same_v<Case, CueEdit::Output>) {
                    if (!isAudioKind(kindOf(*this, cue))) {
                        cue.outputID = change.outputID;
                    }
                } else if constexpr (std::is_same_v<Case, CueEdit::Wait>) {
                    // Wait and post-wait are plain doubles without a clamp of their own, so the
                    // range is applied here: -1 becomes 0 and 4000 becomes 3600.
                    cue.wait = clampedTo(change.seconds, Cue::waitRange);
                } else if constexpr (std::is_same_v<Case, CueEdit::Duration>) {
                    setDuration(cue, kindOf(*this, cue), change.seconds, lengthOf(cue));
                } else if constexpr (std::is_same_v<Case, CueEdit::FollowAction>) {
                    cue.followAction = change.action;
                } else if constexpr (std::is_same_v<Case, CueEdit::PostWait>) {
                    cue.postWait = clampedTo(change.seconds, Cue::waitRange);
                } else if constexpr (std::is_same_v<Case, CueEdit::Action>) {
                    // The edit always carries an action, so it can set or replace one but not
                    // remove it; a schedule or colour can be cleared with none.
                    cue.action = change.action;
                } else if constexpr (std::is_same_v<Case, CueEdit::Schedule>) {
                    cue.schedule = change.schedule;
                } else if constexpr (std::is_same_v<Case, CueEdit::Notes>) {
                    cue.notes = change.text;
                } else if constexpr (std::is_same_v<Case, CueEdit::Color>) {
                    cue.color = change.color;
                } else if constexpr (std::is_same_v<Case, CueEdit::Medium>) {
                    replaceMedium(cue, *this, change.mediumID);
                } else if constexpr (std::is_same_v<Case, CueEdit::InPoint> || std::is_same_v<Case, CueEdit::OutPoint>
                    || std::is_same_v<Case, CueEdit::ResetTrim>) {
                    applyTrim(cue, kindOf(*this, cue), edit, lengthOf(cue));
                } else {
                    // Takes the remaining playback cases. A new kind of edit without a branch
                    // above still compiles and lands here, where no test matches and nothing
                    // happens.
                    applyPlayback(cue, kindOf(*this, cue), edit);
                }
            },
            edit.edit);
    }
}

bool Project::isAudio(const Cue& cue) const
{
    return isAudioKind(kindOf(*this, cue));
}

} // namespace vorlane

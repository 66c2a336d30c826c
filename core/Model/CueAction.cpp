/*
 * Answers what a control cue's action lasts and which cue it targets, and converts actions to and
 * from JSON. An action is a fade or a stop, so the code tests for the fade and takes the stop
 * otherwise; a stop's target is handled the same way with cue and output. In the file the kind is
 * a key, and the decoders read that key first to choose how to read the content under "_0".
 */
#include "Model/CueAction.h"

#include "Foundation/Json.h"

namespace vorlane {

double CueAction::duration() const
{
    if (const FadeAction* action = fade()) {
        return action->duration;
    }
    // The payload has two alternatives, so stop() cannot be null once fade() was. A third
    // alternative would make this a null dereference.
    return stop()->fadeOut;
}

std::optional<QUuid> CueAction::targetCueID() const
{
    if (const FadeAction* action = fade()) {
        return action->targetCueID;
    }
    const StopAction* action = stop();
    if (action->target) {
        // A stop aimed at an output falls through to none, just like a stop without a target, so
        // callers cannot tell the two apart by this result.
        if (const auto* cue = std::get_if<StopAction::Cue>(&*action->target)) {
            return cue->id;
        }
    }
    return std::nullopt;
}

void encode(JsonWriter& out, const FadeAction& action)
{
    out.set("targetCueID", action.targetCueID);
    out.set("volume", action.volume);
    out.set("opacity", action.opacity);
    out.set("duration", action.duration);
    out.set("stopsTarget", action.stopsTarget);
}

FadeAction decodeFadeAction(const JsonReader& in)
{
    FadeAction action;
    action.targetCueID = in.optionalUuid("targetCueID");
    // An absent volume reads as none, not as the constructor's 0.3.
    action.volume.setRaw(in.optionalNumber("volume"));
    action.opacity.setRaw(in.optionalNumber("opacity"));
    // Duration and stopsTarget have no fallback: a fade without them fails to decode, while a
    // missing target, volume or opacity reads as none.
    action.duration.setRaw(in.number("duration"));
    action.stopsTarget = in.boolean("stopsTarget");
    return action;
}

void encode(JsonWriter& out, const StopAction::Target& target)
{
    if (const auto* cue = std::get_if<StopAction::Cue>(&target)) {
        out.setUnlabelledCase("cue", cue->id);
    } else {
        out.setUnlabelledCase("output", std::get<StopAction::Output>(target).id);
    }
}

StopAction::Target decodeStopTarget(const JsonReader& in)
{
    const QString key = in.caseKey({"cue", "output"});
    const QUuid id = in[key].uuid("_0");
    if (key == QLatin1StringView("cue")) {
        return StopAction::Cue{id};
    }
    // Whatever is not "cue" is taken as an output, so a further kind of target needs its own
    // branch as well as an entry in the key list.
    return StopAction::Output{id};
}

void encode(JsonWriter& out, const StopAction& action)
{
    out.set("target", action.target);
    out.set("fadeOut", action.fadeOut);
}

StopAction decodeStopAction(const JsonReader& in)
{
    StopAction action;
    action.target = in.optionalObject("target", decodeStopTarget);
    action.fadeOut.setRaw(in.number("fadeOut"));
    return action;
}

void encode(JsonWriter& out, const CueAction& action)
{
    if (const FadeAction* fade = action.fade()) {
        out.setUnlabelledCase("fade", *fade);
    } else {
        out.setUnlabelledCase("stop", *action.stop());
    }
}

CueAction decodeCueAction(const JsonReader& in)
{
    const QString key = in.caseKey({"fade", "stop"});
    const JsonReader payload = in[key];
    if (key == QLatin1StringView("fade")) {
        return CueAction{payload.object("_0", decodeFadeAction)};
    }
    return CueAction{payload.object("_0", decodeStopAction)};
}

} // namespace vorlane

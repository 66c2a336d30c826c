/*
 * Writes a cue to JSON, reads it back under the same keys, and copies a finished trim into it.
 * When reading, id and number are required; the other fields fall back to a default or to none, so
 * a file without those keys still loads. Ranged fields are read through setRaw, which goes past
 * the clamp of a normal assignment.
 */
#include "Model/Cue.h"

#include "Foundation/Json.h"

namespace vorlane {

Cue::Cue(QUuid id, QString number, std::optional<QUuid> mediumID, std::optional<QUuid> outputID)
    : id(id)
    , number(std::move(number))
    , mediumID(mediumID)
    , outputID(outputID)
{
}

// The counterpart of trim(): a caller takes a CueTrim from the cue, changes it and hands it back.
// The media length that trim() put in is not kept.
void Cue::applyTrim(const CueTrim& trim)
{
    inPoint = trim.inPoint;
    outPoint = trim.outPoint;
}

void encode(JsonWriter& out, const Cue& cue)
{
    out.set("id", cue.id);
    out.set("number", cue.number);
    out.set("name", cue.name);
    out.set("mediumID", cue.mediumID);
    out.set("outputID", cue.outputID);
    out.set("wait", cue.wait);
    out.set("inPoint", cue.inPoint);
    out.set("outPoint", cue.outPoint);
    out.set("stillDuration", cue.stillDuration);
    out.set("followAction", cue.followAction);
    out.set("postWait", cue.postWait);
    out.set("volume", cue.volume);
    out.set("fadeIn", cue.fadeIn);
    out.set("fadeOut", cue.fadeOut);
    out.set("isMuted", cue.isMuted);
    out.set("blendIn", cue.blendIn);
    out.set("blendOut", cue.blendOut);
    out.set("scaling", cue.scaling);
    out.set("layers", cue.layers);
    out.set("notes", cue.notes);
    out.set("color", cue.color);
    out.set("action", cue.action);
    out.set("schedule", cue.schedule);
}

Cue decodeCue(const JsonReader& in)
{
    const QUuid id = in.uuid("id");
    Cue cue(id, in.string("number"), std::nullopt, std::nullopt);
    cue.name = in.stringOr("name", QString());
    cue.mediumID = in.optionalUuid("mediumID");
    cue.outputID = in.optionalUuid("outputID");
    cue.wait = in.numberOr("wait", 0.0);
    cue.inPoint = in.numberOr("inPoint", 0.0);
    // Absent must stay none, which means the medium's end; a fallback number would be a real out
    // point.
    cue.outPoint = in.optionalNumber("outPoint");
    // A stored 0.05 stays 0.05 here, where a plain assignment would raise it to 0.1.
    cue.stillDuration.setRaw(in.numberOr("stillDuration", Cue::defaultStillDuration));
    cue.followAction = in.enumerationOr("followAction", FollowAction::hold);
    cue.postWait = in.numberOr("postWait", 0.0);
    cue.volume.setRaw(in.numberOr("volume", 1.0));
    cue.fadeIn.setRaw(in.numberOr("fadeIn", 0.0));
    cue.fadeOut.setRaw(in.numberOr("fadeOut", 0.0));
    cue.isMuted = in.booleanOr("isMuted", false);
    cue.blendIn.setRaw(in.numberOr("blendIn", 0.0));
    cue.blendOut.setRaw(in.numberOr("blendOut", 0.0));
    cue.scaling = in.enumerationOr("scaling", ContentScaling::fit);
    // The order in the array is the drawing order, bottom first, so it has to survive reading and
    // writing.
    cue.layers = in.arrayOr("layers", [](const JsonReader& layer) { return SharedLayer(decodeLayer(layer)); });
    cue.notes = in.stringOr("notes", QString());
    cue.color = in.optionalObject("color", decodeRGBAColor);
    cue.action = in.optionalObject("action", decodeCueAction);
    cue.schedule = in.optionalObject("schedule", decodeCueSchedule);
    return cue;
}

} // namespace vorlane

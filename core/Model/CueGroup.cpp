/*
 * Holds a group's repeat count to its range on assignment, makes groups without cues, and converts
 * groups to and from JSON. A group names its first and last cue by id, and an empty group carries
 * its own id in both places. Both functions that make an empty group must keep to that mark.
 */
#include "Model/CueGroup.h"

#include "Foundation/Json.h"

namespace vorlane {

CueGroup::ModeField& CueGroup::ModeField::operator=(const Mode& mode)
{
    // Only a repeat count has a number to clamp; a loop is stored as it is.
    if (const auto* repeat = std::get_if<RepeatCount>(&mode)) {
        m_value = RepeatCount{clampedTo(repeat->count, repeatRange)};
    } else {
        m_value = mode;
    }
    return *this;
}

std::optional<qint64> CueGroup::ModeField::repeatCount() const
{
    if (const auto* repeat = std::get_if<RepeatCount>(&m_value)) {
        return repeat->count;
    }
    return std::nullopt;
}

CueGroup CueGroup::empty(const QUuid& id, const QString& name)
{
    return CueGroup{id, name, id, id};
}

CueGroup CueGroup::emptied() const
{
    // Works on a copy, so name, mode, crossfade and the flags survive and the original keeps its
    // cues.
    CueGroup group = *this;
    group.firstCueID = id;
    group.lastCueID = id;
    return group;
}

void encode(JsonWriter& out, const CueGroup::Mode& mode)
{
    if (const auto* repeat = std::get_if<CueGroup::RepeatCount>(&mode)) {
        out.setUnlabelledCase("repeatCount", repeat->count);
    } else {
        // The empty object is needed: the decoder asks for the keys under "loop" and expects an
        // object there.
        out.setCase("loop", QJsonObject());
    }
}

CueGroup::Mode decodeCueGroupMode(const JsonReader& in)
{
    const QString key = in.caseKey({"loop", "repeatCount"});
    if (key == QLatin1StringView("loop")) {
        in[key].keys(); // must be an object; its content does not matter
        return CueGroup::Loop{};
    }
    // The count is passed on as read; nothing in this function holds it to the range.
    return CueGroup::RepeatCount{in[key].integer("_0")};
}

void encode(JsonWriter& out, const CueGroup& group)
{
    out.set("id", group.id);
    out.set("name", group.name);
    out.set("firstCueID", group.firstCueID);
    out.set("lastCueID", group.lastCueID);
    out.set("mode", group.mode.value());
    out.set("crossfade", group.crossfade);
    out.set("isCollapsed", group.isCollapsed);
    out.set("isShuffled", group.isShuffled);
}

CueGroup decodeCueGroup(const JsonReader& in)
{
    CueGroup group;
    group.id = in.uuid("id");
    group.name = in.string("name");
    group.firstCueID = in.uuid("firstCueID");
    group.lastCueID = in.uuid("lastCueID");
    // A missing mode means loop. setRaw keeps an out-of-range count from the file, where the
    // assignment operator would clamp it, so code that relies on the range must not assume it
    // after reading.
    group.mode.setRaw(in.objectOr("mode", decodeCueGroupMode, CueGroup::Mode(CueGroup::Loop{})));
    group.crossfade.setRaw(in.numberOr("crossfade", CueGroup::defaultCrossfade));
    group.isCollapsed = in.booleanOr("isCollapsed", false);
    group.isShuffled = in.booleanOr("isShuffled", false);
    return group;
}

} // namespace vorlane

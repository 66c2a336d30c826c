/*
 * Converts an old project in one pass: the bytes are parsed, media and groups decoded, cues and
 * loop groups built in a fresh Project, and that project encoded again. Entry ids are reused as
 * cue ids, which is what lets the groups name their first and last cue without a lookup.
 */
#include "Storage/FormatOneConversion.h"

#include "Foundation/Json.h"
#include "Model/Project.h"
#include "Storage/ProjectCodec.h"

namespace vorlane {

void encode(JsonWriter& out, const V1Entry& entry)
{
    out.set("id", entry.id);
    out.set("mediumID", entry.mediumID);
    out.set("layers", entry.layers);
    out.set("imageDuration", entry.imageDuration);
}

V1Entry decodeV1Entry(const JsonReader& in)
{
    V1Entry entry;
    entry.id = in.uuid("id");
    entry.mediumID = in.uuid("mediumID");
    entry.layers = in.arrayOr("layers", decodeLayer);
    // An entry without the key gets the 5 seconds that V1Entry itself starts with; the two must
    // stay equal.
    entry.imageDuration = in.numberOr("imageDuration", 5.0);
    return entry;
}

void encode(JsonWriter& out, const V1Group& group)
{
    out.set("id", group.id);
    out.set("name", group.name);
    out.set("entries", group.entries);
    out.set("crossfade", group.crossfade);
}

V1Group decodeV1Group(const JsonReader& in)
{
    V1Group group;
    group.id = in.uuid("id");
    group.name = in.string("name");
    group.entries = in.arrayOr("entries", decodeV1Entry);
    group.crossfade = in.numberOr("crossfade", 0.5);
    return group;
}

QByteArray convertFormatOne(const QByteArray& formatOne)
{
    const JsonReader root(JsonReader::parse(formatOne));
    Project project;
    project.media = root.arrayOr("media", decodeMedium);
    const std::vector<V1Group> oldGroups = root.arrayOr("groups", decodeV1Group);
    // Relies on a fresh Project already having an output; every cue below refers to this one by
    // its id.
    const QUuid outputID = project.outputs.front().id;

    // With groups of 2 and 3 entries the cues are numbered 1 to 5, the second group starting at 3.
    qint64 number = 0; // shared by all groups
    for (const V1Group& oldGroup : oldGroups) {
        for (const V1Entry& entry : oldGroup.entries) {
            Cue cue(entry.id, QString::number(++number), entry.mediumID, outputID);
            cue.stillDuration = entry.imageDuration; // held to the cue's range
            cue.followAction = FollowAction::followOnEnd;
            cue.layers.assign(entry.layers.begin(), entry.layers.end());
            project.cues.push_back(std::move(cue));
        }
    }
    for (const V1Group& oldGroup : oldGroups) {
        CueGroup group = CueGroup::empty(oldGroup.id, oldGroup.name);
        // The cues were appended in this same order, so a group's cues lie side by side and two
        // bounds describe them. A single entry is both bounds.
        if (!oldGroup.entries.empty()) {
            group.firstCueID = oldGroup.entries.front().id;
            group.lastCueID = oldGroup.entries.back().id;
        }
        group.crossfade = oldGroup.crossfade; // held to 0…5
        project.groups.push_back(std::move(group));
    }
    return ProjectCodec::encode(project);
}

} // namespace vorlane

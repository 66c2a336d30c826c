/*
 * Builds the cue list for paired tablets from a show and carries its entries to and from JSON. The
 * list is a copy of the show's values at the time of the call. The encoder and the decoder must
 * agree on the field names, so change them together.
 */
#include "Remote/RemoteCue.h"

#include "Foundation/Json.h"
#include "Playback/CueShow.h"

namespace vorlane {

namespace {

// The kind names belong to the remote interface, not to the project file.
QString remoteKind(const ShowCue& cue)
{
    const PlayableMedium* item = cue.item();
    // An action makes the cue "control" even if it has a medium. The null test has to come before
    // the medium is read.
    if (cue.action || !item) {
        return QStringLiteral("control");
    }
    switch (item->medium.kind) {
    case Medium::Kind::image:
        return QStringLiteral("image");
    case Medium::Kind::video:
        return QStringLiteral("video");
    case Medium::Kind::audio:
        return QStringLiteral("audio");
    case Medium::Kind::web:
        return QStringLiteral("web");
    }
    return QStringLiteral("control");
}

} // namespace

std::vector<RemoteCue> RemoteCue::list(const CueShow& show)
{
    std::vector<RemoteCue> cues;
    cues.reserve(show.cues.size());
    for (qsizetype index = 0; index < qsizetype(show.cues.size()); ++index) {
        const ShowCue& cue = show.cues[static_cast<size_t>(index)];
        // Groups are looked up by position in the list, hence the loop over indexes. A cue outside
        // any group gets no groupID.
        const ShowGroup* group = show.group(index);
        cues.push_back(RemoteCue{cue.id, cue.number, cue.title, remoteKind(cue),
            group ? std::optional(group->id) : std::nullopt});
    }
    return cues;
}

void encode(JsonWriter& out, const RemoteCue& cue)
{
    out.set("id", cue.id);
    out.set("number", cue.number);
    out.set("title", cue.title);
    out.set("kind", cue.kind);
    out.set("groupID", cue.groupID);
}

RemoteCue decodeRemoteCue(const JsonReader& in)
{
    // The values fill the struct by position. Number, title and kind are all texts, so a swap
    // would still compile.
    return RemoteCue{in.uuid("id"), in.string("number"), in.string("title"), in.string("kind"),
        in.optionalUuid("groupID")};
}

} // namespace vorlane

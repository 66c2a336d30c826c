#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {
class JsonReader;
class JsonWriter;
struct CueShow;

// One entry of the cue list a paired tablet shows.
struct RemoteCue {
    QUuid id;
    QString number;
    QString title;
    // "control" for control cues and for cues whose medium is missing, else
    // the medium's kind: "image", "video", "audio" or "web".
    QString kind;
    std::optional<QUuid> groupID; // the first group of the show that holds the cue

    // One entry per cue of the show, in cue-list order.
    static std::vector<RemoteCue> list(const CueShow& show);

    friend bool operator==(const RemoteCue&, const RemoteCue&) = default;
};

void encode(JsonWriter& out, const RemoteCue& cue);
RemoteCue decodeRemoteCue(const JsonReader& in); // throws DecodingError

} // namespace vorlane

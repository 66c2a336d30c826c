#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {
class JsonReader;
class JsonWriter;

// The playing state of a show, kept in the machine's settings so that a show
// comes back by itself after a crash. Never part of a project.
struct SessionSnapshot {
    std::optional<QString> projectPath; // the package whose state this is
    std::vector<QUuid> visibleCueIDs; // cues whose pictures were on an output, in show order
    std::optional<QUuid> playheadID;
    bool isBlack = false; // all outputs
    std::vector<QUuid> blackOutputIDs; // sorted by their upper-case text

    friend bool operator==(const SessionSnapshot&, const SessionSnapshot&) = default;
};

// Absent fields are left out; every key is optional when reading, and a key
// with a value of the wrong type fails the whole record.
void encode(JsonWriter& out, const SessionSnapshot& snapshot);
SessionSnapshot decodeSessionSnapshot(const JsonReader& in); // throws DecodingError

} // namespace vorlane

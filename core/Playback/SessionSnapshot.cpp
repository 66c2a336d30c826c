/*
 * Writes a session snapshot to JSON and reads it back; both functions spell the same five keys, so
 * a key renamed in one must be renamed in the other.
 */
#include "Playback/SessionSnapshot.h"

#include "Foundation/Json.h"

namespace vorlane {

void encode(JsonWriter& out, const SessionSnapshot& snapshot)
{
    out.set("projectPath", snapshot.projectPath);
    out.set("visibleCueIDs", snapshot.visibleCueIDs);
    out.set("playheadID", snapshot.playheadID);
    out.set("isBlack", snapshot.isBlack);
    out.set("blackOutputIDs", snapshot.blackOutputIDs);
}

SessionSnapshot decodeSessionSnapshot(const JsonReader& in)
{
    const auto uuid = [](const JsonReader& element) { return element.toUuid(); };
    SessionSnapshot snapshot;
    snapshot.projectPath = in.optionalString("projectPath");
    snapshot.visibleCueIDs = in.arrayOr("visibleCueIDs", uuid);
    snapshot.playheadID = in.optionalUuid("playheadID");
    // A record without this key reads as not black, the same as the member's own default.
    snapshot.isBlack = in.booleanOr("isBlack", false);
    snapshot.blackOutputIDs = in.arrayOr("blackOutputIDs", uuid);
    return snapshot;
}

} // namespace vorlane

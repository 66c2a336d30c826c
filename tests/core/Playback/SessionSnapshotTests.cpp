/*
 * Checks how a SessionSnapshot is written as JSON and read back, including that a full snapshot
 * survives the round trip.
 */
#include "Playback/SessionSnapshot.h"

#include "Foundation/Json.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::json;

const QUuid kSnapshotCue = QUuid::fromString(QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000a"));
const QUuid kSnapshotOutput = QUuid::fromString(QStringLiteral("0a1b2c3d-0000-4000-8000-00000000000b"));

TEST(SessionSnapshotTest, CompactJsonLeavesOutAbsentFields)
{
    // Empty lists and false are written, while the project path and playhead, which have no value,
    // get no key at all.
    EXPECT_EQ(jsonBytesCompact(test::written(SessionSnapshot{})),
        QByteArray(R"({"blackOutputIDs":[],"isBlack":false,"visibleCueIDs":[]})"));

    const SessionSnapshot full{QStringLiteral("/Shows/Messe.vellamoor"), {kSnapshotCue}, kSnapshotCue, true, {kSnapshotOutput}};
    // Keys come in alphabetical order and ids in upper case, although the constants are written in
    // lower case.
    EXPECT_EQ(jsonBytesCompact(test::written(full)),
        QByteArray(R"({"blackOutputIDs":["0A1B2C3D-0000-4000-8000-00000000000B"],"isBlack":true,)"
                   R"("playheadID":"0A1B2C3D-0000-4000-8000-00000000000A",)"
                   R"("projectPath":"/Shows/Messe.vellamoor","visibleCueIDs":["0A1B2C3D-0000-4000-8000-00000000000A"]})"));
    EXPECT_EQ(decodeSessionSnapshot(JsonReader(test::written(full))), full);
}

TEST(SessionSnapshotTest, ReadingIsLenientAboutAbsenceStrictAboutTypes)
{
    EXPECT_EQ(decodeSessionSnapshot(JsonReader(json("{}"))), SessionSnapshot{});
    EXPECT_EQ(decodeSessionSnapshot(JsonReader(json(R"({"playheadID": null, "isBlack": null, "extra": 1})"))),
        SessionSnapshot{});
    // A wrong type fails the whole reading instead of giving a default; the last text is a list
    // where an object is expected.
    for (const char* text : {R"({"isBlack": "yes"})", R"({"visibleCueIDs": ["not an id"]})",
             R"({"blackOutputIDs": {}})", R"({"projectPath": 3})", "[]"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(test::decodingFailure(json(text), decodeSessionSnapshot));
    }
}

} // namespace
} // namespace vorlane

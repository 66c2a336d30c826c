/*
 * Pins down how a cue group keeps its settings in memory and in JSON. group() and groupJson()
 * describe the same group, one as a value and one as an object, so a decoded group can be compared
 * directly with a built one. The tests separate assignment, which clamps repeat count and
 * crossfade, from construction and decoding, which store what they are given. The rest covers the
 * key rules for the mode and the marking of empty groups.
 */
#include "Model/CueGroup.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::json;

const QUuid kGroup = QUuid::fromString(QStringLiteral("CCCCCCCC-0000-0000-0000-000000000001"));
const QUuid kFirst = QUuid::fromString(QStringLiteral("CCCCCCCC-0000-0000-0000-000000000002"));
const QUuid kLast = QUuid::fromString(QStringLiteral("CCCCCCCC-0000-0000-0000-000000000003"));

CueGroup group()
{
    return CueGroup{kGroup, QStringLiteral("Schleife"), kFirst, kLast};
}

QJsonObject groupJson(const char* extra)
{
    // The object is left open after the last key, so extra must be empty or start with a comma.
    // Text that fails to parse gives an empty object, which shows up as missing keys rather than
    // as a syntax error.
    QByteArray text = R"({"id": "CCCCCCCC-0000-0000-0000-000000000001", "name": "Schleife",
        "firstCueID": "CCCCCCCC-0000-0000-0000-000000000002", "lastCueID": "CCCCCCCC-0000-0000-0000-000000000003")";
    text += extra;
    text += "}";
    return QJsonDocument::fromJson(text).object();
}

TEST(CueGroupTest, NewGroupLoopsWithTheDefaultCrossfade)
{
    const CueGroup fresh = group();
    EXPECT_EQ(fresh.mode.value(), CueGroup::Mode(CueGroup::Loop{}));
    EXPECT_EQ(fresh.mode.repeatCount(), std::nullopt);
    EXPECT_EQ(fresh.crossfade.value(), 0.5);
    EXPECT_FALSE(fresh.isCollapsed);
    EXPECT_FALSE(fresh.isShuffled);
}

TEST(CueGroupTest, AssignmentClampsRepeatCountAndCrossfade)
{
    struct Case {
        qint64 assigned;
        qint64 stored;
    };
    // Counts are held to 1 through 99: 250 becomes 99, 0 and -4 become 1, and 7 stays.
    for (const Case c : {Case{0, 1}, Case{250, 99}, Case{-4, 1}, Case{1, 1}, Case{99, 99}, Case{7, 7}}) {
        SCOPED_TRACE(c.assigned);
        CueGroup edited = group();
        edited.mode = CueGroup::RepeatCount{c.assigned};
        EXPECT_EQ(edited.mode.repeatCount(), c.stored);
    }
    CueGroup edited = group();
    edited.crossfade = 8.0;
    EXPECT_EQ(edited.crossfade.value(), 5.0);
    edited.crossfade = -1.0;
    EXPECT_EQ(edited.crossfade.value(), 0.0);
    edited.mode = CueGroup::RepeatCount{3};
    edited.mode = CueGroup::Loop{};
    EXPECT_EQ(edited.mode.value(), CueGroup::Mode(CueGroup::Loop{}));
}

TEST(CueGroupTest, ConstructionAndReadingClampNothing)
{
    // Both values lie outside the range that assignment allows, so getting 0 and 9.0 back shows
    // that construction applies no clamp.
    const CueGroup built{kGroup, QString(), kFirst, kLast, CueGroup::Mode(CueGroup::RepeatCount{0}), 9.0};
    EXPECT_EQ(built.mode.repeatCount(), 0);
    EXPECT_EQ(built.crossfade.value(), 9.0);

    const CueGroup read = decodeCueGroup(JsonReader(groupJson(R"(, "mode": {"repeatCount": {"_0": 0}}, "crossfade": 9)")));
    EXPECT_EQ(read.mode.repeatCount(), 0);
    EXPECT_EQ(read.crossfade.value(), 9.0);
}

TEST(CueGroupTest, AbsentOptionalKeysTakeTheirDefaults)
{
    EXPECT_EQ(decodeCueGroup(JsonReader(groupJson(""))), group());
    // An explicit null counts as an absent key.
    EXPECT_EQ(decodeCueGroup(JsonReader(groupJson(R"(, "mode": null, "crossfade": null, "isShuffled": null)"))), group());
    for (const char* key : {"id", "name", "firstCueID", "lastCueID"}) {
        SCOPED_TRACE(key);
        QJsonObject missing = groupJson("");
        missing.remove(QLatin1StringView(key));
        EXPECT_EQ(test::decodingFailure(missing, decodeCueGroup), DecodingError::Kind::keyNotFound);
    }
}

TEST(CueGroupTest, EveryFieldRoundTripsAndAllKeysAreWritten)
{
    // Mode, crossfade and both flags differ from their defaults, so a field lost on writing or
    // reading would break the comparison below.
    CueGroup full{kGroup, QStringLiteral("Messe"), kFirst, kLast, CueGroup::Mode(CueGroup::RepeatCount{12}), 1.25, true, true};
    const QJsonObject written = test::written(full).toObject();
    EXPECT_EQ(written.size(), 8);
    EXPECT_EQ(written.value(QStringLiteral("mode")), json(R"({"repeatCount": {"_0": 12}})"));
    EXPECT_EQ(decodeCueGroup(JsonReader(written)), full);
    EXPECT_EQ(test::written(group()).toObject().value(QStringLiteral("mode")), json(R"({"loop": {}})"));
    EXPECT_EQ(decodeCueGroup(JsonReader(test::written(group()))), group());
}

TEST(CueGroupTest, ModeNeedsExactlyOneCaseKey)
{
    // Two known case keys fail just as none does. "Loop" counts as none because the match is
    // case-sensitive.
    const char* wrongCounts[] = {
        R"({"loop": {}, "repeatCount": {"_0": 2}})",
        R"({})",
        R"({"Loop": {}})",
    };
    for (const char* text : wrongCounts) {
        SCOPED_TRACE(text);
        try {
            decodeCueGroupMode(JsonReader(json(text)));
            // Reached when decoding succeeds; without it the test would pass with no exception
            // thrown.
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.debugDescription(), QStringLiteral("Invalid number of keys found, expected one."));
        }
    }
    // Unknown keys are not counted, so one known key beside "other" is still exactly one.
    EXPECT_EQ(decodeCueGroupMode(JsonReader(json(R"({"loop": {"ignored": 1}, "other": 2})"))),
        CueGroup::Mode(CueGroup::Loop{}));
    EXPECT_EQ(test::decodingFailure(json(R"({"loop": true})"), decodeCueGroupMode), DecodingError::Kind::typeMismatch);
    EXPECT_EQ(test::decodingFailure(json(R"({"repeatCount": {}})"), decodeCueGroupMode), DecodingError::Kind::keyNotFound);
    // 2.5 is a number but no whole count, hence corrupted data instead of a type mismatch.
    EXPECT_EQ(test::decodingFailure(json(R"({"repeatCount": {"_0": 2.5}})"), decodeCueGroupMode),
        DecodingError::Kind::dataCorrupted);
}

TEST(CueGroupTest, EmptyGroupNamesItselfAsBothBounds)
{
    // There is no cue to point at, so the group's own id stands in for both bounds.
    const CueGroup empty = CueGroup::empty(kGroup, QStringLiteral("Leer"));
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.firstCueID, kGroup);
    EXPECT_EQ(empty.lastCueID, kGroup);
    EXPECT_EQ(empty.crossfade.value(), 0.5);
    EXPECT_EQ(empty.mode.value(), CueGroup::Mode(CueGroup::Loop{}));

    CueGroup settled = group();
    settled.crossfade = 2.0;
    settled.isShuffled = true;
    EXPECT_FALSE(settled.isEmpty());
    // emptied() returns a new group: the bounds are reset while name, crossfade and shuffle carry
    // over.
    const CueGroup emptied = settled.emptied();
    EXPECT_TRUE(emptied.isEmpty());
    EXPECT_EQ(emptied.crossfade.value(), 2.0);
    EXPECT_TRUE(emptied.isShuffled);
    EXPECT_EQ(emptied.name, settled.name);

    // One bound on the group's own id is not enough.
    CueGroup half = group();
    half.firstCueID = kGroup;
    EXPECT_FALSE(half.isEmpty());
}

} // namespace
} // namespace vorlane

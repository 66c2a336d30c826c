/*
 * Converts project JSON of format 1 and checks what comes out, either as a decoded Project or as
 * raw bytes. Small helpers assemble the input text from numbered ids, so a test can name the id it
 * expects in the result. The conversion turns the entries nested in groups into one flat list of
 * cues, and the groups then refer to their first and last cue. Further tests cover value ranges,
 * broken records and the format-1 records on their own.
 */
#include "Storage/FormatOneConversion.h"

#include "Foundation/Json.h"
#include "Foundation/Uuid.h"
#include "Storage/ProjectCodec.h"

#include "support/JsonTestSupport.h"
#include "support/EditingProjects.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::json;

using test::uuid;

// The quotation marks are part of the result, so the id can stand directly in the place of a JSON
// value.
QString uuidJson(int n)
{
    return QStringLiteral("\"%1\"").arg(uuidText(uuid(n)));
}

// A format-1 group of entries numbered from firstEntry; extra is spliced into
// the group object.
QString groupJson(int id, int firstEntry, int entries, const QString& extra = QString())
{
    QStringList list;
    for (int i = 0; i < entries; ++i) {
        // All entries share medium 10; only their own ids count up, so groupJson(50, 100, 2) holds
        // entries 100 and 101.
        list.append(QStringLiteral(R"({"id": %1, "mediumID": %2})").arg(uuidJson(firstEntry + i), uuidJson(10)));
    }
    // The call to arg with several strings fills all places in one pass, so a percent sign inside
    // inserted text is not taken for another place. A non-empty extra has to begin with a comma,
    // since it follows the entries array directly.
    return QStringLiteral(R"({"id": %1, "name": "Gruppe %2", "entries": [%3]%4})")
        .arg(uuidJson(id), QString::number(id), list.join(QLatin1Char(',')), extra);
}

// Decodes the converted bytes with the decoder for current projects, so output that it can't read
// makes the calling test fail here.
Project converted(const QString& formatOne)
{
    return decodeProject(JsonReader(JsonReader::parse(convertFormatOne(formatOne.toUtf8()))));
}

// Even a file without media, groups or cues must come out with an output, although format 1
// supplied none here.
TEST(FormatOneConversionTest, EmptyFileBecomesAProjectWithOneOutput)
{
    const QByteArray bytes = convertFormatOne(QByteArray(R"({"schemaVersion": 1})"));
    EXPECT_EQ(ProjectCodec::schemaVersion(bytes), 2);
    const Project project = decodeProject(JsonReader(JsonReader::parse(bytes)));
    EXPECT_TRUE(project.media.empty());
    EXPECT_TRUE(project.cues.empty());
    EXPECT_TRUE(project.groups.empty());
    // A fatal assertion, since the lines below call front() on this list.
    ASSERT_EQ(project.outputs.size(), 1u);
    EXPECT_EQ(project.outputs.front().name, QStringLiteral("Ausgang 1"));
    EXPECT_TRUE(project.outputs.front().hasDefaultSurface());
}

// Numbering runs on from group to group and an empty group uses up no number: entries 100 and 101
// become cues 1 and 2, group 51 adds nothing, and 300 to 302 become 3 to 5.
TEST(FormatOneConversionTest, EntriesBecomeCuesNumberedAcrossGroups)
{
    const Project project = converted(QStringLiteral(R"({"groups": [%1, %2, %3]})")
                                          .arg(groupJson(50, 100, 2), groupJson(51, 200, 0), groupJson(52, 300, 3)));
    ASSERT_EQ(project.cues.size(), 5u);
    const std::vector<int> ids{100, 101, 300, 301, 302};
    // The input names no output, so its id can't be known beforehand; it is read from the result,
    // and each cue must point to it.
    const QUuid output = project.outputs.front().id;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const Cue& cue = project.cues[i];
        EXPECT_EQ(cue.id, uuid(ids[i]));
        EXPECT_EQ(cue.number, QString::number(i + 1));
        EXPECT_EQ(cue.mediumID, uuid(10));
        EXPECT_EQ(cue.outputID, output);
        EXPECT_EQ(cue.followAction, FollowAction::followOnEnd);
        Cue expected(uuid(ids[i]), QString::number(i + 1), uuid(10), output);
        expected.followAction = FollowAction::followOnEnd;
        EXPECT_EQ(cue, expected); // every other field at its default
    }
    ASSERT_EQ(project.groups.size(), 3u);
    // A group holds no list of cues, just the ids at both ends of its range: group 50 runs from
    // cue 100 to cue 101.
    EXPECT_EQ(project.groups[0].firstCueID, uuid(100));
    EXPECT_EQ(project.groups[0].lastCueID, uuid(101));
    EXPECT_EQ(project.groups[0].name, QStringLiteral("Gruppe 50"));
    EXPECT_EQ(project.groups[0].mode.value(), CueGroup::Mode(CueGroup::Loop{}));
    // A group without entries stays, bounded by its own id.
    EXPECT_TRUE(project.groups[1].isEmpty());
    EXPECT_EQ(project.groups[1].id, uuid(51));
    EXPECT_EQ(project.groups[2].firstCueID, uuid(300));
    EXPECT_EQ(project.groups[2].lastCueID, uuid(302));
}

// Values outside the range are moved to the nearest bound rather than refused. A still's duration
// stays within 0.1 and 3600, so 0.05 becomes 0.1 and 7200 becomes 3600; a crossfade stays within 0
// and 5, so -1 becomes 0 and 9 becomes 5. Missing keys give 5.0 and 0.5.
TEST(FormatOneConversionTest, StillDurationsAndCrossfadesAreHeldToTheirRanges)
{
    struct Case {
        const char* name;
        // Both extras are JSON fragments placed after the last key of their object, which is why
        // those with text start with a comma.
        QString entryExtra;
        QString groupExtra;
        double stillDuration;
        double crossfade;
    };
    const Case cases[] = {
        {"defaults", QString(), QString(), 5.0, 0.5},
        {"too short and negative", u", \"imageDuration\": 0.05"_qs, u", \"crossfade\": -1"_qs, 0.1, 0.0},
        {"too long", u", \"imageDuration\": 7200"_qs, u", \"crossfade\": 9"_qs, 3600.0, 5.0},
        {"in range", u", \"imageDuration\": 12.5"_qs, u", \"crossfade\": 1.5"_qs, 12.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString group = QStringLiteral(R"({"id": %1, "name": "G", "entries": [{"id": %2, "mediumID": %3%4}]%5})")
                                  .arg(uuidJson(50), uuidJson(100), uuidJson(10), c.entryExtra, c.groupExtra);
        const Project project = converted(QStringLiteral(R"({"groups": [%1]})").arg(group));
        EXPECT_EQ(project.cues.front().stillDuration.value(), c.stillDuration);
        EXPECT_EQ(project.groups.front().crossfade.value(), c.crossfade);
    }
}

// Encoding the decoded project must reproduce the converted bytes exactly. A conversion that
// ordered or formatted its keys differently from ProjectCodec would fail here even if the
// project's content were right. The unknown key "extra" in the input must not stop the conversion.
TEST(FormatOneConversionTest, WrittenExactlyAsTheCodecWrites)
{
    const QString media = QStringLiteral(R"([{"id": %1, "kind": "image", "fileName": "a.png", "displayName": "A"}])")
                              .arg(uuidJson(10));
    const QString layers = QStringLiteral(R"(, "layers": [{"id": %1, "content": {"logo": {}}}])").arg(uuidJson(60));
    const QString group = QStringLiteral(R"({"id": %1, "name": "G", "entries": [{"id": %2, "mediumID": %3%4}]})")
                              .arg(uuidJson(50), uuidJson(100), uuidJson(10), layers);
    const QByteArray bytes
        = convertFormatOne(QStringLiteral(R"({"schemaVersion": 1, "media": %1, "groups": [%2], "extra": 3})")
                               .arg(media, group)
                               .toUtf8());
    EXPECT_EQ(ProjectCodec::encode(ProjectCodec::decode(bytes)), bytes);
    const Project project = ProjectCodec::decode(bytes);
    // Equal bytes alone would also hold if media and layers had been dropped in the conversion, so
    // their presence is checked separately.
    EXPECT_EQ(project.media.size(), 1u);
    ASSERT_EQ(project.cues.front().layers.size(), 1u);
    EXPECT_EQ(project.cues.front().layers.front()->id, uuid(60));
    EXPECT_EQ(ProjectCodec::schemaVersion(bytes), 2);

    const QString web = QStringLiteral(
        R"([{"id": %1, "kind": "web", "fileName": "", "displayName": "W", "web": {"source": {"live": {"_0": "https://example.com"}}}}])")
                            .arg(uuidJson(11));
    // The version written depends on the content: the project with an image above gets 2, while
    // one with a live web page gets 5.
    EXPECT_EQ(ProjectCodec::schemaVersion(convertFormatOne(QStringLiteral(R"({"media": %1})").arg(web).toUtf8())), 5);
}

// The error must come from convertFormatOne itself, as its result is never decoded here. Records
// are therefore checked during the conversion and not first when the new file is read.
TEST(FormatOneConversionTest, MalformedRecordsFailWithTheReadersError)
{
    struct Case {
        const char* name;
        QString file;
        DecodingError::Kind kind;
    };
    // A case breaks one thing at a time, and the kind of error tells which sort it was: an absent
    // key, a value of the wrong shape or an unknown word such as "Bild" for a kind. In the layer
    // case id 100 serves as entry, medium and layer alike; what is wrong there is the empty
    // content object.
    const Case cases[] = {
        {"group without name", QStringLiteral(R"({"groups": [{"id": %1}]})").arg(uuidJson(50)),
            DecodingError::Kind::keyNotFound},
        {"entry without medium",
            QStringLiteral(R"({"groups": [{"id": %1, "name": "G", "entries": [{"id": %2}]}]})").arg(uuidJson(50), uuidJson(100)),
            DecodingError::Kind::keyNotFound},
        {"malformed layer",
            QStringLiteral(R"({"groups": [{"id": %1, "name": "G", "entries": [{"id": %2, "mediumID": %2, "layers": [{"id": %2, "content": {}}]}]}]})")
                .arg(uuidJson(50), uuidJson(100)),
            DecodingError::Kind::typeMismatch},
        {"malformed medium", QStringLiteral(R"({"media": [{"id": %1, "kind": "Bild"}]})").arg(uuidJson(10)),
            DecodingError::Kind::dataCorrupted},
        {"not an object", QStringLiteral("[]"), DecodingError::Kind::typeMismatch},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            convertFormatOne(c.file.toUtf8());
            // Reached only when nothing was thrown. An exception of another type passes the
            // handler below and is reported by GoogleTest as a failure.
            ADD_FAILURE() << "converted";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
    }
}

TEST(FormatOneConversionTest, FormatOneRecordsRoundTripWithAllKeys)
{
    const V1Group group{uuid(50), QStringLiteral("G"), {V1Entry{uuid(100), uuid(10), {Layer::logo()}, 2.5}}, 1.0};
    const QJsonObject written = test::written(group).toObject();
    // QJsonObject returns its keys sorted, so the expected lists are alphabetical and say nothing
    // about the order of writing.
    EXPECT_EQ(written.keys(), (QStringList{u"crossfade"_qs, u"entries"_qs, u"id"_qs, u"name"_qs}));
    EXPECT_EQ(written.value(u"entries"_qs).toArray().at(0).toObject().keys(),
        (QStringList{u"id"_qs, u"imageDuration"_qs, u"layers"_qs, u"mediumID"_qs}));
    EXPECT_EQ(decodeV1Group(JsonReader(written)), group);

    // Leaves out entries and crossfade. Both are optional when read: the group decodes as one
    // without entries and with the same crossfade of 0.5 that V1Group has by default.
    const V1Group bare = decodeV1Group(JsonReader(json(R"({"id": "00000000-0000-0000-0000-000000000050", "name": "G"})")));
    EXPECT_EQ(bare, (V1Group{uuid(50), QStringLiteral("G")}));
    EXPECT_EQ(bare.crossfade, 0.5);
}

} // namespace
} // namespace vorlane

/*
 * Checks how a project becomes the bytes of project.json and comes back. Encoding picks the lowest
 * format version that can hold the content; decoding looks at the version first, then reads the
 * content and hands back a project marked as version 5. The helper functions build projects of
 * growing size from fixed ids, so whole projects and whole files can be compared for equality. Bad
 * versions are expected as ProjectError, and files that cannot be read as DecodingError.
 */
#include "Storage/ProjectCodec.h"

#include "Foundation/Json.h"
#include "Storage/ProjectError.h"
#include "support/EditingProjects.h"

#include <gtest/gtest.h>

#include <functional>

namespace vorlane {
namespace {

using test::uuid;

Project emptyProject()
{
    Project project;
    project.outputs = {OutputDefinition(uuid(1), QStringLiteral("Ausgang 1"))};
    return project;
}

// Touches many optional parts at once so that a lost field shows up in a comparison. Ids are
// grouped by number: outputs from 1, media from 10, cues from 20, groups from 30. The parts refer
// to each other by them: the fade points at cue 20 and the group runs from cue 20 to 21.
Project richProject()
{
    Project project = emptyProject();
    project.media = {Medium{uuid(10), Medium::Kind::video, QStringLiteral("clip.mov"), QStringLiteral("Clip")},
        Medium{uuid(11), Medium::Kind::image, QStringLiteral("bild.png"), QStringLiteral("Bild")},
        Medium{uuid(12), Medium::Kind::web, QStringLiteral("Seite"), QStringLiteral("Seite"),
            WebPage{WebPage::Package{QStringLiteral("index.html")}, uuid(11)}}};
    // Index 2 is the web page above; of the three media it alone is given a web part, so
    // reordering the list would break this line.
    project.media[2].web->zoom = 1.25;
    Cue video(uuid(20), QStringLiteral("1"), uuid(10), uuid(1));
    video.outPoint = 12.5;
    video.layers = {Layer::text(QStringLiteral("Hallo")), Layer::qrCode(QStringLiteral("https://example.com")),
        Layer::clock(ClockStyle())};
    video.schedule = CueSchedule(600, {1, 7});
    video.color = RGBAColor{0.2, 0.4, 0.6, 1.0};
    Cue still(uuid(21), QStringLiteral("2"), uuid(11), uuid(1));
    still.followAction = FollowAction::followOnEnd;
    Cue fade(uuid(22), QStringLiteral("3"), std::nullopt, std::nullopt);
    fade.action = CueAction{FadeAction{uuid(20), 0.2, 0.0, 2.0, true}};
    project.cues = {video, still, fade};
    CueGroup loop{uuid(30), QStringLiteral("Schleife"), uuid(20), uuid(21)};
    loop.mode = CueGroup::RepeatCount{3};
    project.groups = {loop, CueGroup::empty(uuid(31), QStringLiteral("Leer"))};
    OutputDefinition wall(uuid(2), QStringLiteral("Wand"));
    wall.surface.softEdge = SoftEdge{};
    project.outputs.push_back(wall);
    return project;
}

TEST(ProjectCodecTest, WrittenProjectReadsBackEqual)
{
    const Project project = richProject();
    const Project read = ProjectCodec::decode(ProjectCodec::encode(project));
    EXPECT_EQ(read, project);
    // Current version after reading, whatever number the file carries.
    EXPECT_EQ(read.schemaVersion, 5);
    EXPECT_EQ(ProjectCodec::decode(ProjectCodec::encode(emptyProject())), emptyProject());
}

TEST(ProjectCodecTest, WritesTheLowestVersionThatHoldsTheProjectAndReadsAsCurrent)
{
    struct Case {
        const char* name;
        std::function<void(Project&)> change;
        qint64 written;
    };
    // Each row adds one feature to the empty project, and the number is the first format that can
    // hold it: 2 for the bare project, 3 for a control cue, 4 for a changed surface, 5 for a web
    // medium.
    const Case cases[] = {
        {"empty", [](Project&) {}, 2},
        {"a control cue", [](Project& p) {
             Cue stop(uuid(40), QStringLiteral("1"), std::nullopt, std::nullopt);
             stop.action = CueAction{StopAction{}};
             p.cues.push_back(stop);
         }, 3},
        {"an output off the default surface", [](Project& p) { p.outputs.front().surface.segments.front().name = u"A"_qs; }, 4},
        {"a web medium", [](Project& p) {
             p.media.push_back(Medium{uuid(41), Medium::Kind::web, QString(), QStringLiteral("Live"),
                 WebPage{WebPage::Live{QUrl(QStringLiteral("https://example.com"))}}});
         }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project = emptyProject();
        // Decoding gives back 5, so the project starts with 5 to be comparable as a whole. The
        // bytes may still say 2, which shows that this field does not decide what is written.
        project.schemaVersion = 5;
        c.change(project);
        const QByteArray bytes = ProjectCodec::encode(project);
        EXPECT_EQ(ProjectCodec::schemaVersion(bytes), c.written);
        const Project read = ProjectCodec::decode(bytes);
        EXPECT_EQ(read.schemaVersion, 5);
        EXPECT_EQ(read, project);
        // The version in the file is lost in the project itself, so it comes back beside it.
        const ProjectCodec::Decoded decoded = ProjectCodec::decodeWithVersion(bytes);
        EXPECT_EQ(decoded.project, read);
        EXPECT_EQ(decoded.fileVersion, c.written);
    }
}

TEST(ProjectCodecTest, FileIsPrettyPrintedWithSortedKeys)
{
    Project project = emptyProject();
    project.schemaVersion = 17; // never what is written
    // Fixes the layout byte by byte: sorted keys, an empty array on two lines and a newline at the
    // end. The output has its default surface, which is left out, and so the file can stay at
    // version 2.
    EXPECT_EQ(ProjectCodec::encode(project), QByteArray(R"({
    "cues": [
    ],
    "groups": [
    ],
    "media": [
    ],
    "outputs": [
        {
            "id": "00000000-0000-0000-0000-000000000001",
            "name": "Ausgang 1"
        }
    ],
    "schemaVersion": 2
}
)"));
}

// A project as long as a trade-fair day makes it, with fixed ids.
Project longProject()
{
    Project project = richProject();
    for (int i = 0; i < 300; ++i) {
        // Ids from 1000 and numbers from 4 keep clear of those in richProject(). Media go round
        // 10, 11, 12 and outputs 1, 2: for i = 4 the cue has number 8, medium 11 and output 1.
        Cue cue(uuid(1000 + i), QString::number(i + 4), uuid(10 + i % 3), uuid(1 + i % 2));
        cue.name = QStringLiteral("Cue „%1“").arg(i);
        cue.notes = QStringLiteral("Hinweis\n%1").arg(i);
        // Runs from 4.0 to 4.6 in tenths. Most of these have no exact binary form, so the round
        // trip also covers how such numbers are printed and read.
        cue.stillDuration = 4.0 + i % 7 * 0.1;
        cue.layers = {Layer::text(QStringLiteral("Stand %1").arg(i)), Layer::clock(ClockStyle())};
        // True for i = 0, 50, 100, 150, 200 and 250, so six of the added cues have a schedule,
        // with first values from 540 to 790.
        if (i % 50 == 0) {
            cue.schedule = CueSchedule(9 * 60 + i, {2, 3, 4});
        }
        project.cues.push_back(std::move(cue));
    }
    return project;
}

// The file is written straight into one buffer; its bytes must be exactly
// those of the value built in memory, and reading and writing a file again
// must give it back unchanged, or every save would change the files.
TEST(ProjectCodecTest, WrittenBytesAreThoseOfTheBuiltValueAndSurviveARoundTrip)
{
    const std::pair<const char*, Project> fixtures[] = {
        {"empty", emptyProject()}, {"rich", richProject()}, {"long", longProject()}, {"none", Project()}};
    for (const auto& [name, project] : fixtures) {
        SCOPED_TRACE(name);
        JsonWriter built;
        encode(built, project);
        // The expected value takes the version the content requires, not the project's own field,
        // as encode() in the codec must.
        built.set("schemaVersion", project.requiredSchemaVersion());
        const QByteArray bytes = ProjectCodec::encode(project);
        EXPECT_EQ(bytes, jsonBytesPretty(built));
        // The decoded project is marked as version 5, but writing it must again give the lower
        // number where that is enough.
        EXPECT_EQ(ProjectCodec::encode(ProjectCodec::decode(bytes)), bytes);
    }
}

TEST(ProjectCodecTest, VersionIsCheckedBeforeTheContent)
{
    struct Case {
        const char* name;
        const char* file;
        ProjectError error;
        const char* message;
    };
    // The first and third rows have cues that would fail to decode, so getting the version error
    // proves the order. The second uses the largest 64-bit value, which must reach the message
    // without overflow or rounding.
    const Case cases[] = {
        {"newer with broken content", R"({"schemaVersion": 6, "cues": [{"id": 3}]})", ProjectError::newerSchema(6),
            "Dieses Projekt stammt aus einer neueren Version von Vorlane (Format 6). Bitte die App aktualisieren."},
        {"far newer", R"({"schemaVersion": 9223372036854775807})", ProjectError::newerSchema(9223372036854775807LL),
            "Dieses Projekt stammt aus einer neueren Version von Vorlane (Format 9223372036854775807). Bitte die App "
            "aktualisieren."},
        {"zero", R"({"schemaVersion": 0, "cues": "x"})", ProjectError::unsupportedSchema(0),
            "Das Projektformat 0 wird nicht unterstützt."},
        {"negative", R"({"schemaVersion": -3})", ProjectError::unsupportedSchema(-3),
            "Das Projektformat -3 wird nicht unterstützt."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // A DecodingError thrown here is not caught below, so gtest reports it as a failure of
            // the test.
            ProjectCodec::decode(QByteArray(c.file));
            ADD_FAILURE() << "decoded";
        } catch (const ProjectError& error) {
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(error.description(), QString::fromUtf8(c.message));
        }
    }
}

TEST(ProjectCodecTest, HeaderFailuresAreTheReadersOwn)
{
    struct Case {
        const char* name;
        const char* file;
        DecodingError::Kind kind;
    };
    // Without a usable version no ProjectError can be formed, so the JSON reader's error comes
    // through. 2.5 is a number but no integer and counts as corrupted data, not as a wrong type.
    // The last row passes the version check and fails on a key its cue lacks.
    const Case cases[] = {
        {"no version beside a valid project", R"({"media": [], "cues": [], "groups": [], "outputs": []})",
            DecodingError::Kind::keyNotFound},
        {"version as text", R"({"schemaVersion": "5"})", DecodingError::Kind::typeMismatch},
        {"version with a fraction", R"({"schemaVersion": 2.5})", DecodingError::Kind::dataCorrupted},
        {"not JSON", "schemaVersion: 5", DecodingError::Kind::dataCorrupted},
        {"an array", R"([{"schemaVersion": 5}])", DecodingError::Kind::typeMismatch},
        {"a bad cue in a current file", R"({"schemaVersion": 5, "cues": [{"id": "00000000-0000-0000-0000-000000000001"}]})",
            DecodingError::Kind::keyNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            ProjectCodec::decode(QByteArray(c.file));
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
        }
    }
    // Only reads the number; 42 is returned though decode() would reject it as too new.
    EXPECT_EQ(ProjectCodec::schemaVersion(QByteArray(R"({"schemaVersion": 42})")), 42);
}

TEST(ProjectCodecTest, OlderFilesReadWithDefaults)
{
    const Project bare = ProjectCodec::decode(QByteArray(R"({"schemaVersion": 2})"));
    EXPECT_EQ(bare.schemaVersion, 5);
    ASSERT_EQ(bare.outputs.size(), 1u);
    EXPECT_EQ(bare.outputs.front().name, QStringLiteral("Ausgang 1"));
    EXPECT_TRUE(bare.outputs.front().hasDefaultSurface());

    // A list that is present but empty stays empty. The default output stands in only when the key
    // is missing, as in the file above.
    EXPECT_TRUE(ProjectCodec::decode(QByteArray(R"({"schemaVersion": 3, "outputs": []})")).outputs.empty());

    // Format 1 keeps entries inside the group. Reading turns the entry into a cue that keeps its
    // id, and the group then refers to it as its first cue.
    const ProjectCodec::Decoded formatOne = ProjectCodec::decodeWithVersion(QByteArray(R"({"schemaVersion": 1, "groups": [
        {"id": "00000000-0000-0000-0000-000000000030", "name": "Alt", "entries": [
            {"id": "00000000-0000-0000-0000-000000000020", "mediumID": "00000000-0000-0000-0000-000000000010"}]}]})"));
    EXPECT_EQ(formatOne.fileVersion, 1);
    const Project& converted = formatOne.project;
    EXPECT_EQ(converted.schemaVersion, 5);
    ASSERT_EQ(converted.cues.size(), 1u);
    EXPECT_EQ(converted.groups.front().firstCueID, uuid(20));
}

TEST(ProjectErrorTest, MissingProjectFile)
{
    EXPECT_EQ(ProjectError::missingProjectFile().description(),
        QStringLiteral("Die Projektdatei ist beschädigt: project.json fehlt."));
    EXPECT_EQ(ProjectError::missingProjectFile().version(), std::nullopt);
    EXPECT_NE(ProjectError::newerSchema(6), ProjectError::newerSchema(7));
    // The same number with a different kind is a different error, so comparing versions alone
    // would not do.
    EXPECT_NE(ProjectError::newerSchema(6), ProjectError::unsupportedSchema(6));
}

} // namespace
} // namespace vorlane

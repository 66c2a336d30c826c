/*
 * Checks the value type for one item of the media list: how it is written to and read from JSON,
 * when its file name may become a path, and how a kind is chosen from a content type or a file
 * name. The JSON tests send a medium or a literal text through decodeMedium() and compare whole
 * values with ==, so a field lost on the way shows up as inequality. Fixed ids let the literals
 * and the built values name the same medium. The tests share only constants, so their order does
 * not matter.
 */
#include "Model/Medium.h"

#include "support/JsonTestSupport.h"

#include <QMimeDatabase>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

// Spelled in capitals because the expected JSON has the id in capitals too, while
// QUuid::toString() gives lower case with braces. The writer therefore has to bring the id into
// this form itself.
const QUuid kMedium = QUuid::fromString(QStringLiteral("BBBBBBBB-2222-3333-4444-555555555555"));
const QUuid kFallback = QUuid::fromString(QStringLiteral("CCCCCCCC-2222-3333-4444-555555555555"));

TEST(MediumTest, KindsInOrderWithTheirRawValuesAndStillness)
{
    struct Case {
        Medium::Kind kind;
        const char* raw;
        bool isStill;
    };
    const Case cases[] = {
        {Medium::Kind::image, "image", true},
        {Medium::Kind::video, "video", false},
        {Medium::Kind::audio, "audio", false},
        {Medium::Kind::web, "web", true},
    };
    // Collected from the table and later compared with allCases(), so the rows must stand in the
    // order allCases() returns. A new kind without a row here makes that comparison fail.
    std::vector<Medium::Kind> order;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        order.push_back(c.kind);
        EXPECT_EQ(toRaw(c.kind), QLatin1StringView(c.raw));
        EXPECT_EQ(Medium::isStill(c.kind), c.isStill);
    }
    EXPECT_EQ(allCases<Medium::Kind>(), order);
    // Raw names match by exact case: "Image" gives no kind rather than Medium::Kind::image.
    EXPECT_EQ(fromRaw<Medium::Kind>(u"Image"), std::nullopt);
}

TEST(MediumTest, WithoutWebPageTheKeyIsLeftOutAndReadsBackEqual)
{
    // The web page argument is left off, so medium.web stays empty and the writer must omit the
    // key instead of writing null.
    const Medium medium{kMedium, Medium::Kind::video, QStringLiteral("clip.mov"), QStringLiteral("Clip")};
    const QJsonValue written = test::written(medium);
    // Compared as objects, so the order of keys in the literal plays no part, but one extra key
    // such as "web" would fail.
    EXPECT_EQ(written.toObject(), json(R"({"id": "BBBBBBBB-2222-3333-4444-555555555555", "kind": "video",
        "fileName": "clip.mov", "displayName": "Clip"})")
                                      .toObject());
    EXPECT_EQ(decodeMedium(JsonReader(written)), medium);
    // Two other spellings read as the same medium: an id in lower case, since QUuid compares by
    // value, and a web key holding null, which counts the same as a missing key.
    EXPECT_EQ(decodeMedium(JsonReader(json(R"({"id": "bbbbbbbb-2222-3333-4444-555555555555", "kind": "video",
        "fileName": "clip.mov", "displayName": "Clip", "web": null})"))),
        medium);
}

TEST(MediumTest, WebMediumRoundTrip)
{
    // A live page needs no file, so the file name is empty and must survive the round trip as
    // such. The zoom is set afterwards to make sure a value nested in the web page is carried as
    // well.
    Medium medium{kMedium, Medium::Kind::web, QString(), QStringLiteral("Messe"),
        WebPage{WebPage::Live{QUrl(QStringLiteral("https://example.com"))}, kFallback}};
    medium.web->zoom = 2.0;
    EXPECT_EQ(decodeMedium(JsonReader(test::written(medium))), medium);
}

// A project from elsewhere carries display names as it likes; the media list
// must neither show them reversed nor broken over lines.
TEST(MediumTest, DecodedDisplayNamesLoseControlAndDirectionCharacters)
{
    // Direction marks such as U+202E and control characters such as U+0085 vanish without a trace,
    // while line break and tab each become a blank so that the words stay apart. The last row
    // guards the other side: umlauts, an emoji outside the 16-bit range and Hebrew letters must
    // come through untouched.
    const struct {
        const char16_t* stored;
        const char16_t* shown;
    } cases[] = {
        {u"\u202Egnp.exe.png", u"gnp.exe.png"},
        {u"a\u2066b\u2069c", u"abc"},
        {u"c1\u0085x\u009By", u"c1xy"},
        {u"line\nbreak\ttab", u"line break tab"},
        {u"Bühne 🎭 \u05E2\u05D1", u"Bühne 🎭 \u05E2\u05D1"},
    };
    for (const auto& c : cases) {
        const QString stored = QString::fromUtf16(c.stored);
        SCOPED_TRACE(stored.toStdString());
        // The constructor takes the name as it is; the cleaned form is expected only after writing
        // and decoding.
        Medium medium{kMedium, Medium::Kind::image, QStringLiteral("a.png"), stored};
        EXPECT_EQ(decodeMedium(JsonReader(test::written(medium))).displayName, QString::fromUtf16(c.shown));
    }
}

TEST(MediumTest, DecodingFailures)
{
    // The expected kinds follow one pattern: a missing key is keyNotFound, a value of the wrong
    // JSON type is typeMismatch, and a string that names no kind is dataCorrupted. The empty web
    // object shows that a failure inside the nested page reaches the caller with its own kind.
    struct Case {
        const char* name;
        const char* json;
        DecodingError::Kind kind;
    };
    const Case cases[] = {
        {"kind in capitals", R"({"id": "BBBBBBBB-2222-3333-4444-555555555555", "kind": "Image", "fileName": "a", "displayName": "a"})",
            DecodingError::Kind::dataCorrupted},
        {"no display name", R"({"id": "BBBBBBBB-2222-3333-4444-555555555555", "kind": "image", "fileName": "a"})",
            DecodingError::Kind::keyNotFound},
        {"file name a number", R"({"id": "BBBBBBBB-2222-3333-4444-555555555555", "kind": "image", "fileName": 3, "displayName": "a"})",
            DecodingError::Kind::typeMismatch},
        {"no id", R"({"kind": "image", "fileName": "a", "displayName": "a"})", DecodingError::Kind::keyNotFound},
        {"bad web page", R"({"id": "BBBBBBBB-2222-3333-4444-555555555555", "kind": "web", "fileName": "", "displayName": "a", "web": {}})",
            DecodingError::Kind::keyNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodingFailure(json(c.json), decodeMedium), c.kind);
    }
}

TEST(MediumTest, OnlyASinglePathComponentNamesAFile)
{
    // The answer rests on the text of the name alone, as no file is created here and "clip.mov" is
    // still expected to count. A single blank is a usable name; an empty one, ".." and anything
    // with a slash are not.
    struct Case {
        QString fileName;
        bool hasFile;
    };
    const Case cases[] = {
        {QStringLiteral("clip.mov"), true},
        {QStringLiteral(" "), true},
        {QString(), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../../etc/passwd"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("sub/clip.mov"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        // Run for every kind, because the rule must not depend on it: a web medium with a file
        // name is treated like an image.
        for (const Medium::Kind kind : allCases<Medium::Kind>()) {
            const Medium medium{kMedium, kind, c.fileName, QStringLiteral("x")};
            EXPECT_EQ(medium.hasFile(), c.hasFile);
            // filePath() is empty exactly where hasFile() is false, so a name like
            // "../../etc/passwd" is never joined to the media folder.
            EXPECT_EQ(medium.filePath(QStringLiteral("/show/Media")).has_value(), c.hasFile);
        }
    }
    EXPECT_EQ((Medium{kMedium, Medium::Kind::image, QStringLiteral("a.png"), QString()}).filePath(QStringLiteral("/show/Media")),
        QStringLiteral("/show/Media/a.png"));
}

TEST(MediumTest, RenamedKeepsEverythingButTheFileName)
{
    // File name and display name start out equal on purpose: if renamed() touched both, the
    // display name would read "Seite 2" and the check below would catch it.
    Medium medium{kMedium, Medium::Kind::web, QStringLiteral("Seite"), QStringLiteral("Seite"),
        WebPage{WebPage::Package{QStringLiteral("start.html")}, kFallback}};
    medium.web->customCSS = QStringLiteral("body {}");
    medium.web->allowsAudio = true;
    const Medium renamed = medium.renamed(QStringLiteral("Seite 2"));
    EXPECT_EQ(renamed.fileName, QStringLiteral("Seite 2"));
    EXPECT_EQ(renamed.id, medium.id);
    EXPECT_EQ(renamed.kind, medium.kind);
    EXPECT_EQ(renamed.displayName, medium.displayName);
    EXPECT_EQ(renamed.web, medium.web);
    // The file name takes part in equality, and the source keeps its old one because renamed()
    // returns a new value.
    EXPECT_NE(renamed, medium);
}

TEST(MediumTest, KindOfAContentType)
{
    const QMimeDatabase database;
    struct Case {
        const char* type;
        std::optional<Medium::Kind> kind;
    };
    const Case cases[] = {
        {"image/png", Medium::Kind::image},
        {"image/svg+xml", Medium::Kind::image},
        {"video/mp4", Medium::Kind::video},
        {"video/quicktime", Medium::Kind::video},
        {"audio/mpeg", Medium::Kind::audio},
        {"audio/x-wav", Medium::Kind::audio},
        {"text/html", std::nullopt},
        {"application/zip", std::nullopt},
        {"application/octet-stream", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const QMimeType type = database.mimeTypeForName(QString::fromLatin1(c.type));
        // Stops the test when the database does not know a name. An invalid type yields no kind,
        // so without this the rows expecting std::nullopt would pass without testing anything.
        ASSERT_TRUE(type.isValid());
        EXPECT_EQ(Medium::kindOf(type), c.kind);
    }
    EXPECT_EQ(Medium::kindOf(QMimeType()), std::nullopt);
}

TEST(MediumTest, KindOfAFileByItsName)
{
    // Paths in a folder the test never creates: the kind has to come from the extension, not from
    // file content. Upper case as in ".JPG" is accepted, and a name without an extension gives no
    // kind.
    struct Case {
        const char* name;
        std::optional<Medium::Kind> kind;
    };
    const Case cases[] = {
        {"/nowhere/Bild.JPG", Medium::Kind::image},
        {"/nowhere/clip.mov", Medium::Kind::video},
        {"/nowhere/loop.mkv", Medium::Kind::video},
        {"/nowhere/jingle.mp3", Medium::Kind::audio},
        {"/nowhere/ton.wav", Medium::Kind::audio},
        {"/nowhere/seite.html", std::nullopt},
        {"/nowhere/notizen", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Medium::kindOfFile(QString::fromLatin1(c.name)), c.kind);
    }
}

} // namespace
} // namespace vorlane

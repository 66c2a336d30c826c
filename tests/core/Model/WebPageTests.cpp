/*
 * Checks the description of a web page: its limits on zoom, scrolling and style sheet, its JSON
 * form, the addresses accepted from typed text, and the search for HTML files in a folder. Limited
 * fields are held to their range on assignment, not in the constructor, and what decoding does
 * differs by field. contentRoot finds the folder that holds the content, htmlFiles lists the pages
 * below a folder and entryFile picks one from a list of names; the tests take these one at a time.
 */
#include "Model/WebPage.h"

#include "support/JsonTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

const QUuid kImage = QUuid::fromString(QStringLiteral("AAAAAAAA-2222-3333-4444-555555555555"));

WebPage packaged(const QString& entry = QStringLiteral("index.html"))
{
    return WebPage{WebPage::Package{entry}};
}

// ASSERT_TRUE returns from the function it stands in, which therefore has to be void. A failure is
// recorded but ends touch alone; the calling test runs on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(WebPageTest, AssignmentClampsZoomAndScrollingConstructionDoesNot)
{
    // The last three values are zoom, scrollX and scrollY, each outside its range of 0.25 to 4 or
    // 0 to 100000, and the constructor keeps them.
    WebPage page{WebPage::Package{QStringLiteral("a.html")}, std::nullopt, 9.0, -7, 250000};
    EXPECT_EQ(page.zoom.value(), 9.0);
    EXPECT_EQ(page.scrollX.value(), -7);
    EXPECT_EQ(page.scrollY.value(), 250000);

    page.zoom = 0.1;
    page.scrollX = -7;
    page.scrollY = 250000;
    EXPECT_EQ(page.zoom.value(), 0.25);
    EXPECT_EQ(page.scrollX.value(), 0);
    EXPECT_EQ(page.scrollY.value(), 100000);
    // Compound assignment goes through the same limits: 0.25 * 100 is 25 and becomes 4, and 0 +
    // 200000 becomes 100000.
    page.zoom *= 100.0;
    page.scrollX += 200000;
    EXPECT_EQ(page.zoom.value(), 4.0);
    EXPECT_EQ(page.scrollX.value(), 100000);
}

TEST(WebPageTest, ReadingClampsZoomAndScrollingAndWritesThemBackClamped)
{
    // Unlike the constructor, decoding clamps these fields. scrollX ends at 0, its default, and so
    // is missing from the bytes written below.
    const WebPage page = decodeWebPage(JsonReader(
        json(R"({"source": {"package": {"entry": "index.html"}}, "zoom": 10, "scrollX": -5, "scrollY": 100001})")));
    EXPECT_EQ(page.zoom.value(), 4.0);
    EXPECT_EQ(page.scrollX.value(), 0);
    EXPECT_EQ(page.scrollY.value(), 100000);
    EXPECT_EQ(jsonBytesCompact(test::written(page)),
        QByteArray(R"({"scrollY":100000,"source":{"package":{"entry":"index.html"}},"zoom":4})"));
}

TEST(WebPageTest, OnlyFieldsOffTheirDefaultsAreWritten)
{
    const WebPage plain = packaged();
    EXPECT_EQ(jsonBytesCompact(test::written(plain)), QByteArray(R"({"source":{"package":{"entry":"index.html"}}})"));
    EXPECT_EQ(decodeWebPage(JsonReader(test::written(plain))), plain);

    WebPage full{WebPage::Live{QUrl(QStringLiteral("https://example.com/show?x=1"))}, kImage};
    full.zoom = 1.5;
    full.scrollX = 10;
    full.scrollY = 20;
    full.customCSS = QStringLiteral("body { cursor: none; }");
    full.allowsAudio = true;
    const QJsonObject written = test::written(full).toObject();
    EXPECT_EQ(written.keys(),
        (QStringList{QStringLiteral("allowsAudio"), QStringLiteral("customCSS"), QStringLiteral("fallbackImageID"),
            QStringLiteral("scrollX"), QStringLiteral("scrollY"), QStringLiteral("source"), QStringLiteral("zoom")}));
    EXPECT_EQ(written.value(QStringLiteral("source")).toObject().value(QStringLiteral("live")).toObject(),
        json(R"({"_0": "https://example.com/show?x=1"})").toObject());
    EXPECT_EQ(decodeWebPage(JsonReader(written)), full);
}

TEST(WebPageTest, StyleSheetKeepsAtMostTwentyThousandUserPerceivedCharacters)
{
    // The limit counts what a reader sees as one character. At two UTF-16 units each, 20000
    // accented letters fill 40000 units and are still kept whole.
    const QString accented = QStringLiteral("e\u0301"); // two UTF-16 units, one character
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // eight units, one character
    struct Case {
        const char* name;
        QString unit;
        qsizetype count;
        qsizetype keptCount;
    };
    const Case cases[] = {
        {"plain, one over", QStringLiteral("a"), 20001, 20000},
        {"plain, exactly the limit", QStringLiteral("a"), 20000, 20000},
        {"combining marks, exactly the limit", accented, 20000, 20000},
        {"combining marks, one over", accented, 20001, 20000},
        {"emoji sequences, one over", family, 20001, 20000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WebPage page = packaged();
        page.customCSS = c.unit.repeated(c.count);
        EXPECT_EQ(page.customCSS.text(), c.unit.repeated(c.keptCount));
    }

    WebPage page = packaged();
    // 19999 letters and two accented ones make 20001 characters. The += drops the last one whole,
    // mark included, and leaves 20001 UTF-16 units.
    page.customCSS = QString(19999, QLatin1Char('a'));
    page.customCSS += accented + accented;
    EXPECT_EQ(page.customCSS.text(), QString(19999, QLatin1Char('a')) + accented);
}

TEST(WebPageTest, LongStyleSheetFromAFileStaysWholeUntilAssigned)
{
    const QString sheet(25000, QLatin1Char('x'));
    QJsonObject object = json(R"({"source": {"package": {"entry": "index.html"}}})").toObject();
    object.insert(QStringLiteral("customCSS"), sheet);
    // Decoding leaves the sheet at 25000, although it clamps zoom and scrolling, so a file is not
    // shortened just by being read and written. Assigning the sheet its own text is enough to
    // apply the limit.
    WebPage page = decodeWebPage(JsonReader(object));
    EXPECT_EQ(page.customCSS.text().size(), 25000);
    EXPECT_EQ(decodeWebPage(JsonReader(test::written(page))), page);
    page.customCSS = page.customCSS.text();
    EXPECT_EQ(page.customCSS.text().size(), 20000);
}

TEST(WebPageTest, LoadSettingsDropFallbackZoomAndScrolling)
{
    WebPage page{WebPage::Live{QUrl(QStringLiteral("https://example.com"))}, kImage, 2.0, 30, 40,
        QStringLiteral("p {}"), true};
    // Source, style sheet and audio permission stay, the other fields go back to their defaults.
    // Pages that differ just in zoom, scrolling or fallback image thus give equal load settings.
    const WebPage settings = page.loadSettings();
    EXPECT_EQ(settings,
        (WebPage{WebPage::Live{QUrl(QStringLiteral("https://example.com"))}, std::nullopt, 1.0, 0, 0,
            QStringLiteral("p {}"), true}));
    EXPECT_TRUE(settings.isLive());
    EXPECT_FALSE(packaged().isLive());
}

TEST(WebPageTest, SourceJsonFormAndItsFailures)
{
    // Unknown keys do not count towards the one key required: "other" is ignored beside "package"
    // here, and alone it fails below just as two known keys do.
    EXPECT_EQ(decodeWebPageSource(JsonReader(json(R"({"package": {"entry": "sub/a.html"}, "other": 1})"))),
        WebPage::Source(WebPage::Package{QStringLiteral("sub/a.html")}));
    EXPECT_EQ(decodeWebPageSource(JsonReader(json(R"({"live": {"_0": "http://example.com:8080/a"}})"))),
        WebPage::Source(WebPage::Live{QUrl(QStringLiteral("http://example.com:8080/a"))}));

    for (const char* text : {R"({"package": {"entry": "a"}, "live": {"_0": "https://a.b"}})", R"({"other": {}})"}) {
        SCOPED_TRACE(text);
        // Caught by hand because the description is checked along with the kind. ADD_FAILURE
        // covers a decode that returns without throwing.
        try {
            decodeWebPageSource(JsonReader(json(text)));
            ADD_FAILURE();
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::typeMismatch);
            EXPECT_EQ(error.debugDescription(), QStringLiteral("Invalid number of keys found, expected one."));
        }
    }
    EXPECT_EQ(decodingFailure(json(R"({"package": {}})"), decodeWebPageSource), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(decodingFailure(json(R"({"live": {"_0": "http://exa mple.com"}})"), decodeWebPageSource),
        DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(json(R"({"live": {"_0": ""}})"), decodeWebPageSource), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(json(R"({"zoom": 2})"), decodeWebPage), DecodingError::Kind::keyNotFound);
}

TEST(WebPageTest, LiveAddressFromTypedText)
{
    struct Case {
        QString typed;
        std::optional<QString> address;
    };
    const Case cases[] = {
        {QStringLiteral(" example.com/show "), QStringLiteral("https://example.com/show")},
        {QStringLiteral("\texample.com\n"), QStringLiteral("https://example.com")},
        {QStringLiteral("http://example.com"), QStringLiteral("http://example.com")},
        {QStringLiteral("HTTPS://Example.com/A"), QStringLiteral("https://example.com/A")},
        {QStringLiteral("localhost:8080/x"), QStringLiteral("https://localhost:8080/x")},
        {QStringLiteral("exa mple.com"), std::nullopt},
        {QStringLiteral("example.com/a\nb"), std::nullopt},
        {QStringLiteral("ftp://example.com"), std::nullopt},
        {QStringLiteral("file:///etc/passwd"), std::nullopt},
        {QStringLiteral("http://"), std::nullopt},
        {QStringLiteral("https:///path"), std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::optional<QUrl> url = WebPage::liveURL(c.typed);
        // An assertion and not an expectation, because *c.address below is valid just when both
        // have a value.
        ASSERT_EQ(url.has_value(), c.address.has_value());
        if (url) {
            EXPECT_EQ(url->toString(), *c.address);
            EXPECT_TRUE(WebPage::isAllowedLiveURL(*url));
        }
    }
    // A live page may navigate to about:blank, but it is no address to set one up with.
    EXPECT_FALSE(WebPage::isAllowedLiveURL(QUrl(QStringLiteral("about:blank"))));
    EXPECT_TRUE(WebPage::isAllowedLiveURL(QUrl(QStringLiteral("HTTP://example.com"))));
}

TEST(WebPageTest, EntryFileAmongNames)
{
    struct Case {
        QStringList names;
        std::optional<QString> entry;
    };
    // An index file wins over other pages, whatever its case, and is returned in its own spelling.
    // Without one, a sole HTML file is taken, and two give no answer. Of two index files the one
    // that sorts first wins here: index.htm before index.html, Index.html before index.html. The
    // name "html" has no dot and does not count.
    const Case cases[] = {
        {{QStringLiteral("page.html"), QStringLiteral("style.css")}, QStringLiteral("page.html")},
        {{QStringLiteral("a.html"), QStringLiteral("b.htm")}, std::nullopt},
        {{QStringLiteral("index.html"), QStringLiteral("index.htm")}, QStringLiteral("index.htm")},
        {{QStringLiteral("INDEX.HTML")}, QStringLiteral("INDEX.HTML")},
        {{QStringLiteral("index.html"), QStringLiteral("Index.html"), QStringLiteral("other.html")},
            QStringLiteral("Index.html")},
        {{QStringLiteral("start.HTM"), QStringLiteral("readme.txt"), QStringLiteral("html")}, QStringLiteral("start.HTM")},
        {{QStringLiteral("image.png")}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.join(QLatin1Char(',')).toStdString());
        EXPECT_EQ(WebPage::entryFile(c.names), c.entry);
    }
}

TEST(WebPageTest, HtmlFilesWalkTheFolderSkippingHiddenEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("site"));
    for (const char* name : {"index.html", "b.HTM", "style.css", "sub/z.html", "sub/deeper/a.htm", ".hidden.html",
             ".git/x.html", "sub/.cache/y.html"}) {
        touch(root + QLatin1Char('/') + QLatin1StringView(name));
    }
    // A folder with an HTML name must not be listed, and the link must not be followed, or
    // loop/z.html would appear beside sub/z.html.
    QDir().mkpath(root + QStringLiteral("/folder.html"));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/loop")));

    EXPECT_EQ(WebPage::htmlFiles(root, 200, 5000),
        (QStringList{QStringLiteral("b.HTM"), QStringLiteral("index.html"), QStringLiteral("sub/deeper/a.htm"),
            QStringLiteral("sub/z.html")}));
    // A trailing slash or a ".." in the folder path changes nothing.
    EXPECT_EQ(WebPage::htmlFiles(root + QStringLiteral("/sub/../"), 200, 5000).size(), 4);
    // The second argument limits the files returned, the third how far the walk goes: with 1 it
    // ends after b.HTM although 200 files were allowed.
    EXPECT_EQ(WebPage::htmlFiles(root, 2, 5000).size(), 2);
    EXPECT_EQ(WebPage::htmlFiles(root, 200, 1), (QStringList{QStringLiteral("b.HTM")}));
    EXPECT_TRUE(WebPage::htmlFiles(root, 0, 5000).isEmpty());
    EXPECT_TRUE(WebPage::htmlFiles(dir.filePath(QStringLiteral("missing")), 200, 5000).isEmpty());
}

TEST(WebPageTest, ContentRootStepsDownThroughSingleFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString unpacked = dir.filePath(QStringLiteral("unpacked"));
    // The __MACOSX folder and the hidden file do not count, so site is the single folder here. A
    // limit of 0 takes no step at all.
    touch(unpacked + QStringLiteral("/__MACOSX/site/._index.html"));
    touch(unpacked + QStringLiteral("/.DS_Store"));
    touch(unpacked + QStringLiteral("/site/index.html"));
    EXPECT_EQ(WebPage::contentRoot(unpacked, 3), unpacked + QStringLiteral("/site"));
    EXPECT_EQ(WebPage::contentRoot(unpacked, 0), unpacked);

    const QString deep = dir.filePath(QStringLiteral("deep"));
    touch(deep + QStringLiteral("/a/b/c/d/index.html"));
    // Each step down uses up one of the 3 allowed. With 5 the walk ends at d on its own, as no
    // folder lies below it.
    EXPECT_EQ(WebPage::contentRoot(deep, 3), deep + QStringLiteral("/a/b/c"));
    EXPECT_EQ(WebPage::contentRoot(deep, 5), deep + QStringLiteral("/a/b/c/d"));

    const QString two = dir.filePath(QStringLiteral("two"));
    touch(two + QStringLiteral("/a/index.html"));
    touch(two + QStringLiteral("/b/index.html"));
    // Two folders side by side leave no single way down, so the start is returned.
    EXPECT_EQ(WebPage::contentRoot(two, 3), two);

    const QString single = dir.filePath(QStringLiteral("single"));
    touch(single + QStringLiteral("/only/page.htm"));
    touch(single + QStringLiteral("/only/style.css"));
    EXPECT_EQ(WebPage::contentRoot(single, 3), single + QStringLiteral("/only"));

    EXPECT_EQ(WebPage::contentRoot(dir.filePath(QStringLiteral("missing")), 3), dir.filePath(QStringLiteral("missing")));
}

} // namespace
} // namespace vorlane

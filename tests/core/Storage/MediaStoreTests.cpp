/*
 * Exercises MediaStore from taking in files, web folders, archives and live pages to resolving
 * them for playback and writing the media folder. A successful add of a file or folder is recorded
 * under its stored name in three places: files, pendingSources and sessionFiles. Refused sources
 * must leave all three untouched, which several tests check through one shared helper. The later
 * tests look at resolution, where a medium added in this session leads to its source and any other
 * one into the package's Media folder.
 */
#include "Storage/MediaStore.h"

#include "Foundation/FileError.h"
#include "Foundation/Uuid.h"
#include "Model/Project.h"
#include "Storage/MediaError.h"
#include "support/ArchiveTestSupport.h"
#include "support/FakeWebArchiveUnpacker.h"
#include "support/FileTree.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorlane {
namespace {

using test::entries;
using test::thrownError;
using test::writeFile;

using test::u;

// GoogleTest builds a new fixture for each test, so every test starts with an empty store and its
// own temporary folder.
class MediaStoreTest : public ::testing::Test {
protected:
    QString path(const char* relative) const { return m_dir.filePath(u(relative)); }
    // Creates the file and returns its path, so a source can be made right inside a call. The
    // single default byte is enough because the kind is chosen by extension.
    QString file(const char* relative, const QByteArray& bytes = "x") const
    {
        writeFile(path(relative), bytes);
        return path(relative);
    }
    // Checks the three records together, because an add that failed halfway could have filled one
    // of them and not the others.
    void expectUnchanged() const
    {
        EXPECT_TRUE(m_store.files.empty());
        EXPECT_TRUE(m_store.pendingSources.empty());
        EXPECT_TRUE(m_store.sessionFiles.empty());
    }

    // Declared first and so constructed before the members below and destroyed after them.
    test::RedirectedTempPath m_temp;
    QTemporaryDir m_dir;
    test::FakeWebArchiveUnpacker m_unpacker;
    MediaStore m_store;
};

TEST_F(MediaStoreTest, StoredNamesAreTheIdAndTheLowerCaseExtension)
{
    // Only the last extension counts, in lower case: "archive.tar.GZ" is stored with ".gz". A name
    // without one, or whose only dot is at the front, is stored as the id followed by a bare dot.
    const struct {
        const char* source;
        const char* extension;
    } cases[] = {{"Clip.MOV", ".mov"}, {"Bühne.Jpeg", ".jpeg"}, {"noextension", "."}, {"archive.tar.GZ", ".gz"}, {".hidden", "."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const QString source = file(c.source);
        // With the kind given by the caller the extension is not judged, so even "noextension" is
        // accepted as a video.
        const Medium medium = m_store.add(source, Medium::Kind::video);
        EXPECT_EQ(medium.fileName, uuidText(medium.id) + u(c.extension));
        EXPECT_EQ(medium.displayName, u(c.source));
        EXPECT_EQ(medium.kind, Medium::Kind::video);
        EXPECT_EQ(medium.web, std::nullopt);
        // The store remembers where the file lies, under the stored name; the original path is
        // kept as the source.
        EXPECT_EQ(m_store.pendingSources.at(medium.fileName), source);
        EXPECT_EQ(m_store.files.at(medium.fileName)->preferredFilename, medium.fileName);
        EXPECT_TRUE(m_store.sessionFiles.contains(medium.fileName));
    }
    // One record per add shows that no stored name replaced an earlier one.
    EXPECT_EQ(m_store.files.size(), std::size(cases));
}

// Stored names are UUIDs, so the disk is safe; the name the operator reads is
// the file's, and must not read reversed or break the list's lines.
TEST_F(MediaStoreTest, DisplayNamesLoseControlAndDirectionCharacters)
{
    // Direction marks such as U+202E and the control characters U+0085 and U+009B are dropped
    // without trace. Line break and tab become spaces instead, so that the words on either side
    // don't run together.
    const struct {
        const char16_t* file;
        const char16_t* shown;
    } cases[] = {
        {u"\u202Egnp.exe.png", u"gnp.exe.png"},
        {u"a\u2066b\u2069c.png", u"abc.png"},
        {u"c1\u0085x\u009By.png", u"c1xy.png"},
        {u"line\nbreak\ttab.png", u"line break tab.png"},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.file);
        SCOPED_TRACE(name.toStdString());
        const QString source = m_dir.filePath(name);
        writeFile(source, "png");
        EXPECT_EQ(m_store.add(source, m_unpacker).displayName, QString::fromUtf16(c.shown));
        // The same name is tried on a folder too, since folders take another path through add. A
        // control character in the folder's own name is cleaned for display and doesn't refuse the
        // folder.
        const QString folder = m_dir.filePath(u("web ") + name);
        writeFile(folder + u("/index.html"), "<html>");
        EXPECT_EQ(m_store.add(folder, m_unpacker).displayName, u("web ") + QString::fromUtf16(c.shown));
    }
}

// A folder is taken as a web page, and anything else is sorted by its extension without regard to
// case, as "Bild.PNG" shows.
TEST_F(MediaStoreTest, AddChoosesByTheKindOfItem)
{
    writeFile(path("site/index.html"), "<html>");
    // The archive case below needs something to unpack that contains a page, or it would be
    // refused.
    m_unpacker.contents = std::map<QString, QByteArray>{{u("index.html"), "<html>"}};
    const struct {
        QString source;
        Medium::Kind kind;
        bool isLive;
    } cases[] = {
        {file("Bild.PNG"), Medium::Kind::image, false},
        {file("film.mp4"), Medium::Kind::video, false},
        {file("ton.wav"), Medium::Kind::audio, false},
        {file("ton.mp3"), Medium::Kind::audio, false},
        {path("site"), Medium::Kind::web, false},
        {file("seite.html"), Medium::Kind::web, false},
        {file("paket.zip"), Medium::Kind::web, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.toStdString());
        const Medium medium = m_store.add(c.source, m_unpacker);
        EXPECT_EQ(medium.kind, c.kind);
        EXPECT_TRUE(m_store.files.contains(medium.fileName));
    }
    // Of the seven sources only the zip file may reach the unpacker.
    EXPECT_EQ(m_unpacker.calls.size(), 1u);

    // The extension decides, not the content.
    EXPECT_EQ(thrownError<MediaError>([&] { m_store.add(file("notes.txt", "\x89PNG\r\n"), m_unpacker); }),
              MediaError::unsupportedType(u("notes.txt")));
    EXPECT_EQ(thrownError<MediaError>([&] { m_store.add(file("data.unknownext"), m_unpacker); }),
              MediaError::unsupportedType(u("data.unknownext")));
    // The two refused files have left no record behind; the count is still that of the accepted
    // cases.
    EXPECT_EQ(m_store.files.size(), std::size(cases));
}

// Both forms of add are tried with a missing file, the one that is told the kind and the one that
// chooses it.
TEST_F(MediaStoreTest, AFailedAddLeavesTheStoreUnchanged)
{
    EXPECT_THROW(m_store.add(path("gone.mov"), Medium::Kind::video), FileError);
    EXPECT_THROW(m_store.add(path("gone.mov"), m_unpacker), FileError);
    // A pipe in a page's folder would make every later save of the document hang.
    writeFile(path("site/index.html"), "<html>");
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("site/pipe")).constData(), 0600), 0);
    // The error names the pipe itself and not the folder that was added, so the operator can find
    // the file in question.
    EXPECT_EQ(thrownError<FileError>([&] { m_store.add(path("site"), m_unpacker); }),
              FileError(FileError::Kind::notRegularFile, path("site/pipe")));
    expectUnchanged();
}

TEST_F(MediaStoreTest, AWebFolderBecomesAStoredPage)
{
    writeFile(path("Messe/index.html"), "<html>");
    writeFile(path("Messe/css/site.css"), "body{}");
    const Medium medium = m_store.addWebFolder(path("Messe"));
    EXPECT_EQ(medium.kind, Medium::Kind::web);
    EXPECT_EQ(medium.fileName, uuidText(medium.id) + u(".web"));
    EXPECT_EQ(medium.displayName, u("Messe"));
    // Only the source is set, so the comparison also requires the other settings of a new page to
    // be at their defaults.
    WebPage expected;
    expected.source = WebPage::Package{u("index.html")};
    EXPECT_EQ(medium.web, expected);
    EXPECT_TRUE(m_store.files.at(medium.fileName)->isDirectory());
    EXPECT_EQ(m_store.pendingSources.at(medium.fileName), path("Messe"));

    // The same folder can be added again with another starting page; a given entry takes the place
    // of the index.html used otherwise.
    const Medium inner = m_store.addWebFolder(path("Messe"), u("css/site.css"));
    EXPECT_EQ(std::get<WebPage::Package>(inner.web->source).entry, u("css/site.css"));
}

TEST_F(MediaStoreTest, AWebFolderWithoutItsEntryPageIsRefused)
{
    writeFile(path("Seiten/a.html"), "a");
    writeFile(path("Seiten/b.html"), "b");
    // This file really exists beside the folder. The entry "../secret.html" must therefore be
    // refused for leading outside, not for being missing.
    writeFile(path("secret.html"), "outside");
    // No entry at all falls back to index.html, which this folder lacks. The others are a missing
    // page, a path upwards, an absolute path and an empty name, and all end in the same error,
    // which names the folder.
    for (const std::optional<QString>& entry : {std::optional<QString>(), std::optional(u("missing.html")),
             std::optional(u("../secret.html")), std::optional(u("/etc/hostname")), std::optional(u(""))}) {
        SCOPED_TRACE(entry.value_or(u("<none>")).toStdString());
        EXPECT_EQ(thrownError<MediaError>([&] { m_store.addWebFolder(path("Seiten"), entry); }), MediaError::noWebEntry(u("Seiten")));
    }
    expectUnchanged();
}

// The search covers the whole tree: a link beside the page, one whose target doesn't exist, and
// one to a folder deep below a hidden folder. A valid index.html is present each time, so only the
// link can be the reason for the refusal.
TEST_F(MediaStoreTest, AWebFolderWithALinkAnywhereIsRefused)
{
    const struct {
        const char* name;
        const char* linkAt;
        const char* target;
    } cases[] = {
        {"Top", "Top/link.html", "/etc/hostname"},
        {"Dangling", "Dangling/img/gone.png", "nowhere.png"},
        {"Hidden", "Hidden/.cache/deep/folder", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(c.name);
        writeFile(folder + u("/index.html"), "<html>");
        // QFile::link makes no folders, so the ones above the link have to exist first.
        QDir().mkpath(QFileInfo(path(c.linkAt)).absolutePath());
        ASSERT_TRUE(QFile::link(u(c.target), path(c.linkAt)));
        EXPECT_EQ(thrownError<MediaError>([&] { m_store.addWebFolder(folder); }), MediaError::webFolderContainsLink(u(c.name)));
        // The general add must refuse the folder just as the direct call does.
        EXPECT_EQ(thrownError<MediaError>([&] { m_store.add(folder, m_unpacker); }), MediaError::webFolderContainsLink(u(c.name)));
    }
    expectUnchanged();
}

// A single page gets a folder of its own so that it can be stored like any web folder. Its
// neighbours stay behind: beside.css must not appear in the copy.
TEST_F(MediaStoreTest, AnHtmlFileIsCopiedAloneIntoATemporaryFolder)
{
    writeFile(path("Angebot.html"), "<html>");
    writeFile(path("beside.css"), "body{}");
    const Medium medium = m_store.addWebFile(path("Angebot.html"));
    EXPECT_EQ(medium.displayName, u("Angebot.html"));
    EXPECT_EQ(std::get<WebPage::Package>(medium.web->source).entry, u("Angebot.html"));

    // The pending source is the temporary copy here, not the HTML file that was chosen.
    const QString folder = m_store.pendingSources.at(medium.fileName);
    const QDir webRoot(m_temp.path() + u("/Vorlane-Web"));
    const QStringList sessions = entries(webRoot.path());
    // One store makes one session folder, named by a UUID. The count relies on the redirected
    // temporary path, where no other program's sessions lie.
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_TRUE(parseUuid(sessions.first()));
    // The copy's folder is named after the file without its extension, while the page inside keeps
    // its full name.
    EXPECT_EQ(folder, webRoot.filePath(sessions.first() + u("/Angebot")));
    EXPECT_EQ(entries(folder), QStringList{u("Angebot.html")});
    EXPECT_EQ(test::readFile(folder + u("/Angebot.html")), QByteArray("<html>"));
}

TEST_F(MediaStoreTest, AZipFileIsUnpackedAndItsPageFolderFound)
{
    // The page lies one level down, next to the metadata folder that macOS adds to archives. That
    // folder must neither be taken for the page nor keep "site" from being found.
    m_unpacker.contents = std::map<QString, QByteArray>{
        {u("__MACOSX/site/._index.html"), "junk"},
        {u("site/index.html"), "<html>"},
        {u("site/img/a.png"), "png"},
    };
    // Only the last extension is removed for display, so "Messe-Seite.v2.zip" keeps its ".v2".
    const Medium medium = m_store.addWebArchive(file("Messe-Seite.v2.zip"), m_unpacker);
    EXPECT_EQ(medium.displayName, u("Messe-Seite.v2"));
    EXPECT_EQ(std::get<WebPage::Package>(medium.web->source).entry, u("index.html"));
    ASSERT_EQ(m_unpacker.calls.size(), 1u);
    EXPECT_EQ(m_unpacker.calls[0].first, path("Messe-Seite.v2.zip"));
    EXPECT_TRUE(m_unpacker.calls[0].second.endsWith(u("/Messe-Seite.v2")));
    // The source is the folder that holds the page, not the one the archive was unpacked into; the
    // entry is therefore "index.html" and not "site/index.html".
    EXPECT_EQ(m_store.pendingSources.at(medium.fileName), m_unpacker.calls[0].second + u("/site"));
}

TEST_F(MediaStoreTest, AZipFileThatDoesNotUnpackIsRefusedByItsFileName)
{
    // The fake has no contents yet and so fails to unpack. This error quotes the file with its
    // extension, whereas the missing page further down is reported under the folder's name,
    // "kaputt".
    EXPECT_EQ(thrownError<MediaError>([&] { m_store.addWebArchive(file("kaputt.zip"), m_unpacker); }),
              MediaError::unreadableWebArchive(u("kaputt.zip")));
    expectUnchanged();
    // The unpacked folder without a page is refused as such.
    m_unpacker.contents = std::map<QString, QByteArray>{{u("readme.txt"), "x"}};
    // Uses path instead of file because the archive already exists from the first attempt.
    EXPECT_EQ(thrownError<MediaError>([&] { m_store.addWebArchive(path("kaputt.zip"), m_unpacker); }), MediaError::noWebEntry(u("kaputt")));
    expectUnchanged();
}

// A live page is described by its address alone: the stored name is empty, the host serves as
// display name, and nothing is recorded in the store.
TEST_F(MediaStoreTest, ALivePageHasNoFile)
{
    const Medium medium = m_store.addLivePage(QUrl(u("https://www.example.com/messe/start?x=1")));
    EXPECT_EQ(medium.kind, Medium::Kind::web);
    EXPECT_EQ(medium.fileName, QString());
    EXPECT_EQ(medium.displayName, u("www.example.com"));
    WebPage expected;
    expected.source = WebPage::Live{QUrl(u("https://www.example.com/messe/start?x=1"))};
    EXPECT_EQ(medium.web, expected);
    expectUnchanged();

    // Other schemes are refused, and so is an https address without a host. The error repeats the
    // address as it was entered.
    for (const char* address : {"ftp://x", "file:///etc/hostname", "https://"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(thrownError<MediaError>([&] { m_store.addLivePage(QUrl(u(address))); }), MediaError::unsupportedWebAddress(u(address)));
    }
}

TEST_F(MediaStoreTest, AMediumResolvesToItsSourceUntilReopenedThenIntoThePackage)
{
    const Medium added = m_store.add(file("clip.mov"), Medium::Kind::video);
    const Medium stored(QUuid::createUuid(), Medium::Kind::image, u("stored.png"), u("stored"));
    const QString package = path("Show.vellamoor");

    // A medium added in this session resolves to its source whether or not a package is given,
    // since the package need not contain it yet. One that was only stored has no location without
    // a package.
    EXPECT_EQ(m_store.url(added, std::nullopt), path("clip.mov"));
    EXPECT_EQ(m_store.url(added, package), path("clip.mov"));
    EXPECT_EQ(m_store.url(stored, std::nullopt), std::nullopt);
    EXPECT_EQ(m_store.url(stored, package), package + u("/Media/stored.png"));
    // A stored name must be a plain file name directly in the Media folder. Paths upwards,
    // subfolders and the empty name give no location, so a project file can't point elsewhere.
    for (const char* name : {"../project.json", "..", "a/b.png", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(m_store.url(Medium{QUuid::createUuid(), Medium::Kind::image, u(name), u("x")}, package), std::nullopt);
    }
}

TEST_F(MediaStoreTest, PageLocations)
{
    const QString package = path("Show.vellamoor");
    const QString folder = package + u("/Media/page.web");
    WebPage page;
    page.source = WebPage::Package{u("sub/start.html")};
    // The location of a stored page has two parts, the page to open and the folder it belongs to.
    // That folder is the whole stored one, not the "sub" in which the page lies.
    EXPECT_EQ(m_store.pageLocation(Medium{QUuid(), Medium::Kind::web, u("page.web"), u("p"), page}, package),
              (MediaStore::PageLocation{QUrl::fromLocalFile(folder + u("/sub/start.html")), folder}));
    EXPECT_EQ(m_store.pageLocation(Medium{QUuid(), Medium::Kind::web, u("page.web"), u("p"), page}, std::nullopt), std::nullopt);

    // The entry is checked like the stored name, though subfolders are allowed here.
    // "sub/../../x.html" goes down one level and up two, so it ends outside the page's folder.
    for (const char* entry : {"../../project.json", "/etc/hostname", "sub/../../x.html", ""}) {
        SCOPED_TRACE(entry);
        page.source = WebPage::Package{u(entry)};
        EXPECT_EQ(m_store.pageLocation(Medium{QUuid(), Medium::Kind::web, u("page.web"), u("p"), page}, package), std::nullopt);
    }

    page.source = WebPage::Live{QUrl(u("https://example.com/a"))};
    // A live page needs no package and has no folder.
    EXPECT_EQ(m_store.pageLocation(Medium{QUuid(), Medium::Kind::web, QString(), u("p"), page}, std::nullopt),
              (MediaStore::PageLocation{QUrl(u("https://example.com/a")), std::nullopt}));
    EXPECT_EQ(m_store.pageLocation(Medium{QUuid(), Medium::Kind::image, u("a.png"), u("a")}, package), std::nullopt);
}

// For a video the result carries just the file's address; for a stored page it also carries the
// folder, as in pageLocation.
TEST_F(MediaStoreTest, PlayableMediaOpenTheFileOrThePage)
{
    const QString package = path("Show.vellamoor");
    const Medium video{QUuid::createUuid(), Medium::Kind::video, u("clip.mov"), u("Clip")};
    EXPECT_EQ(m_store.playable(video, package),
              (PlayableMedium{video, QUrl::fromLocalFile(package + u("/Media/clip.mov")), std::nullopt, std::nullopt}));

    WebPage page;
    page.source = WebPage::Package{u("index.html")};
    // The page names a fallback image, yet the last field of the results below stays empty:
    // playable is given no project in which that id could be looked up.
    page.fallbackImageID = video.id;
    const Medium stored{QUuid::createUuid(), Medium::Kind::web, u("page.web"), u("Seite"), page};
    EXPECT_EQ(m_store.playable(stored, package),
              (PlayableMedium{stored, QUrl::fromLocalFile(package + u("/Media/page.web/index.html")),
                              QUrl::fromLocalFile(package + u("/Media/page.web")), std::nullopt}));

    page.source = WebPage::Live{QUrl(u("https://example.com/"))};
    const Medium live{QUuid::createUuid(), Medium::Kind::web, QString(), u("example.com"), page};
    EXPECT_EQ(m_store.playable(live, std::nullopt), (PlayableMedium{live, QUrl(u("https://example.com/")), std::nullopt, std::nullopt}));

    // Nothing to open: unsaved, a web medium without settings, a name leaving the folder.
    EXPECT_EQ(m_store.playable(video, std::nullopt), std::nullopt);
    EXPECT_EQ(m_store.playable(Medium{QUuid(), Medium::Kind::web, u("page.web"), u("x")}, package), std::nullopt);
    EXPECT_EQ(m_store.playable(Medium{QUuid(), Medium::Kind::audio, u("../x.wav"), u("x")}, package), std::nullopt);
}

TEST_F(MediaStoreTest, RenderLayersResolveImagesAndClockSchedules)
{
    const QString package = path("Show.vellamoor");
    Project project;
    const Medium logo{QUuid::createUuid(), Medium::Kind::image, u("logo.png"), u("Logo")};
    // Two media share one id on purpose. The first in the list has to win, so the layer below
    // resolves to logo.png.
    project.media = {logo, Medium{logo.id, Medium::Kind::image, u("second.png"), u("Zweites mit gleicher id")}};
    Cue scheduled(QUuid::createUuid(), u("1"), std::nullopt, std::nullopt);
    scheduled.name = u("Show");
    scheduled.schedule = CueSchedule(15 * 60);
    project.cues = {scheduled};

    const std::vector<SharedLayer> layers = {
        Layer::image(logo.id),
        Layer::image(QUuid::createUuid()), // its medium was deleted
        Layer::clock(ClockStyle()),
        Layer::text(u("Hallo")),
        Layer::logo(),
        Layer::qrCode(u("https://example.com")),
    };
    const std::vector<RenderLayer> rendered = m_store.renderLayers(layers, project, package);
    // The schedule is gathered from the project's cues and carries the cue's name, not its number.
    const std::vector<ScheduledEntry> schedule{{u("Show"), CueSchedule(15 * 60)}};
    ASSERT_EQ(rendered.size(), layers.size());
    // The result matches the layers position by position. An image whose medium is gone keeps its
    // place without an address, and only the clock receives the schedule.
    const std::vector<RenderLayer> expected = {
        {layers[0], QUrl::fromLocalFile(package + u("/Media/logo.png")), {}},
        {layers[1], std::nullopt, {}},
        {layers[2], std::nullopt, schedule},
        {layers[3], std::nullopt, {}},
        {layers[4], std::nullopt, {}},
        {layers[5], std::nullopt, {}},
    };
    EXPECT_EQ(rendered, expected);
    // Resolved once for many cues, the same layers come out.
    EXPECT_EQ(MediaStore::renderLayers(layers, m_store.resolve(project, package)), expected);
    // The logo was never added in this session, so without a package there is no file to show.
    EXPECT_EQ(m_store.renderLayers(layers, project, std::nullopt)[0].imageURL, std::nullopt);
}

// A medium removed from the project must survive in the written folder as long as the session
// lasts, so that bringing it back still finds its file. Once the package is opened anew, files
// that are no longer used drop out.
TEST_F(MediaStoreTest, TheMediaFolderKeepsTheSessionsFilesUntilReopened)
{
    writeFile(path("Media/used.png"), "used");
    writeFile(path("Media/removed.png"), "removed");
    writeFile(path("Media/orphan.png"), "orphan");
    const auto opened = PortableFileWrapper::fromPath(path("Media"))->fileWrappers();
    const Medium used(QUuid::createUuid(), Medium::Kind::image, u("used.png"), u("used"));
    const Medium removed(QUuid::createUuid(), Medium::Kind::image, u("removed.png"), u("removed"));
    // A store of its own, built from the files on disk, since the fixture's store starts empty.
    MediaStore store(*opened);
    // Names the files the project used when it was opened. The empty name, as a live page has it,
    // must do no harm, nor must the unknown name in the next call. orphan.png is never named and
    // so is missing from the folder written below.
    store.keep(std::vector<QString>{used.fileName, removed.fileName, QString()});
    store.keep(QStringList{u("never-stored.png")});
    const Medium added = store.add(file("new.mov"), Medium::Kind::video);
    const Medium removedAdded = store.add(file("other.mov"), Medium::Kind::video);

    // The removed media are no longer in the project but stay in the folder.
    const auto written = store.folderWrapper({used, added})->fileWrappers();
    QStringList names;
    for (const auto& [name, node] : *written) {
        names.append(name);
    }
    QStringList expected{added.fileName, removedAdded.fileName, u("removed.png"), u("used.png")};
    // Two of the names begin with newly made ids, so their order can't be written down and is
    // found by sorting.
    expected.sort();
    EXPECT_EQ(names, expected);

    // Opened again, only what the project uses is kept.
    MediaStore reopened(*opened);
    // The removed medium is not named this time, which leaves one file of the three on disk.
    reopened.keep(std::vector<QString>{used.fileName});
    EXPECT_EQ(reopened.folderWrapper({used})->fileWrappers()->size(), 1u);
}

TEST(MediaErrorTest, DescriptionsQuoteTheName)
{
    // The expected texts are what the operator reads, so they are compared word for word,
    // including the German quotation marks around the name.
    const struct {
        MediaError error;
        const char* expected;
    } cases[] = {
        {MediaError::unsupportedType(u("a.txt")), "„a.txt“ ist kein unterstütztes Bild- oder Videoformat."},
        {MediaError::noWebEntry(u("Seite")), "Im Ordner „Seite“ fehlt eine index.html."},
        {MediaError::webFolderContainsLink(u("Seite")), "Der Ordner „Seite“ enthält Verknüpfungen und kann nicht übernommen werden."},
        {MediaError::unsupportedWebAddress(u("ftp://x")), "„ftp://x“ ist keine gültige http- oder https-Adresse."},
        {MediaError::unreadableWebArchive(u("a.zip")), "„a.zip“ ließ sich nicht entpacken."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.error.description(), u(c.expected));
    }
    // Errors are equal only if both kind and name agree. The tests above rely on this when they
    // compare a thrown error with an expected one.
    EXPECT_NE(MediaError::noWebEntry(u("a")), MediaError::webFolderContainsLink(u("a")));
    EXPECT_NE(MediaError::noWebEntry(u("a")), MediaError::noWebEntry(u("b")));
}

} // namespace
} // namespace vorlane

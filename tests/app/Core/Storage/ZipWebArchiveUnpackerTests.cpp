/*
 * Builds small ZIP files with libarchive, unpacks them with ZipWebArchiveUnpacker and compares the
 * outcome and the files on disk. Each test works in its own temporary folder, with the archives
 * beside the target folder "out", so an entry that climbs one level up would land where the test
 * can look for it. The last test goes through MediaStore, which turns the unpacker's results into
 * a medium or a German error text.
 */
#include "Core/Storage/ZipWebArchiveUnpacker.h"

#include "Storage/MediaError.h"
#include "Storage/MediaStore.h"
#include "support/FileTree.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <vector>

namespace vorlane {
namespace {

using test::snapshot;
using Result = WebArchiveUnpacker::Result;

using test::u;

// One entry to write. The defaults let a plain file be given as name and contents alone; target is
// read only for a symlink.
struct Entry {
    enum class Type { file, folder, symlink };
    const char* name;
    QByteArray contents = {};
    Type type = Type::file;
    const char* target = nullptr;
};

// Writes a ZIP file with exactly these entries, names taken as given.
void writeZip(const QString& path, const std::vector<Entry>& entries)
{
    archive* zip = archive_write_new();
    archive_write_set_format_zip(zip);
    ASSERT_EQ(archive_write_open_filename(zip, QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const Entry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.name);
        switch (e.type) {
        case Entry::Type::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size belongs to the header, so it has to be set before archive_write_header.
            archive_entry_set_size(entry, e.contents.size());
            break;
        case Entry::Type::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Entry::Type::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, e.target);
            break;
        }
        // Sets the permission bits only and keeps the file type chosen above. Folders get 0644 as
        // well.
        archive_entry_set_perm(entry, 0644);
        ASSERT_EQ(archive_write_header(zip, entry), ARCHIVE_OK) << e.name;
        // Folders and links carry no contents, so for them the header is the whole entry.
        if (!e.contents.isEmpty()) {
            archive_write_data(zip, e.contents.constData(), static_cast<size_t>(e.contents.size()));
        }
        archive_entry_free(entry);
    }
    // Closing writes the ZIP's central directory, so the file is complete only after this call.
    archive_write_close(zip);
    archive_write_free(zip);
}

class ZipWebArchiveUnpackerTest : public ::testing::Test {
protected:
    QString path(const char* relative) const { return m_dir.filePath(u(relative)); }
    // Can be called repeatedly: mkpath also succeeds when the folder exists. It does not empty the
    // folder, so a test that needs a fresh one has to remove it first.
    QString folder()
    {
        QDir().mkpath(path("out"));
        return path("out");
    }

    QTemporaryDir m_dir;
};

TEST_F(ZipWebArchiveUnpackerTest, UnpacksFilesAndFolders)
{
    // "site/img/" has no entry of its own and must be created for a.png. "./site/./notes.txt" must
    // end up as "site/notes.txt", with the single dots dropped.
    writeZip(path("site.zip"), {
                                   {"site/", {}, Entry::Type::folder},
                                   {"site/index.html", "<html>"},
                                   {"site/img/a.png", "png"},
                                   {"./site/./notes.txt", "n"},
                               });
    ASSERT_EQ(ZipWebArchiveUnpacker().unpack(path("site.zip"), folder()), Result::unpacked);
    EXPECT_EQ(snapshot(path("out")), (std::map<QString, QByteArray>{
                                         {u("site/"), {}},
                                         {u("site/img/"), {}},
                                         {u("site/img/a.png"), "png"},
                                         {u("site/index.html"), "<html>"},
                                         {u("site/notes.txt"), "n"},
                                     }));
}

// Links inside the folder are refused, not one on the way to it (a temporary
// folder below a home folder that lives on another disk).
TEST_F(ZipWebArchiveUnpackerTest, UnpacksIntoAFolderReachedThroughALink)
{
    writeZip(path("site.zip"), {{"site/index.html", "<html>"}});
    QDir().mkpath(path("real/out"));
    // "linked" points to "real", so unpacking into "linked/out" has to put the files into
    // "real/out".
    ASSERT_TRUE(QFile::link(path("real"), path("linked")));
    ASSERT_EQ(ZipWebArchiveUnpacker().unpack(path("site.zip"), path("linked/out")), Result::unpacked);
    EXPECT_EQ(snapshot(path("real/out")),
        (std::map<QString, QByteArray>{{u("site/"), {}}, {u("site/index.html"), "<html>"}}));
}

TEST_F(ZipWebArchiveUnpackerTest, RefusesEntriesThatCouldLeaveTheFolder)
{
    // A case that names no result expects failed; those with a link expect containsLink. Several
    // start with a harmless index.html, so the refusal has to come even after an acceptable entry.
    // "a/../../evil.html" goes down one level and up two, which ends beside "out" just like
    // "../evil.html".
    const struct {
        const char* label;
        std::vector<Entry> entries;
        Result result = Result::failed;
    } cases[] = {
        {"absolute", {{"index.html", "<html>"}, {"/tmp/evil.html", "x"}}},
        {"dot-dot", {{"index.html", "<html>"}, {"../evil.html", "x"}}},
        {"inner dot-dot", {{"a/../../evil.html", "x"}}},
        {"symlink", {{"index.html", "<html>"}, {"link", {}, Entry::Type::symlink, "/etc"}}, Result::containsLink},
        {"symlink, then a file through it",
            {{"link", {}, Entry::Type::symlink, "/tmp"}, {"link/evil.html", "x"}}, Result::containsLink},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zip = path("bad.zip");
        QFile::remove(zip);
        writeZip(zip, c.entries);
        EXPECT_EQ(ZipWebArchiveUnpacker().unpack(zip, folder()), c.result);
        // Asks about the link itself. A plain existence check would follow it to its target and
        // say nothing about the link.
        EXPECT_FALSE(QFileInfo(path("out/link")).isSymLink());
        EXPECT_FALSE(QFile::exists(path("evil.html")));
        // Reached by two cases: the absolute name, and "link/evil.html" written through a link to
        // /tmp.
        EXPECT_FALSE(QFile::exists(u("/tmp/evil.html")));
        // Clears what a case may have left, so that the next one is judged on its own files;
        // folder() creates it again.
        QDir(path("out")).removeRecursively();
    }
}

TEST_F(ZipWebArchiveUnpackerTest, RefusesArchivesPastTheCaps)
{
    writeZip(path("big.zip"), {{"index.html", QByteArray(600, 'a')}, {"more.html", QByteArray(600, 'b')}});
    // The first limit counts the unpacked bytes of all entries together: each file has 600 and
    // would fit into 1000, but their sum of 1200 does not. A limit of exactly 1200 is still
    // accepted. The second limit counts entries, so 1 refuses these two files.
    EXPECT_EQ(ZipWebArchiveUnpacker(1000, 100).unpack(path("big.zip"), folder()), Result::failed);
    EXPECT_EQ(ZipWebArchiveUnpacker(1200, 100).unpack(path("big.zip"), folder()), Result::unpacked);
    EXPECT_EQ(ZipWebArchiveUnpacker(10000, 1).unpack(path("big.zip"), folder()), Result::failed);
}

TEST_F(ZipWebArchiveUnpackerTest, RefusesWhatIsNoZipFile)
{
    test::writeFile(path("fake.zip"), "this is no archive");
    // A file with other contents and a path that does not exist are both reported as failed, not
    // thrown.
    EXPECT_EQ(ZipWebArchiveUnpacker().unpack(path("fake.zip"), folder()), Result::failed);
    EXPECT_EQ(ZipWebArchiveUnpacker().unpack(path("missing.zip"), folder()), Result::failed);
}

TEST_F(ZipWebArchiveUnpackerTest, TheMediaStoreAddsAnUnpackedPageOrNamesTheArchive)
{
    test::RedirectedTempPath temp;
    // The page lies one folder down, next to a "__MACOSX" folder that must not be taken for the
    // page's own.
    writeZip(path("Messe.zip"), {{"__MACOSX/._x", "junk"}, {"Messe/index.html", "<html>"}});
    writeZip(path("Böse.zip"), {{"index.html", "<html>"}, {"../x.html", "x"}});
    writeZip(path("Verlinkt.zip"), {{"index.html", "<html>"}, {"bilder", {}, Entry::Type::symlink, "/etc"}});
    MediaStore store;
    const ZipWebArchiveUnpacker unpacker;
    const Medium medium = store.add(path("Messe.zip"), unpacker);
    EXPECT_EQ(medium.displayName, u("Messe"));
    EXPECT_EQ(store.pageLocation(medium, std::nullopt)->page.fileName(), u("index.html"));
    try {
        store.add(path("Böse.zip"), unpacker);
        // Reached only if add did not throw; it fails the test and returns from it.
        FAIL() << "no error";
    } catch (const MediaError& error) {
        // A failed result names the archive with its suffix, whereas the link error below speaks
        // of a folder and leaves ".zip" off.
        EXPECT_EQ(error.description(), u("„Böse.zip“ ließ sich nicht entpacken."));
    }
    try {
        store.add(path("Verlinkt.zip"), unpacker);
        FAIL() << "no error";
    } catch (const MediaError& error) {
        EXPECT_EQ(error.description(), u("Der Ordner „Verlinkt“ enthält Verknüpfungen und kann nicht übernommen werden."));
    }
}

} // namespace
} // namespace vorlane

/*
 * Follows media files whose names hold bytes that are not valid UTF-8 through import, save and
 * export, and checks how a control character inside a web folder is refused. The tests make files
 * with POSIX calls, by raw name bytes, and give importMedia the names as Qt decodes them. The
 * saved package is then read back by bytes again, so a name altered on the way shows up as a
 * missing file.
 */
#include "Storage/ProjectDocument.h"

#include "Archive/ProjectArchive.h"
#include "Foundation/FileName.h"
#include "Storage/MediaError.h"
#include "support/ArchiveTestSupport.h"
#include "support/FakeWebArchiveUnpacker.h"
#include "support/FileTree.h"
#include "support/PackageOnDisk.h"
#include "support/QtPrinters.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace vorlane {
namespace {

using test::u;

// Files are made and read here by the bytes of their names, as a camera or a
// stick from another system leaves them.
void writeNative(const QByteArray& path, const QByteArray& contents)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, contents.constData(), size_t(contents.size())), contents.size());
    ::close(fd);
}

// A file that can't be opened gives the text "(missing)" instead of ending the test, so the failed
// comparison itself tells an absent file from one with wrong contents.
QByteArray readNative(const QByteArray& path)
{
    QFile file;
    const int fd = ::open(path.constData(), O_RDONLY);
    // A QFile opened on a descriptor leaves it open unless AutoCloseHandle passes ownership to it;
    // with the flag the descriptor closes when file goes out of scope.
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        return "(missing)";
    }
    return file.readAll();
}

// Returns the names as raw bytes without any decoding. A folder that can't be opened gives an
// empty list.
QList<QByteArray> nativeNames(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* directory = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(directory)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") {
                names.append(name);
            }
        }
        ::closedir(directory);
    }
    // readdir promises no order, so the names are sorted to make them comparable with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
}

class ForeignFileNameTest : public ::testing::Test {
protected:
    // Only the temporary folder's own path is encoded by Qt; the relative part is appended byte by
    // byte and so reaches the disk unchanged.
    QByteArray native(const char* relative) const { return QFile::encodeName(m_dir.path()) + '/' + relative; }

    test::RedirectedTempPath m_temp;
    QTemporaryDir m_dir;
    test::FakeWebArchiveUnpacker m_unpacker;
};

TEST(NativeFileNameTest, NamesThatAreNoUtf8RoundTripByteForByte)
{
    // Covers a stray Latin-1 byte, bytes UTF-8 never uses, a lead byte with a wrong successor, an
    // encoded surrogate, a code point above U+10FFFF and a sequence cut off at the end. Two names
    // are valid UTF-8 and must pass through the same way.
    const QByteArray cases[] = {"caf\xE9.png", "bad\xFF\xFEx.png", "\xC3\x28", "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "Bu\xCC\x88hne \xF0\x9F\x8E\xAD.png", "plain.png", "ends\xC3"};
    for (const QByteArray& bytes : cases) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        const QString text = fileNameFromNative(bytes);
        EXPECT_EQ(nativeFileName(text), bytes);
        EXPECT_FALSE(cleanedDisplayName(text).isEmpty());
    }
    // Valid UTF-8 decodes as usual, and the separate combining mark U+0308 is not merged with its
    // u.
    EXPECT_EQ(fileNameFromNative("Bu\xCC\x88hne"), QString::fromUtf8("Bu\xCC\x88hne"));
    EXPECT_EQ(cleanedDisplayName(fileNameFromNative("caf\xE9.png")), u("caf\uFFFD.png"));
}

// A dialog or a drop hands the name over with a replacement character for
// each byte that is no UTF-8; the file is still found, copied, and shown
// under a readable name.
TEST_F(ForeignFileNameTest, MediaWhoseNamesAreNoUtf8AreImportedSavedAndExported)
{
    writeNative(native("caf\xE9.png"), "cafe");
    writeNative(native("bad\xFF\xFEx.png"), "bad");
    ::mkdir(native("Seite").constData(), 0755);
    writeNative(native("Seite/index.html"), "<html>");
    writeNative(native("Seite/bild\xE9.png"), "web");

    ProjectDocument document;
    // Decodes each native path the way Qt would when handing it to the application; the bytes that
    // are no UTF-8 are already lost in these strings.
    const QStringList handedOver = {QFile::decodeName(native("caf\xE9.png")), QFile::decodeName(native("bad\xFF\xFEx.png")),
        QFile::decodeName(native("Seite"))};
    const auto result = document.importMedia(handedOver, 0, m_unpacker);
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(result.failures.empty()) << result.failures.front()->description().toStdString();
    ASSERT_EQ(result.media.size(), 3u);
    EXPECT_EQ(result.media[0].displayName, u("caf\uFFFD.png"));
    // Each bad byte gets its own replacement character: FF FE becomes two of them.
    EXPECT_EQ(result.media[1].displayName, u("bad\uFFFD\uFFFDx.png"));

    const QString package = m_dir.filePath(u("Show.vellamoor"));
    document.save(package);
    const QByteArray media = QFile::encodeName(package) + "/Media/";
    EXPECT_EQ(readNative(media + QFile::encodeName(result.media[0].fileName)), "cafe");
    EXPECT_EQ(readNative(media + QFile::encodeName(result.media[1].fileName)), "bad");
    // The third medium is a folder. Files inside it keep their original names byte for byte, E9
    // included, because the page refers to them by name.
    const QByteArray web = media + QFile::encodeName(result.media[2].fileName);
    EXPECT_EQ(nativeNames(web), QList<QByteArray>({"bild\xE9.png", "index.html"}));
    EXPECT_EQ(readNative(web + "/bild\xE9.png"), "web");

    // An archive's names are UTF-8: the byte is written as the replacement
    // character, and the file's contents go with it.
    const QString archive = m_dir.filePath(u("Show.vorlane"));
    ProjectArchive::exportArchive(package, archive);
    const auto archived = test::entryContents(archive);
    EXPECT_EQ(archived.at(u("Media/") + result.media[2].fileName + u("/bild\uFFFD.png")), "web");
}

// One bad name deep in the folder refuses the folder as a whole: a single failure, no medium in
// the result and none in the document's project.
TEST_F(ForeignFileNameTest, AWebFolderHoldingANameWithAControlCharacterIsRefusedNamingTheFile)
{
    ::mkdir(native("Seite").constData(), 0755);
    ::mkdir(native("Seite/img").constData(), 0755);
    writeNative(native("Seite/index.html"), "<html>");
    writeNative(native("Seite/img/a\nb.png"), "x");
    ProjectDocument document;
    const auto result = document.importMedia({m_dir.filePath(u("Seite"))}, 0, m_unpacker);
    ASSERT_EQ(result.failures.size(), 1u);
    EXPECT_TRUE(result.media.empty());
    const auto* error = dynamic_cast<const MediaError*>(result.failures.front().get());
    ASSERT_NE(error, nullptr);
    // The path in the error starts at the dropped folder, not at the disk's root, and the line
    // break is shown as a space: "a\nb.png" is reported as "a b.png".
    EXPECT_EQ(*error, MediaError::webFolderContainsControlCharacter(u("Seite/img/a b.png")));
    EXPECT_TRUE(document.project.media.empty());
}

} // namespace
} // namespace vorlane

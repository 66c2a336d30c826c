/*
 * Checks that archives are read back exactly and that damaged or unsupported ones are refused with
 * the right error. Most tests build a good archive with ZipWriter through written(), change a few
 * bytes at known header offsets, and pass the result to open(), which stores it and constructs a
 * ZipReader. Directory problems must surface in that constructor, while local headers and CRCs are
 * checked later, when an entry is read or extracted. The byte edits keep the record positions they
 * were computed from, so offsets taken from the plain archive stay valid for the changed copy.
 */
#include "Archive/ZipReader.h"

#include "Archive/Crc32.h"
#include "Archive/ZipWriter.h"
#include "support/ArchiveTestSupport.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vorlane {
namespace {

using test::le;
using test::setLE;

using test::u;

using Entries = std::vector<std::pair<QString, QByteArray>>;

class ZipReaderTest : public testing::Test {
protected:
    QString path(const QString& name) const { return m_folder.filePath(name); }
    QString path(const char* name) const { return path(QString::fromUtf8(name)); }

    // Builds an archive in "written.zip" and returns its bytes, leaving "test.zip" to open(). The
    // fixed time 0 and UTC calendar keep the result independent of clock and time zone. A lower
    // threshold makes small entries take the ZIP64 form, so it can be tested without gigabytes of
    // data.
    QByteArray written(const Entries& entries, quint64 threshold = ZipWriter::maxZip64Threshold)
    {
        ZipWriter writer(path("written.zip"), 0, threshold, test::utcCalendar());
        for (const auto& [name, data] : entries) {
            writer.addData(name, data);
        }
        // The directory and end records have to be on disk before the bytes are read back.
        writer.finish();
        return test::readFile(path("written.zip"));
    }

    // Stores the bytes as an archive and opens it.
    ZipReader open(const QByteArray& bytes)
    {
        test::writeFile(path("test.zip"), bytes);
        return ZipReader(path("test.zip"));
    }

    // Only the constructor can fail here, as the reader is dropped unused. No value means that the
    // archive opened.
    std::optional<ArchiveError> openingError(const QByteArray& bytes)
    {
        return test::archiveError([&] { open(bytes); });
    }

    QTemporaryDir m_folder;
};

TEST_F(ZipReaderTest, ReadsBackWhatTheWriterWrote)
{
    const Entries contents = {
        {u("vorlane.json"), "{}"},
        {u("leer"), {}},
        {u("Media/"), {}},
        {u("Media/Bühne.png"), test::randomBytes(3 * 1024 * 1024 + 5, 1)},
        {u("Media/b.txt"), "b"},
        // Names go in and out as their bytes, without normalisation.
        {u("Cafe\u0301.txt"), "decomposed"},
    };
    for (const quint64 threshold : {ZipWriter::maxZip64Threshold, quint64(100)}) {
        SCOPED_TRACE(threshold);
        const QByteArray bytes = written(contents, threshold);
        ZipReader reader = open(bytes);
        ASSERT_EQ(reader.entries().size(), qsizetype(contents.size()));
        // Recomputes where each local header must lie: 30 fixed bytes, the name in UTF-8 and the
        // data. "vorlane.json" takes 30 + 12 + 2 bytes, so "leer" must start at 44.
        quint64 offset = 0;
        for (std::size_t i = 0; i < contents.size(); ++i) {
            const auto& [name, data] = contents[i];
            const ZipEntry& entry = reader.entries()[qsizetype(i)];
            EXPECT_EQ(entry, (ZipEntry{name, Crc32::of(data), quint64(data.size()), offset}));
            EXPECT_EQ(reader.data(entry, ZipReader::smallEntryLimit), data);
            reader.extract(entry, path("extracted"));
            EXPECT_EQ(test::readFile(path("extracted")), data);
            offset += 30 + quint64(name.toUtf8().size()) + quint64(data.size());
            // An entry whose size reaches the threshold carries a 20-byte ZIP64 field in its local
            // header, which moves everything behind it. At threshold 100 that concerns the image
            // alone.
            if (quint64(data.size()) >= threshold) {
                offset += 20;
            }
        }
    }
}

TEST_F(ZipReaderTest, EmptyArchiveOpensAndShortFilesDoNot)
{
    EXPECT_TRUE(open(written({})).entries().isEmpty());
    // An archive without entries is a 22-byte end record, so 21 bytes are one too few.
    EXPECT_EQ(openingError(written({}).first(21)), ArchiveError::unreadableArchive());
    EXPECT_EQ(openingError({}), ArchiveError::unreadableArchive());
}

TEST_F(ZipReaderTest, TruncatedArchivesAreUnreadable)
{
    // At threshold 100 the 300-byte entry and the directory offset, 395, both need ZIP64 form, so
    // the cuts also pass through the ZIP64 record and its locator.
    const QByteArray bytes = written({{u("a.txt"), "alpha"}, {u("b.txt"), test::randomBytes(300, 2)}}, 100);
    for (qsizetype length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(openingError(bytes.first(length)), ArchiveError::unreadableArchive());
    }
}

TEST_F(ZipReaderTest, EndRecordIsFoundBehindTheLongestComment)
{
    QByteArray commented = written({{u("a.txt"), "alpha"}});
    // The last two bytes of the end record hold the comment's length. It must agree with the
    // 65,535 bytes appended next, which push the record's start 65,557 bytes away from the end of
    // the file.
    setLE(commented, commented.size() - 2, 2, 0xFFFF);
    commented += QByteArray(0xFFFF, 'c');
    ASSERT_EQ(open(commented).entries().size(), 1);

    // One byte more than a comment can hold: the record lies outside the window.
    QByteArray tooFar = written({{u("a.txt"), "alpha"}});
    tooFar += QByteArray(0x10000, 'c');
    EXPECT_EQ(openingError(tooFar), ArchiveError::unreadableArchive());
}

TEST_F(ZipReaderTest, EntriesThatAreNotStoredOrNotUtf8AreRefused)
{
    const QByteArray plain = written({{u("Media/"), {}}, {u("a.txt"), "alpha"}});
    const test::ZipLayout layout = test::zipLayout(plain);
    // Offsets used below, counted from a central header: 8 flags, 10 method, 20 stored size, 24
    // real size, 46 name.
    const qsizetype folder = layout.centralHeaders[0];
    const qsizetype file = layout.centralHeaders[1];

    // In the flags, 0x0800 marks a UTF-8 name, 0x0001 encryption and 0x0008 a data descriptor. A
    // folder may name any method as long as it has no data, but encryption is refused even then. A
    // name that cannot be decoded is reported as "?", since there is no valid text to show. The
    // truncated case puts the lead byte 0xC3 on the last letter of "a.txt", at 46 + 4 = 50, so its
    // second byte is missing.
    const struct {
        const char* what;
        std::function<void(QByteArray&)> change;
        std::optional<ArchiveError> expected; // none: opens
    } cases[] = {
        {"a deflated file", [&](QByteArray& b) { setLE(b, file + 10, 2, 8); }, ArchiveError::unsupportedEntry(u("a.txt"))},
        {"an encrypted stored file", [&](QByteArray& b) { setLE(b, file + 8, 2, 0x0801); },
            ArchiveError::unsupportedEntry(u("a.txt"))},
        {"a file whose sizes differ", [&](QByteArray& b) { setLE(b, file + 20, 4, 4); },
            ArchiveError::unsupportedEntry(u("a.txt"))},
        {"a deflated folder without data", [&](QByteArray& b) { setLE(b, folder + 10, 2, 8); }, std::nullopt},
        {"a deflated folder with data",
            [&](QByteArray& b) {
                setLE(b, folder + 10, 2, 8);
                setLE(b, folder + 20, 4, 2);
            },
            ArchiveError::unsupportedEntry(u("Media/"))},
        {"an encrypted folder", [&](QByteArray& b) { setLE(b, folder + 8, 2, 0x0801); },
            ArchiveError::unsupportedEntry(u("Media/"))},
        {"the data-descriptor flag", [&](QByteArray& b) { setLE(b, file + 8, 2, 0x0808); }, std::nullopt},
        {"a name of bytes 0xFF", [&](QByteArray& b) { b[file + 46] = char(0xFF); }, ArchiveError::unsafePath(u("?"))},
        {"an overlong slash", [&](QByteArray& b) { b[file + 46] = char(0xC0); b[file + 47] = char(0xAF); },
            ArchiveError::unsafePath(u("?"))},
        {"a surrogate", [&](QByteArray& b) { b.replace(file + 46, 3, "\xED\xA0\x80"); }, ArchiveError::unsafePath(u("?"))},
        {"a truncated sequence", [&](QByteArray& b) { b[file + 50] = char(0xC3); }, ArchiveError::unsafePath(u("?"))},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // Each case starts from an undamaged copy, so changes do not add up.
        QByteArray bytes = plain;
        test.change(bytes);
        if (test.expected) {
            EXPECT_EQ(openingError(bytes), test.expected);
        } else {
            EXPECT_EQ(open(bytes).entries().size(), 2);
        }
    }
}

TEST_F(ZipReaderTest, FirstDeflatedFileOfAToolArchiveIsNamed)
{
    QDir folder(path("tree"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("empty")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("sub")));
    // A long run of one letter shrinks well, so zip chooses deflate for it rather than storing it.
    test::writeFile(folder.filePath(QStringLiteral("sub/text.txt")), QByteArray(4000, 'a'));

    // Directory entries alone pass whatever their method.
    const test::ToolRun folders = test::runTool(QStringLiteral("zip"),
        {QStringLiteral("-q"), QStringLiteral("-r"), path("folders.zip"), QStringLiteral("empty")}, folder.path());
    ASSERT_EQ(folders.exitCode, 0) << folders.errors.toStdString();
    const ZipReader reader(path("folders.zip"));
    ASSERT_EQ(reader.entries().size(), 1);
    EXPECT_EQ(reader.entries()[0].name, u("empty/"));

    const test::ToolRun deflated = test::runTool(QStringLiteral("zip"),
        {QStringLiteral("-q"), QStringLiteral("-r"), path("deflated.zip"), QStringLiteral("empty"), QStringLiteral("sub")},
        folder.path());
    ASSERT_EQ(deflated.exitCode, 0) << deflated.errors.toStdString();
    // The folder entries must pass first, so that the error names the file.
    EXPECT_EQ(test::archiveError([&] { ZipReader(path("deflated.zip")); }),
        ArchiveError::unsupportedEntry(u("sub/text.txt")));
}

TEST_F(ZipReaderTest, ReadsStoredArchivesOfOtherTools)
{
    QDir folder(path("tree"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("Media/web")));
    const QByteArray big = test::randomBytes(1024 * 1024 + 100, 3);
    test::writeFile(folder.filePath(QStringLiteral("Media/web/index.html")), "<html></html>");
    test::writeFile(folder.filePath(QStringLiteral("Media/Bühne.bin")), big);
    test::writeFile(folder.filePath(QStringLiteral("leer")), {});
    // A map is used because the tools walk the folders in different orders; the comparison covers
    // names and contents, not positions.
    const std::map<QString, QByteArray> expected = {
        {u("Media/"), {}}, {u("Media/web/"), {}}, {u("Media/web/index.html"), "<html></html>"},
        {u("Media/Bühne.bin"), big}, {u("leer"), {}}};

    // The [2:] cuts the "./" that os.walk(".") puts before each path. With "-" as argument the
    // archive goes to standard output through a class without seek or tell, so zipfile cannot go
    // back to fill in the local headers and writes descriptors. The reader then has to take sizes
    // and CRCs from the central directory.
    const char* python = R"(
import os, sys, zipfile
def write(target):
    with zipfile.ZipFile(target, "w", zipfile.ZIP_STORED) as archive:
        for root, folders, files in os.walk("."):
            for name in sorted(folders + files):
                archive.write(os.path.join(root, name)[2:], os.path.join(root, name)[2:])
if sys.argv[1] == "-":
    # A stream that cannot seek: sizes and CRCs follow the data in descriptors.
    class Unseekable:
        def __init__(self, out): self.out = out
        def write(self, b): return self.out.write(b)
        def flush(self): self.out.flush()
    write(Unseekable(sys.stdout.buffer))
else:
    write(sys.argv[1])
)";
    const struct {
        const char* what;
        QString program;
        QStringList arguments;
        bool fromOutput;
    } tools[] = {
        {"zip -0", QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("-0"), path("tool.zip"),
            QStringLiteral("Media"), QStringLiteral("leer")}, false},
        {"python", QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(python), path("tool.zip")}, false},
        {"python streaming", QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(python), QStringLiteral("-")},
            true},
    };
    for (const auto& tool : tools) {
        SCOPED_TRACE(tool.what);
        // The zip program adds to an archive that already exists, so the file of an earlier round
        // must not remain.
        QFile::remove(path("tool.zip"));
        const test::ToolRun run = test::runTool(tool.program, tool.arguments, folder.path());
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        if (tool.fromOutput) {
            test::writeFile(path("tool.zip"), run.output);
        }
        ZipReader reader(path("tool.zip"));
        std::map<QString, QByteArray> found;
        for (const ZipEntry& entry : reader.entries()) {
            found[entry.name] = reader.data(entry, ZipReader::smallEntryLimit);
        }
        EXPECT_EQ(found, expected);
    }
}

TEST_F(ZipReaderTest, CrcMismatchIsFoundAfterTheDataWasDelivered)
{
    // The odd size means that the data does not end on a round block boundary.
    const QByteArray data = test::randomBytes(2 * 1024 * 1024 + 1, 4);
    QByteArray bytes = written({{u("clip.bin"), data}});
    // Flips one bit of the data: 30 header bytes and the 8 bytes of "clip.bin" come first, so this
    // is data byte 1,500,000. A CRC-32 detects any single flipped bit.
    bytes[30 + 8 + 1'500'000] = char(bytes[30 + 8 + 1'500'000] ^ 0x01);
    ZipReader reader = open(bytes);
    const ZipEntry entry = reader.entries()[0];

    EXPECT_EQ(test::archiveError([&] { reader.extract(entry, path("clip.bin")); }), ArchiveError::unreadableArchive());
    // extract() writes while it reads and compares the CRC at the end, so after the error the
    // target holds the full length with the wrong byte in it. A caller has to discard that file
    // itself.
    const QByteArray extracted = test::readFile(path("clip.bin"));
    EXPECT_EQ(extracted.size(), data.size());
    EXPECT_EQ(extracted, bytes.mid(38, data.size()));
    EXPECT_EQ(test::archiveError([&] { reader.data(entry, ZipReader::smallEntryLimit); }), ArchiveError::unreadableArchive());
}

TEST_F(ZipReaderTest, EmptyEntryMustHaveCrcZero)
{
    QByteArray bytes = written({{u("leer"), {}}});
    {
        ZipReader reader = open(bytes);
        // A limit of 0 still admits an entry of size 0.
        EXPECT_EQ(reader.data(reader.entries()[0], 0), QByteArray());
    }
    // Offset 16 of the central header is the CRC. With no data to read, a reader that skipped
    // empty entries would miss the mismatch.
    setLE(bytes, test::zipLayout(bytes).centralHeaders[0] + 16, 4, 0x12345678);
    ZipReader reader = open(bytes);
    EXPECT_EQ(test::archiveError([&] { reader.data(reader.entries()[0], 0); }), ArchiveError::unreadableArchive());
}

TEST_F(ZipReaderTest, DataLimitIsCheckedBeforeReading)
{
    ZipReader reader = open(written({{u("a.txt"), "0123456789"}}));
    const ZipEntry entry = reader.entries()[0];
    // The limit is inclusive: 9 is refused for ten bytes, while 10 is accepted.
    EXPECT_EQ(test::archiveError([&] { reader.data(entry, 9); }), ArchiveError::unreadableArchive());
    EXPECT_EQ(reader.data(entry, 10), "0123456789");
}

// Each case damages an archive of two entries, "a.txt" (10 bytes at 0) and
// "b.txt" (10 bytes at 45); the directory starts at 90.
TEST_F(ZipReaderTest, HostileDirectoriesAreRefusedWhenOpening)
{
    const QByteArray plain = written({{u("a.txt"), "0123456789"}, {u("b.txt"), "abcdefghij"}});
    const test::ZipLayout layout = test::zipLayout(plain);
    // The numbers in the cases depend on this layout: the central headers are 46 + 5 = 51 bytes
    // each and start at 90 and 141, and the end record follows at 192.
    ASSERT_EQ(layout.directory, 90);
    const qsizetype a = layout.centralHeaders[0];
    const qsizetype b = layout.centralHeaders[1];
    const qsizetype end = layout.endRecord;

    // Each value just breaks one bound. Offset 39 lies in the data of "a.txt", bytes 35 to 44.
    // Size 16 makes "b.txt" end at 45 + 35 + 16 = 96, past the directory's start at 90. Directory
    // offset 91 plus its 102 bytes gives 193, past the end record at 192. Three entries need at
    // least 3 * 46 = 138 bytes, more than those 102.
    const struct {
        const char* what;
        std::function<void(QByteArray&)> change;
    } cases[] = {
        {"two entries share one local header", [&](QByteArray& x) { setLE(x, b + 42, 4, 0); }},
        {"the next header lies inside the data of one", [&](QByteArray& x) { setLE(x, b + 42, 4, 39); }},
        {"an entry runs into the directory", [&](QByteArray& x) {
             setLE(x, b + 20, 4, 16);
             setLE(x, b + 24, 4, 16);
         }},
        {"an entry lies behind the directory", [&](QByteArray& x) { setLE(x, b + 42, 4, 200); }},
        {"the directory is said to be larger than the file", [&](QByteArray& x) { setLE(x, end + 12, 4, 1000); }},
        {"the directory passes the end record", [&](QByteArray& x) { setLE(x, end + 16, 4, 91); }},
        {"a wrong central signature", [&](QByteArray& x) { x[b] = 'X'; }},
        {"a name running past the directory", [&](QByteArray& x) { setLE(x, b + 28, 2, 60); }},
        {"an extra field running past the directory", [&](QByteArray& x) { setLE(x, b + 30, 2, 30); }},
        // More entries than 46-byte headers fit: refused before the first entry,
        // whose bad name would otherwise be the error.
        {"more entries than the directory holds", [&](QByteArray& x) {
             x[a + 46] = char(0xFF);
             setLE(x, end + 8, 2, 3);
             setLE(x, end + 10, 2, 3);
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        QByteArray bytes = plain;
        test.change(bytes);
        EXPECT_EQ(openingError(bytes), ArchiveError::unreadableArchive());
    }
}

// ZIP64 values reach 64 bits: their sums must not wrap around.
TEST_F(ZipReaderTest, Zip64ValuesAreCheckedForOverflowAndPresence)
{
    const QByteArray plain = written({{u("a.txt"), "0123456789"}, {u("b.txt"), "abcdefghij"}}, 40);
    // At threshold 40 "b.txt" lies at 45: its central header has an 8-byte offset
    // field, and the directory at 90 needs the ZIP64 end records.
    const qsizetype directory = 90;
    const qsizetype b = directory + 51;
    // 12 is the length of the ZIP64 field: 4 bytes of tag and length, then the 8-byte offset.
    ASSERT_EQ(le(plain, b + 30, 2), 12u);
    // Counted from the end of the file: a 22-byte end record, the 20-byte locator and the 56-byte
    // ZIP64 record.
    const qsizetype zip64Record = plain.size() - 22 - 20 - 56;
    ASSERT_EQ(le(plain, zip64Record, 4), 0x06064B50u);
    ASSERT_EQ(open(plain).entries()[1].localHeaderOffset, 45u);

    // Unchecked sums would land on plausible values. The offset 2^64 - 21 plus the entry's 45
    // bytes wraps to 24, which lies before the directory. The directory size 2^64 - 51 plus its
    // offset 90 wraps to 39. In "b.txt"'s header the ZIP64 field starts at 46 + 5, with its length
    // at + 2 and its value at + 4.
    const struct {
        const char* what;
        std::function<void(QByteArray&)> change;
    } cases[] = {
        {"an offset that wraps around", [&](QByteArray& x) { setLE(x, b + 46 + 5 + 4, 8, ~quint64(0) - 20); }},
        {"a ZIP64 field too short for its values", [&](QByteArray& x) { setLE(x, b + 46 + 5 + 2, 2, 4); }},
        {"a directory size that wraps around", [&](QByteArray& x) { setLE(x, zip64Record + 40, 8, ~quint64(0) - 50); }},
        {"a ZIP64 record with a wrong signature", [&](QByteArray& x) { x[zip64Record] = 'X'; }},
        {"a locator with a wrong signature", [&](QByteArray& x) { x[zip64Record + 56] = 'X'; }},
        {"a locator pointing behind itself", [&](QByteArray& x) {
             setLE(x, zip64Record + 56 + 8, 8, quint64(x.size() - 22));
         }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        QByteArray bytes = plain;
        test.change(bytes);
        EXPECT_EQ(openingError(bytes), ArchiveError::unreadableArchive());
    }

    // Markers without any ZIP64 records.
    QByteArray markersOnly = written({{u("a.txt"), "0123456789"}});
    // Offset 16 of the end record is the directory's offset. The marker sends the reader to a
    // ZIP64 record, but no locator stands before the end record.
    setLE(markersOnly, markersOnly.size() - 22 + 16, 4, 0xFFFFFFFF);
    EXPECT_EQ(openingError(markersOnly), ArchiveError::unreadableArchive());
}

// A directory of more entries than the cap, all of them valid: refused before
// they are parsed. The data area before it stays a hole in the file.
TEST_F(ZipReaderTest, EntryCountIsCapped)
{
    const quint64 count = ZipReader::maxEntryCount + 1;
    // Leaves 30 bytes per entry, the size of a local header without name or data. The entries then
    // touch but do not overlap, so no overlap check can refuse the archive ahead of the cap.
    const quint64 directoryOffset = count * 30;
    QByteArray directory;
    directory.reserve(qsizetype(count * 46 + 22));
    QByteArray header(46, '\0');
    setLE(header, 0, 4, 0x02014B50);
    for (quint64 i = 0; i < count; ++i) {
        setLE(header, 42, 4, i * 30);
        directory += header;
    }
    QByteArray end(22, '\0');
    // The end record holds only markers; the real count, size and offset are in the ZIP64 record.
    setLE(end, 0, 4, 0x06054B50);
    setLE(end, 8, 2, 0xFFFF);
    setLE(end, 10, 2, 0xFFFF);
    setLE(end, 12, 4, 0xFFFFFFFF);
    setLE(end, 16, 4, 0xFFFFFFFF);
    QByteArray zip64(56 + 20, '\0');
    setLE(zip64, 0, 4, 0x06064B50);
    setLE(zip64, 24, 8, count);
    setLE(zip64, 32, 8, count);
    setLE(zip64, 40, 8, count * 46);
    setLE(zip64, 48, 8, directoryOffset);
    setLE(zip64, 56, 4, 0x07064B50);
    // The locator follows the record in the same array, at 56, and its field at + 8 holds the
    // record's position: directly behind the directory.
    setLE(zip64, 64, 8, directoryOffset + count * 46);

    QFile file(path("many.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Seeking past the end and writing there leaves the skipped range unwritten; it reads as
    // zeros.
    ASSERT_TRUE(file.seek(qint64(directoryOffset)));
    ASSERT_EQ(file.write(directory + zip64 + end), directory.size() + zip64.size() + end.size());
    file.close();
    EXPECT_EQ(test::archiveError([&] { ZipReader(path("many.zip")); }), ArchiveError::unreadableArchive());
}

// A directory whose one entry is valid, followed by a hole up to a size just
// past the cap: refused before that size is allocated and read.
TEST_F(ZipReaderTest, DirectorySizeIsCapped)
{
    const QByteArray plain = written({{u("a.txt"), "0123456789"}});
    const test::ZipLayout layout = test::zipLayout(plain);
    const quint64 directorySize = ZipReader::maxDirectorySize + 1;
    QByteArray end = plain.sliced(layout.endRecord);
    // Offset 12 of the end record is the directory's size. The entry count stays 1, so the cap on
    // entries has no part in the refusal.
    setLE(end, 12, 4, directorySize);

    QFile file(path("huge.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(plain.first(layout.endRecord)), layout.endRecord);
    // The end record goes exactly where the enlarged directory would end. Offset and size
    // therefore fit the file, and the size cap is what is left to refuse it.
    ASSERT_TRUE(file.seek(qint64(quint64(layout.directory) + directorySize)));
    ASSERT_EQ(file.write(end), end.size());
    file.close();
    EXPECT_EQ(test::archiveError([&] { ZipReader(path("huge.zip")); }), ArchiveError::unreadableArchive());
}

TEST_F(ZipReaderTest, LocalHeadersAreCheckedWhenExtracting)
{
    const QByteArray plain = written({{u("a.txt"), "0123456789"}, {u("b.txt"), "abcdefghij"}});
    // The entry's data is found through the lengths in its local header. With a name length of 7
    // the ten bytes would span 37 to 46, and with one extra byte 36 to 45; both reach "b.txt"'s
    // header at 45.
    const struct {
        const char* what;
        std::function<void(QByteArray&)> change;
    } cases[] = {
        {"a wrong local signature", [](QByteArray& x) { x[0] = 'X'; }},
        // The data would start in "b.txt"'s header and run into it.
        {"a local name longer than the central one", [](QByteArray& x) { setLE(x, 26, 2, 7); }},
        {"a local extra field pushing the data into the next entry", [](QByteArray& x) { setLE(x, 28, 2, 1); }},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        QByteArray bytes = plain;
        test.change(bytes);
        // Opening still succeeds, because the central directory is intact.
        ZipReader reader = open(bytes);
        EXPECT_EQ(test::archiveError([&] { reader.extract(reader.entries()[0], path("a.txt")); }),
            ArchiveError::unreadableArchive());
        // Damage to one entry must leave the other readable through the same reader.
        EXPECT_EQ(reader.data(reader.entries()[1], 100), "abcdefghij");
    }
}

// Only problems of the archive are "damaged archive": a target that cannot be
// written is a file error naming it.
TEST_F(ZipReaderTest, FailuresOfTheTargetAreFileErrorsWithItsPath)
{
    ZipReader reader = open(written({{u("a.txt"), "0123456789"}}));
    const ZipEntry entry = reader.entries()[0];
    test::writeFile(path("elsewhere.txt"), "keep");
    ASSERT_TRUE(QFile::link(path("elsewhere.txt"), path("link.txt")));
    // Writes to /dev/full fail as on a full disk, the second target has no parent folder, and the
    // third is a link that must not be followed.
    const struct {
        QString target;
        FileError::Kind kind;
    } cases[] = {
        {QStringLiteral("/dev/full"), FileError::Kind::outOfSpace},
        {path("no/such/a.txt"), FileError::Kind::notFound},
        {path("link.txt"), FileError::Kind::notRegularFile},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.target.toStdString());
        const auto error = test::fileError([&] { reader.extract(entry, test.target); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), test.kind);
        EXPECT_EQ(error->path(), test.target);
    }
    // Had the link been followed, this file would now hold the entry's data.
    EXPECT_EQ(test::readFile(path("elsewhere.txt")), "keep");
}

TEST_F(ZipReaderTest, ArchiveThatCannotBeOpenedIsUnreadable)
{
    ASSERT_TRUE(QDir(path("")).mkdir(QStringLiteral("folder.zip")));
    for (const QString& archive : {path("missing.zip"), path("folder.zip")}) {
        SCOPED_TRACE(archive.toStdString());
        // The try block below passes silently if nothing is thrown, so the throw itself is
        // asserted here first.
        EXPECT_THROW(ZipReader reader(archive), ArchiveError);
        try {
            ZipReader reader(archive);
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error, ArchiveError::unreadableArchive());
        }
    }
}

} // namespace
} // namespace vorlane

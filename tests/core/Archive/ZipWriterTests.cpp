/*
 * Checks the writer's output byte by byte, then through ZipReader, unzip and Python's zipfile. The
 * layout tests build small archives with archive(), compute where each record must start from the
 * name and data lengths, and compare single little-endian fields through expectFields(). Lowering
 * the ZIP64 threshold to 100 bytes brings out the large forms in tiny archives. Other tests cover
 * DOS dates, sources that are not plain files or change while being read, and failures of the
 * archive file itself. A writer takes its entries first and then needs finish(), which completes
 * the archive.
 */
#include "Archive/ZipWriter.h"

#include "Archive/Crc32.h"
#include "Archive/ZipReader.h"
#include "support/ArchiveTestSupport.h"
#include "support/Utf8.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>

namespace vorlane {
namespace {

using test::le;

using test::u;

Instant utc(int year, int month, int day, int hour, int minute, int second)
{
    return Instant(QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc()).toSecsSinceEpoch());
}

// One expected number: its offset from the start of a record, its width in bytes and its value.
struct Field {
    qsizetype offset;
    int width;
    quint64 value;
};

void expectFields(const QByteArray& bytes, qsizetype base, std::initializer_list<Field> fields)
{
    for (const Field& field : fields) {
        // A mismatch does not stop the loop, so one run reports the wrong fields of a record
        // together, each with its position.
        EXPECT_EQ(le(bytes, base + field.offset, field.width), field.value)
            << "field at " << field.offset << " of the record at " << base;
    }
}

class ZipWriterTest : public testing::Test {
protected:
    QString path(const char* name) const { return m_folder.filePath(QString::fromUtf8(name)); }

    // Writes an archive with the given threshold; each entry is a name and its data.
    QByteArray archive(const std::vector<std::pair<QString, QByteArray>>& entries,
        quint64 threshold = ZipWriter::maxZip64Threshold)
    {
        // The fixed time and the UTC calendar make the date fields predictable.
        ZipWriter writer(path("test.zip"), utc(2024, 5, 17, 14, 30, 59), threshold, test::utcCalendar());
        for (const auto& [name, data] : entries) {
            writer.addData(name, data);
        }
        writer.finish();
        return test::readFile(path("test.zip"));
    }

    QTemporaryDir m_folder;
};

TEST_F(ZipWriterTest, ArchiveWithoutEntriesIsTheBareEndRecord)
{
    const QByteArray bytes = archive({});
    // The signature's 4 bytes plus 18 zero bytes: counts, directory size, directory offset and
    // comment length are all 0.
    EXPECT_EQ(bytes, QByteArray::fromHex("504b0506") + QByteArray(18, '\0'));
}

TEST_F(ZipWriterTest, WritesStoredEntriesWithUtf8NamesAndUnixAttributes)
{
    const QByteArray bytes = archive({{u("Bühne.txt"), "hello"}, {u("leer"), {}}});
    // DOS time counts seconds in steps of two, so 59 becomes 29. The year below is counted from
    // 1980, so 2024 becomes 44.
    const quint64 time = 14 << 11 | 30 << 5 | 29;
    const quint64 date = 44 << 9 | 5 << 5 | 17;
    const quint64 crc = Crc32::of("hello");
    // A literal value pins the checksum, so an error in Crc32 cannot hide by appearing on both
    // sides of the comparison.
    ASSERT_EQ(crc, 0x3610A686u);

    // The name length is 10 although the name has nine characters, because "ü" takes two bytes in
    // UTF-8. The data therefore starts at 40 and the next entry at 45.
    expectFields(bytes, 0, {{0, 4, 0x04034B50}, {4, 2, 20}, {6, 2, 0x0800}, {8, 2, 0}, {10, 2, time}, {12, 2, date},
        {14, 4, crc}, {18, 4, 5}, {22, 4, 5}, {26, 2, 10}, {28, 2, 0}});
    EXPECT_EQ(bytes.mid(30, 10), u("Bühne.txt").toUtf8());
    EXPECT_EQ(bytes.mid(40, 5), "hello");
    // The empty entry: CRC 0, sizes 0, no data.
    expectFields(bytes, 45, {{0, 4, 0x04034B50}, {14, 4, 0}, {18, 4, 0}, {22, 4, 0}, {26, 2, 4}});

    // The empty entry takes 30 + 4 bytes, which puts the directory at 79.
    const qsizetype central = 45 + 34;
    // Host 3 at offset 5 stands for Unix. The upper half of the attributes at 38 is then a file
    // mode: 0x81A4 is octal 100644, a regular file that its owner may write and others may read.
    expectFields(bytes, central, {{0, 4, 0x02014B50}, {4, 1, 20}, {5, 1, 3}, {6, 2, 20}, {8, 2, 0x0800}, {10, 2, 0},
        {12, 2, time}, {14, 2, date}, {16, 4, crc}, {20, 4, 5}, {24, 4, 5}, {28, 2, 10}, {30, 2, 0}, {32, 2, 0},
        {34, 2, 0}, {36, 2, 0}, {38, 4, 0x81A40000}, {42, 4, 0}});
    EXPECT_EQ(bytes.mid(central + 46, 10), u("Bühne.txt").toUtf8());
    const qsizetype second = central + 56;
    expectFields(bytes, second, {{0, 4, 0x02014B50}, {16, 4, 0}, {20, 4, 0}, {24, 4, 0}, {42, 4, 45}});

    // The central headers take 56 and 50 bytes, together the 106 expected as the directory's size.
    const qsizetype end = second + 50;
    ASSERT_EQ(bytes.size(), end + 22);
    expectFields(bytes, end, {{0, 4, 0x06054B50}, {4, 2, 0}, {6, 2, 0}, {8, 2, 2}, {10, 2, 2}, {12, 4, 106},
        {16, 4, quint64(central)}, {20, 2, 0}});
}

TEST_F(ZipWriterTest, EntryAtTheThresholdIsLarge)
{
    const QByteArray bytes = archive({{u("a"), QByteArray(100, 'x')}}, 100);
    // The threshold is inclusive: size 100 already counts as large. Both 32-bit sizes become
    // markers, and the values move to a 20-byte extra field of tag 1, length 16 and two 8-byte
    // numbers. It follows the one-byte name at 31, so the data starts at 51. Version 45 tells
    // readers that ZIP64 is needed.
    expectFields(bytes, 0, {{4, 2, 45}, {18, 4, 0xFFFFFFFF}, {22, 4, 0xFFFFFFFF}, {26, 2, 1}, {28, 2, 20},
        {31, 2, 1}, {33, 2, 16}, {35, 8, 100}, {43, 8, 100}});
    EXPECT_EQ(bytes.mid(51, 100), QByteArray(100, 'x'));
    const qsizetype central = 151;
    // The offset stays a plain 0 at 42, since it is below the threshold; only the sizes take the
    // ZIP64 form.
    expectFields(bytes, central, {{0, 4, 0x02014B50}, {4, 1, 45}, {5, 1, 3}, {6, 2, 45}, {20, 4, 0xFFFFFFFF},
        {24, 4, 0xFFFFFFFF}, {30, 2, 20}, {42, 4, 0}, {47, 2, 1}, {49, 2, 16}, {51, 8, 100}, {59, 8, 100}});
}

TEST_F(ZipWriterTest, SmallEntryPastTheThresholdHasOnlyItsOffsetInZip64Form)
{
    const QByteArray bytes = archive({{u("a"), QByteArray(99, 'x')}, {u("b"), QByteArray(99, 'y')}}, 100);
    // The second entry starts at 130, past the threshold, while both sizes stay one below it.
    const qsizetype second = 30 + 1 + 99;
    expectFields(bytes, 0, {{4, 2, 20}, {18, 4, 99}, {28, 2, 0}});
    // A local header does not hold its own position, so this one keeps version 20 and has no extra
    // field.
    expectFields(bytes, second, {{0, 4, 0x04034B50}, {4, 2, 20}, {18, 4, 99}, {22, 4, 99}, {28, 2, 0}});
    const qsizetype central = 2 * second;
    expectFields(bytes, central, {{4, 1, 20}, {6, 2, 20}, {30, 2, 0}, {42, 4, 0}});
    // 47 bytes further, behind the first central header. Its extra field has 12 bytes, tag and
    // length plus the offset alone, because the sizes still fit their own fields.
    expectFields(bytes, central + 47, {{0, 4, 0x02014B50}, {4, 1, 45}, {6, 2, 45}, {20, 4, 99}, {24, 4, 99},
        {30, 2, 12}, {42, 4, 0xFFFFFFFF}, {47, 2, 1}, {49, 2, 8}, {51, 8, quint64(second)}});
}

// Each case: entry data sizes (names "a", "b", …) and whether the directory's
// offset or size reaches the threshold of 100.
TEST_F(ZipWriterTest, Zip64EndRecordsFromTheThresholdOn)
{
    const struct {
        std::vector<int> sizes;
        bool zip64;
    } cases[] = {
        {{68}, false}, // directory at 99, 47 bytes
        {{69}, true},  // directory at 100
        {{0, 0}, false}, // directory at 62, 94 bytes
        {{0, 0, 0}, true}, // directory at 93, 141 bytes
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << test.sizes.size() << " entries, the first " << test.sizes[0] << " bytes");
        std::vector<std::pair<QString, QByteArray>> entries;
        quint64 directoryOffset = 0;
        for (std::size_t i = 0; i < test.sizes.size(); ++i) {
            entries.emplace_back(QString(QChar(u'a' + int(i))), QByteArray(test.sizes[i], 'x'));
            // 30 header bytes, a one-letter name and the data.
            directoryOffset += 31 + quint64(test.sizes[i]);
        }
        // 46 bytes plus the one-letter name. This holds because no entry in these cases reaches
        // the threshold with its size or its offset, so no central header gets an extra field.
        const quint64 directorySize = 47 * entries.size();
        const quint64 count = entries.size();
        const QByteArray bytes = archive(entries, 100);
        const qsizetype directoryEnd = qsizetype(directoryOffset + directorySize);
        if (!test.zip64) {
            ASSERT_EQ(bytes.size(), directoryEnd + 22);
            expectFields(bytes, directoryEnd, {{0, 4, 0x06054B50}, {8, 2, count}, {10, 2, count},
                {12, 4, directorySize}, {16, 4, directoryOffset}});
            continue;
        }
        ASSERT_EQ(bytes.size(), directoryEnd + 56 + 20 + 22);
        // The record's own size field says 44, as it leaves out the first 12 bytes: the signature
        // and the size field itself.
        expectFields(bytes, directoryEnd, {{0, 4, 0x06064B50}, {4, 8, 44}, {12, 1, 45}, {13, 1, 3}, {14, 2, 45},
            {16, 4, 0}, {20, 4, 0}, {24, 8, count}, {32, 8, count}, {40, 8, directorySize}, {48, 8, directoryOffset}});
        // The locator gives the position of the ZIP64 record, which starts where the directory
        // ends, and a total of one disk.
        expectFields(bytes, directoryEnd + 56,
            {{0, 4, 0x07064B50}, {4, 4, 0}, {8, 8, quint64(directoryEnd)}, {16, 4, 1}});
        // Once one value needs ZIP64, the counts, size and offset are all replaced by markers,
        // even those that would fit.
        expectFields(bytes, directoryEnd + 76, {{0, 4, 0x06054B50}, {8, 2, 0xFFFF}, {10, 2, 0xFFFF},
            {12, 4, 0xFFFFFFFF}, {16, 4, 0xFFFFFFFF}, {20, 2, 0}});
    }
}

TEST_F(ZipWriterTest, Zip64EndRecordsFrom65535EntriesOn)
{
    // The 16-bit count field uses 0xFFFF, which is 65,535, as its marker. That many entries can
    // therefore not be stated there, and 65,534 is the last count that can.
    for (const int count : {65'534, 65'535}) {
        SCOPED_TRACE(count);
        std::vector<std::pair<QString, QByteArray>> entries;
        for (int i = 0; i < count; ++i) {
            // Padding to five digits gives each name 6 bytes, so an empty entry takes 36 and the
            // directory starts at count * 36.
            entries.emplace_back(QStringLiteral("e%1").arg(i, 5, 10, QChar(u'0')), QByteArray());
        }
        const QByteArray bytes = archive(entries);
        const bool zip64 = count == 65'535;
        EXPECT_EQ(le(bytes, bytes.size() - 22, 4), 0x06054B50u);
        EXPECT_EQ(le(bytes, bytes.size() - 22 + 10, 2), zip64 ? 0xFFFFu : quint64(count));
        EXPECT_EQ(le(bytes, bytes.size() - 22 + 16, 4), zip64 ? 0xFFFFFFFFu : quint64(count) * 36);
        if (!zip64) {
            const qsizetype end = bytes.size() - 22;
            // The directory must end exactly where the end record begins.
            EXPECT_EQ(le(bytes, end + 12, 4) + le(bytes, end + 16, 4), quint64(end));
        } else {
            // The locator starts 20 + 22 bytes before the end of the file and the ZIP64 record
            // another 56 before that; its field at 32 is the total entry count.
            EXPECT_EQ(le(bytes, bytes.size() - 42, 4), 0x07064B50u);
            EXPECT_EQ(le(bytes, bytes.size() - 98 + 32, 8), quint64(count));
            const test::ToolRun python = test::runTool(QStringLiteral("python3"),
                {QStringLiteral("-c"), QStringLiteral("import sys, zipfile; print(len(zipfile.ZipFile(sys.argv[1]).infolist()))"),
                    path("test.zip")});
            EXPECT_EQ(python.output.trimmed(), QByteArray::number(count)) << python.errors.toStdString();
        }
        EXPECT_EQ(ZipReader(path("test.zip")).entries().size(), count);
    }
}

TEST(ZipWriterDateTest, EntriesCarryTheLocalDosTimeAndDate)
{
    // Two hours ahead of UTC, so that 23:30 on the last day of 2024 becomes 01:30 on the first day
    // of 2025 and day, month and year all have to carry over.
    const Calendar plusTwo(QTimeZone(2 * 3600), QLocale::c());
    // Years outside 1980 to 2107 are clamped while the other parts are kept: 1979 becomes 1980
    // with the same month and day. Odd seconds are rounded down, 31 to 30. A date that is not a
    // number gives the start of 1980.
    const struct {
        Instant date;
        const Calendar& calendar;
        int year, month, day, hour, minute, seconds;
    } cases[] = {
        {utc(2024, 5, 17, 14, 30, 59), test::utcCalendar(), 2024, 5, 17, 14, 30, 58},
        {utc(2024, 12, 31, 23, 30, 0), plusTwo, 2025, 1, 1, 1, 30, 0},
        {utc(1979, 6, 15, 10, 20, 31), test::utcCalendar(), 1980, 6, 15, 10, 20, 30},
        {utc(2107, 12, 31, 23, 59, 59), test::utcCalendar(), 2107, 12, 31, 23, 59, 58},
        // Past 2107 the year stops at its largest value; month and day stay intact.
        {utc(2150, 3, 4, 5, 6, 8), test::utcCalendar(), 2107, 3, 4, 5, 6, 8},
        {std::nan(""), test::utcCalendar(), 1980, 1, 1, 0, 0, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(testing::Message() << "expected " << test.year << "-" << test.month << "-" << test.day);
        const ZipWriter::DosDateTime dos = ZipWriter::dosDateTime(test.date, test.calendar);
        // Unpacks the fields: 7 bits of year, 4 of month and 5 of day, then 5 bits of hour, 6 of
        // minute and 5 of half seconds. The shifts bind tighter than the masks.
        EXPECT_EQ(dos.date >> 9, test.year - 1980);
        EXPECT_EQ(dos.date >> 5 & 0xF, test.month);
        EXPECT_EQ(dos.date & 0x1F, test.day);
        EXPECT_EQ(dos.time >> 11, test.hour);
        EXPECT_EQ(dos.time >> 5 & 0x3F, test.minute);
        EXPECT_EQ((dos.time & 0x1F) * 2, test.seconds);
    }
}

TEST_F(ZipWriterTest, FileEntriesStreamTheFileAndItsCrc)
{
    const QByteArray content = test::randomBytes(3 * 1024 * 1024 + 17, 1);
    test::writeFile(path("clip.bin"), content);
    ZipWriter writer(path("test.zip"), 0, ZipWriter::maxZip64Threshold, test::utcCalendar());
    writer.addFile(u("Media/Clip.bin"), path("clip.bin"));
    writer.finish();

    ZipReader reader(path("test.zip"));
    ASSERT_EQ(reader.entries().size(), 1);
    // Size and CRC must come out as if the bytes had been passed in directly, although only a path
    // was given.
    EXPECT_EQ(reader.entries()[0], (ZipEntry{u("Media/Clip.bin"), Crc32::of(content), quint64(content.size()), 0}));
    EXPECT_EQ(reader.data(reader.entries()[0], ZipReader::smallEntryLimit), content);
}

// The size comes from the open file; a file that reads longer or shorter than
// that has changed and is refused. Files of the kernel do both.
TEST_F(ZipWriterTest, SourceThatReadsLongerOrShorterThanItsSizeIsRefused)
{
    // The first file reports size 0 but delivers text; the second reports more than it delivers.
    for (const char* source : {"/proc/self/status", "/sys/devices/system/cpu/online"}) {
        SCOPED_TRACE(source);
        struct stat info {};
        if (::stat(source, &info) != 0 || !S_ISREG(info.st_mode)) {
            // Skipping leaves the whole test, not just this round of the loop.
            GTEST_SKIP() << source << " is not available here";
        }
        ZipWriter writer(path("test.zip"), 0, ZipWriter::maxZip64Threshold, test::utcCalendar());
        const auto error = test::archiveError([&] { writer.addFile(u("Media/x"), QString::fromLatin1(source)); });
        // The error carries the name inside the archive, not the path of the source.
        EXPECT_EQ(error, ArchiveError::sourceChanged(u("Media/x")));
    }
}

TEST_F(ZipWriterTest, OnlyRegularFilesAreArchived)
{
    test::writeFile(path("real.txt"), "data");
    ASSERT_TRUE(QFile::link(path("real.txt"), path("link.txt")));
    ASSERT_TRUE(QDir(path("")).mkdir(QStringLiteral("folder")));
    // Opening a pipe for reading normally waits for a writer, and there is none here, so a
    // blocking open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("pipe")).constData(), 0600), 0);
    const struct {
        QString source;
        FileError::Kind kind;
    } cases[] = {
        {path("link.txt"), FileError::Kind::notRegularFile},
        {path("folder"), FileError::Kind::notRegularFile},
        {path("pipe"), FileError::Kind::notRegularFile}, // and no hanging on the open
        {QStringLiteral("/dev/null"), FileError::Kind::notRegularFile},
        {path("missing.txt"), FileError::Kind::notFound},
    };
    // One writer takes all these attempts, so a refused source must still let the next one be
    // judged by its own error.
    ZipWriter writer(path("test.zip"), 0, ZipWriter::maxZip64Threshold, test::utcCalendar());
    for (const auto& test : cases) {
        SCOPED_TRACE(test.source.toStdString());
        const auto error = test::fileError([&] { writer.addFile(u("x"), test.source); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), test.kind);
        EXPECT_EQ(error->path(), test.source);
    }
}

TEST_F(ZipWriterTest, FailuresOfTheArchiveFileAreFileErrorsWithItsPath)
{
    // The constructor opens the archive file, so a missing folder is reported before any entry is
    // added.
    const auto missingFolder = test::fileError([&] { ZipWriter(path("no/such/test.zip"), 0); });
    ASSERT_TRUE(missingFolder);
    EXPECT_EQ(missingFolder->kind(), FileError::Kind::notFound);
    EXPECT_EQ(missingFolder->path(), path("no/such/test.zip"));

    // Every write to /dev/full fails as a full disk does.
    const auto full = test::fileError([&] {
        ZipWriter writer(QStringLiteral("/dev/full"), 0);
        // The error may come from here or from finish(), depending on buffering, so both calls are
        // in the same lambda.
        writer.addData(u("big"), QByteArray(2 << 20, 'x'));
        writer.finish();
    });
    ASSERT_TRUE(full);
    EXPECT_EQ(full->kind(), FileError::Kind::outOfSpace);
    EXPECT_EQ(full->path(), QStringLiteral("/dev/full"));
}

// Info-ZIP and python's zipfile read our archives, plain and in ZIP64 form,
// with the right sizes and CRCs, and extract identical bytes.
TEST_F(ZipWriterTest, OtherToolsReadOurArchives)
{
    const std::vector<std::pair<QString, QByteArray>> contents = {
        {u("vorlane.json"), "{\n}\n"},
        {u("leer.txt"), {}},
        {u("Media/Bühne Übersicht.png"), test::randomBytes(5000, 2)},
        {u("Media/clip.bin"), test::randomBytes(2 * 1024 * 1024 + 3, 3)},
        {u("Media/web/css/site.css"), "body { color: red; }"},
    };
    for (const quint64 threshold : {ZipWriter::maxZip64Threshold, quint64(100)}) {
        SCOPED_TRACE(threshold);
        const QString archivePath = path("tools.zip");
        {
            ZipWriter writer(archivePath, utc(2024, 5, 17, 14, 30, 59), threshold);
            for (const auto& [name, data] : contents) {
                // The large entry goes through addFile() and the others through addData(), so both
                // ways of adding meet in one archive.
                if (data.size() > 1'000'000) {
                    test::writeFile(path("source.bin"), data);
                    writer.addFile(name, path("source.bin"));
                } else {
                    writer.addData(name, data);
                }
            }
            writer.finish();
        }

        const test::ToolRun unzipTest = test::runTool(QStringLiteral("unzip"), {QStringLiteral("-t"), archivePath});
        EXPECT_EQ(unzipTest.exitCode, 0) << unzipTest.output.toStdString() << unzipTest.errors.toStdString();

        const QString target = path("unzipped");
        // Without this, unzip would find the files of the first threshold in the second round and
        // ask before overwriting them.
        QDir(target).removeRecursively();
        const test::ToolRun unzip =
            test::runTool(QStringLiteral("unzip"), {QStringLiteral("-q"), archivePath, QStringLiteral("-d"), target});
        EXPECT_EQ(unzip.exitCode, 0) << unzip.errors.toStdString();
        for (const auto& [name, data] : contents) {
            EXPECT_EQ(test::readFile(target + u'/' + name), data) << name.toStdString();
        }

        const char* script = R"(
import hashlib, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archive:
    print(json.dumps({"bad": archive.testzip(), "entries": [
        {"name": i.filename, "size": i.file_size, "stored": i.compress_size, "crc": i.CRC,
         "method": i.compress_type, "sha": hashlib.sha256(archive.read(i)).hexdigest()}
        for i in archive.infolist()]}))
)";
        const test::ToolRun python =
            test::runTool(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(script), archivePath});
        ASSERT_EQ(python.exitCode, 0) << python.errors.toStdString();
        const QJsonObject report = QJsonDocument::fromJson(python.output).object();
        // testzip() returns the first entry with a bad CRC, or None, which arrives as null in the
        // JSON.
        EXPECT_TRUE(report[u"bad"].isNull());
        const QJsonArray entries = report[u"entries"].toArray();
        ASSERT_EQ(entries.size(), qsizetype(contents.size()));
        // infolist() keeps the order of the directory, so entries can be matched with the input by
        // index.
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QJsonObject entry = entries[i].toObject();
            const auto& [name, data] = contents[std::size_t(i)];
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(entry[u"name"].toString(), name);
            EXPECT_EQ(entry[u"size"].toInteger(), data.size());
            // Stored and real size must be equal, as nothing is compressed; method 0 below says
            // the same.
            EXPECT_EQ(entry[u"stored"].toInteger(), data.size());
            EXPECT_EQ(entry[u"method"].toInteger(), 0);
            EXPECT_EQ(entry[u"crc"].toInteger(), Crc32::of(data));
            EXPECT_EQ(entry[u"sha"].toString().toLatin1(),
                QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
        }
    }
}

} // namespace
} // namespace vorlane

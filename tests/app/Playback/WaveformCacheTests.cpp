/*
 * Checks how waveforms are stored on disk and found again. A media file's path, size and
 * modification time form a key text, whose digest names the cache file, so a changed file leads to
 * another name. The peaks are written as compact JSON and read back strictly: damaged, oversized
 * or missing files give no waveform. Files and folders are made in temporary folders.
 */
#include "Playback/WaveformCache.h"

#include "support/QtPrinters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <string>

namespace vorlane {
namespace {

TEST(WaveformCacheTest, WritesTimesAsTheShortestDecimalWithAFraction)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // The text is the shortest that reads back as the same double, with at least one digit after
    // the point. The last case has more digits than a double holds, so the text stops at
    // 1234567890.1234567.
    const Case cases[] = {
        {1700000000.0, "1700000000.0"}, // not "1.7e+09"
        {1700000000.5, "1700000000.5"},
        {1700000000.25, "1700000000.25"},
        {0.0, "0.0"},
        {0.1, "0.1"},
        {1234567890.123456789, "1234567890.1234567"},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.text);
        const QString text = WaveformCache::timeText(item.seconds);
        EXPECT_EQ(text, QLatin1StringView(item.text));
        const std::string bytes = text.toStdString();
        double back = 0.0;
        // from_chars ignores the locale, so a decimal comma in the user's settings cannot disturb
        // the check.
        std::from_chars(bytes.data(), bytes.data() + bytes.size(), back);
        EXPECT_EQ(back, item.seconds);
    }
}

TEST(WaveformCacheTest, NamesTheFileByTheDigestOfPathSizeAndTime)
{
    const QString key = WaveformCache::keyText(QStringLiteral("/Shows/Messe/Ton 1.wav"), 5120, 1700000000.0);
    EXPECT_EQ(key, QStringLiteral("/Shows/Messe/Ton 1.wav|5120|1700000000.0"));
    // The name is 64 hexadecimal digits, so slashes and bars in the key text do not reach the file
    // system.
    EXPECT_EQ(WaveformCache::cacheKey(QStringLiteral("abc")),
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));

    QTemporaryDir folder;
    const QString media = folder.filePath(QStringLiteral("Ton 1.wav"));
    QFile file(media);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("RIFF");
    // The four bytes must be on disk before the time is set; written later, at close, they would
    // replace it with the current time.
    file.flush();
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1700000000);
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    const std::optional<QString> cacheFile = WaveformCache::cacheFile(QStringLiteral("/cache"), QUrl::fromLocalFile(media));
    ASSERT_TRUE(cacheFile.has_value());
    EXPECT_EQ(*cacheFile,
        QStringLiteral("/cache/") + WaveformCache::cacheKey(media + QStringLiteral("|4|1700000000.0"))
            + QStringLiteral(".json"));

    // Touched: a new name, so the old waveform is not found for the new file.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // ReadWrite does not truncate, so the size stays 4 and only the time differs, now
    // 1700000001.5.
    ASSERT_TRUE(file.setFileTime(modified.addMSecs(1500), QFileDevice::FileModificationTime));
    file.close();
    const std::optional<QString> touched = WaveformCache::cacheFile(QStringLiteral("/cache"), QUrl::fromLocalFile(media));
    ASSERT_TRUE(touched.has_value());
    EXPECT_NE(*touched, *cacheFile);

    // A missing file and a remote address have no local size and time to build a key from.
    EXPECT_EQ(WaveformCache::cacheFile(QStringLiteral("/cache"), QUrl::fromLocalFile(folder.filePath(QStringLiteral("fehlt.wav")))),
        std::nullopt);
    EXPECT_EQ(WaveformCache::cacheFile(QStringLiteral("/cache"), QUrl(QStringLiteral("https://example.org/ton.wav"))),
        std::nullopt);
}

TEST(WaveformCacheTest, LivesInTheApplicationsFolderOfTheUsersCaches)
{
    // The variable belongs to the whole process, so it is put back for later tests.
    const QByteArray before = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/tmp/vorlane-caches");
    EXPECT_EQ(WaveformCache::defaultFolder(), QStringLiteral("/tmp/vorlane-caches/de.ostravelk.vorlane/Waveforms"));
    if (before.isEmpty()) {
        qunsetenv("XDG_CACHE_HOME");
    } else {
        qputenv("XDG_CACHE_HOME", before);
    }
}

TEST(WaveformCacheTest, CodesPeaksCompactlyAndExactly)
{
    const Waveform waveform{{0.5f, 1.0f, 0.0f, 0.1f, 0.123456789f, 1e-7f}};
    const QByteArray bytes = WaveformCache::encode(waveform);
    // Each number is the shortest text that gives the same float: 0.123456789f needs only
    // 0.12345679. Whole numbers have no fraction here, unlike in timeText.
    EXPECT_EQ(bytes, QByteArray("{\"peaks\":[0.5,1,0,0.1,0.12345679,1e-07]}"));
    EXPECT_EQ(WaveformCache::decode(bytes), waveform);
    EXPECT_EQ(WaveformCache::encode(Waveform{}), QByteArray("{\"peaks\":[]}"));
}

TEST(WaveformCacheTest, ReadsOnlyAnObjectWithAnArrayOfNumbersAsPeaks)
{
    EXPECT_EQ(WaveformCache::decode("{\"peaks\": []}"), Waveform{});
    EXPECT_EQ(WaveformCache::decode("{\"version\":2,\"peaks\":[0.25]}"), (Waveform{{0.25f}}));
    // One bad element refuses the whole array; no peaks are dropped or replaced. Unknown keys
    // beside the peaks, as above, do no harm.
    for (const char* corrupt : {"", "peaks", "[0.5]", "{}", "{\"peaks\":null}", "{\"peaks\":0.5}",
             "{\"peaks\":[0.5,\"0.5\"]}", "{\"peaks\":[0.5,null]}", "{\"peaks\":[[0.5]]}", "{\"peaks\":[0.5,]}",
             "{\"peaks\":[0.5]"}) {
        SCOPED_TRACE(corrupt);
        EXPECT_EQ(WaveformCache::decode(corrupt), std::nullopt);
    }
}

TEST(WaveformCacheTest, WritesAtomicallyIntoAFolderItMakes)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("de.ostravelk.vorlane/Waveforms/abc.json"));
    const Waveform waveform{{0.25f, 0.75f}};
    ASSERT_TRUE(WaveformCache::write(waveform, path));
    EXPECT_EQ(WaveformCache::read(path), waveform);
    // The finished file is the only one left, so no temporary file stays behind.
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files), QStringList{QStringLiteral("abc.json")});

    // A folder that cannot be made: nothing written, no failure beyond false.
    QFile blocker(folder.filePath(QStringLiteral("blocked")));
    // A plain file stands where the path needs a folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(WaveformCache::write(waveform, folder.filePath(QStringLiteral("blocked/Waveforms/abc.json"))));
    EXPECT_EQ(WaveformCache::read(folder.filePath(QStringLiteral("blocked/Waveforms/abc.json"))), std::nullopt);

    // Far too large for any waveform: not read at all.
    QFile huge(folder.filePath(QStringLiteral("huge.json")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write("{\"peaks\":[");
    // This makes 20001 numbers in 80015 bytes of valid JSON, so the refusal cannot come from a
    // parse error.
    for (int i = 0; i < 20000; ++i) {
        huge.write("0.5,");
    }
    huge.write("0.5]}");
    huge.close();
    EXPECT_EQ(WaveformCache::read(huge.fileName()), std::nullopt);
}

} // namespace
} // namespace vorlane

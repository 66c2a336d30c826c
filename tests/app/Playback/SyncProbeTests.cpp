/*
 * Checks a playback sync measurement from its parts up to a complete run. Settings become a
 * config, the barcode in a picture becomes a frame number, and the numbers read from several
 * players at one moment become a spread that the statistics collect. These parts are tested on
 * made-up values without a window. The run tests then start the probe on a generated video, wait
 * for its exit callback and look at the JSON report. They share one video, made before the first
 * of them and deleted after the last.
 */
#include "Playback/SyncProbe.h"

#include "AudioTestSupport.h"
#include "GeneratedMedia.h"
#include "Playback/SyncBarcode.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

// Gives each test its own settings in an INI file in a temporary folder, so the user's real
// settings are neither read nor changed.
class SyncProbeConfigTest : public ::testing::Test {
protected:
    QSettings& defaults()
    {
        // Made on first use and then kept: values set through one call must still be there for the
        // next.
        if (!settings) {
            settings = std::make_unique<QSettings>(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
        }
        return *settings;
    }
    QTemporaryDir folder;
    // Declared after the folder and so destroyed before it: QSettings may still write its file on
    // destruction, and the folder must exist then.
    std::unique_ptr<QSettings> settings;
};

TEST_F(SyncProbeConfigTest, IsOffWithoutAVideoPath)
{
    EXPECT_EQ(SyncProbeConfig::read(defaults()), std::nullopt);
    // The key is set, but a number is no path, so the probe stays off.
    defaults().setValue(QStringLiteral("VorlaneSyncProbe"), 12);
    EXPECT_EQ(SyncProbeConfig::read(defaults()), std::nullopt);
}

TEST_F(SyncProbeConfigTest, ReadsEveryKeyWithItsDefault)
{
    defaults().setValue(QStringLiteral("VorlaneSyncProbe"), QStringLiteral("/tmp/takt.mkv"));
    // Apart from the path this holds the struct's own defaults, so the comparison also checks what
    // read gives for keys that are not set.
    SyncProbeConfig expected;
    expected.videoPath = QStringLiteral("/tmp/takt.mkv");
    EXPECT_EQ(SyncProbeConfig::read(defaults()), expected);

    struct Case {
        const char* key;
        QVariant value;
        std::function<void(SyncProbeConfig&)> change;
    };
    // An empty change means that the value is refused and the default stays: the mode is
    // case-sensitive, and zero or negative windows or zero seconds do not count. Too many windows
    // are cut to maxWindows instead.
    const Case cases[] = {
        {"VorlaneSyncProbeMode", QStringLiteral("separate"), [](auto& c) { c.mode = SyncProbeConfig::Mode::separate; }},
        {"VorlaneSyncProbeMode", QStringLiteral("Separate"), [](auto&) {}},
        {"VorlaneSyncProbeWindows", 3, [](auto& c) { c.windowCount = 3; }},
        {"VorlaneSyncProbeWindows", 0, [](auto&) {}},
        {"VorlaneSyncProbeWindows", -2, [](auto&) {}},
        {"VorlaneSyncProbeWindows", 500, [](auto& c) { c.windowCount = SyncProbeConfig::maxWindows; }},
        {"VorlaneSyncProbeSeconds", 2.5, [](auto& c) { c.seconds = 2.5; }},
        {"VorlaneSyncProbeSeconds", 0, [](auto&) {}},
        {"VorlaneSyncProbeScreens", true, [](auto& c) { c.usesAllScreens = true; }},
        {"VorlaneSyncProbeMeasure", false, [](auto& c) { c.measures = false; }},
        {"VorlaneSyncProbeReport", QStringLiteral("/tmp/bericht.json"),
            [](auto& c) { c.reportPath = QStringLiteral("/tmp/bericht.json"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        defaults().setValue(QString::fromLatin1(c.key), c.value);
        SyncProbeConfig changed = expected;
        c.change(changed);
        EXPECT_EQ(SyncProbeConfig::read(defaults()), changed);
        // Without this the cases would add up: the 500 windows would still be set when the seconds
        // are tested.
        defaults().remove(QString::fromLatin1(c.key));
    }
}

TEST(SyncProbeStatsTest, CountsSpreadsAndMisses)
{
    SyncProbeStats stats;
    // The spread is the largest number minus the smallest, 12 - 10 = 2, whatever the order of the
    // players.
    stats.add({10, 12, 11});
    EXPECT_EQ(stats.histogram, (std::map<int, int>{{2, 1}}));
    // One missing number makes the whole sample a miss; it is not measured from the players that
    // are left. An empty sample is a miss too, so two misses stand beside the one good sample.
    stats.add({5, std::nullopt}); // one player without a picture
    stats.add({});
    EXPECT_EQ(stats.misses, 2);
    EXPECT_EQ(stats.samples, 1);

    SyncProbeStats four;
    for (const int spread : {0, 0, 2, 1}) {
        four.add({100, 100 + spread});
    }
    // Spreads 0, 0, 2 and 1 give a mean of 3 / 4 = 0.75, and two of the four are zero, so 50
    // percent are in sync.
    const QJsonObject summary = four.summary();
    EXPECT_EQ(summary[QStringLiteral("meanFrames")].toDouble(), 0.75);
    EXPECT_EQ(summary[QStringLiteral("inSyncPercent")].toDouble(), 50.0);
    EXPECT_EQ(summary[QStringLiteral("maxFrames")].toInt(), 2);
    EXPECT_EQ(summary[QStringLiteral("histogram")].toObject(),
        (QJsonObject{{QStringLiteral("0"), 2}, {QStringLiteral("1"), 1}, {QStringLiteral("2"), 1}}));
    // With no samples the mean and the percentage must come out as 0 and not as the result of a
    // division by zero.
    const QJsonObject empty = SyncProbeStats{}.summary();
    EXPECT_EQ(empty[QStringLiteral("inSyncPercent")].toDouble(), 0.0);
    EXPECT_EQ(empty[QStringLiteral("meanFrames")].toDouble(), 0.0);
    EXPECT_EQ(empty.keys().size(), 6);
}

TEST(SyncBarcodeTest, ReadsSixteenBarsLeftmostFirst)
{
    const int width = 64;
    const int height = 32;
    // Paints 16 bars, each 64 / 16 = 4 pixels wide. Just the second of a pixel's four bytes is
    // set, so the reader has to take the brightness from there.
    const auto picture = [&](const std::vector<uchar>& greens) {
        std::vector<uchar> pixels(size_t(width * height * 4), 0);
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                pixels[size_t((y * width + x) * 4 + 1)] = greens[size_t(x * 16 / width)];
            }
        }
        return pixels;
    };
    std::vector<uchar> greens(16, 0);
    // The rightmost bar is the lowest bit and gives 1; the leftmost is the highest and gives 2^15
    // = 32768.
    greens[15] = 200;
    EXPECT_EQ(SyncBarcode::frameNumber(picture(greens).data(), width, height, width * 4), 1);
    greens[15] = 0;
    greens[0] = 200;
    EXPECT_EQ(SyncBarcode::frameNumber(picture(greens).data(), width, height, width * 4), 32768);
    greens[0] = 127; // below half is dark
    EXPECT_EQ(SyncBarcode::frameNumber(picture(greens).data(), width, height, width * 4), 0);
    // No picture must differ from frame 0, which is a valid number.
    EXPECT_EQ(SyncBarcode::frameNumber(nullptr, width, height, width * 4), std::nullopt);
}

// A window's corner is the area's corner plus its column and row times the cell size. Window 3 of
// 4 is in column 1, row 1, so on the area at (100, 50) it starts at 100 + 500 = 600 and 50 + 300 =
// 350.
TEST(SyncProbeLayout, FillsAGridRowByRowFromTheTop)
{
    const QRect area(0, 0, 1280, 800);
    // Three windows: two columns, two rows; the third sits lower left.
    EXPECT_EQ(SyncProbe::windowFrame(0, 3, area), QRect(0, 0, 640, 400));
    EXPECT_EQ(SyncProbe::windowFrame(1, 3, area), QRect(640, 0, 640, 400));
    EXPECT_EQ(SyncProbe::windowFrame(2, 3, area), QRect(0, 400, 640, 400));
    // Four on an area that does not start at the origin.
    EXPECT_EQ(SyncProbe::windowFrame(3, 4, QRect(100, 50, 1000, 600)), QRect(600, 350, 500, 300));
}

// A whole run on a short barcode video, its report in a file.
class SyncProbeRunTest : public ::testing::Test {
protected:
    // The video has 150 pictures at 25 per second, which is 6 seconds.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(makeBarcodeVideo(video(), 150, 25, 160, 90, false));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static QString video() { return folder->filePath(QStringLiteral("takt.mkv")); }

    // Runs the probe to its end and returns the parsed report, from the file if the config names
    // one, else from the probe's memory. An unreadable file gives an empty object, so a test of a
    // failed write can ignore the result and look at exitStatus.
    QJsonObject run(SyncProbeConfig config)
    {
        config.videoPath = video();
        SyncProbe probe(config, [this](int status) { exitStatus = status; });
        probe.start();
        EXPECT_EQ(probe.windows().size(), size_t(config.windowCount));
        // The check above does not stop the function, and front() on an empty vector is undefined.
        if (!probe.windows().empty()) {
            EXPECT_EQ(probe.windows().front()->title(), QStringLiteral("Gleichlauf 1"));
        }
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_TRUE(waitFor([&] { return exitStatus.has_value(); }, 15'000)) << "the run never ended";
        if (!config.reportPath) {
            const QByteArray bytes = probe.reportBytes();
            EXPECT_FALSE(bytes.endsWith('\n'));
            return QJsonDocument::fromJson(bytes).object();
        }
        QFile file(*config.reportPath);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        const QByteArray bytes = file.readAll();
        EXPECT_FALSE(bytes.endsWith('\n'));
        return QJsonDocument::fromJson(bytes).object();
    }

    static inline QTemporaryDir* folder = nullptr;
    // Empty until the probe calls back, which is what run waits for. Each test gets a new fixture
    // and so starts with it empty.
    std::optional<int> exitStatus;
};

TEST_F(SyncProbeRunTest, SharedModeMeasuresOnePlayerAlwaysInStep)
{
    SyncProbeConfig config;
    config.windowCount = 2;
    config.seconds = 0.5;
    config.reportPath = folder->filePath(QStringLiteral("geteilt.json"));
    const QJsonObject report = run(config);
    EXPECT_EQ(exitStatus, 0);
    // In alphabetical order, because QJsonObject returns its keys sorted.
    const QStringList keys{"contentOffset", "droppedFrames", "lastFrames", "measured", "mode", "players", "screens",
        "seconds", "timeOffset", "video", "windowSizes", "windows"};
    EXPECT_EQ(report.keys(), keys);
    EXPECT_EQ(report[QStringLiteral("mode")].toString(), QStringLiteral("shared"));
    EXPECT_EQ(report[QStringLiteral("players")].toInt(), 1);
    EXPECT_EQ(report[QStringLiteral("windows")].toInt(), 2);
    EXPECT_EQ(report[QStringLiteral("video")].toString(), QStringLiteral("takt.mkv"));
    const QJsonObject content = report[QStringLiteral("contentOffset")].toObject();
    EXPECT_GT(content[QStringLiteral("samples")].toInt(), 5);
    // Both windows show the same player, so each sample has a single number and its spread can
    // only be 0.
    EXPECT_EQ(content[QStringLiteral("maxFrames")].toInt(), 0);
    EXPECT_EQ(content[QStringLiteral("inSyncPercent")].toDouble(), 100.0);
    // The barcode read three seconds in.
    const QJsonArray last = report[QStringLiteral("lastFrames")].toArray();
    ASSERT_EQ(last.size(), 1);
    EXPECT_GE(last[0].toInt(), 3 * 25);
    // The one player was open, so its count of dropped pictures is known.
    const QJsonArray dropped = report[QStringLiteral("droppedFrames")].toArray();
    ASSERT_EQ(dropped.size(), 1);
    EXPECT_TRUE(dropped[0].isDouble());
    // The fallback of -1 makes a value that is no whole number fail here.
    EXPECT_GE(dropped[0].toInteger(-1), 0);
}

// Three windows have three players here. With measuring off there are no samples and no last
// frames, but each player still has its entry for dropped pictures.
TEST_F(SyncProbeRunTest, SeparateModeWithoutMeasuringStillReports)
{
    SyncProbeConfig config;
    config.mode = SyncProbeConfig::Mode::separate;
    config.windowCount = 3;
    config.seconds = 0.2;
    config.measures = false;
    const QJsonObject report = run(config);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(report[QStringLiteral("players")].toInt(), 3);
    EXPECT_EQ(report[QStringLiteral("contentOffset")].toObject()[QStringLiteral("samples")].toInt(), 0);
    EXPECT_TRUE(report[QStringLiteral("lastFrames")].toArray().isEmpty());
    EXPECT_EQ(report[QStringLiteral("droppedFrames")].toArray().size(), 3);
}

TEST_F(SyncProbeRunTest, AnUnwritableReportEndsWithAFailure)
{
    SyncProbeConfig config;
    config.windowCount = 1;
    config.seconds = 0.1;
    config.measures = false;
    // The folders in this path do not exist, so the file cannot be created. The run must still end
    // and say so with status 1.
    config.reportPath = folder->filePath(QStringLiteral("fehlt/ordner/bericht.json"));
    run(config);
    EXPECT_EQ(exitStatus, 1);
}

} // namespace
} // namespace vorlane::test

#include "Features/Trim/TrimPreview.h"
#include "Playback/AudioCuePlayers.h"
#include "Playback/CueEngine.h"
#include "Playback/TaskStepScheduler.h"

#include "AudioTestSupport.h"
#include "support/ShowBuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vorlane::test {
namespace {

// These tests play through the real sound server (scripts/test runs one with
// a null sink in its private runtime folder) and record what reaches the
// sink's monitor. Without a server they are skipped, unless
// VORLANE_REQUIRE_AUDIO says that it must be there.
bool answersSoundServer()
{
    QProcess info;
    info.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return info.waitForFinished(5000) && info.exitStatus() == QProcess::NormalExit && info.exitCode() == 0;
}

// Lets the event loop run for `ms` of real time.
void runFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

// What the default sink plays, recorded into a file (a pipe would fill up
// while a test blocks the event loop on purpose). Float samples at the
// mixer's rate, so that nothing is converted on the way.
class MonitorRecording {
public:
    explicit MonitorRecording(const QString& file) : m_file(file)
    {
        m_parec.setStandardOutputFile(file);
        m_parec.start(QStringLiteral("parec"),
            {QStringLiteral("--device=@DEFAULT_MONITOR@"), QStringLiteral("--format=float32le"),
                QStringLiteral("--rate=%1").arg(audioRate), QStringLiteral("--channels=2"), QStringLiteral("--raw"),
                QStringLiteral("--latency-msec=10")});
    }
    ~MonitorRecording()
    {
        if (m_parec.state() != QProcess::NotRunning) {
            m_parec.kill();
            m_parec.waitForFinished(2000);
        }
    }
    MonitorRecording(const MonitorRecording&) = delete;
    MonitorRecording& operator=(const MonitorRecording&) = delete;

    bool isRecording()
    {
        return m_parec.waitForStarted(5000) && waitFor([this] { return QFileInfo(m_file).size() > 0; });
    }

    // Stops the recording; the samples heard, interleaved stereo.
    std::vector<float> stop()
    {
        m_parec.terminate();
        m_parec.waitForFinished(5000);
        QFile file(m_file);
        std::vector<float> samples;
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            samples.resize(size_t(bytes.size()) / (2 * sizeof(float)) * 2);
            std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        }
        return samples;
    }

private:
    QString m_file;
    QProcess m_parec;
};

// The engine on the real clock with players on the real device. Files are DC
// levels, 0.5 on the left, the right or both channels, so that the record
// shows exactly which voice sounds at which gain.
class AudioRealRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!answersSoundServer()) {
            if (qEnvironmentVariableIsSet("VORLANE_REQUIRE_AUDIO")) {
                FAIL() << "VORLANE_REQUIRE_AUDIO is set but no sound server answers";
            }
            GTEST_SKIP() << "no sound server";
        }
        // The tests share the one sink and may run as parallel processes.
        ASSERT_TRUE(sinkLock.tryLock(120'000));
        ASSERT_TRUE(writeWav(left, 2.0, [](double) { return std::pair(0.5f, 0.0f); }));
        ASSERT_TRUE(writeWav(right, 2.0, [](double) { return std::pair(0.0f, 0.5f); }));
        ASSERT_TRUE(writeWav(both, 3.0, [](double) { return std::pair(0.5f, 0.5f); }));
        players.emplace(mixerOptions());
        engine.emplace(scheduler, clock, *players, [](std::vector<QUuid> ids) { return ids; });
        ASSERT_TRUE(players->mixer().hasDevice() || waitFor([this] { return players->mixer().hasDevice(); }, 5000))
            << "the mixer did not open the sound server's default output";
        // The first decoder of a process loads GStreamer's plugins, which takes
        // far longer than any later start: the show has long been open by the
        // first GO, so the tests play only after one sound has played here.
        const QString silence = folder.filePath(QStringLiteral("stille.wav"));
        ASSERT_TRUE(writeWav(silence, 0.05, [](double) { return std::pair(0.0f, 0.0f); }));
        PlayableMedium warmUp;
        warmUp.url = QUrl::fromLocalFile(silence);
        bool isWarm = false;
        players->play(AudioCuePlayback{testID(QStringLiteral("warm-up")), warmUp, 1, {}},
            [&isWarm](MediaEnd) { isWarm = true; });
        ASSERT_TRUE(waitFor([&isWarm] { return isWarm; }));
        recording.emplace(folder.filePath(QStringLiteral("monitor.raw")));
        ASSERT_TRUE(recording->isRecording());
    }

    virtual AudioMixer::Options mixerOptions() const { return AudioMixer::Options{}; }

    ShowCue& sound(const char* name, const QString& path)
    {
        ShowCue& cue = show.sound(QString::fromUtf8(name), std::nullopt);
        std::get<ShowCue::Media>(cue.content).item.edit().url = QUrl::fromLocalFile(path);
        return cue;
    }

    QTemporaryDir folder;
    QLockFile sinkLock{QDir(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR") ? qEnvironmentVariable("XDG_RUNTIME_DIR")
                                                                          : QDir::tempPath())
            .filePath(QStringLiteral("vorlane-sound-tests.lock"))};
    const QString left = folder.filePath(QStringLiteral("links.wav"));
    const QString right = folder.filePath(QStringLiteral("rechts.wav"));
    const QString both = folder.filePath(QStringLiteral("beide.wav"));
    ShowBuilder show;
    TaskStepScheduler scheduler;
    SystemClock clock;
    std::optional<AudioCuePlayers> players;
    std::optional<CueEngine> engine;
    std::optional<MonitorRecording> recording; // begins once the sink is ours
};

constexpr int leftChannel = 0;
constexpr int rightChannel = 1;

TEST_F(AudioRealRunTest, CuesStartedWithTheNextBeginWithinOneMillisecond)
{
    sound("A", left).followAction = FollowAction::continueWithNext;
    sound("B", right);
    engine->load(show.show(), std::nullopt);
    runFor(200);
    engine->go();
    runFor(800);
    const std::vector<float> heard = recording->stop();
    const auto a = firstSounding(heard, 0, 0.25, leftChannel);
    const auto b = firstSounding(heard, 0, 0.25, rightChannel);
    ASSERT_TRUE(a && b);
    RecordProperty("frames_apart", int(*a - *b));
    EXPECT_LE(std::abs(*a - *b), audioRate / 1000) << "frames apart: " << *a - *b;
}

TEST_F(AudioRealRunTest, StopAllFadesLinearlyOverATwoTenthSecond)
{
    sound("A", both);
    engine->load(show.show(), std::nullopt);
    engine->go();
    runFor(600);
    engine->stopAll();
    runFor(500);
    const std::vector<float> heard = recording->stop();
    const auto onset = firstSounding(heard, 0, 0.49, leftChannel);
    ASSERT_TRUE(onset);
    const auto fadeStart = [&]() -> std::optional<qint64> {
        for (qint64 n = *onset; 2 * n < qint64(heard.size()); ++n) {
            if (heard[size_t(2 * n)] < 0.4999f) {
                return n;
            }
        }
        return std::nullopt;
    }();
    ASSERT_TRUE(fadeStart) << "the sound never faded";
    const auto last = lastSounding(heard, 1e-4, leftChannel);
    ASSERT_TRUE(last);
    const double fade = double(*last + 1 - *fadeStart) / audioRate;
    RecordProperty("fade_ms", std::to_string(fade * 1000.0));
    EXPECT_NEAR(fade, 0.2, 0.02);
    for (const double part : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(part);
        const qint64 frame = *fadeStart + std::llround(part * fade * audioRate);
        EXPECT_NEAR(heard[size_t(2 * frame)], 0.5 * (1.0 - part), 0.01) << "linear";
    }
}

TEST_F(AudioRealRunTest, TheEmergencyStopIsSilentWithinOneDeviceBuffer)
{
    sound("A", left);
    engine->load(show.show(), std::nullopt);
    // A marker on the right channel, loaded and held, resumed in the same turn
    // as the stop: its first sample ties the record to mixer frames.
    const QUuid marker = testID(QStringLiteral("marker"));
    PlayableMedium item;
    item.url = QUrl::fromLocalFile(right);
    players->play(AudioCuePlayback{marker, item, 1000, {}}, [](MediaEnd) {});
    players->setPaused(true, marker);
    engine->go();
    runFor(500);
    const qint64 calledAt = players->mixer().mix().position();
    engine->emergencyStop();
    players->setPaused(false, marker);
    runFor(400);
    const std::vector<float> heard = recording->stop();
    const auto aEnd = lastSounding(heard, 0.01, leftChannel);
    const auto markerHeard = firstSounding(heard, 0, 0.25, rightChannel);
    const AudioCuePlayer* markerPlayer = players->player(marker);
    ASSERT_TRUE(aEnd && markerHeard && markerPlayer && markerPlayer->firstFrame());
    // Frames the mixer had rendered before the call were with the device and
    // are heard; from the piece being rendered at the call on, all is silent.
    const qint64 lastFrame = *aEnd - *markerHeard + *markerPlayer->firstFrame();
    RecordProperty("last_sound_after_call_frames", int(lastFrame - calledAt));
    EXPECT_LT(lastFrame, calledAt + 256) << "sound rendered after the emergency stop";
}

// Whether the sound depends on the event loop, apart from how busy the
// machine is: a device buffer of a tenth of a second rides out the load of a
// shared test machine, but not a loop blocked for twice as long.
class AudioRealRunBlockedLoopTest : public AudioRealRunTest {
protected:
    AudioMixer::Options mixerOptions() const override
    {
        AudioMixer::Options options;
        options.deviceBuffer = 0.1;
        return options;
    }
};

TEST_F(AudioRealRunBlockedLoopTest, SoundGoesOnWhileTheEventLoopIsBlocked)
{
    sound("A", both);
    engine->load(show.show(), std::nullopt);
    engine->go();
    runFor(500);
    QThread::msleep(200); // the event loop blocked on purpose
    runFor(1000);
    const std::vector<float> heard = recording->stop();
    const auto onset = firstSounding(heard, 0, 0.25, leftChannel);
    ASSERT_TRUE(onset);
    const qint64 end = *onset + std::llround(1.5 * audioRate);
    ASSERT_LT(2 * end, qint64(heard.size()));
    qint64 gaps = 0;
    for (qint64 n = *onset; n < end; ++n) {
        gaps += heard[size_t(2 * n)] != 0.5f ? 1 : 0;
    }
    RecordProperty("frames_not_at_full_level", int(gaps));
    // The sink also reports an underrun when its buffer only touched empty,
    // without a gap in what was heard: the record is the evidence, the count
    // is kept beside it.
    RecordProperty("device_underruns", int(players->mixer().deviceUnderruns()));
    EXPECT_EQ(gaps, 0);
    EXPECT_EQ(players->mixer().mix().underruns(), 0) << "a voice ran dry";
}

TEST_F(AudioRealRunTest, TheTrimPreviewPlaysItsRangeWithFadesAndEndsAtTheOutPoint)
{
    const QString coded = folder.filePath(QStringLiteral("kodiert.wav"));
    ASSERT_TRUE(writeCodedTone(coded, 3.0));
    TrimPreview preview(&players->mixer());
    PlaybackSettings range;
    range.audio = AudioLevel{1.0, 0.2, 0.3, false};
    range.startTime = 0.5;
    range.endTime = 1.5;
    range.playLength = 1.0;
    preview.play(QUrl::fromLocalFile(coded), range);
    runFor(1600);
    EXPECT_FALSE(preview.isPlaying()) << "the preview ended by itself";
    const std::vector<float> heard = recording->stop();

    // Every sample carries its file time (left) and its gain (right).
    const auto first = firstSounding(heard, 0, 1e-3);
    const auto last = lastSounding(heard, 1e-3);
    ASSERT_TRUE(first && last) << "nothing reached the sink";
    RecordProperty("first_file_time", std::to_string(fileTimeAt(heard, *first)));
    RecordProperty("last_file_time", std::to_string(fileTimeAt(heard, *last)));
    EXPECT_NEAR(fileTimeAt(heard, *first), 0.5, 0.002) << "from the in point";
    EXPECT_NEAR(fileTimeAt(heard, *last), 1.5, 0.002) << "to the out point";
    EXPECT_NEAR(double(*last - *first) / audioRate, 1.0, 0.002);
    const auto gainAtFileTime = [&](double seconds) {
        return gainAt(heard, *first + std::llround((seconds - 0.5) * audioRate));
    };
    EXPECT_NEAR(gainAtFileTime(0.6), 0.5, 0.02) << "half way through the fade-in";
    EXPECT_NEAR(gainAtFileTime(1.0), 1.0, 0.02);
    EXPECT_NEAR(gainAtFileTime(1.35), 0.5, 0.02) << "half way through the fade-out";
}

} // namespace
} // namespace vorlane::test

#include "Rendering/VideoSource.h"

#include "Playback/SyncBarcode.h"
#include "app/Playback/AudioTestSupport.h"
#include "app/Playback/GeneratedMedia.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QVideoSink>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace vorlane::test {
namespace {

constexpr int videoRate = 25;

// Barcode videos made once for all tests: 12 s with sound, 1 s without.
class VideoSourceTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(makeBarcodeVideo(path("long"), 12 * videoRate, videoRate, 160, 90, true));
        ASSERT_TRUE(makeBarcodeVideo(path("short"), videoRate, videoRate, 160, 90, false));
        QFile broken(path("broken"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("kein Video, nur Text");
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static QString path(const char* name) { return folder->filePath(QString::fromUtf8(name) + QStringLiteral(".avi")); }
    static QUrl url(const char* name) { return QUrl::fromLocalFile(path(name)); }

    void SetUp() override
    {
        source.attach(&sink);
        QObject::connect(&source, &VideoSource::frameChanged, [this] {
            frames.push_back(SyncBarcode::frameNumber(source.currentFrame()).value_or(-1));
        });
    }

    VideoSource::FinishHandler recorder()
    {
        return [this](VideoSource::Outcome outcome) { outcomes.push_back(outcome); };
    }

    static inline QTemporaryDir* folder = nullptr;
    QVideoSink sink;
    VideoSource source;
    std::vector<int> frames;
    std::vector<VideoSource::Outcome> outcomes;
};

TEST_F(VideoSourceTest, PlaysFromTheInPointToTheOutPointAndReportsOneEnd)
{
    PlaybackSettings settings;
    settings.startTime = 4.0;
    settings.endTime = 10.0;
    settings.playLength = 6.0;
    source.apply(settings);
    source.play(url("long"), recorder());
    ASSERT_TRUE(waitFor([&] { return !outcomes.empty(); }, 15'000)) << "no end reported";
    ASSERT_FALSE(frames.empty());
    // The first picture shown is the one at 4 s, never the file's first.
    EXPECT_EQ(frames.front(), 4 * videoRate);
    // The last one is that before 10 s, give or take one frame.
    EXPECT_NEAR(frames.back(), 10 * videoRate - 1, 1);
    EXPECT_EQ(outcomes, std::vector{VideoSource::Outcome::ended});
    // Pictures advance one by one; a slow machine may drop some, never go back.
    for (size_t n = 1; n < frames.size(); ++n) {
        ASSERT_GT(frames[n], frames[n - 1]) << "at picture " << n;
    }
    // The sink got the same picture.
    EXPECT_EQ(SyncBarcode::frameNumber(sink.videoFrame()), frames.back());
    // Nothing more is reported later.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(VideoSourceTest, WithoutEndHandlerLoopsTheWholeFileWithoutAGap)
{
    PlaybackSettings settings;
    settings.startTime = 0.4; // a loop ignores in and out points
    settings.endTime = 0.6;
    source.apply(settings);
    source.play(url("short"), nullptr);
    const auto wraps = [](const std::vector<int>& shown) {
        int count = 0;
        for (size_t n = 1; n < shown.size(); ++n) {
            count += shown[n] < shown[n - 1] ? 1 : 0;
        }
        return count;
    };
    ASSERT_TRUE(waitFor([&] { return wraps(frames) >= 2; }, 10'000));
    // What was shown up to the second wrap, and how many pictures a busy main
    // thread never showed (none on a quiet machine).
    const std::vector<int> shown = frames;
    const qint64 dropped = source.framesDropped().value_or(0);
    EXPECT_EQ(wraps(shown), 2);
    // Every picture missing from the sequence was decoded and replaced by a
    // newer one before it could be shown: none is missing from the stream,
    // so each pass goes straight from the last picture to the first.
    qint64 missing = shown.front();
    for (size_t n = 1; n < shown.size(); ++n) {
        SCOPED_TRACE(n);
        if (shown[n] < shown[n - 1]) {
            missing += (videoRate - 1 - shown[n - 1]) + shown[n];
        } else {
            ASSERT_GT(shown[n], shown[n - 1]);
            missing += shown[n] - shown[n - 1] - 1;
        }
    }
    EXPECT_LE(missing, dropped);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(VideoSourceTest, AFileThatCannotPlayFailsOnceAndLeavesBlack)
{
    for (const char* name : {"missing", "broken"}) {
        SCOPED_TRACE(name);
        outcomes.clear();
        source.play(url(name), recorder());
        ASSERT_TRUE(waitFor([&] { return !outcomes.empty(); }, 5'000));
        EXPECT_EQ(outcomes, std::vector{VideoSource::Outcome::failed});
        EXPECT_FALSE(sink.videoFrame().isValid());
        // The same start asked again reports nothing more.
        source.play(url(name), recorder());
        waitFor([] { return false; }, 100);
        EXPECT_EQ(outcomes.size(), 1u);
    }
    // A failure while waiting ahead is reported once the start comes.
    VideoSource ahead;
    std::vector<VideoSource::Outcome> aheadOutcomes;
    ahead.preroll(url("missing"));
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(aheadOutcomes.empty());
    ahead.play(url("missing"), [&](VideoSource::Outcome outcome) { aheadOutcomes.push_back(outcome); });
    ASSERT_TRUE(waitFor([&] { return !aheadOutcomes.empty(); }, 2'000));
    EXPECT_EQ(aheadOutcomes, std::vector{VideoSource::Outcome::failed});
}

// The German lines the video source logs, while one is installed.
class VideoLogLines {
public:
    VideoLogLines() { s_lines = &m_lines; s_previous = qInstallMessageHandler(&VideoLogLines::handle); }
    ~VideoLogLines()
    {
        qInstallMessageHandler(s_previous);
        s_lines = nullptr;
    }
    const QStringList& lines() const { return m_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (s_lines && type == QtWarningMsg && QString::fromUtf8(context.category) == u"de.ostravelk.vorlane.Video") {
            s_lines->append(text);
        }
    }
    QStringList m_lines;
    static inline QStringList* s_lines = nullptr;
    static inline QtMessageHandler s_previous = nullptr;
};

TEST_F(VideoSourceTest, AFileWithoutAPlayablePictureFailsWithinTwoSeconds)
{
    const QString soundOnly = folder->filePath(QStringLiteral("nur-ton.mp4"));
    const QString foreign = folder->filePath(QStringLiteral("fremdes-bild.avi"));
    ASSERT_TRUE(makeSoundOnlyMp4(soundOnly, 3.0));
    ASSERT_TRUE(makeUndecodablePictureVideo(foreign, 3.0));
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"sound only", soundOnly},
        {"a picture no decoder knows", foreign},
        {"missing", folder->filePath(QStringLiteral("fehlt.mp4"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VideoLogLines log;
        VideoSource fresh;
        std::vector<VideoSource::Outcome> got;
        QElapsedTimer timer;
        timer.start();
        fresh.play(QUrl::fromLocalFile(c.path), [&got](VideoSource::Outcome outcome) { got.push_back(outcome); });
        ASSERT_TRUE(waitFor([&got] { return !got.empty(); }, 5'000));
        // Two seconds, and what a busy event loop adds to reporting them.
        EXPECT_LE(timer.elapsed(), 2'300);
        EXPECT_EQ(got, std::vector{VideoSource::Outcome::failed});
        const QString name = QFileInfo(c.path).fileName();
        ASSERT_EQ(log.lines().size(), 1) << log.lines().join(u'\n').toStdString();
        EXPECT_TRUE(log.lines().front().startsWith(QStringLiteral("Das Video „%1“ kann nicht abgespielt werden: ").arg(name)))
            << log.lines().front().toStdString();
    }
}

TEST_F(VideoSourceTest, NewSettingsForTheSameFileDoNotRestartIt)
{
    source.play(url("long"), recorder());
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 10; }));
    const int before = frames.back();
    PlaybackSettings settings;
    settings.scaling = ContentScaling::fill;
    settings.audio.volume = 0.5;
    source.apply(settings);
    source.play(url("long"), recorder());
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 15; }));
    EXPECT_GT(frames.back(), before);
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    EXPECT_DOUBLE_EQ(source.currentVolume(), 0.5);
}

TEST_F(VideoSourceTest, MovingTheOutPointLiveMovesTheEnd)
{
    // The new end lies ahead of the picture shown, or (on a machine too busy
    // to show pictures on time) already behind it: either way the video ends
    // once, at the new end or on the picture shown, never at the old end.
    struct Case {
        const char* name;
        double newEnd;
    };
    for (const Case& c : {Case{"ahead", 3.0}, Case{"behind", 0.5}}) {
        SCOPED_TRACE(c.name);
        source.stop();
        frames.clear();
        outcomes.clear();
        PlaybackSettings settings;
        settings.endTime = 8.0;
        source.apply(settings);
        source.play(url("long"), recorder());
        ASSERT_TRUE(waitFor([&] { return !frames.empty() && frames.back() >= videoRate; }));
        settings.endTime = c.newEnd;
        settings.playLength = c.newEnd;
        const int shown = frames.back();
        source.apply(settings);
        ASSERT_TRUE(waitFor([&] { return !outcomes.empty(); }, 5'000)) << "no end reported";
        const int newEnd = int(std::lround(c.newEnd * videoRate)) - 1;
        if (shown < newEnd) {
            EXPECT_NEAR(frames.back(), newEnd, 1);
        } else {
            // No further than the picture shown and what was under way.
            EXPECT_LE(frames.back(), shown + 2);
        }
        EXPECT_EQ(outcomes, std::vector{VideoSource::Outcome::ended});
        // It stays ended: no more pictures, no second end, even when the
        // out point moves on or the pause is let go.
        const size_t shownCount = frames.size();
        settings.endTime = 10.0;
        settings.playLength = 10.0;
        source.apply(settings);
        source.setPaused(true);
        source.setPaused(false);
        waitFor([] { return false; }, 300);
        EXPECT_LE(frames.size(), shownCount + 1);
        EXPECT_EQ(outcomes.size(), 1u);
    }
}

TEST_F(VideoSourceTest, AnOutPointMovedBehindAPausedPictureEndsWhenItPlaysOn)
{
    PlaybackSettings settings;
    settings.endTime = 8.0;
    source.apply(settings);
    source.play(url("long"), recorder());
    ASSERT_TRUE(waitFor([&] { return !frames.empty() && frames.back() >= videoRate; }));
    source.setPaused(true);
    settings.endTime = 0.5;
    settings.playLength = 0.5;
    source.apply(settings);
    waitFor([] { return false; }, 300);
    EXPECT_TRUE(outcomes.empty()) << "a paused video ended";
    const int shown = frames.back();
    source.setPaused(false);
    ASSERT_TRUE(waitFor([&] { return !outcomes.empty(); }, 2'000));
    EXPECT_EQ(outcomes, std::vector{VideoSource::Outcome::ended});
    waitFor([] { return false; }, 300);
    EXPECT_LE(frames.back(), shown + 1);
    EXPECT_EQ(outcomes.size(), 1u);
}

TEST_F(VideoSourceTest, PicturesReplacedWhileTheMainThreadIsBusyCountAsDropped)
{
    EXPECT_EQ(source.framesDropped(), std::nullopt); // nothing open
    source.play(url("long"), recorder());
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 3; }));
    const qint64 before = source.framesDropped().value_or(-1);
    EXPECT_GE(before, 0);
    // Fifteen pictures' time without the event loop: all but the newest go.
    QThread::msleep(600);
    const qint64 shown = source.framesShown();
    ASSERT_TRUE(waitFor([&] { return source.framesShown() > shown; }));
    EXPECT_GE(source.framesDropped().value_or(-1) - before, 5);
    source.stop();
    EXPECT_EQ(source.framesDropped(), std::nullopt);
}

TEST_F(VideoSourceTest, APreRolledFileStartsAtItsInPointWhenPlayed)
{
    PlaybackSettings settings;
    settings.startTime = 2.0;
    source.apply(settings);
    source.preroll(url("long"));
    ASSERT_TRUE(waitFor([&] { return !frames.empty(); }));
    EXPECT_EQ(frames, std::vector{2 * videoRate}); // waits on its first picture
    EXPECT_FALSE(source.isStarted());
    source.play(url("long"), recorder());
    ASSERT_TRUE(waitFor([&] { return frames.size() >= 5; }));
    EXPECT_EQ(frames[1], 2 * videoRate + 1);
}

// Files the process holds open, each pipeline's sockets among them.
int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .size());
}

TEST_F(VideoSourceTest, AClosedVideoLeavesNoFileOpen)
{
    // A short clip with sound, as a show plays them one after another.
    const QString clip = folder->filePath(QStringLiteral("kurz-mit-ton.avi"));
    ASSERT_TRUE(makeBarcodeVideo(clip, 10, videoRate, 160, 90, true));
    const QUrl clipURL = QUrl::fromLocalFile(clip);
    const struct {
        const char* name;
        std::function<void(VideoSource&)> playOnce;
    } cases[] = {
        {"played to its end",
            [&](VideoSource& video) {
                bool ended = false;
                video.play(clipURL, [&ended](VideoSource::Outcome) { ended = true; });
                ASSERT_TRUE(waitFor([&] { return ended; }, 5'000));
                video.stop();
            }},
        {"stopped while playing",
            [&](VideoSource& video) {
                video.play(clipURL, [](VideoSource::Outcome) {});
                ASSERT_TRUE(waitFor([&] { return video.framesShown() >= 2; }, 5'000));
                video.stop();
            }},
        {"opened ahead and never played",
            [&](VideoSource& video) {
                bool isReady = false;
                const QMetaObject::Connection ready
                    = QObject::connect(&video, &VideoSource::readyChanged, [&isReady] { isReady = true; });
                video.preroll(clipURL);
                ASSERT_TRUE(waitFor([&] { return isReady; }, 5'000));
                QObject::disconnect(ready);
                video.stop();
            }},
        {"failed",
            [&](VideoSource& video) {
                bool failed = false;
                video.play(url("broken"), [&failed](VideoSource::Outcome outcome) {
                    failed = outcome == VideoSource::Outcome::failed;
                });
                ASSERT_TRUE(waitFor([&] { return failed; }, 5'000));
                video.stop();
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VideoSource video;
        // The first round loads what GStreamer keeps for the process.
        c.playOnce(video);
        waitFor([] { return false; }, 200);
        const int before = openFiles();
        for (int round = 0; round < 4; ++round) {
            c.playOnce(video);
        }
        // A closed pipeline ends on a thread of its own, a moment later.
        waitFor([&] { return openFiles() <= before; }, 5'000);
        EXPECT_LE(openFiles(), before);
    }
}

TEST(VideoSourceLevel, ALevelFadeStartsFromTheLevelHeard)
{
    VideoSource source;
    PlaybackSettings settings;
    settings.audio.volume = 0.6;
    source.apply(settings);
    settings.levelFade = LevelFade{7, 0.2, std::nullopt, 3.0};
    source.apply(settings);
    ASSERT_TRUE(source.adjustment());
    EXPECT_DOUBLE_EQ(source.adjustment()->from, 0.6);
    EXPECT_DOUBLE_EQ(source.adjustment()->to, 0.2);
    EXPECT_DOUBLE_EQ(source.adjustment()->duration, 3.0);
    // Another change that is not a level leaves the ramp as it is.
    const VolumeRamp ramp = *source.adjustment();
    settings.scaling = ContentScaling::fill;
    source.apply(settings);
    EXPECT_EQ(source.adjustment(), ramp);
}

} // namespace
} // namespace vorlane::test

/*
 * Plays generated video files through the cue engine and the video playback service and checks
 * which sources exist, who holds them and when they go. A test builds a show, loads it into the
 * engine, starts a cue and calls sync so that the service follows the engine's state. A source is
 * found by the output and the transition ID of what that output shows, so a new start of the same
 * cue has another source. No test moves the manual scheduler on: cues end because their video ends
 * or cannot be opened, which is why the tests wait in real time.
 */
#include "Playback/VideoPlayback.h"

#include "AudioTestSupport.h"
#include "GeneratedMedia.h"
#include "Playback/CueEngine.h"
#include "Rendering/VideoSource.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

// The cue must already hold media; std::get throws for other content.
void playVideoFile(ShowCue& cue, const QString& path)
{
    std::get<ShowCue::Media>(cue.content).item.edit().url = QUrl::fromLocalFile(path);
}

// The engine on virtual time with the real video playback service and no
// window at all: videos must play, sound and end without one.
class VideoPlaybackTest : public ::testing::Test {
protected:
    // The clips last 10 / 25 = 0.4 and 75 / 25 = 3 seconds, the lengths the tests give to the cues
    // that play them.
    static void SetUpTestSuite()
    {
        folder = new QTemporaryDir;
        ASSERT_TRUE(makeBarcodeVideo(clip(), 10, 25, 64, 36, true));
        ASSERT_TRUE(makeBarcodeVideo(longClip(), 75, 25, 64, 36, true));
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    static QString clip() { return folder->filePath(QStringLiteral("clip.avi")); }
    static QString longClip() { return folder->filePath(QStringLiteral("lang.avi")); }
    // A path where no file is made; different numbers give different broken files.
    static QString missing(int n) { return folder->filePath(QStringLiteral("fehlt-%1.avi").arg(n)); }

    // The engine comes first, because sync brings the service in line with what the engine holds.
    // After it the first video may already be waiting.
    void load()
    {
        engine.load(show.show(), std::nullopt);
        videos.sync();
    }
    // The key of what output 1 shows at this moment. It changes with the next start, so keep a
    // copy to reach an older source.
    SharedVideoKey shownKey() const
    {
        const OutputState state = engine.state(show.output(1));
        return SharedVideoKey{show.output(1), state.content.transitionID()};
    }
    int starts(const QString& cue) const
    {
        int count = 0;
        for (const auto& [id, name] : recordedStarts) {
            count += name == cue ? 1 : 0;
        }
        return count;
    }
    // Notes each start once. The signal carries all running cues, so a cue that plays on turns up
    // again; its step, which is new for each start, tells a repeat from a new start. Call it
    // before the first go, or that start is missed.
    void recordStarts()
    {
        QObject::connect(&engine, &CueEngine::runningChanged, [this](const CueEngine::RunningCues& running) {
            for (const auto& [id, entry] : running) {
                if (!seenSteps.count(entry.step)) {
                    seenSteps.insert(entry.step);
                    // The name comes from the fixture's show, which must therefore be the one the
                    // engine has loaded.
                    recordedStarts.emplace_back(entry.step, show.names().at(id));
                }
            }
        });
    }

    static inline QTemporaryDir* folder = nullptr;
    ShowBuilder show;
    ManualScheduler scheduler;
    RecordingAudioOutput audio;
    // The scheduler and the audio output stand above the engine and the engine above the service,
    // because members are constructed in this order and each needs the ones before it.
    CueEngine engine{scheduler, scheduler, audio, [](std::vector<QUuid> ids) { return ids; }};
    VideoPlayback videos{engine};
    std::set<qint64> seenSteps;
    std::vector<std::pair<qint64, QString>> recordedStarts;
};

TEST_F(VideoPlaybackTest, AVideoWithoutWindowPlaysAndEndsItsCue)
{
    playVideoFile(show.video(QStringLiteral("V"), 0.4), clip());
    load();
    engine.go();
    videos.sync();
    ASSERT_EQ(videos.sourceCount(), 1u);
    VideoSource* source = videos.source(shownKey());
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->isStarted());
    ASSERT_TRUE(waitFor([&] { return engine.running().empty(); }, 5'000)) << "the end never reached the engine";
    // The clip has 10 pictures; asking for more than 5 leaves room for some dropped on a busy
    // machine.
    EXPECT_GT(source->framesShown(), 5);
    ASSERT_TRUE(waitFor([&] { return videos.sourceCount() == 0; }));
}

TEST_F(VideoPlaybackTest, ViewsShareTheSourceOfOneStartAndKeepItWhileTheyHoldIt)
{
    playVideoFile(show.video(QStringLiteral("V"), 0.4), clip());
    load();
    engine.go();
    const SharedVideoKey first = shownKey();
    VideoSource* source = videos.acquire(first);
    ASSERT_NE(source, nullptr);
    // The same key gives the same source and one more user, so each acquire needs its own release.
    EXPECT_EQ(videos.acquire(first), source); // a second window of the output
    EXPECT_EQ(videos.users(first), 2);
    // Started again: a new step, a new key and a new source.
    engine.start(testID(QStringLiteral("V")));
    videos.sync();
    const SharedVideoKey second = shownKey();
    ASSERT_NE(second, first);
    VideoSource* again = videos.acquire(second);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, source);
    // The old start stays while its views cross-fade out, and goes with the last.
    videos.release(first);
    EXPECT_EQ(videos.source(first), source);
    videos.release(first);
    EXPECT_EQ(videos.source(first), nullptr);
    videos.release(first); // a release too many is ignored
    EXPECT_EQ(videos.acquire(SharedVideoKey{show.output(1), QStringLiteral("cue-999")}), nullptr);
    videos.release(second);
}

TEST_F(VideoPlaybackTest, FollowsTheEnginesPause)
{
    playVideoFile(show.video(QStringLiteral("V"), 0.4), clip());
    load();
    engine.go();
    videos.sync();
    VideoSource* source = videos.source(shownKey());
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(engine.togglePause());
    // The service is synced after each toggle, before the source is looked at.
    videos.sync();
    EXPECT_TRUE(source->isPaused());
    ASSERT_TRUE(engine.togglePause());
    videos.sync();
    EXPECT_FALSE(source->isPaused());
}

TEST_F(VideoPlaybackTest, TheNextVideoWaitsOpenedAndIsTakenOver)
{
    ShowCue& first = show.video(QStringLiteral("A"), 0.4);
    playVideoFile(first, clip());
    first.followAction = FollowAction::followOnEnd;
    ShowCue& next = show.video(QStringLiteral("B"), 0.2);
    playVideoFile(next, clip());
    next.inPoint = 0.2;
    load();
    // Before GO the cue under the playhead waits.
    VideoSource* waiting = videos.waiting(show.output(1));
    ASSERT_NE(waiting, nullptr);
    engine.go();
    videos.sync();
    // The same pointer: the source opened ahead is taken over and not opened a second time.
    EXPECT_EQ(videos.source(shownKey()), waiting);
    // While A plays, B waits at its in point.
    VideoSource* upcoming = videos.waiting(show.output(1));
    ASSERT_NE(upcoming, nullptr);
    EXPECT_DOUBLE_EQ(upcoming->playback().startTime, 0.2);
    EXPECT_FALSE(upcoming->isStarted());
    // The output may show no frame between two cues, so its presence is checked before it is read.
    ASSERT_TRUE(waitFor([&] { return engine.state(show.output(1)).content.frame()
                                  && engine.state(show.output(1)).content.frame()->cueID == testID("B"); }, 5'000));
    videos.sync();
    EXPECT_EQ(videos.source(shownKey()), upcoming);
    EXPECT_TRUE(upcoming->isStarted());
}

TEST_F(VideoPlaybackTest, ALoopOfBrokenFilesEndsAfterOnePassButOneBrokenAmongGoodPlaysOn)
{
    recordStarts();
    ShowCue& a = show.video(QStringLiteral("A"), 0.4);
    playVideoFile(a, missing(1));
    a.followAction = FollowAction::followOnEnd;
    ShowCue& b = show.video(QStringLiteral("B"), 0.4);
    playVideoFile(b, missing(2));
    b.followAction = FollowAction::followOnEnd;
    show.group(QStringLiteral("G"), QStringLiteral("A"), QStringLiteral("B"), CueGroup::Loop{}, 0.0);
    load();
    engine.go();
    ASSERT_TRUE(waitFor([&] { return engine.running().empty(); }, 5'000));
    // The condition is never true, so this just lets 200 ms pass in which a wrong second pass
    // could start.
    waitFor([] { return false; }, 200);
    EXPECT_TRUE(engine.running().empty()) << "the loop does not start another pass";
    EXPECT_EQ(starts(QStringLiteral("A")), 1);
    EXPECT_EQ(videos.sourceCount(), 0u);

    // Now with a good video beside a broken one: the loop goes round again.
    ShowBuilder mixed;
    ShowCue& good = mixed.video(QStringLiteral("A"), 0.4);
    playVideoFile(good, clip());
    good.followAction = FollowAction::followOnEnd;
    ShowCue& broken = mixed.video(QStringLiteral("B"), 0.4);
    playVideoFile(broken, missing(3));
    broken.followAction = FollowAction::followOnEnd;
    mixed.group(QStringLiteral("G"), QStringLiteral("A"), QStringLiteral("B"), CueGroup::Loop{}, 0.0);
    // load and the recorder both use the fixture's show, so the new one has to replace it. The
    // counts start again from zero, while seenSteps stays: only steps not seen in the first part
    // are counted.
    show = mixed;
    recordedStarts.clear();
    load();
    engine.go();
    // A second start of A proves that the loop went past the broken B and round again.
    ASSERT_TRUE(waitFor([&] { return starts(QStringLiteral("A")) >= 2; }, 8'000));
    EXPECT_GE(starts(QStringLiteral("B")), 1);
    engine.stopAll();
}

// The lines pactl prints for `what`, or none when no sound server answers.
std::optional<QStringList> pulseList(const QString& what)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), what});
    // A missing program, a timeout, a crash and an error code all give nullopt. An empty list
    // means something else: the server answers but has no entries.
    if (!pactl.waitForFinished(5000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0) {
        return std::nullopt;
    }
    // The output ends with a line break, which would otherwise add an empty entry and make the
    // count one too high.
    return QString::fromUtf8(pactl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Compares the number of streams before and during playback, so other programs must not open or
// close streams meanwhile.
TEST_F(VideoPlaybackTest, TheSoundOfAWallReachesTheSoundServerAsOneStream)
{
    const std::optional<QStringList> before = pulseList(QStringLiteral("sink-inputs"));
    if (!before) {
        // Where this variable is set, a missing sound server is a failure and not a reason to
        // skip.
        if (qEnvironmentVariableIsSet("VORLANE_REQUIRE_AUDIO")) {
            FAIL() << "no sound server reachable";
        }
        GTEST_SKIP() << "no sound server reachable";
    }
    // The three-second clip keeps its stream open while pactl is asked several times.
    playVideoFile(show.video(QStringLiteral("V"), 3.0), longClip());
    load();
    engine.go();
    // Two windows of a wall show it.
    const SharedVideoKey key = shownKey();
    ASSERT_NE(videos.acquire(key), nullptr);
    ASSERT_NE(videos.acquire(key), nullptr);
    std::optional<QStringList> during;
    ASSERT_TRUE(waitFor([&] {
        during = pulseList(QStringLiteral("sink-inputs"));
        return during && during->size() > before->size();
    }, 5'000)) << "no stream reached the server";
    // The wait above ends at the first new stream. A second one, opened a little later for the
    // other window, needs this time to show up in the count.
    waitFor([] { return false; }, 300);
    during = pulseList(QStringLiteral("sink-inputs"));
    ASSERT_TRUE(during);
    EXPECT_EQ(during->size(), before->size() + 1);
    videos.release(key);
    videos.release(key);
    engine.stopAll();
}

} // namespace
} // namespace vorlane::test

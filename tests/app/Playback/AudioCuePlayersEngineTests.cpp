/*
 * Runs the cue engine together with real audio players, so that the end of a sound, or its
 * failure, decides what the engine starts next. The first tests render an offline mixer piece by
 * piece and let the event loop carry its reports to the engine, which makes the timing repeatable.
 * The last test leaves the engine out and plays in real time against a sound server that cannot be
 * reached.
 */
#include "Playback/AudioCuePlayers.h"
#include "Playback/CueEngine.h"

#include "AudioTestSupport.h"
#include "support/ManualScheduler.h"
#include "support/ShowBuilder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace vorlane::test {
namespace {

// Works only for a cue whose content is media; std::get throws for other kinds. The file need not
// exist.
void playFile(ShowCue& cue, const QString& path)
{
    std::get<ShowCue::Media>(cue.content).item.edit().url = QUrl::fromLocalFile(path);
}

// The engine on virtual time with real players on an offline mixer: the
// mixer's reports reach the engine as they would in the application.
class AudioCuePlayersEngineTest : public ::testing::Test {
protected:
    // Renders in pieces of 10 ms, delivering reports, until `done` or 10 s of
    // sound. Offline rendering outruns the decoders: before each piece, every
    // sounding cue's decoder must have caught up.
    bool renderUntil(const std::function<bool()>& done)
    {
        // 1000 pieces of 480 frames at 48,000 frames a second make 10 s. The condition is checked
        // before each piece, so nothing more is rendered once it holds.
        for (int piece = 0; piece < 1000; ++piece) {
            if (done()) {
                return true;
            }
            for (const auto& [cueID, entry] : engine.running()) {
                const AudioCuePlayer* player = players.player(cueID);
                // Running cues without a player, such as images, are skipped. A decoder that does
                // not load in time ends the run with false.
                if (player && !waitFor([player] { return player->isLoaded(); })) {
                    return false;
                }
            }
            players.mixer().render(480);
            QCoreApplication::processEvents();
        }
        return done();
    }

    QTemporaryDir folder;
    ShowBuilder show;
    ManualScheduler scheduler;
    // Declared before the engine, which is built with it and must be destroyed before it.
    AudioCuePlayers players{offlineMixer()};
    // The function returns the ids in the order it was given them, which keeps runs repeatable.
    CueEngine engine{scheduler, scheduler, players, [](std::vector<QUuid> ids) { return ids; }};
};

TEST_F(AudioCuePlayersEngineTest, AnEndlessLoopOfBrokenFilesEndsAfterOnePass)
{
    // Neither this file nor the second one is ever created, so both sounds fail instead of
    // playing.
    playFile(show.sound(QStringLiteral("S1"), std::nullopt), folder.filePath(QStringLiteral("fehlt-1.wav")));
    ShowCue& second = show.sound(QStringLiteral("S2"), std::nullopt);
    playFile(second, folder.filePath(QStringLiteral("fehlt-2.wav")));
    second.followAction = FollowAction::followOnEnd;
    show.group(QStringLiteral("G"), QStringLiteral("S1"), QStringLiteral("S2"), CueGroup::Loop{});
    engine.load(show.show(), std::nullopt);
    engine.go();
    ASSERT_TRUE(renderUntil([this] { return engine.running().empty(); }));
    // The condition never holds, so this renders the full 10 s and gives an unwanted second pass
    // time to show itself. The result is false by design.
    renderUntil([] { return false; });
    EXPECT_TRUE(engine.running().empty()) << "the loop does not start another pass";
    EXPECT_EQ(players.player(testID(QStringLiteral("S1"))), nullptr);
    EXPECT_EQ(players.player(testID(QStringLiteral("S2"))), nullptr);
}

TEST_F(AudioCuePlayersEngineTest, ASoundEndsItsCueAndItsFollowerStarts)
{
    const QString path = folder.filePath(QStringLiteral("kurz.wav"));
    ASSERT_TRUE(writeCodedTone(path, 0.5));
    ShowCue& sound = show.sound(QStringLiteral("S"), 0.5);
    playFile(sound, path);
    sound.followAction = FollowAction::followOnEnd;
    show.image(QStringLiteral("after"), 1000.0);
    engine.load(show.show(), std::nullopt);
    engine.go();
    const QUuid after = testID(QStringLiteral("after"));
    ASSERT_TRUE(renderUntil([&] { return engine.running().contains(after); }));
    EXPECT_FALSE(engine.running().contains(testID(QStringLiteral("S"))));
    // Half a second is 24,000 frames, exactly 50 pieces of 480. One piece more would mean that the
    // end was reported late.
    EXPECT_EQ(players.mixer().mix().position(), audioRate / 2) << "reported with the piece that played the last sample";
}

// Qt may call a message handler from whichever thread logs, so both the handler and the test hold
// this lock when they touch the list.
std::mutex logLock;
QStringList logged;

// A plain function with globals, because qInstallMessageHandler() takes a function pointer and
// cannot carry captures. Messages are stored and not passed on.
void recordLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const std::lock_guard<std::mutex> hold(logLock);
    logged.append(message);
}

// Without a sound server the sounds run on in real time, unheard: starts,
// fades and ends keep their times. Each start tries the device again.
TEST(AudioMixerWithoutServerTest, TimingGoesOnSilentlyWithOneLogLine)
{
    // Set before the players are built, so that their very first attempt already meets the missing
    // server.
    qputenv("PULSE_SERVER", "unix:/nonexistent/vorlane-no-server");
    const QtMessageHandler previous = qInstallMessageHandler(recordLog);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kurz.wav"));
    ASSERT_TRUE(writeCodedTone(path, 0.3));
    {
        AudioMixer::Options options;
        options.output = AudioMixer::Output::device;
        AudioCuePlayers players(options);
        int ends = 0;
        PlayableMedium item;
        item.url = QUrl::fromLocalFile(path);
        // Two starts mean two attempts at the device, yet the log may hold only one line about it.
        for (int round = 1; round <= 2; ++round) {
            players.play(AudioCuePlayback{testID(QStringLiteral("S")), item, round, {}}, [&ends](MediaEnd end) {
                EXPECT_EQ(end, MediaEnd::played);
                ++ends;
            });
            EXPECT_TRUE(waitFor([&] { return ends == round; }, 5000));
        }
        EXPECT_FALSE(players.mixer().hasDevice());
    }
    qInstallMessageHandler(previous);
    qunsetenv("PULSE_SERVER");
    const std::lock_guard<std::mutex> hold(logLock);
    EXPECT_EQ(logged.filter(QStringLiteral("Tonausgabe")).size(), 1) << logged.join(u'\n').toStdString();
}

} // namespace
} // namespace vorlane::test

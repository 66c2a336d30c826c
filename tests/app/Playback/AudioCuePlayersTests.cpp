/*
 * Checks how cue sounds start, pause, fade, stop and report their end by looking at the samples an
 * offline mixer renders. A test starts a cue, waits until its decoder is ready and only then
 * renders; file time and gain are read back from the samples, while end reports gather in `ends`.
 * Loading takes real time but the mix advances only when rendered, so frame numbers can be
 * compared exactly. Table tests that need a start on frame 0 build new players for each case. The
 * pause tests tell cues apart by their summed gains, and the test of bad files also captures the
 * log.
 */
#include "Playback/AudioCuePlayers.h"

#include "AudioTestSupport.h"
#include "support/ShowBuilder.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

namespace vorlane::test {
namespace {

// Length of one frame in seconds, the tolerance for comparing file times: a sound may be off by
// one sample, not more.
constexpr double frameTime = 1.0 / audioRate;

// Sound players on an offline mixer, and the position-coded tone files they
// play. A test renders the stream in small pieces and lets the reports
// arrive between them, as the mixer thread would.
class AudioCuePlayersTest : public ::testing::Test {
protected:
    struct End {
        std::string cue;
        MediaEnd end;
    };

    // The file is written on the first call for a name and reused afterwards, so `seconds` has no
    // effect once that name exists in the folder.
    QString tone(const QString& name = QStringLiteral("tone"), double seconds = 10.0)
    {
        const QString path = folder.filePath(name + QStringLiteral(".wav"));
        if (!QFile::exists(path)) {
            EXPECT_TRUE(writeCodedTone(path, seconds));
        }
        return path;
    }

    // Each call takes the next step number, so calls between two renders still carry different
    // steps. The end callback keeps its own copy of the cue name and appends to `ends`, which
    // therefore lists ends in the order they were reported.
    void play(const char* cue, const QString& path, const PlaybackSettings& settings = {})
    {
        PlayableMedium item;
        item.url = QUrl::fromLocalFile(path);
        players.play(AudioCuePlayback{id(cue), item, ++step, settings},
            [this, name = std::string(cue)](MediaEnd end) { ends.push_back(End{name, end}); });
    }

    static QUuid id(const char* cue) { return testID(QString::fromUtf8(cue)); }

    // Must come before the render whose samples are checked: decoding runs in real time, while
    // rendering does not wait for the clock.
    void waitLoaded(const char* cue)
    {
        const AudioCuePlayer* player = players.player(id(cue));
        ASSERT_NE(player, nullptr);
        ASSERT_TRUE(waitFor([player] { return player->isLoaded(); })) << "the decoder never got ready";
    }

    qint64 position() { return players.mixer().mix().position(); }

    // Renders `seconds` in pieces of 10 ms, delivering reports after each.
    std::vector<float> render(double seconds)
    {
        std::vector<float> out;
        const qint64 frames = std::llround(seconds * audioRate);
        for (qint64 done = 0; done < frames;) {
            // The last piece may be shorter, so exactly the rounded number of frames is rendered
            // and later frame numbers stay predictable.
            const qint64 piece = std::min<qint64>(480, frames - done);
            const std::vector<float> part = players.mixer().render(piece);
            out.insert(out.end(), part.begin(), part.end());
            QCoreApplication::processEvents();
            done += piece;
        }
        return out;
    }

    // Declared before the players and so destroyed after them: the tone files outlive the players
    // that read them.
    QTemporaryDir folder;
    AudioCuePlayers players{offlineMixer()};
    std::vector<End> ends;
    qint64 step = 0;
};

// The play length is set only with an out point: 5.0 to 8.0 gives 3.0, while an open end leaves it
// unset, and the fade-out then has no end to count back from.
PlaybackSettings trimmed(double in, std::optional<double> out)
{
    PlaybackSettings settings;
    settings.startTime = in;
    settings.endTime = out;
    if (out) {
        settings.playLength = *out - in;
    }
    return settings;
}

TEST_F(AudioCuePlayersTest, PlaysFromTheInPointToTheOutPointAndReportsTheEndOnce)
{
    play("A", tone(), trimmed(5.0, 8.0));
    EXPECT_TRUE(ends.empty()) << "never inside play()";
    waitLoaded("A");
    // One second more than the range lasts, so that a sound running past its out point would show
    // up in the samples.
    const std::vector<float> out = render(4.0);

    const auto first = firstSounding(out);
    const auto last = lastSounding(out);
    ASSERT_TRUE(first && last);
    EXPECT_EQ(*first, 0) << "a start asked for now falls on the next frame rendered";
    EXPECT_NEAR(fileTimeAt(out, *first), 5.0, frameTime);
    EXPECT_NEAR(double(*last + 1 - *first), 3.0 * audioRate, 1.0);
    // The out point itself is not played: the last sample lies one frame before 8.0.
    EXPECT_NEAR(fileTimeAt(out, *last), 8.0 - frameTime, frameTime);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].end, MediaEnd::played);

    render(1.0);
    EXPECT_EQ(ends.size(), 1u) << "one report per start";
}

TEST_F(AudioCuePlayersTest, AStoppedSoundNeverReportsAnEnd)
{
    play("A", tone(), trimmed(0.0, 1.0));
    waitLoaded("A");
    render(0.5);
    players.stop(id("A"), 0.2);
    EXPECT_EQ(players.releasingCount(), 1u);
    // Renders up to 2.0 s, past both the end of the fade at 0.7 s and the out point at 1.0 s, so
    // neither of them may produce a report.
    render(1.5);
    EXPECT_TRUE(ends.empty());
    EXPECT_EQ(players.releasingCount(), 0u) << "halted once its fade ran out";
}

// A live change of the out point moves the end of the sound, its fade-out and
// its end report together.
TEST_F(AudioCuePlayersTest, AnUpdateThatMovesTheOutPointMovesTheEnd)
{
    struct Case {
        const char* name;
        double newOut;
    };
    // The update comes after one second, when the sound has reached file time 6.0. The out points
    // therefore lie ahead of it, beyond the old end at 8.0, and behind it.
    const Case cases[] = {{"earlier", 6.5}, {"later", 9.0}, {"already passed", 5.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        PlaybackSettings settings = trimmed(5.0, 8.0);
        settings.audio.fadeOut = 0.5;
        play("A", tone(), settings);
        waitLoaded("A");
        std::vector<float> out = render(1.0);
        settings = trimmed(5.0, c.newOut);
        settings.audio.fadeOut = 0.5;
        players.update(id("A"), settings);
        const std::vector<float> rest = render(5.0);
        out.insert(out.end(), rest.begin(), rest.end());

        const auto last = lastSounding(out);
        ASSERT_TRUE(last);
        // A sound cannot end before what was already heard: with a new out point of 5.5 it ends
        // where it stands, at 6.0.
        const double end = std::max(c.newOut, 6.0);
        EXPECT_NEAR(fileTimeAt(out, *last), end - frameTime, 2 * frameTime);
        if (c.newOut > 6.0) {
            // Counts from the start of the sound at file time 5.0 to the middle of the 0.5 s
            // fade-out. For an out point of 6.5 that is 1.25 s in, for 9.0 it is 3.75 s in.
            const qint64 quarter = std::llround((end - 5.0 - 0.25) * audioRate);
            EXPECT_NEAR(gainAt(out, quarter), 0.5, 1e-3) << "half way through the moved fade-out";
        }
        ASSERT_EQ(ends.size(), 1u);
        // Clears the cue without a fade before the next case starts the same ID again.
        players.stop(id("A"), 0.0);
    }
}

TEST_F(AudioCuePlayersTest, StartsOfOneTurnShareTheirFirstSample)
{
    const QString path = tone();
    play("A", path);
    play("B", path, trimmed(3.0, std::nullopt));
    waitLoaded("A");
    waitLoaded("B");
    render(0.5);
    // Two empty values would compare equal, so the comparison below means something only once A is
    // known to have started.
    ASSERT_TRUE(players.player(id("A"))->firstFrame());
    EXPECT_EQ(players.player(id("A"))->firstFrame(), players.player(id("B"))->firstFrame());

    // Read before the start of C. Loading C does not move the mix, so this is still the next frame
    // when rendering goes on.
    const qint64 later = position();
    play("C", path);
    waitLoaded("C");
    render(0.1);
    EXPECT_EQ(players.player(id("C"))->firstFrame(), later) << "a later turn reads the mixer again";
}

TEST_F(AudioCuePlayersTest, AStartWhilePausedBeginsAtItsInPointOnTheResume)
{
    players.setPaused(true);
    play("A", tone(), trimmed(2.0, std::nullopt));
    waitLoaded("A");
    const std::vector<float> silent = render(0.3);
    EXPECT_FALSE(firstSounding(silent));

    // The start must fall on this frame and not on the one at which play was called; the 0.3 s
    // rendered in between must not use up any of the file, so the first sample is at 2.0 and not
    // 2.3.
    const qint64 resumed = position();
    players.setPaused(false);
    const std::vector<float> out = render(0.3);
    EXPECT_EQ(players.player(id("A"))->firstFrame(), resumed);
    ASSERT_EQ(firstSounding(out), 0);
    EXPECT_NEAR(fileTimeAt(out, 0), 2.0, frameTime);
}

TEST_F(AudioCuePlayersTest, AResumeContinuesWherePlayPaused)
{
    play("A", tone());
    waitLoaded("A");
    render(1.0);
    players.setPaused(true);
    EXPECT_FALSE(firstSounding(render(0.5)));
    players.setPaused(false);
    const std::vector<float> out = render(0.2);
    ASSERT_EQ(firstSounding(out), 0);
    // The half second rendered during the pause does not count: the file goes on at 1.0, not 1.5.
    EXPECT_NEAR(fileTimeAt(out, 0), 1.0, frameTime);
}

// Gains from the first sample on, checked at times since the start.
TEST_F(AudioCuePlayersTest, Envelopes)
{
    struct Case {
        const char* name;
        PlaybackSettings settings;
        std::optional<std::pair<double, PlaybackSettings>> update; // at seconds, new settings
        std::vector<std::pair<double, double>> gains; // seconds, gain
    };
    const auto level = [](double volume, double fadeIn, double fadeOut, bool isMuted, std::optional<double> out) {
        PlaybackSettings settings = trimmed(0.0, out);
        settings.audio = AudioLevel{volume, fadeIn, fadeOut, isMuted};
        return settings;
    };
    PlaybackSettings fading = level(1.0, 2.0, 1.0, false, 3.0);
    PlaybackSettings faded = fading;
    // Ramps to 0.2 within 0.5 s. Applied at 1.0 s, half way through the fade-in, it starts from
    // 0.5 and passes 0.35 at 1.25 s.
    faded.levelFade = LevelFade{7, 0.2, std::nullopt, 0.5};
    // Two fades of 2 s in a play length of 2 s shrink to 1 s each, so full level is reached only
    // at 1.0 s. In the level fade case the gain is still 0.2 at 2.5 s, where the fade-out alone
    // would stand at 0.5: the two are not multiplied, which would give 0.1.
    const Case cases[] = {
        {"fade-in", level(0.8, 1.0, 0.0, false, std::nullopt), std::nullopt,
            {{0.0, 0.0}, {0.5, 0.4}, {1.0, 0.8}, {2.0, 0.8}}},
        {"a volume above 1 plays at 1 from sample 0", level(1.4, 0.0, 0.0, false, std::nullopt), std::nullopt,
            {{0.0, 1.0}, {1.0, 1.0}}},
        {"muted is silent from sample 0", level(1.0, 0.0, 0.0, true, std::nullopt), std::nullopt,
            {{0.0, 0.0}, {1.0, 0.0}}},
        {"fades longer than the play length are scaled down", level(1.0, 2.0, 2.0, false, 2.0), std::nullopt,
            {{0.5, 0.5}, {1.0, 1.0}, {1.5, 0.5}, {1.99, 0.01}}},
        {"no fade-out without a length", level(1.0, 0.0, 1.0, false, std::nullopt), std::nullopt,
            {{8.0, 1.0}, {9.9, 1.0}}},
        {"a level fade during the fade-in ramps from the level heard", fading, std::pair(1.0, faded),
            {{0.5, 0.25}, {1.0, 0.5}, {1.25, 0.35}, {1.5, 0.2}, {2.5, 0.2}}},
        {"equal settings change nothing", fading, std::pair(1.0, fading),
            {{0.5, 0.25}, {1.0, 0.5}, {2.0, 1.0}, {2.5, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New players for each case put the start on frame 0, so a time in the table converts
        // directly to an index into `out`.
        AudioCuePlayers fresh(offlineMixer());
        PlayableMedium item;
        item.url = QUrl::fromLocalFile(tone());
        fresh.play(AudioCuePlayback{id("A"), item, 1, c.settings}, [](MediaEnd) {});
        ASSERT_TRUE(waitFor([&] { return fresh.player(id("A"))->isLoaded(); }));
        std::vector<float> out;
        const auto renderFor = [&](double seconds) {
            const std::vector<float> part = fresh.mixer().render(std::llround(seconds * audioRate));
            out.insert(out.end(), part.begin(), part.end());
            QCoreApplication::processEvents();
        };
        if (c.update) {
            renderFor(c.update->first);
            fresh.update(id("A"), c.update->second);
        }
        // Fills up to 10 s in total, whether or not an update split the rendering, so that every
        // checked time lies within `out`.
        renderFor(10.0 - (c.update ? c.update->first : 0.0));
        for (const auto& [seconds, gain] : c.gains) {
            SCOPED_TRACE(seconds);
            EXPECT_NEAR(gainAt(out, std::llround(seconds * audioRate)), gain, 1e-3);
        }
    }
}

TEST_F(AudioCuePlayersTest, StopFadesLinearlyFromTheLevelHeardOrCutsWhatIsPaused)
{
    struct Case {
        const char* name;
        AudioLevel level;
        int pause; // 0 none, 1 everything, 2 the cue alone
        // Level from which the fade must begin. After one second a 2 s fade-in has reached 0.5; a
        // paused cue is at 0.0, so its stop must leave nothing to hear.
        double heard; // the gain when stopped
    };
    const Case cases[] = {
        {"playing at 0.8", AudioLevel{0.8, 0.0, 0.0, false}, 0, 0.8},
        {"half way through its fade-in", AudioLevel{1.0, 2.0, 0.0, false}, 0, 0.5},
        {"while everything is paused", AudioLevel{}, 1, 0.0},
        {"while paused alone", AudioLevel{}, 2, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioCuePlayers fresh(offlineMixer());
        PlayableMedium item;
        item.url = QUrl::fromLocalFile(tone());
        PlaybackSettings settings;
        settings.audio = c.level;
        bool isEnded = false;
        fresh.play(AudioCuePlayback{id("A"), item, 1, settings}, [&isEnded](MediaEnd) { isEnded = true; });
        ASSERT_TRUE(waitFor([&] { return fresh.player(id("A"))->isLoaded(); }));
        fresh.mixer().render(audioRate);
        if (c.pause == 1) {
            fresh.setPaused(true);
        } else if (c.pause == 2) {
            fresh.setPaused(true, id("A"));
        }
        fresh.stop(id("A"), 0.2);
        EXPECT_EQ(fresh.releasingCount(), 1u);
        // Lifts the pause after the stop but before the fade would be over: a cue stopped while
        // paused must not come back for the rest of its fade.
        if (c.pause == 1) {
            fresh.setPaused(false);
        }
        const std::vector<float> out = fresh.mixer().render(audioRate / 2);
        QCoreApplication::processEvents();
        for (int k = 0; k <= 4; ++k) {
            SCOPED_TRACE(k);
            // Samples the 0.2 s fade every 0.05 s. The fifth point would be the first frame after
            // the fade, so it is moved back by one. From 0.8, the middle point expects 0.4.
            const qint64 frame = std::min<qint64>(k * audioRate / 20, audioRate / 5 - 1);
            EXPECT_NEAR(gainAt(out, frame), c.heard * (1.0 - double(frame) / (audioRate / 5)), 1e-3);
        }
        EXPECT_FALSE(firstSounding(out, audioRate / 5)) << "halted after the fade";
        EXPECT_EQ(fresh.releasingCount(), 0u);
        EXPECT_FALSE(isEnded);
    }
}

// Two cues at gains 0.25 (A) and 0.5 (B) add up in the mix, so the gain heard
// tells which of them sound.
class AudioCuePlayersPauseTest : public AudioCuePlayersTest {
protected:
    void SetUp() override
    {
        PlaybackSettings quiet;
        quiet.audio.volume = 0.25;
        PlaybackSettings loud;
        loud.audio.volume = 0.5;
        play("A", tone(), quiet);
        play("B", tone(), loud);
        waitLoaded("A");
        waitLoaded("B");
        render(0.1);
    }
    // Each call renders 0.05 s and so moves the mix on. It gives 0.75 with both cues sounding, 0.5
    // with B alone and 0.25 with A alone.
    double heard() { return gainAt(render(0.05), 100); }
};

TEST_F(AudioCuePlayersPauseTest, ACuePausedAloneStaysPausedThroughAResumeOfAll)
{
    // The pause of one cue and the pause of all are kept apart: a cue sounds only when neither
    // holds it. The pause of all is a switch and not a count.
    players.setPaused(true, id("A"));
    EXPECT_NEAR(heard(), 0.5, 1e-4);
    players.setPaused(true);
    EXPECT_NEAR(heard(), 0.0, 1e-4);
    players.setPaused(true);
    EXPECT_NEAR(heard(), 0.0, 1e-4);
    players.setPaused(false);
    EXPECT_NEAR(heard(), 0.5, 1e-4) << "one resume undoes two pauses of all";
    players.setPaused(false, id("A"));
    EXPECT_NEAR(heard(), 0.75, 1e-4);
}

TEST_F(AudioCuePlayersPauseTest, ResumingACueThatIsNotPausedAloneChangesNothing)
{
    players.setPaused(true);
    // Lifting a cue's own pause must not break through the pause of all.
    players.setPaused(false, id("A"));
    EXPECT_NEAR(heard(), 0.0, 1e-4);
    players.setPaused(false);
    const std::vector<float> out = render(0.05);
    // B is already sounding here. The next piece must follow on 0.05 s later in the file, which a
    // restart or a skip would break.
    players.setPaused(false, id("B"));
    const std::vector<float> next = render(0.05);
    EXPECT_NEAR(gainAt(next, 0), 0.75, 1e-4);
    EXPECT_NEAR(fileTimeAt(next, 0) - fileTimeAt(out, 0), 0.05, frameTime) << "no restart";
}

TEST_F(AudioCuePlayersPauseTest, AStoppedAndRestartedCueKeepsNoPauseOfItsOwn)
{
    players.setPaused(true, id("A"));
    players.stop(id("A"), 0.2);
    PlaybackSettings quiet;
    quiet.audio.volume = 0.25;
    play("A", tone(), quiet);
    waitLoaded("A");
    EXPECT_TRUE(players.pausedCueIDs().empty());
    render(0.05);
    // The new A at 0.25 plus B at 0.5: the new start has not inherited the pause, and nothing of
    // the old A is added.
    EXPECT_NEAR(heard(), 0.75, 1e-4);
}

TEST_F(AudioCuePlayersPauseTest, PlayingASoundingCueAgainCutsTheOldSoundWithoutItsEnd)
{
    // These settings leave the volume at its default of 1, so the new B and A make 1.25. A
    // remainder of the old B would raise that to 1.75.
    play("B", tone(), trimmed(0.0, 9.0));
    waitLoaded("B");
    EXPECT_NEAR(heard(), 1.25, 1e-4) << "the old B is gone at once";
    // The new B starts 0.1 s into the mix and ends at 9.1 s, A ends with its file at 10 s. With
    // the 0.15 s rendered before, this reaches 10.15 s and covers both.
    render(10.0);
    ASSERT_EQ(ends.size(), 2u) << "the ends of the new B and of A, none of the old B";
    EXPECT_EQ(ends[0].cue, "B") << "the new B ends at 9 s, before A reaches the end of its file";
    EXPECT_EQ(ends[1].cue, "A");
}

// Guards the list because Qt calls a message handler on whichever thread logs, which need not be
// the test's.
std::mutex playerLogLock;
QStringList playerLog;

// Keeps messages without passing them on, so nothing is printed while this handler is installed.
void recordPlayerLog(QtMsgType, const QMessageLogContext&, const QString& message)
{
    const std::lock_guard<std::mutex> hold(playerLogLock);
    playerLog.append(message);
}

TEST_F(AudioCuePlayersTest, AFileThatCannotBePlayedFailsAtOnceAndTheOthersGoOn)
{
    struct Case {
        const char* name;
        QString file;
        std::function<void(const QString&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"missing", QStringLiteral("fehlt.wav"), [](const QString&) {}, "Die Datei fehlt."},
        {"unreadable", QStringLiteral("kaputt.wav"),
            [](const QString& path) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                // The length is given because the header contains zero bytes, at which a plain C
                // string would end.
                file.write(QByteArray("RIFF\x10\x10\0\0WAVE", 12) + QByteArray(4096, 'x'));
            },
            "Die Datei ist nicht lesbar."},
        {"no sound", QStringLiteral("bild.png"),
            [](const QString& path) {
                // A valid image, so the file can be read and the failure must come from its lack
                // of sound.
                QImage image(64, 64, QImage::Format_RGB32);
                image.fill(Qt::red);
                ASSERT_TRUE(image.save(path));
            },
            "Die Datei enthält keinen Ton."},
    };
    PlaybackSettings good;
    good.audio.volume = 0.5;
    play("good", tone(), good);
    waitLoaded("good");
    // The handler applies to the whole process, so the previous one is kept and put back after the
    // loop. It is installed only once the good cue has loaded, which keeps that cue's loading out
    // of the log.
    const QtMessageHandler previous = qInstallMessageHandler(recordPlayerLog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ends.clear();
        playerLog.clear();
        const QString path = folder.filePath(c.file);
        c.make(path);
        play("bad", path);
        // Also relies on a failed file counting as loaded; otherwise this wait would run out.
        waitLoaded("bad");
        const std::vector<float> out = render(0.2);
        ASSERT_EQ(ends.size(), 1u);
        EXPECT_EQ(ends[0].cue, "bad");
        EXPECT_EQ(ends[0].end, MediaEnd::failed);
        EXPECT_NEAR(gainAt(out, audioRate / 10), 0.5, 1e-4) << "the other voice goes on";
        const std::lock_guard<std::mutex> hold(playerLogLock);
        // Comparing whole lists demands exactly one message per failure, naming the file without
        // its folder.
        EXPECT_EQ(playerLog.filter(QStringLiteral("Ton „")),
            QStringList{QStringLiteral("Ton „%1“ kann nicht abgespielt werden: %2").arg(c.file, QString::fromUtf8(c.reason))});
    }
    qInstallMessageHandler(previous);
}

} // namespace
} // namespace vorlane::test

/*
 * Checks what the engine reports for an output: its content, black and pause flags and transition
 * time, and the summaries drawn from all outputs. Cues are started directly and the state is read
 * back per output, also for no output and for IDs the show does not have. Global flags reach every
 * one of these, while a flag set for one output stays with that output.
 */
#include "CueEngineFixture.h"

namespace vorlane::test {
namespace {

using CueEngineOutputStateTest = TwoOutputFixture;

TEST_F(CueEngineOutputStateTest, NoOutputIsIdleWithTheGlobalFlags)
{
    show.image("I", 100.0);
    load();
    engine.start(id("I"));
    engine.toggleBlack(show.output(1));
    // Black on output 1 does not count for "no output", and neither does the picture of I. Only
    // the global black and pause set below show up there, with the content still idle.
    EXPECT_EQ(engine.state(std::nullopt), OutputState{});
    engine.toggleBlack();
    ASSERT_TRUE(engine.togglePause());
    EXPECT_EQ(engine.state(std::nullopt), (OutputState{OutputContent::idle(), true, true, 0.0}));
}

TEST_F(CueEngineOutputStateTest, BlackPerOutputAndForAll)
{
    load();
    const QUuid unknown = id("not in the show");
    engine.toggleBlack(show.output(1));
    // The black flag is kept by ID, without asking whether the show has such an output.
    engine.toggleBlack(unknown);
    EXPECT_TRUE(engine.state(show.output(1)).isBlack);
    EXPECT_FALSE(engine.state(show.output(2)).isBlack);
    EXPECT_TRUE(engine.state(unknown).isBlack);
    EXPECT_FALSE(engine.state(std::nullopt).isBlack);
    engine.toggleBlack();
    for (const std::optional<QUuid>& output : {std::optional(show.output(1)), std::optional(show.output(2)),
             std::optional(unknown), std::optional<QUuid>()}) {
        EXPECT_TRUE(engine.state(output).isBlack);
    }
}

TEST_F(CueEngineOutputStateTest, AShowWithoutOutputs)
{
    ShowBuilder noOutputs(0);
    noOutputs.image("I");
    noOutputs.sound("S");
    show = noOutputs;
    load();
    engine.start(id("I"));
    EXPECT_EQ(engine.state(), engine.state(std::nullopt));
    EXPECT_EQ(engine.playheadOutputID(), std::nullopt);
    EXPECT_EQ(running(), Lines{"I running"}) << "runs without showing anything";
    scheduler.advance(5.0);
    EXPECT_TRUE(engine.running().empty());
}

TEST_F(CueEngineOutputStateTest, AnOutputTheShowDoesNotHaveStillReportsItsChannel)
{
    const QUuid unknown = id("elsewhere");
    show.control("stop", CueAction{StopAction{StopAction::Output{unknown}, 0.3}});
    load();
    // The stop leaves a blank and its 0.3 transition under the unknown ID, so the state can be
    // read there as for an output of the show.
    engine.go();
    EXPECT_TRUE(std::holds_alternative<OutputContent::Blank>(engine.state(unknown).content.value));
    EXPECT_EQ(engine.state(unknown).transition, 0.3);
}

TEST_F(CueEngineOutputStateTest, PausedPictureOnItsOwn)
{
    show.image("I", 100.0);
    show.image("J", 100.0).outputID = show.output(2);
    show.image("K");
    load();
    engine.start(id("I"));
    engine.start(id("J"));
    engine.start(id("K"));
    // Pauses J alone. The flag shows on output 2, where J is, and does not spread to output 1.
    ASSERT_TRUE(engine.togglePause(id("J")));
    engine.stop(id("I"));
    EXPECT_TRUE(engine.state(show.output(2)).isPaused);
    EXPECT_FALSE(engine.state(show.output(1)).isPaused) << "a blank output reports the global flag only";
    EXPECT_TRUE(audio.calls().empty());
}

TEST_F(CueEngineOutputStateTest, SummariesOfWhatIsOnAir)
{
    show.video("V1");
    show.video("V2").outputID = show.output(2);
    show.image("I");
    show.web("W").outputID = show.output(2);
    show.sound("S");
    load();

    engine.start(id("I"));
    engine.start(id("W"));
    // A page appears only after this report, and it must carry the step of the current start.
    // Without it W would still be loading and missing from the visible cues.
    engine.mediaIsReady(id("W"), entry("W")->step);
    engine.start(id("S"));
    EXPECT_EQ(engine.parallelVideoCount(), 0);
    EXPECT_TRUE(engine.isShowing(testID("medium I")));
    EXPECT_FALSE(engine.isShowing(testID("medium S"))) << "sounds never occupy an output";
    EXPECT_EQ(engine.visibleCueIDs(), (std::vector<QUuid>{id("I"), id("W")}));

    // V2 replaces W and V1 replaces I. V2 is started first on purpose: the visible cues must still
    // come as V1, V2.
    engine.start(id("V2"));
    engine.start(id("V1"));
    EXPECT_EQ(engine.parallelVideoCount(), 2);
    EXPECT_EQ(engine.visibleCueIDs(), (std::vector<QUuid>{id("V1"), id("V2")})) << "in list order";
}

TEST_F(CueEngineOutputStateTest, PlayheadOutput)
{
    show.image("I").outputID = show.output(2);
    show.image("J").outputID = std::nullopt;
    show.sound("S");
    show.control("C");
    load();
    struct Case {
        std::optional<const char*> cue;
        QUuid expected;
    };
    const Case cases[] = {
        {"I", show.output(2)},
        {"J", show.output(1)},
        {"S", show.output(1)},
        {"C", show.output(1)},
        {std::nullopt, show.output(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue.value_or("none"));
        engine.setPlayhead(c.cue ? std::optional(id(*c.cue)) : std::nullopt);
        EXPECT_EQ(engine.playheadOutputID(), c.expected);
    }
}

} // namespace
} // namespace vorlane::test

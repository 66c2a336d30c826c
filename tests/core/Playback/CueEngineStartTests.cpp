/*
 * Checks how cues are started, by go() at the playhead or by start() with an id, and what follows
 * from a start: waiting, loading, coming up, chaining to the next cue and running through a group.
 * Each test builds a show, calls load() and then moves virtual time with scheduler.advance(), so
 * the moments just before and at a deadline can be told apart. Results are read from the engine's
 * entries, the playhead, the outputs and the recorded audio calls.
 */
#include "CueEngineFixture.h"

namespace vorlane::test {
namespace {

using CueEngineStartTest = EngineFixture;
using CueEngineStartOutputsTest = TwoOutputFixture;

// Takes the place of a random shuffle in the tests below, so that a shuffled pass has an order
// that can be predicted.
std::vector<QUuid> reversed(std::vector<QUuid> ids)
{
    std::reverse(ids.begin(), ids.end());
    return ids;
}

Lines order(const ShowBuilder& show, const GroupRun& run)
{
    Lines names;
    for (const QUuid& cueID : run.order) {
        names.push_back(show.names().at(cueID).toStdString());
    }
    return names;
}

TEST_F(CueEngineStartTest, GoWithoutPlayheadDoesNothing)
{
    show.image("A");
    load();
    // load() leaves the playhead on the first cue, which other tests rely on when they call go()
    // directly, so it has to be cleared here.
    engine.setPlayhead(std::nullopt);
    engine.go();
    EXPECT_TRUE(engine.running().empty());
    EXPECT_EQ(shown(), "idle");
}

// GO treats a group as a whole: with the playhead on G3 the pass still begins at its first cue,
// and the playhead then moves behind the group, not to G4.
TEST_F(CueEngineStartTest, GoInsideAGroupStartsItsPassAtTheFirstCue)
{
    show.image("before");
    for (const char* name : {"G1", "G2", "G3", "G4"}) {
        show.image(name);
    }
    show.image("after");
    show.group("G", "G1", "G4");
    load();

    engine.setPlayhead(id("G3"));
    engine.go();
    EXPECT_EQ(running(), Lines{"G1 running"});
    EXPECT_EQ(order(show, *entry("G1")->groupRun), (Lines{"G1", "G2", "G3", "G4"}));
    EXPECT_EQ(playhead(), "after");

    engine.stopAll();
    shuffle = reversed;
    show.show().groups.front().isShuffled = true;
    load();
    engine.setPlayhead(id("G3"));
    engine.go();
    // Reversing G1 to G4 puts G4 in front. The playhead on G3 has no say in it, unlike a cue
    // passed to start().
    EXPECT_EQ(running(), Lines{"G4 running"}) << "shuffled, without a fixed first cue";
}

// Without shuffling, the first pass runs from the chosen cue to the group's end, leaving out the
// cues before it. With shuffling, the chosen cue is put first and all the others follow in
// shuffled order.
TEST_F(CueEngineStartTest, StartInsideAGroupPlaysTheChosenCueFirst)
{
    for (const char* name : {"G1", "G2", "G3", "G4", "G5"}) {
        show.image(name);
    }
    show.group("G", "G1", "G5");
    load();

    engine.start(id("G3"));
    ASSERT_NE(entry("G3"), nullptr);
    EXPECT_EQ(order(show, *entry("G3")->groupRun), (Lines{"G3", "G4", "G5"}));
    // G3, G4 and G5 last 5 s each, so the first pass is over after exactly 15 s.
    scheduler.advance(15.0);
    EXPECT_EQ(running(), Lines{"G1 running"}) << "the next pass plays the whole group";
    EXPECT_EQ(entry("G1")->groupRun->pass, 2);

    engine.stopAll();
    shuffle = reversed;
    show.show().groups.front().isShuffled = true;
    load();
    engine.start(id("G3"));
    // G3 is taken out and the rest, G1 G2 G4 G5, is reversed behind it. G1 and G2 are part of this
    // pass, which they were not above.
    EXPECT_EQ(order(show, *entry("G3")->groupRun), (Lines{"G3", "G5", "G4", "G2", "G1"}));
}

// Progress describes the current phase, not the whole cue: first 2 s counted from the start, then
// 5 s counted from the moment the picture came up. Advancing by 1.999 and then 0.001 checks both
// sides of the change.
TEST_F(CueEngineStartTest, WaitThenComeUp)
{
    show.image("A").wait = 2.0;
    load();
    const Instant started = scheduler.now();
    engine.go();
    ASSERT_NE(entry("A"), nullptr);
    EXPECT_EQ(entry("A")->phase, CuePhase::waiting);
    EXPECT_EQ(entry("A")->progress, (StepProgress{started, 2.0, std::nullopt}));
    EXPECT_EQ(shown(), "idle");
    scheduler.advance(1.999);
    EXPECT_EQ(entry("A")->phase, CuePhase::waiting);
    scheduler.advance(0.001);
    EXPECT_EQ(entry("A")->phase, CuePhase::running);
    EXPECT_EQ(entry("A")->appearedAt, started + 2.0);
    EXPECT_EQ(entry("A")->progress, (StepProgress{started + 2.0, 5.0, std::nullopt}));
    EXPECT_EQ(shown(), "A");
}

TEST_F(CueEngineStartTest, WebPageLoadsUntilReadyOrTimeOut)
{
    show.image("before", 100.0);
    show.web("W");
    load();
    engine.start(id("before"));
    engine.start(id("W"));
    ASSERT_NE(entry("W"), nullptr);
    // The step number identifies this one start of W, and a ready report must carry it to be
    // accepted.
    const qint64 step = entry("W")->step;
    EXPECT_EQ(entry("W")->phase, CuePhase::loading);
    EXPECT_EQ(entry("W")->progress, (StepProgress{scheduler.now(), 12.0, std::nullopt}));
    EXPECT_EQ(engine.loadingMedia(), (std::vector<LoadingMedium>{{id("W"), step, *show.show().cues[1].item()}}));
    EXPECT_EQ(shown(), "before") << "nothing is put on the output while loading";

    scheduler.advance(3.0);
    // A report with another step number does not belong to this start, so W goes on loading.
    engine.mediaIsReady(id("W"), step + 1);
    EXPECT_EQ(entry("W")->phase, CuePhase::loading);
    engine.mediaIsReady(id("W"), step);
    EXPECT_EQ(entry("W")->phase, CuePhase::running);
    EXPECT_EQ(shown(), "W");
    EXPECT_TRUE(engine.loadingMedia().empty());
    // The 5 s count from the ready report at 3 s, not from the start, so W ends 8 s after it was
    // started.
    scheduler.advance(4.999);
    EXPECT_EQ(entry("W")->phase, CuePhase::running) << "the time-out was cancelled; 5 s of duration run";
    scheduler.advance(0.001);
    EXPECT_EQ(entry("W"), nullptr);

    engine.start(id("W"));
    scheduler.advance(11.9);
    EXPECT_EQ(entry("W")->phase, CuePhase::loading);
    scheduler.advance(0.1);
    EXPECT_EQ(entry("W")->phase, CuePhase::running) << "after 12 s it comes up anyway";
    EXPECT_EQ(shown(), "W");
}

TEST_F(CueEngineStartTest, LoadingMediaAreSortedByStep)
{
    show.web("W1");
    show.web("W2");
    show.web("W3");
    load();
    // Started in an order other than that of the show, so sorting by step gives W3, W1, W2 and not
    // W1, W2, W3.
    engine.start(id("W3"));
    engine.start(id("W1"));
    engine.start(id("W2"));
    const std::vector<LoadingMedium> loading = engine.loadingMedia();
    ASSERT_EQ(loading.size(), 3u);
    EXPECT_EQ(loading[0].cueID, id("W3"));
    EXPECT_EQ(loading[1].cueID, id("W1"));
    EXPECT_EQ(loading[2].cueID, id("W2"));
}

TEST_F(CueEngineStartTest, ContinueWithNextStartsTheNextCueInTheSameCall)
{
    show.sound("A").followAction = FollowAction::continueWithNext;
    show.sound("B");
    show.image("C");
    load();
    engine.go();
    // Virtual time was not advanced, so both sounds were started within go() itself, with
    // consecutive step numbers.
    EXPECT_EQ(audioLog(), (Lines{"play A 1", "play B 2"}));
    EXPECT_EQ(playhead(), "C");
}

// The post-wait and A's own wait run side by side. With a wait of 2 s and a post-wait of 3 s, B
// starts at 3 s, one second after A came up, and not at 5 s.
TEST_F(CueEngineStartTest, PostWaitCountsFromTheLaunch)
{
    struct Case {
        const char* name;
        double wait;
    };
    for (const Case& c : {Case{"without wait", 0.0}, Case{"with a wait of 2 s", 2.0}}) {
        SCOPED_TRACE(c.name);
        ShowBuilder builder;
        ShowCue& a = builder.sound("A");
        a.followAction = FollowAction::continueWithNext;
        a.postWait = 3.0;
        a.wait = c.wait;
        builder.sound("B");
        builder.image("C");
        show = builder;
        load();
        audio.clear();
        engine.go();
        EXPECT_EQ(playhead(), "B") << "the playhead moves past A at once";
        scheduler.advance(2.999);
        EXPECT_EQ(entry("B"), nullptr);
        scheduler.advance(0.001);
        ASSERT_NE(entry("B"), nullptr);
        // The number is read from the entry, so the check does not depend on how many steps the
        // previous case used.
        EXPECT_EQ(audioLog().back(), "play B " + std::to_string(entry("B")->step));
        EXPECT_EQ(playhead(), "C") << "carried along: still inside the playing part";
        engine.stopAll();
    }
}

TEST_F(CueEngineStartTest, StartingARunningCueAgainReplacesItsRun)
{
    show.sound("S", 10.0);
    show.video("V");
    show.control("F", CueAction{FadeAction{id("V"), 0.2, std::nullopt, 1.0, false}});
    load();
    engine.start(id("S"));
    engine.start(id("V"));
    engine.start(id("F"));
    const qint64 firstVideo = frameStep();
    // Makes sure the fade has given V a level; otherwise finding none after the restart would
    // prove nothing.
    ASSERT_TRUE(engine.levels().contains(id("V")));
    scheduler.advance(2.0);
    audio.clear();

    engine.start(id("S"));
    engine.start(id("V"));
    // The old run of S is faded out before the new one plays. V adds nothing here, as its restart
    // shows in the frame's step.
    EXPECT_EQ(audioLog(), (Lines{"stop S 0.2", "play S " + std::to_string(entry("S")->step)}));
    EXPECT_FALSE(engine.levels().contains(id("V")));
    EXPECT_GT(frameStep(), firstVideo);
    EXPECT_EQ(entry("V")->step, frameStep());
}

TEST_F(CueEngineStartOutputsTest, ASecondPictureReplacesTheFirstWithoutItsFollowAction)
{
    show.image("A").followAction = FollowAction::followOnEnd;
    show.image("after A");
    show.image("B");
    show.image("elsewhere").outputID = show.output(2);
    load();
    engine.start(id("A"));
    engine.start(id("elsewhere"));
    engine.start(id("B"));
    EXPECT_EQ(running(), (Lines{"B running", "elsewhere running"}));
    // Well past A's 5 s, when its follow action would have started "after A" had A not been
    // replaced.
    scheduler.advance(10.0);
    EXPECT_EQ(entry("after A"), nullptr);
    EXPECT_EQ(shown(1), "B");
    EXPECT_EQ(shown(2), "elsewhere");
}

// A waiting cue does not hold the output yet, so starting A leaves B alone. When B's 3 s are over
// it comes up and replaces A, 2 s before A's own end.
TEST_F(CueEngineStartTest, WaitingCuesForTheSameOutputStay)
{
    show.image("A");
    show.image("B").wait = 3.0;
    load();
    engine.start(id("B"));
    engine.start(id("A"));
    EXPECT_EQ(running(), (Lines{"A running", "B waiting"}));
    scheduler.advance(3.0);
    EXPECT_EQ(running(), Lines{"B running"});
}

// Inside the group its crossfade of 0.75 s overrides each cue's blendIn of 4 s, even for the first
// cue. The cue outside the group uses its own 1.5 s.
TEST_F(CueEngineStartTest, GroupCuesComeUpWithTheCrossfade)
{
    ShowCue& first = show.image("G1", 2.0);
    first.blendIn = 4.0;
    show.image("G2", 2.0).blendIn = 4.0;
    show.image("solo").blendIn = 1.5;
    show.group("G", "G1", "G2", CueGroup::Loop{}, 0.75);
    load();
    engine.go();
    EXPECT_EQ(shown(), "G1");
    EXPECT_EQ(transition(), 0.75);
    scheduler.advance(2.0);
    EXPECT_EQ(shown(), "G2");
    EXPECT_EQ(transition(), 0.75);
    engine.start(id("solo"));
    EXPECT_EQ(transition(), 1.5);
}

TEST_F(CueEngineStartTest, ACueOnTheGroupsOutputStopsTheGroup)
{
    show.image("G1", 2.0);
    show.image("G2", 2.0);
    show.image("solo", 100.0);
    show.group("G", "G1", "G2");
    load();
    engine.go();
    scheduler.advance(1.0);
    engine.start(id("solo"));
    EXPECT_EQ(running(), Lines{"solo running"});
    // G1 had 1 s left when it was replaced; G2 would appear here if the group's pass were still
    // going on.
    scheduler.advance(10.0);
    EXPECT_EQ(shown(), "solo");
}

TEST_F(CueEngineStartTest, AMissingMediumCountsAsEndedAtOnce)
{
    show.missing("M").followAction = FollowAction::followOnEnd;
    show.image("A");
    show.image("B");
    load();
    engine.go();
    EXPECT_EQ(engine.missingCueID(), id("M"));
    EXPECT_EQ(shown(), "A");
    // M was never launched and so used no step number; A gets the first one.
    EXPECT_EQ(entry("A")->step, 1);
    EXPECT_EQ(playhead(), "A") << "GO moves the playhead behind its own chain, M alone";

    engine.go();
    EXPECT_EQ(engine.missingCueID(), std::nullopt) << "the next manual chain clears the notice";
}

// Inside a group the pass decides what comes next, not the cues' continueWithNext. If the chain
// were followed, G2 would take the output from G1 at once and "after" would show up in the audio
// calls.
TEST_F(CueEngineStartTest, ChainInsideAGroupNeverRunsPastTheGroup)
{
    show.image("G1").followAction = FollowAction::continueWithNext;
    show.image("G2").followAction = FollowAction::continueWithNext;
    show.sound("after");
    show.group("G", "G1", "G2");
    load();
    engine.go();
    EXPECT_EQ(running(), Lines{"G1 running"});
    EXPECT_TRUE(audio.calls().empty());
    EXPECT_EQ(playhead(), "after");
}

TEST_F(CueEngineStartTest, ChainIntoAGroupPlaysItsPassThenStops)
{
    show.sound("A").followAction = FollowAction::continueWithNext;
    show.image("G1");
    show.image("G2");
    show.image("after");
    show.group("G", "G1", "G2", CueGroup::RepeatCount{1});
    load();
    engine.go();
    EXPECT_EQ(running(), (Lines{"A running", "G1 running"}));
    // The chain ends at the group, so "after" is not started, and the playhead waits behind the
    // whole group, not on G2.
    EXPECT_EQ(playhead(), "after");
}

TEST_F(CueEngineStartTest, UpcomingMedium)
{
    show.image("A");
    show.image("G1");
    show.image("G2");
    show.sound("S");
    show.group("G", "G1", "G2");
    load();
    EXPECT_EQ(engine.upcoming(show.output(1)), std::nullopt) << "nothing shown";
    engine.start(id("A"));
    EXPECT_EQ(engine.upcoming(show.output(1)), *show.show().cues[1].item());
    EXPECT_EQ(engine.upcoming(std::nullopt), std::nullopt);

    // This pass consists of G2 alone, so after its 5 s the next pass starts with G1 and has G2 to
    // come.
    engine.start(id("G2"));
    EXPECT_EQ(engine.upcoming(show.output(1)), *show.show().cues[1].item())
        << "a pass started at the group's last cue: no next cue in it, so the group's first";
    scheduler.advance(5.0);
    EXPECT_EQ(shown(), "G1");
    EXPECT_EQ(engine.upcoming(show.output(1)), *show.show().cues[2].item()) << "the next cue of the pass";
}

} // namespace
} // namespace vorlane::test

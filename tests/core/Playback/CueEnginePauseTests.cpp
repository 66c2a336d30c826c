/*
 * Checks pausing and resuming, for the whole show and for single cues. Pausing takes the timers
 * off the scheduler and keeps what was left of each wait, load time-out, post-wait or running
 * time; resuming arms them again with that rest. The global pause and the pauses of single cues
 * are separate states, but a global resume and an emergency stop end both. Most cases advance
 * virtual time before, during and after a pause and check that the time in between does not count.
 */
#include "CueEngineFixture.h"

#include "support/ManualClock.h"

namespace vorlane::test {
namespace {

using CueEnginePauseTest = EngineFixture;

TEST_F(CueEnginePauseTest, NothingToPause)
{
    show.image("I", 1.0);
    load();
    EXPECT_FALSE(engine.togglePause());
    engine.start(id("I"));
    scheduler.advance(1.0);
    // The still has run out and left the running cues, although its picture stays up.
    EXPECT_FALSE(engine.togglePause()) << "ended; its picture alone is nothing to pause";
    EXPECT_FALSE(engine.isPaused());
    EXPECT_TRUE(audio.calls().empty());
}

TEST_F(CueEnginePauseTest, APausedShowResumesAlsoWhenNothingIsLeftInIt)
{
    show.image("I", 100.0);
    show.sound("S");
    load();
    engine.start(id("I"));
    engine.start(id("S"));
    ASSERT_TRUE(engine.togglePause());
    // Everything leaves the paused show: one cue stopped, the other deleted.
    engine.stop(id("I"));
    // S was added last, so pop_back() takes it out of the copy, and update() then drops the
    // running S. The global pause has to outlast both cues, or the audio output would never be
    // told to resume.
    CueShow edited = show.show();
    edited.cues.pop_back();
    engine.update(edited);
    ASSERT_TRUE(engine.running().empty());
    ASSERT_TRUE(engine.isPaused());
    audio.clear();

    EXPECT_TRUE(engine.togglePause());
    EXPECT_FALSE(engine.isPaused());
    EXPECT_EQ(audioLog(), Lines{"resume all"});
    EXPECT_FALSE(engine.togglePause()) << "now there is nothing to pause";
}

TEST_F(CueEnginePauseTest, AStillPausedForTenSecondsEndsTenSecondsLater)
{
    show.image("I", 5.0);
    load();
    const Instant start = scheduler.now();
    engine.start(id("I"));
    scheduler.advance(2.0);
    ASSERT_TRUE(engine.togglePause());
    EXPECT_TRUE(engine.isPaused(id("I")));
    EXPECT_EQ(audioLog(), Lines{"pause all"});
    // The still was paused after 2 of its 5 s, so 3 s are left. Resuming moves its start and its
    // appearance 10 s later, which keeps progress counted from the start correct; it then ends
    // after 2.999 + 0.001 s.
    scheduler.advance(10.0);
    EXPECT_NE(entry("I"), nullptr);
    ASSERT_TRUE(engine.togglePause());
    EXPECT_EQ(entry("I")->progress, (StepProgress{start + 10.0, 5.0, std::nullopt}));
    EXPECT_EQ(entry("I")->appearedAt, start + 10.0);
    scheduler.advance(2.999);
    EXPECT_NE(entry("I"), nullptr);
    scheduler.advance(0.001);
    EXPECT_EQ(entry("I"), nullptr);
}

TEST_F(CueEnginePauseTest, WaitsLoadTimeOutsAndPostWaitsContinueWithWhatWasLeft)
{
    show.image("waiting", 100.0).wait = 4.0;
    show.web("loading", 100.0).outputID = std::nullopt;
    ShowCue& post = show.sound("post", 1.0);
    post.endsWithMedia = false;
    post.followAction = FollowAction::continueWithNext;
    post.postWait = 3.0;
    show.sound("next");
    load();
    engine.start(id("waiting"));
    engine.start(id("loading"));
    engine.start(id("post"));
    // After this second, 3 s of the wait, 2 s of the post-wait and 11 s of the load time-out are
    // left. The post-wait counts from the start of "post", not from its end.
    scheduler.advance(1.0);
    EXPECT_EQ(entry("post"), nullptr);
    ASSERT_TRUE(engine.hasPendingStarts());

    ASSERT_TRUE(engine.togglePause());
    scheduler.advance(100.0);
    EXPECT_EQ(running(), (Lines{"loading loading", "waiting waiting"}));
    ASSERT_TRUE(engine.togglePause());
    scheduler.advance(2.0);
    EXPECT_NE(entry("next"), nullptr) << "2 s of the post-wait were left";
    scheduler.advance(1.0);
    EXPECT_EQ(entry("waiting")->phase, CuePhase::running);
    EXPECT_EQ(entry("loading")->phase, CuePhase::loading);
    // 2 + 1 + 8 s since the resume use up the 11 s. The page then runs without ever having
    // reported that it is ready.
    scheduler.advance(8.0);
    EXPECT_EQ(entry("loading")->phase, CuePhase::running) << "11 s of the time-out were left";
}

TEST_F(CueEnginePauseTest, APageThatBecameReadyWhilePausedAppearsAtResume)
{
    show.web("W");
    load();
    engine.start(id("W"));
    ASSERT_TRUE(engine.togglePause());
    // The report is only noted during the pause. It need not be repeated: the resume itself brings
    // the page up, with no time passing.
    engine.mediaIsReady(id("W"), entry("W")->step);
    EXPECT_TRUE(entry("W")->isMediaReady);
    EXPECT_EQ(entry("W")->phase, CuePhase::loading);
    EXPECT_EQ(shown(), "idle");
    ASSERT_TRUE(engine.togglePause());
    EXPECT_EQ(entry("W")->phase, CuePhase::running);
    EXPECT_EQ(shown(), "W");
}

TEST_F(CueEnginePauseTest, ACueEndingWithItsMediumIsTimedOnlyByItsKnownLength)
{
    show.video("V", 10.0);
    show.video("unknown", std::nullopt);
    load();
    engine.start(id("unknown"));
    // With no known length there is nothing to time, so only the player's report could end this
    // cue. Pausing and resuming must not create a timer for it.
    EXPECT_EQ(scheduler.pendingCount(), 0);
    engine.togglePause();
    engine.togglePause();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    EXPECT_EQ(entry("unknown")->phase, CuePhase::running);

    engine.start(id("V"));
    // 4 of 10 s are played, so 6 s and the grace are left after the pause. The first advance below
    // stops 0.1 s short of that, the second goes 0.1 s past it.
    scheduler.advance(4.0);
    engine.togglePause();
    EXPECT_EQ(scheduler.pendingCount(), 0) << "nothing runs out while paused";
    scheduler.advance(30.0);
    engine.togglePause();
    // Its player's report is awaited a little past the known length.
    scheduler.advance(5.9 + CueEngine::mediaEndGrace);
    EXPECT_EQ(entry("V")->phase, CuePhase::running);
    scheduler.advance(0.2);
    EXPECT_EQ(entry("V"), nullptr) << "ended after its known length, the pause not counted";
}

TEST(CueEnginePauseClockTest, AUsedUpStepRunsOnALaterTurnNotInsideResume)
{
    // The clock runs ahead of the scheduler: the still's 5 s are over when it
    // is paused, but its timer has not fired yet.
    ManualScheduler scheduler;
    // Separate from the scheduler's own time, so that the 5 s can be over by the clock while the
    // timer is still pending.
    ManualClock clock(scheduler.now());
    RecordingAudioOutput audio;
    ShowBuilder show;
    show.image("I", 5.0);
    CueEngine engine(scheduler, clock, audio, GroupOrder::Shuffle());
    engine.load(show.show(), std::nullopt);
    engine.start(testID("I"));
    clock.advance(8.0);
    ASSERT_TRUE(engine.togglePause());
    ASSERT_TRUE(engine.togglePause());
    EXPECT_TRUE(engine.running().contains(testID("I")));
    // Nothing is left of the still, but the resume only queues its end. Advancing by 0 s runs it,
    // so a caller of togglePause() does not see cues end inside the call.
    ASSERT_EQ(scheduler.pendingCount(), 1);
    scheduler.advance(0.0);
    EXPECT_TRUE(engine.running().empty());
}

TEST_F(CueEnginePauseTest, SingleCues)
{
    show.sound("S");
    show.image("I", 100.0);
    load();
    engine.start(id("S"));
    engine.start(id("I"));
    EXPECT_FALSE(engine.togglePause(id("not running")));
    audio.clear();

    ASSERT_TRUE(engine.togglePause(id("S")));
    ASSERT_TRUE(engine.togglePause(id("I")));
    EXPECT_EQ(audioLog(), Lines{"pause S"}) << "a picture paused alone calls no audio";
    EXPECT_TRUE(engine.state().isPaused);
    EXPECT_TRUE(engine.isPaused(id("I")));
    ASSERT_TRUE(engine.togglePause(id("I")));
    EXPECT_FALSE(engine.isPaused(id("I")));

    ASSERT_TRUE(engine.togglePause());
    EXPECT_TRUE(engine.isPaused(id("I")));
    EXPECT_FALSE(engine.togglePause(id("I"))) << "refused during a global pause";
    audio.clear();
    // One global resume also lifts the single pause of S, which needs its own call to the audio
    // output.
    ASSERT_TRUE(engine.togglePause());
    EXPECT_EQ(audioLog(), (Lines{"resume S", "resume all"})) << "sounds paused alone first";
    EXPECT_FALSE(engine.isPaused(id("S")));
}

TEST_F(CueEnginePauseTest, EmergencyStopWhilePaused)
{
    show.sound("S");
    load();
    engine.start(id("S"));
    engine.togglePause(id("S"));
    engine.togglePause();
    audio.clear();
    // Stops S without a fade and lifts the global pause too, so that the next start does not begin
    // in a paused show.
    engine.emergencyStop();
    EXPECT_EQ(audioLog(), (Lines{"stop S 0", "resume all"}));
    EXPECT_FALSE(engine.isPaused());
    engine.start(id("S"));
    audio.clear();
    // S runs again under the same ID. Had its single pause been kept, the second toggle would also
    // log "resume S".
    engine.togglePause();
    engine.togglePause();
    EXPECT_EQ(audioLog(), (Lines{"pause all", "resume all"})) << "the single pause was forgotten";
}

TEST_F(CueEnginePauseTest, ManualStartWhilePausedResumesFirst)
{
    show.image("I", 5.0);
    show.sound("S");
    load();
    engine.start(id("I"));
    scheduler.advance(1.0);
    engine.togglePause();
    scheduler.advance(10.0);
    audio.clear();
    engine.start(id("S"));
    EXPECT_FALSE(engine.isPaused());
    EXPECT_EQ(audioLog(), (Lines{"resume all", "play S 2"}));
    scheduler.advance(4.0);
    EXPECT_EQ(entry("I"), nullptr);
}

} // namespace
} // namespace vorlane::test

/*
 * Checks what stopping takes away and what it leaves: a single cue, everything at once, or the
 * visual cues of one output through a stop cue. An output whose cue was stopped is "blank", while
 * stopping everything makes it "idle". Black is kept apart from playback, so neither changes the
 * other. Several tests advance time after the stop to show that no leftover timer starts anything.
 */
#include "CueEngineFixture.h"

#include <QSignalSpy>

namespace vorlane::test {
namespace {

using CueEngineStopTest = EngineFixture;
using CueEngineStopOutputsTest = TwoOutputFixture;

TEST_F(CueEngineStopTest, StoppingACueWithOnlyItsPostWaitPendingDropsThatStart)
{
    ShowCue& a = show.sound("A", 1.0);
    // A ends after its 1 s without waiting for its medium, so at that moment only the post-wait,
    // due at 3 s, is left of it.
    a.endsWithMedia = false;
    a.followAction = FollowAction::continueWithNext;
    a.postWait = 3.0;
    show.sound("B");
    load();
    engine.go();
    scheduler.advance(1.0);
    audio.clear();
    QSignalSpy changes(&engine, &CueEngine::runningChanged);
    engine.stop(id("A"));
    EXPECT_TRUE(audio.calls().empty());
    // A had already left the running cues, so dropping its pending start changes nothing that
    // listeners could see.
    EXPECT_EQ(changes.count(), 0);
    scheduler.advance(10.0);
    EXPECT_EQ(entry("B"), nullptr);
}

TEST_F(CueEngineStopTest, StoppingOneCue)
{
    show.sound("S");
    show.image("I").wait = 2.0;
    show.video("V").outputID = std::nullopt;
    load();
    engine.start(id("S"));
    engine.start(id("I"));
    audio.clear();
    QSignalSpy channels(&engine, &CueEngine::channelsChanged);

    engine.stop(id("S"));
    EXPECT_EQ(audioLog(), Lines{"stop S 0.2"});
    engine.stop(id("I"));
    EXPECT_TRUE(engine.running().empty()) << "a waiting cue's entry and timer go";
    EXPECT_EQ(channels.count(), 0) << "neither cue was on an output";
    // Past the 2 s wait of I, whose timer would otherwise have put it on the output.
    scheduler.advance(5.0);
    EXPECT_EQ(shown(), "idle");

    engine.start(id("V"));
    // V names no output, yet it is shown on the default one, and stopping it fades that output
    // over the same 0.2 s as a sound.
    engine.stop(id("V"));
    EXPECT_EQ(shown(), "blank");
    EXPECT_EQ(transition(), 0.2);
    engine.stop(id("nothing"));
    EXPECT_EQ(shown(), "blank");
}

// Both ways of stopping run through the same checks and differ only in the sound's fade: 0.2 s for
// stopAll and none for emergencyStop.
TEST_F(CueEngineStopOutputsTest, StoppingEverythingLeavesEveryOutputIdleAndKeepsBlack)
{
    struct Case {
        const char* name;
        void (CueEngine::*stop)();
        const char* soundStop;
    };
    const Case cases[] = {
        {"stopAll", &CueEngine::stopAll, "stop S 0.2"},
        {"emergencyStop", &CueEngine::emergencyStop, "stop S 0"},
    };
    show.image("I");
    show.video("V").outputID = show.output(2);
    show.sound("S");
    ShowCue& later = show.image("later");
    later.followAction = FollowAction::continueWithNext;
    // Keeps a timer for "last" pending at the moment of the stop, so the check of pendingCount()
    // below has something to find.
    later.postWait = 1.0;
    show.image("last");
    show.missing("M");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load();
        engine.start(id("I"));
        engine.start(id("V"));
        engine.start(id("S"));
        engine.start(id("later"));
        engine.start(id("M"));
        engine.toggleBlack();
        engine.toggleBlack(show.output(2));
        ASSERT_TRUE(engine.missingCueID());
        // Set after the starts, so finding it unchanged later shows that stopping does not move
        // the playhead.
        engine.setPlayhead(id("V"));
        audio.clear();

        (engine.*c.stop)();
        EXPECT_EQ(audioLog(), Lines{c.soundStop});
        for (int output : {1, 2}) {
            EXPECT_EQ(engine.state(show.output(output)).content, OutputContent::idle());
            // The outputs are cut at once in both cases, even where the sound fades.
            EXPECT_EQ(transition(output), 0.0);
        }
        EXPECT_TRUE(engine.running().empty());
        EXPECT_TRUE(engine.levels().empty());
        EXPECT_EQ(engine.missingCueID(), std::nullopt);
        EXPECT_TRUE(engine.isBlack());
        EXPECT_EQ(engine.blackOutputIDs(), std::set<QUuid>{show.output(2)});
        EXPECT_EQ(playhead(), "V");
        EXPECT_EQ(scheduler.pendingCount(), 0) << "no timer or post-wait is left";
        // Turns black off again, so that the toggles of the next case turn it on.
        engine.toggleBlack();
        engine.toggleBlack(show.output(2));
    }
}

TEST_F(CueEngineStopOutputsTest, BlackIsIndependentOfPlayback)
{
    show.image("I");
    show.sound("S");
    load();
    engine.start(id("I"));
    engine.start(id("S"));
    audio.clear();
    // A copy, so the comparison at the end is with the state before the toggles.
    const auto before = engine.running();

    engine.toggleBlack(show.output(2));
    EXPECT_EQ(engine.blackOutputIDs(), std::set<QUuid>{show.output(2)});
    EXPECT_FALSE(engine.isBlack());
    EXPECT_TRUE(engine.state(show.output(2)).isBlack);
    EXPECT_FALSE(engine.state(show.output(1)).isBlack);
    engine.toggleBlack();
    EXPECT_TRUE(engine.state(show.output(1)).isBlack);
    EXPECT_TRUE(engine.state(std::nullopt).isBlack);
    engine.toggleBlack(show.output(2));
    EXPECT_TRUE(engine.blackOutputIDs().empty());
    EXPECT_TRUE(engine.isBlack()) << "the per-output toggle never touches the global flag";
    // The id is not checked against the show's outputs; it is simply added to the set.
    engine.toggleBlack(id("not an output"));
    EXPECT_EQ(engine.blackOutputIDs(), std::set<QUuid>{id("not an output")});

    EXPECT_EQ(engine.running(), before);
    EXPECT_EQ(shown(1), "I");
    EXPECT_TRUE(audio.calls().empty());
}

TEST_F(CueEngineStopOutputsTest, StopCueOnAnOutputDropsItsVisualCuesOnly)
{
    show.image("I", 1.0);
    show.web("W").outputID = show.output(2);
    show.image("waiting").wait = 5.0;
    show.sound("S");
    show.image("other").outputID = show.output(2);
    show.control("stop O1", CueAction{StopAction{StopAction::Output{show.output(1)}, 0.4}});
    load();
    engine.start(id("W"));
    engine.start(id("S"));
    engine.start(id("I"));
    engine.start(id("waiting"));
    engine.start(id("stop O1"));
    EXPECT_EQ(running(), (Lines{"S running", "W loading", "stop O1 running"}));
    EXPECT_EQ(shown(1), "blank");
    EXPECT_EQ(transition(1), 0.4);

    engine.start(id("other"));
    // Output 1 is already blank, so stopping it again changes nothing there or on output 2.
    engine.start(id("stop O1"));
    EXPECT_EQ(shown(2), "other");
    EXPECT_EQ(shown(1), "blank");
}

} // namespace
} // namespace vorlane::test

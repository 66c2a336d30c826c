/*
 * Checks what loading a show does to the engine, how the playhead moves, which changes are
 * signalled and how step numbers tell one start from another. Tests that need cues build them with
 * the show builder, load them, drive the engine by direct calls and then read its state, its
 * running cues or the audio log. Step numbers tie several tests together: a media report has no
 * effect unless it carries the number of the current start. The last test holds its own engine,
 * because it destroys it while a cue is still waiting.
 */
#include "CueEngineFixture.h"

#include <QSignalSpy>

namespace vorlane::test {
namespace {

using CueEngineLoadTest = EngineFixture;

TEST_F(CueEngineLoadTest, StartsEmpty)
{
    EXPECT_EQ(engine.show(), CueShow{});
    EXPECT_EQ(engine.playheadID(), std::nullopt);
    EXPECT_TRUE(engine.running().empty());
    EXPECT_EQ(engine.state(), OutputState{});
    // Neither call has a cue to act on, so the playhead stays empty and no audio call is made.
    engine.go();
    engine.movePlayhead(1);
    EXPECT_EQ(engine.playheadID(), std::nullopt);
    EXPECT_TRUE(audio.calls().empty());
}

TEST_F(CueEngineLoadTest, LoadStopsEverythingKeepsBlackAndNeverResetsTheStepCounter)
{
    show.image("A").followAction = FollowAction::continueWithNext;
    show.sound("S");
    show.image("B");
    load();
    engine.setPlayhead(id("B"));
    engine.go();
    // B ran first; this GO starts A and, through A's follow action, S as well. S is numbered last,
    // so its step is the highest one given out before the second load.
    engine.setPlayhead(id("A"));
    engine.go();
    ASSERT_EQ(shown(), "A");
    const qint64 lastStep = engine.running().at(id("S")).step;
    engine.toggleBlack();
    engine.toggleBlack(show.output(1));
    audio.clear();

    show.show().cues.insert(show.show().cues.begin(), show.show().cues.back()); // B first now
    engine.load(show.show(), id("other window"));

    EXPECT_EQ(audioLog(), Lines{"stop S 0.2"});
    EXPECT_TRUE(engine.running().empty());
    EXPECT_EQ(engine.state().content, OutputContent::idle());
    EXPECT_EQ(engine.state().transition, 0.0);
    EXPECT_TRUE(engine.isBlack());
    EXPECT_EQ(engine.blackOutputIDs(), std::set<QUuid>{show.output(1)});
    EXPECT_EQ(playhead(), "B") << "the first cue of the new show, although A is in it too";
    EXPECT_EQ(engine.ownerID(), id("other window"));

    // B now gets a number above the old one of S. If loading set the counter back, a late report
    // from an earlier start could carry the same number as a new start and end the wrong run.
    engine.go();
    EXPECT_GT(frameStep(), lastStep);
}

TEST_F(CueEngineLoadTest, LoadingAShowWithoutCuesLeavesNoPlayhead)
{
    show.image("A");
    load();
    EXPECT_EQ(playhead(), "A");
    engine.load(CueShow{}, std::nullopt);
    EXPECT_EQ(engine.playheadID(), std::nullopt);
    EXPECT_EQ(engine.ownerID(), std::nullopt);
}

TEST_F(CueEngineLoadTest, PlayheadMovesByWholeCuesHeldToTheList)
{
    for (const char* name : {"A", "B", "C", "D", "E"}) {
        show.image(name);
    }
    load();
    struct Case {
        std::optional<const char*> from;
        qint64 offset;
        const char* expected;
    };
    // Without a playhead, counting starts one place behind the last cue: with five cues, -1 gives
    // E, -2 gives D, and 1 is held at E. B has index 1, so plainly adding the largest qint64 to it
    // would overflow, yet the result must still be E.
    const Case cases[] = {
        {"A", -1, "A"},
        {"A", 2, "C"},
        {"C", 5, "E"},
        {"C", -2, "A"},
        {"E", 0, "E"},
        {std::nullopt, -1, "E"},
        {std::nullopt, -2, "D"},
        {std::nullopt, 1, "E"},
        {std::nullopt, std::numeric_limits<qint64>::min(), "A"},
        {"B", std::numeric_limits<qint64>::max(), "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from.value_or("none")) + " by " + std::to_string(c.offset));
        engine.setPlayhead(c.from ? std::optional(id(*c.from)) : std::nullopt);
        engine.movePlayhead(c.offset);
        EXPECT_EQ(playhead(), c.expected);
    }
}

TEST_F(CueEngineLoadTest, PlayheadOnAnUnknownCueIsRemoved)
{
    show.image("A");
    show.image("B");
    load();
    engine.setPlayhead(id("B"));
    EXPECT_EQ(engine.playheadIndex(), 1);
    // An ID that is not in the show does not leave the playhead on B: it clears the playhead, and
    // the index goes with it.
    engine.setPlayhead(id("nowhere"));
    EXPECT_EQ(engine.playheadID(), std::nullopt);
    EXPECT_EQ(engine.playheadIndex(), std::nullopt);
    engine.setPlayhead(id("A"));
    engine.setPlayhead(std::nullopt);
    EXPECT_EQ(engine.playheadID(), std::nullopt);
}

TEST_F(CueEngineLoadTest, ObservedFieldsNotifyOnlyOnRealChanges)
{
    show.image("A");
    show.image("B");
    QSignalSpy shows(&engine, &CueEngine::showChanged);
    QSignalSpy playheads(&engine, &CueEngine::playheadIDChanged);
    QSignalSpy black(&engine, &CueEngine::blackChanged);
    QSignalSpy blackOutputs(&engine, &CueEngine::blackOutputIDsChanged);
    QSignalSpy owners(&engine, &CueEngine::ownerIDChanged);
    QSignalSpy runningChanges(&engine, &CueEngine::runningChanged);
    QSignalSpy paused(&engine, &CueEngine::pausedChanged);

    load();
    // This load brings the same show and owner, the playhead is already on A, and nothing runs
    // that could be stopped. The counts of 1 below therefore all come from the first load.
    load();
    engine.setPlayhead(id("A"));
    engine.stopAll();
    EXPECT_EQ(shows.count(), 1);
    EXPECT_EQ(playheads.count(), 1);
    EXPECT_EQ(owners.count(), 1);
    EXPECT_EQ(runningChanges.count(), 0);
    EXPECT_EQ(paused.count(), 0);

    engine.toggleBlack();
    engine.toggleBlack(show.output(1));
    engine.toggleBlack(show.output(1));
    EXPECT_EQ(black.count(), 1);
    EXPECT_EQ(blackOutputs.count(), 2) << "a set entry changed in place always notifies";
}

TEST_F(CueEngineLoadTest, StepNumbersForStartsBlanksAndLevelChanges)
{
    // M is missing (no number), S and V are started by one GO, F fades V.
    show.missing("M").followAction = FollowAction::continueWithNext;
    show.sound("S").followAction = FollowAction::continueWithNext;
    show.video("V").outputID = std::nullopt;
    show.control("F", CueAction{FadeAction{id("V"), 0.5, std::nullopt, 2.0, false}});
    show.control("clear", CueAction{StopAction{StopAction::Output{show.output(1)}, 1.0}});
    load();
    // M is passed over, S takes 1 and V takes 2. V names no output and so appears on the first
    // one, where frameStep() finds it.
    engine.go();
    EXPECT_EQ(audioLog(), Lines{"play S 1"});
    EXPECT_EQ(frameStep(), 2);

    // One start uses two numbers here: 3 for the run of F and 4 for the level change it makes on
    // V.
    engine.start(id("F"));
    ASSERT_NE(entry("F"), nullptr);
    EXPECT_EQ(entry("F")->step, 3);
    EXPECT_EQ(engine.levels().at(id("V")).id, 4);

    engine.stop(id("V"));
    EXPECT_EQ(shown(), "blank");
    EXPECT_EQ(frameStep(), 5);
    // Stopping a sound blanks no output and takes no number, so the new start of S gets 6, right
    // after the blank's 5.
    engine.stop(id("S"));
    engine.start(id("S"));
    EXPECT_EQ(audioLog().back(), "play S 6");

    EXPECT_EQ(frameStep(), 7) << "V again, in S's chain";
    engine.mediaDidFinish(id("V"), 7);
    EXPECT_EQ(shown(), "blank") << "a video's end blanks its output";
    EXPECT_EQ(frameStep(), 8);
    engine.start(id("clear"));
    EXPECT_EQ(entry("clear")->step, 9);
    EXPECT_EQ(frameStep(), 10) << "so does a stop of the output";
}

TEST_F(CueEngineLoadTest, ReportsOfAnotherStepOrInTheWrongPhaseAreIgnored)
{
    show.video("V");
    show.web("W").wait = 1.0;
    load();
    engine.start(id("V"));
    const qint64 first = entry("V")->step;
    // Starting a running cue again gives it a new step, so a report with the first number belongs
    // to a run that is over.
    engine.start(id("V"));
    const qint64 second = entry("V")->step;
    engine.mediaDidFinish(id("V"), first);
    ASSERT_NE(entry("V"), nullptr) << "an end report of the earlier start";
    engine.mediaIsReady(id("V"), second);
    EXPECT_EQ(entry("V")->phase, CuePhase::running) << "a readiness report outside the loading phase";

    engine.start(id("W"));
    const qint64 web = entry("W")->step;
    // Both reports carry W's current step; it is the waiting phase that makes them void.
    engine.mediaIsReady(id("W"), web);
    engine.mediaDidFinish(id("W"), web);
    EXPECT_EQ(running(), (Lines{"V running", "W waiting"}));
    scheduler.advance(1.0);
    EXPECT_EQ(entry("W")->phase, CuePhase::loading);
    EXPECT_FALSE(entry("W")->isMediaReady) << "a report while waiting must be repeated once loading";
    // The first report has a foreign step, the second has the right step but announces an end
    // before the page has appeared. Neither may move W out of loading.
    engine.mediaIsReady(id("W"), web + 1);
    engine.mediaDidFinish(id("W"), web);
    EXPECT_EQ(entry("W")->phase, CuePhase::loading);

    engine.mediaDidFinish(id("V"), second);
    EXPECT_EQ(entry("V"), nullptr);
}

} // namespace
} // namespace vorlane::test

namespace vorlane::test {
namespace {

TEST(CueEngineLifetimeTest, ActionsThatOutliveTheEngineDoNothing)
{
    ManualScheduler scheduler;
    RecordingAudioOutput audio;
    ShowBuilder show;
    show.sound("S");
    show.image("I").wait = 1.0;
    auto engine = std::make_unique<CueEngine>(scheduler, scheduler, audio, GroupOrder::Shuffle());
    engine->load(show.show(), std::nullopt);
    engine->start(testID("S"));
    engine->start(testID("I"));
    engine.reset();
    EXPECT_TRUE(audio.finish(testID("S")));
    scheduler.advance(5.0);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

} // namespace
} // namespace vorlane::test

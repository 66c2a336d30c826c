/*
 * Drives the cue engine to the end of its cues and checks what follows. A cue may end through its
 * medium, a timer, a failure, or a fade or stop cue, and its follow action then decides whether
 * the next one starts. Each test builds a show, calls load and starts cues; time moves when the
 * scheduler is advanced by hand. A report that a medium finished or failed names the cue and the
 * step of its start, so a stale one can be told apart. Results are read from the engine's state
 * and the logged audio calls.
 */
#include "CueEngineFixture.h"

namespace vorlane::test {
namespace {

using CueEngineEndTest = EngineFixture;
using CueEngineEndOutputsTest = TwoOutputFixture;

TEST_F(CueEngineEndOutputsTest, AVideoFollowedByAVideo)
{
    struct Case {
        const char* name;
        int secondOutput;
        Lines first, second;
    };
    // Each list records the pictures an output goes through, starting with what it shows after
    // load. On one output V2 replaces V1 with its own blend-in of 0.5; on two, output 1 blanks
    // with V1's blend-out of 1.25.
    const Case cases[] = {
        {"on the same output, never a blank between", 1, {"idle", "V1", "V2"}, {"idle"}},
        {"on another output the first blanks with its blend-out", 2, {"idle", "V1", "blank"}, {"idle", "V2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowBuilder builder(2);
        ShowCue& first = builder.video("V1");
        first.followAction = FollowAction::followOnEnd;
        first.blendOut = 1.25;
        ShowCue& second = builder.video("V2");
        second.outputID = builder.output(c.secondOutput);
        second.blendIn = 0.5;
        show = builder;
        load();
        Lines outputOne{shown(1)};
        Lines outputTwo{shown(2)};
        const auto connection = QObject::connect(&engine, &CueEngine::channelsChanged, &engine, [&] {
            for (auto [list, output] : {std::pair{&outputOne, 1}, std::pair{&outputTwo, 2}}) {
                if (list->back() != shown(output)) {
                    list->push_back(shown(output));
                }
            }
        });
        engine.go();
        engine.mediaDidFinish(id("V1"), entry("V1")->step);
        // The lambda refers to this case's lists, so it is cut off before they go out of scope and
        // before stopAll can add to them.
        QObject::disconnect(connection);
        EXPECT_EQ(outputOne, c.first);
        EXPECT_EQ(outputTwo, c.second);
        EXPECT_EQ(transition(c.secondOutput), 0.5);
        if (c.secondOutput == 2) {
            EXPECT_EQ(transition(1), 1.25);
        }
        engine.stopAll();
    }
}

TEST_F(CueEngineEndTest, AHeldImageEndsAndItsPictureStays)
{
    show.image("A");
    show.image("B");
    load();
    engine.go();
    scheduler.advance(5.0);
    // A has ended by now, but an ended image stays on the output. No follow action was set, so B
    // is not started; the playhead had moved there with GO.
    EXPECT_TRUE(engine.running().empty());
    EXPECT_EQ(shown(), "A");
    EXPECT_EQ(playhead(), "B");
}

TEST_F(CueEngineEndTest, OutPointsEndByTimer)
{
    // The lengths passed to the builder, 4 s and 3 s, are what the timers run for; the out-points
    // 6 and 5 are not times after the start.
    ShowCue& sound = show.sound("S", 4.0);
    sound.outPoint = 6.0;
    sound.endsWithMedia = false;
    ShowCue& video = show.video("V", 3.0);
    video.outPoint = 5.0;
    video.endsWithMedia = false;
    video.blendOut = 2.0;
    load();
    engine.start(id("S"));
    engine.start(id("V"));
    audio.clear();
    scheduler.advance(3.0);
    EXPECT_EQ(shown(), "blank");
    EXPECT_EQ(transition(), 2.0);
    scheduler.advance(1.0);
    EXPECT_EQ(audioLog(), Lines{"stop S 0"});
    EXPECT_TRUE(engine.running().empty());
    EXPECT_FALSE(audio.finish(id("S"))) << "the sound was stopped, not finished";
}

TEST_F(CueEngineEndTest, SoundEndsWithItsMedium)
{
    show.sound("S", std::nullopt).followAction = FollowAction::followOnEnd;
    show.sound("T");
    load();
    engine.go();
    scheduler.advance(1000.0);
    ASSERT_NE(entry("S"), nullptr) << "unknown length: no timer";
    audio.clear();
    EXPECT_TRUE(audio.finish(id("S")));
    EXPECT_EQ(entry("S"), nullptr);
    // The engine still tells the output to stop what it holds as audible.
    EXPECT_EQ(audioLog(), (Lines{"stop S 0", "play T 2"}));
}

TEST_F(CueEngineEndTest, LoopGroupPasses)
{
    struct Case {
        const char* name;
        CueGroup::Mode mode;
        double seconds;
        Lines expected;
    };
    // With 2 s a cue, the eighth start falls at 14 s. That is the second cue of the third pass,
    // hence pass 3, counted from 1, and position 1, counted from 0. G3's follow action has no
    // effect until the last pass ends, and then it starts the cue behind the group.
    const Case cases[] = {
        {"endless", CueGroup::Loop{}, 14.0, {"G1", "G2", "G3", "G1", "G2", "G3", "G1", "G2"}},
        {"two passes, then the last cue's follow action", CueGroup::RepeatCount{2}, 100.0,
            {"G1", "G2", "G3", "G1", "G2", "G3", "after"}},
        {"one pass", CueGroup::RepeatCount{1}, 100.0, {"G1", "G2", "G3", "after"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowBuilder builder;
        builder.image("G1", 2.0);
        builder.image("G2", 2.0);
        builder.image("G3", 2.0).followAction = FollowAction::followOnEnd;
        builder.image("after", 1000.0);
        builder.group("G", "G1", "G3", c.mode);
        show = builder;
        load();
        Lines& appeared = recordAppearances();
        engine.go();
        scheduler.advance(c.seconds);
        EXPECT_EQ(appeared, c.expected);
        if (c.seconds == 14.0) {
            EXPECT_EQ(entry("G2")->groupRun->pass, 3);
            EXPECT_EQ(entry("G2")->groupRun->position, 1);
        }
        engine.stopAll();
        engine.disconnect(&engine);
    }
}

TEST_F(CueEngineEndTest, GroupEndsWithHoldOnItsLastCue)
{
    show.image("G1", 2.0);
    show.image("G2", 2.0);
    show.image("after");
    // A single pass ends at 4 s. G2 has no follow action set, so the cue behind the group is not
    // started and G2 stays on the output.
    show.group("G", "G1", "G2", CueGroup::RepeatCount{1});
    load();
    engine.go();
    scheduler.advance(4.0);
    EXPECT_TRUE(engine.running().empty());
    EXPECT_EQ(shown(), "G2");
}

TEST_F(CueEngineEndTest, AShuffledGroupOfTwoAlternates)
{
    // The shuffle offers B first in every second pass, right after B closed
    // the pass before: the engine must open the pass with A instead.
    int passes = 0;
    shuffle = [&passes](std::vector<QUuid> ids) {
        if (++passes % 2 == 0) {
            std::reverse(ids.begin(), ids.end());
        }
        return ids;
    };
    show.image("A", 1.0);
    show.image("B", 1.0);
    show.group("G", "A", "B", CueGroup::Loop{}, 0.0, true);
    load();
    Lines& appeared = recordAppearances();
    engine.go();
    // Six starts at 0 to 5 s make three passes, and the shuffle is asked once for each. It answers
    // the second with B, A, yet that pass still opens with A.
    scheduler.advance(5.5);
    EXPECT_EQ(appeared, (Lines{"A", "B", "A", "B", "A", "B"}));
    EXPECT_EQ(passes, 3);
}

TEST_F(CueEngineEndTest, AGroupOfZeroLengthCuesPlaysOnePass)
{
    show.control("C1");
    show.missing("C2");
    show.control("C3");
    show.image("after");
    // The group loops without end, yet its cues take no time. Repeating it would keep GO from
    // returning, so a pass that took no time has to be the last.
    show.group("G", "C1", "C3", CueGroup::Loop{});
    load();
    engine.go();
    EXPECT_TRUE(engine.running().empty());
    EXPECT_EQ(shown(), "idle") << "the last cue holds, so nothing follows the group";
    EXPECT_EQ(scheduler.pendingCount(), 0);

    show.show().cues[2].followAction = FollowAction::followOnEnd;
    load();
    engine.go();
    EXPECT_EQ(shown(), "after");
}

// A failed medium ends its cue like its end would, but its loop pass counts it
// as not played: broken files alone must not loop for ever, one broken file
// among good ones must not stop the loop.
TEST_F(CueEngineEndTest, FailedMediaEndTheirCueAndCountAsNotPlayedForTheLoop)
{
    struct Case {
        const char* name;
        std::vector<MediaEnd> ends; // the sounds' reports in playing order, "S1", "S2", "S1", …
        Lines plays;
    };
    // A pass goes round again if at least one of its sounds played: in the third case S1 fails and
    // S2 plays, so S1 starts a second time.
    const Case cases[] = {
        {"nothing but failures: one pass, then what follows the group", {MediaEnd::failed, MediaEnd::failed},
            {"play S1", "play S2", "play after"}},
        {"a failure after a played sound: the loop goes on", {MediaEnd::played, MediaEnd::failed, MediaEnd::played},
            {"play S1", "play S2", "play S1", "play S2"}},
        {"a played sound after a failure: the loop goes on", {MediaEnd::failed, MediaEnd::played, MediaEnd::failed},
            {"play S1", "play S2", "play S1", "play S2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowBuilder builder;
        builder.sound("S1", std::nullopt);
        builder.sound("S2", std::nullopt).followAction = FollowAction::followOnEnd;
        builder.sound("after", std::nullopt);
        builder.group("G", "S1", "S2", CueGroup::Loop{});
        show = builder;
        load();
        audio.clear();
        engine.go();
        const char* const order[] = {"S1", "S2"};
        // finish returns true for a sound that is playing and false for one that was stopped, so
        // these reports also prove the order S1, S2, S1.
        for (size_t n = 0; n < c.ends.size(); ++n) {
            ASSERT_TRUE(audio.finish(id(order[n % 2]), c.ends[n]));
        }
        Lines plays;
        for (const std::string& line : audioLog()) {
            if (line.rfind("play", 0) == 0) {
                plays.push_back(line.substr(0, line.rfind(' '))); // without the step
            }
        }
        EXPECT_EQ(plays, c.plays);
        engine.stopAll();
    }
}

TEST_F(CueEngineEndTest, AFailureEndsATimedCueAtOnceAndStaleFailuresAreIgnored)
{
    ShowCue& sound = show.sound("S", 4.0);
    sound.outPoint = 6.0;
    sound.endsWithMedia = false;
    sound.followAction = FollowAction::followOnEnd;
    show.image("next");
    load();
    engine.go();
    // Kept now because the entry is gone once the cue has ended.
    const qint64 step = entry("S")->step;
    engine.mediaDidFail(id("S"), step + 1);
    engine.mediaDidFail(id("X"), step);
    ASSERT_NE(entry("S"), nullptr) << "a report of another start or cue changes nothing";
    // The failure ends S at once, without waiting for its 4 s timer, which has to be cancelled
    // along with the cue.
    engine.mediaDidFail(id("S"), step);
    EXPECT_EQ(entry("S"), nullptr);
    EXPECT_EQ(shown(), "next") << "the follow action applies as at an end";
    EXPECT_EQ(scheduler.pendingCount(), 1) << "only the image's timer is left";
    engine.mediaDidFail(id("S"), step);
    EXPECT_EQ(shown(), "next");
}

TEST_F(CueEngineEndTest, PostWaitOutlivesItsCue)
{
    ShowCue& a = show.sound("A", 1.0);
    a.endsWithMedia = false;
    a.followAction = FollowAction::continueWithNext;
    // The post-wait counts from the cue's start, so B is due at 3 s although A ends at 1 s.
    // Starting A again at 2 s replaces that wait with one due at 5 s: B is absent at 4.999 and
    // there at 5.
    a.postWait = 3.0;
    show.sound("B");
    load();
    engine.go();
    scheduler.advance(1.0);
    EXPECT_EQ(entry("A"), nullptr);
    scheduler.advance(1.0);
    engine.start(id("A")); // again, 2 s into its post-wait
    scheduler.advance(2.999);
    EXPECT_EQ(entry("B"), nullptr) << "the first post-wait was dropped";
    scheduler.advance(0.001);
    EXPECT_NE(entry("B"), nullptr);
}

TEST_F(CueEngineEndTest, AutomaticStartsLeaveAPlayheadTheOperatorMoved)
{
    show.image("A", 1.0).followAction = FollowAction::followOnEnd;
    show.image("B", 1.0).followAction = FollowAction::followOnEnd;
    show.image("C");
    show.image("D");
    show.image("E");
    load();
    engine.go();
    EXPECT_EQ(playhead(), "B");
    // An automatic start moves the playhead on when it stands on the cue being started: B starts,
    // so it goes to C. When C starts, the playhead stands on E and stays.
    scheduler.advance(1.0);
    EXPECT_EQ(playhead(), "C") << "carried along";
    engine.setPlayhead(id("E"));
    scheduler.advance(1.0);
    EXPECT_EQ(shown(), "C");
    EXPECT_EQ(playhead(), "E");
}

TEST_F(CueEngineEndTest, FadeCueSetsTheLevelAndStopsItsTarget)
{
    show.video("V").blendOut = 2.0;
    // FadeAction takes the target, volume, opacity, duration and whether to stop the target at the
    // end. A level given as nullopt stays as it was, so F changes the volume and keeps the opacity
    // of 0.5.
    show.control("opacity", CueAction{FadeAction{id("V"), std::nullopt, 0.5, 0.0, false}});
    show.control("F", CueAction{FadeAction{id("V"), 0.3, std::nullopt, 3.0, true}});
    load();
    engine.start(id("V"));
    engine.start(id("opacity"));
    audio.clear();
    engine.start(id("F"));
    const LevelFade level = engine.levels().at(id("V"));
    EXPECT_EQ(level.volume, 0.3);
    EXPECT_EQ(level.opacity, 0.5) << "kept from the earlier fade";
    EXPECT_EQ(level.duration, 3.0);
    EXPECT_EQ(engine.state().content.frame()->playback.levelFade, level);
    EXPECT_TRUE(audio.calls().empty()) << "a video's sound is not the audio output's";

    // After the fade the target is cut with a transition of 0, not with V's blend-out of 2, and
    // its level is dropped.
    scheduler.advance(3.0);
    EXPECT_EQ(shown(), "blank");
    EXPECT_EQ(transition(), 0.0);
    EXPECT_TRUE(engine.running().empty());
    EXPECT_TRUE(engine.levels().empty());
}

TEST_F(CueEngineEndTest, FadeCueOnASoundUpdatesItsPlayback)
{
    show.sound("S");
    show.control("F", CueAction{FadeAction{id("S"), 1.7, std::nullopt, 2.0, false}});
    load();
    engine.start(id("S"));
    audio.clear();
    engine.start(id("F"));
    ASSERT_EQ(audioLog(), Lines{"update S"});
    EXPECT_EQ(audio.calls().front().settings->levelFade->volume, 1.0) << "a level from a file is held to 0…1";
    scheduler.advance(2.0);
    EXPECT_TRUE(audio.isPlaying(id("S"))) << "not asked to stop its target";
}

TEST_F(CueEngineEndTest, FadeCueOnAnEndedImageStillShown)
{
    show.image("I", 1.0);
    show.control("F", CueAction{FadeAction{id("I"), std::nullopt, 0.0, 2.0, true}});
    load();
    engine.start(id("I"));
    scheduler.advance(1.0);
    ASSERT_EQ(entry("I"), nullptr);
    engine.start(id("F"));
    EXPECT_EQ(engine.inactiveTargetCueID(), std::nullopt);
    EXPECT_EQ(engine.state().content.frame()->playback.levelFade->opacity, 0.0);
    scheduler.advance(2.0);
    EXPECT_EQ(shown(), "blank");
    EXPECT_EQ(transition(), 0.0);
}

TEST_F(CueEngineEndTest, ControlCueWithAnInactiveTarget)
{
    show.sound("S", 1.0).endsWithMedia = false;
    show.control("stop S", CueAction{StopAction{StopAction::Cue{id("S")}, 1.0}}).followAction =
        FollowAction::followOnEnd;
    show.image("next");
    show.control("fade nothing", CueAction{FadeAction{std::nullopt}});
    load();
    engine.start(id("S"));
    scheduler.advance(1.0);
    audio.clear();
    engine.start(id("stop S"));
    // The id reported is that of the control cue, not of its target. The stop's 1 s is not waited
    // for either, since there is nothing to stop.
    EXPECT_EQ(engine.inactiveTargetCueID(), id("stop S"));
    EXPECT_EQ(shown(), "next") << "its follow action applies at once";
    EXPECT_TRUE(audio.calls().empty());

    engine.start(id("fade nothing"));
    EXPECT_EQ(engine.inactiveTargetCueID(), id("fade nothing"));
    EXPECT_EQ(entry("fade nothing"), nullptr);
}

TEST_F(CueEngineEndOutputsTest, StopCueTargets)
{
    show.image("I", 1.0);
    show.sound("S");
    show.control("stop I", CueAction{StopAction{StopAction::Cue{id("I")}, 1.5}});
    show.control("stop S", CueAction{StopAction{StopAction::Cue{id("S")}, 2.5}});
    show.control("stop O2", CueAction{StopAction{StopAction::Output{show.output(2)}, 0.7}});
    load();
    engine.start(id("I"));
    engine.start(id("S"));
    scheduler.advance(1.0);
    audio.clear();

    engine.start(id("stop I"));
    EXPECT_EQ(shown(1), "blank") << "an ended image whose picture is up counts as active";
    EXPECT_EQ(transition(1), 1.5);
    engine.start(id("stop S"));
    EXPECT_EQ(audioLog(), Lines{"stop S 2.5"});
    engine.start(id("stop O2"));
    EXPECT_EQ(shown(2), "blank") << "also when the output showed nothing";
    EXPECT_EQ(transition(2), 0.7);
    EXPECT_EQ(engine.inactiveTargetCueID(), std::nullopt);
    // 3 s outlasts the longest stop, 2.5 s, so no cue may be left running.
    scheduler.advance(3.0);
    EXPECT_TRUE(engine.running().empty());
}

TEST_F(CueEngineEndTest, TenThousandCuesThatEndAtOncePlayThroughWithoutExhaustingTheStack)
{
    constexpr int count = 10'000;
    // Numbers 0 to 9999 give 3,334 missing cues, 3,333 controls and 3,333 videos of length 0.
    // Mixing them takes the chain through different ways of ending at once.
    for (int n = 0; n < count; ++n) {
        const QString name = QString::number(n);
        ShowCue& cue = n % 3 == 0 ? show.missing(name)
            : n % 3 == 1          ? show.control(name)
                                  : show.video(name, 0.0);
        cue.endsWithMedia = false;
        cue.followAction = FollowAction::followOnEnd;
    }
    show.image("last");
    load();
    // No time is advanced, so the whole chain runs inside this one call. If each end started the
    // next cue by a nested call, the stack would grow with the number of cues.
    engine.go();
    EXPECT_EQ(shown(), "last");
    EXPECT_EQ(running(), Lines{"last running"});
    // The 6,666 controls and videos took a number each, the missing cues none.
    // No video blanked its output: a video's blank comes after the rest of the
    // chain has started, and by then the output showed a later cue.
    EXPECT_EQ(entry("last")->step, 6'666 + 1);
    EXPECT_EQ(playhead(), "1") << "the automatic starts ran inside GO, before it moved the playhead";
}

} // namespace
} // namespace vorlane::test

/*
 * Checks how an endless group loop is asked to end, which groups such a request reaches and what
 * plays afterwards. The fixture loads one show for all tests, with loops on separate outputs so
 * that both can run at once. A request only marks a running group; the loop is left later, when
 * virtual time reaches the end of the cue or of the pass.
 */
#include "CueEngineFixture.h"

namespace vorlane::test {
namespace {

// Two endless loops, one per output, and a group that is not running.
class CueEngineLoopTest : public TwoOutputFixture {
protected:
    CueEngineLoopTest()
    {
        for (const char* name : {"A1", "A2", "A3", "A4"}) {
            show.image(name, 2.0);
        }
        show.image("A after").outputID = show.output(2);
        for (const char* name : {"B1", "B2"}) {
            show.image(name, 3.0).outputID = show.output(2);
        }
        show.image("C1");
        show.image("C2");
        // The index relies on A1 to A4 being added first. This follow action leads to "A after"
        // once the loop is left.
        show.show().cues[3].followAction = FollowAction::followOnEnd; // A4
        show.group("A", "A1", "A4");
        show.group("B", "B1", "B2");
        show.group("C", "C1", "C2");
        load();
    }
};

TEST_F(CueEngineLoopTest, NoRunningGroupNoTarget)
{
    EXPECT_TRUE(engine.loopTargets().empty());
    EXPECT_FALSE(engine.endLoop(LoopEnding::afterPass));
    EXPECT_EQ(engine.loopEnding(id("A")), std::nullopt);
}

TEST_F(CueEngineLoopTest, WhichGroupsARequestReaches)
{
    engine.start(id("A1"));
    engine.start(id("B1"));
    struct Case {
        const char* playhead;
        std::set<QUuid> expected;
    };
    // A playhead inside a running group picks that group alone. Outside any group, or in a group
    // that is not running such as C, it picks all running groups.
    const Case cases[] = {
        {"A3", {id("A")}},
        {"B2", {id("B")}},
        {"A after", {id("A"), id("B")}},
        {"C1", {id("A"), id("B")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.playhead);
        engine.setPlayhead(id(c.playhead));
        EXPECT_EQ(engine.loopTargets(), c.expected);
    }

    engine.setPlayhead(id("B1"));
    ASSERT_TRUE(engine.endLoop(LoopEnding::afterCue));
    EXPECT_EQ(engine.loopEnding(id("B")), LoopEnding::afterCue);
    EXPECT_EQ(engine.loopEnding(id("A")), std::nullopt);
    EXPECT_EQ(engine.loopEnding(id("C")), std::nullopt);
}

TEST_F(CueEngineLoopTest, EndingAfterThePassLetsItFinish)
{
    engine.go();
    scheduler.advance(3.0); // in A2
    Lines& appeared = recordAppearances();
    ASSERT_TRUE(engine.endLoop(LoopEnding::afterPass));
    scheduler.advance(100.0);
    EXPECT_EQ(appeared, (Lines{"A3", "A4", "A after"})) << "then A4's follow action";
    EXPECT_EQ(engine.loopEnding(id("A")), std::nullopt) << "not running any more";
}

TEST_F(CueEngineLoopTest, EndingAfterTheCueLeavesWhenItFinishes)
{
    engine.go();
    scheduler.advance(3.0);
    Lines& appeared = recordAppearances();
    ASSERT_TRUE(engine.endLoop(LoopEnding::afterPass));
    // The later request replaces the earlier one. A2 ends at 4 s and "A after" follows without A3
    // and A4; it plays on output 2, so output 1 keeps A2's picture.
    ASSERT_TRUE(engine.endLoop(LoopEnding::afterCue));
    scheduler.advance(100.0);
    EXPECT_EQ(appeared, Lines{"A after"});
    EXPECT_EQ(shown(1), "A2");
}

TEST_F(CueEngineLoopTest, AGroupLeftOnRequestPlaysAFreshLoopWhenStartedAgain)
{
    engine.go();
    engine.endLoop(LoopEnding::afterCue);
    scheduler.advance(2.0);
    EXPECT_EQ(engine.loopTargets(), std::set<QUuid>{});
    engine.setPlayhead(id("A1"));
    engine.go();
    EXPECT_EQ(engine.loopEnding(id("A")), std::nullopt);
    // A pass takes 4 × 2 s = 8 s, so after 9 s A1 is up again in the second pass. A leftover
    // request would have ended the loop before that.
    scheduler.advance(9.0);
    EXPECT_EQ(entry("A1")->groupRun->pass, 2);
}

} // namespace
} // namespace vorlane::test

/*
 * Tests how edits made in a timeline turn into changes of a Project's cue list. A time is never
 * stored as such: moveInTimeline and insertCuesInTimeline express it through waits, follow actions
 * and the order of cues. Both take the current start times from a ShowTimeline, which the tests
 * fill by hand with bars and GO times. Moves of pictures come first, then sounds that are placed
 * beside another block, whose reference parallelReference reports, and last media dropped onto a
 * lane.
 */
#include "Model/Project.h"

#include "Playback/ShowTimeline.h"
#include "support/EditingProjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using test::uuid;

// Arguments for uuid(). Cues count from 1 as well, so uuid(1) is the first output in a lane but
// cue 1 in a bar; media start at 10 to stay apart from both.
constexpr int stageOutput = 1; // the first output
constexpr int foyer = 2;
constexpr int image = 10;
constexpr int sound = 11;
constexpr int video = 12;
constexpr int web = 13;

TimelineLane picture()
{
    return TimelineLane::output(uuid(stageOutput));
}

// start is when the cue is triggered and appear when it comes up after its wait. Leaving out end
// describes a bar with no known end.
TimelineBar bar(int cue, TimelineLane lane, double start, std::optional<double> appear = std::nullopt,
    std::optional<double> end = std::nullopt)
{
    // The one end value fills two neighbouring members, so these tests never tell the two apart.
    return TimelineBar{uuid(cue), lane, start, appear, end, end, false};
}

// Two outputs and one medium of each kind; cues are added by the tests.
Project projectWithMedia()
{
    Project project;
    project.outputs = {OutputDefinition(uuid(stageOutput), QStringLiteral("Bühne")),
        OutputDefinition(uuid(foyer), QStringLiteral("Foyer"))};
    project.media = {test::medium(image, Medium::Kind::image), test::medium(sound, Medium::Kind::audio),
        test::medium(video, Medium::Kind::video), test::medium(web, Medium::Kind::web)};
    return project;
}

// The reference points into project.cues and may dangle after the next addCue, so callers set
// their extra fields on it at once.
Cue& addCue(Project& project, int n, int medium, FollowAction followAction = FollowAction::hold)
{
    project.cues.push_back(test::cue(n, medium));
    project.cues.back().followAction = followAction;
    return project.cues.back();
}

// Values come in list order, not in order of cue number, so a reordered project changes the
// positions too.
std::vector<double> waits(const Project& project)
{
    std::vector<double> result;
    for (const Cue& cue : project.cues) {
        result.push_back(cue.wait);
    }
    return result;
}

std::vector<FollowAction> followActions(const Project& project)
{
    std::vector<FollowAction> result;
    for (const Cue& cue : project.cues) {
        result.push_back(cue.followAction);
    }
    return result;
}

// Picture cues 1 → 2 → 3: cue 1 (post-wait 0.5) starts 2 on its end at 5 s,
// cue 2 (wait 1) comes up at 6 s and holds; cue 3 is started by a GO at 10 s.
class TimelineMoveTest : public ::testing::Test {
protected:
    TimelineMoveTest()
    {
        // The post-wait matters once cue 2 is started together with cue 1: the earliest possible
        // start is then 0.0 + 0.5.
        addCue(project, 1, image, FollowAction::followOnEnd).postWait = 0.5;
        addCue(project, 2, image).wait = 1.0;
        addCue(project, 3, image);
        // Bar 2 starts at 5.0 and appears at 6.0, the difference being its wait of 1. Waits are
        // counted from start, so a bar can move back to 5.0 without any change to the chain.
        timeline.bars = {bar(1, picture(), 0.0, 0.0, 5.0), bar(2, picture(), 5.0, 6.0, 11.0),
            bar(3, picture(), 10.0, 10.0)};
        timeline.goTimes = {0.0, 10.0};
    }

    // The default initialisers run before the constructor body, so outputs and media exist when
    // the cues are added.
    Project project = projectWithMedia();
    ShowTimeline timeline;
};

TEST_F(TimelineMoveTest, ABarDraggedToAnotherTimeBecomesAWaitOrAJoin)
{
    const auto hold = FollowAction::hold;
    const auto onEnd = FollowAction::followOnEnd;
    const auto together = FollowAction::continueWithNext;
    struct Case {
        const char* name;
        int cue;
        double time;
        // The time at which the cue really comes up after the move, which can differ from the
        // requested time.
        std::optional<double> appears;
        std::vector<double> waits;
        std::vector<FollowAction> followActions;
    };
    // Cue 2 is triggered at 5, so a move to 8 gives a wait of 3. A move to 3 lies before that
    // trigger: cue 1 changes to continueWithNext, which triggers cue 2 at 0.5, and the wait
    // becomes 2.5. At 0.2 even the join comes too late, so the chain stays and only the wait drops
    // to 0. Cue 3 follows a holding cue and cannot come before its GO at 10.
    const Case cases[] = {
        {"later", 2, 8.0, 8.0, {0.0, 3.0, 0.0}, {onEnd, hold, hold}},
        {"exactly onto its start", 2, 5.0, 5.0, {0.0, 0.0, 0.0}, {onEnd, hold, hold}},
        {"a negative time counts as 0", 1, -3.0, 0.0, {0.0, 1.0, 0.0}, {onEnd, hold, hold}},
        {"earlier: started together with its predecessor", 2, 3.0, 3.0, {0.0, 2.5, 0.0}, {together, hold, hold}},
        {"exactly at the join", 2, 0.5, 0.5, {0.0, 0.0, 0.0}, {together, hold, hold}},
        {"earlier than the join can bring it", 2, 0.2, 5.0, {0.0, 0.0, 0.0}, {onEnd, hold, hold}},
        {"earlier after a holding predecessor", 3, 7.0, 10.0, {0.0, 1.0, 0.0}, {onEnd, hold, hold}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from the untouched fixture, as a move changes the project in place.
        Project edited = project;
        EXPECT_EQ(edited.moveInTimeline(uuid(c.cue), c.time, timeline), c.appears);
        EXPECT_EQ(waits(edited), c.waits);
        EXPECT_EQ(followActions(edited), c.followActions);
        // Moving a picture changes its timing only, never its place in the list.
        EXPECT_EQ(test::cueOrder(edited), (std::vector<int>{1, 2, 3}));
    }
}

TEST_F(TimelineMoveTest, CuesInGroupsAreNeverRechained)
{
    // With cues 1 and 2 in a group, a move to 3.0 cannot use the join at 0.5 as it does without
    // groups. The wait drops to 0 and the cue comes up at its trigger time of 5.0.
    project.groups = {test::group(50, 1, 2)};
    EXPECT_EQ(project.moveInTimeline(uuid(2), 3.0, timeline), 5.0);
    EXPECT_EQ(waits(project), (std::vector<double>{0.0, 0.0, 0.0}));
    EXPECT_EQ(project.cues[0].followAction, FollowAction::followOnEnd);

    // Nor is a cue whose predecessor lies in a group.
    project.groups = {test::group(50, 1, 1)};
    // The move above has cleared this wait, so it is set again to give the second move something
    // to remove.
    project.cues[1].wait = 1.0;
    EXPECT_EQ(project.moveInTimeline(uuid(2), 3.0, timeline), 5.0);
    EXPECT_EQ(project.cues[0].followAction, FollowAction::followOnEnd);
}

TEST_F(TimelineMoveTest, UnknownCuesCuesWithoutBarAndTimesThatAreNotFiniteChangeNothing)
{
    // Cue 4 is in the project but gets no bar in the timeline, so there is no start to count a
    // wait from.
    addCue(project, 4, image);
    const Project before = project;
    EXPECT_EQ(project.moveInTimeline(uuid(77), 3.0, timeline), std::nullopt);
    EXPECT_EQ(project.moveInTimeline(uuid(4), 3.0, timeline), std::nullopt);
    // Minus infinity is refused as well, although a finite negative time counts as 0.
    for (const double time : {std::nan(""), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(project.moveInTimeline(uuid(2), time, timeline), std::nullopt);
    }
    EXPECT_EQ(project, before);
}

// Pictures 1 and 2 chained on their ends, the sound 3 after them, picture 4
// last: a sound dragged before its start runs beside the block started last
// at or before the new time.
class TimelineParallelTest : public ::testing::Test {
protected:
    TimelineParallelTest()
    {
        addCue(project, 1, image, FollowAction::followOnEnd);
        addCue(project, 2, image, FollowAction::followOnEnd);
        // The post-wait is there to be cleared: it would delay the cue that follows the sound once
        // the sound is placed in front of another one.
        addCue(project, 3, sound, FollowAction::followOnEnd).postWait = 4.0;
        addCue(project, 4, image);
        timeline.bars = {bar(1, picture(), 0.0, 0.0, 5.0), bar(2, picture(), 5.0, 5.0, 10.0),
            bar(3, TimelineLane::audio(), 10.0, 10.5, 20.0), bar(4, picture(), 20.0, 20.0)};
        timeline.goTimes = {0.0};
    }

    Project project = projectWithMedia();
    ShowTimeline timeline;
};

TEST_F(TimelineParallelTest, ASoundDraggedBeforeItsStartRunsBesideTheAnchorBlock)
{
    // Asked before the move, because the move changes the order that the answer depends on. Blocks
    // 1 and 2 start at 0 and 5, so 2 is the last one started by 7.0.
    EXPECT_EQ(project.parallelReference(uuid(3), 7.0, timeline), (TimelineReference{uuid(2), 5.0}));
    EXPECT_EQ(project.moveInTimeline(uuid(3), 7.0, timeline), 7.0);
    // The sound goes directly before its anchor and continues with it, so both are triggered at
    // 5.0. The wait of 7.0 - 5.0 = 2.0 then brings the sound up at the requested time.
    EXPECT_EQ(test::cueOrder(project), (std::vector<int>{1, 3, 2, 4}));
    const Cue& moved = project.cues[1];
    EXPECT_EQ(moved.followAction, FollowAction::continueWithNext);
    // A remaining post-wait of 4 would push cue 2, and everything chained to it, later.
    EXPECT_EQ(moved.postWait, 0.0);
    EXPECT_EQ(moved.wait, 2.0);
    EXPECT_EQ(project.cues[2].followAction, FollowAction::followOnEnd); // 2 now leads on to 4
}

TEST_F(TimelineParallelTest, BeforeEveryBlockThereIsNoAnchor)
{
    // Moves the first block to 1.0, so that a time exists that lies before every block and is
    // still positive.
    timeline.bars[0].start = 1.0;
    EXPECT_EQ(project.parallelReference(uuid(3), 0.5, timeline), std::nullopt);
    // Nor can its predecessor start it that early, so it only loses its wait.
    project.cues[2].wait = 3.0;
    // Cue 2 is triggered at 5.0, too late to start the sound at 0.5. The order stays, the wait of
    // 3 is dropped, and the sound comes up at its trigger time of 10.0.
    EXPECT_EQ(project.moveInTimeline(uuid(3), 0.5, timeline), 10.0);
    EXPECT_EQ(test::cueOrder(project), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(waits(project), (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
}

TEST_F(TimelineParallelTest, TheOldPredecessorTakesTheCombinationOfBothLinks)
{
    const auto hold = FollowAction::hold;
    const auto onEnd = FollowAction::followOnEnd;
    const auto together = FollowAction::continueWithNext;
    struct Case {
        FollowAction predecessor;
        FollowAction moved;
        FollowAction combined;
    };
    // Taking the sound out joins two links into one, from cue 2 to cue 4. A hold on either side of
    // these pairs wins, then followOnEnd; continueWithNext remains only when both links had it.
    // Otherwise cue 4 could start too early or without the GO it was waiting for.
    const Case cases[] = {
        {hold, together, hold},
        {together, hold, hold},
        {together, together, together},
        {together, onEnd, onEnd},
        {onEnd, together, onEnd},
        {onEnd, onEnd, onEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << toRaw(c.predecessor).toStdString() << " + "
                                        << toRaw(c.moved).toStdString());
        Project edited = project;
        edited.cues[1].followAction = c.predecessor;
        edited.cues[2].followAction = c.moved;
        edited.moveInTimeline(uuid(3), 2.0, timeline); // beside block 1
        // The sound now stands first, so its old predecessor, cue 2, is found at index 2.
        EXPECT_EQ(test::cueOrder(edited), (std::vector<int>{3, 1, 2, 4}));
        EXPECT_EQ(edited.cues[2].followAction, c.combined);
    }
}

TEST_F(TimelineParallelTest, OnlyASoundOutsideGroupsMovedEarlierHasAReference)
{
    EXPECT_EQ(project.parallelReference(uuid(2), 1.0, timeline), std::nullopt); // a picture
    EXPECT_EQ(project.parallelReference(uuid(3), 10.0, timeline), std::nullopt); // not earlier
    EXPECT_EQ(project.parallelReference(uuid(77), 1.0, timeline), std::nullopt);
    // A negative time counts as 0, which is exactly where block 1 starts, so that block is still
    // found.
    EXPECT_EQ(project.parallelReference(uuid(3), -4.0, timeline), (TimelineReference{uuid(1), 0.0}));

    // The same question as for the ungrouped sound, which gets block 2 as its reference at 7.0;
    // being in a group is enough to have none.
    project.groups = {test::group(50, 3, 4)};
    EXPECT_EQ(project.parallelReference(uuid(3), 7.0, timeline), std::nullopt);
    // A sound in a group dragged earlier only loses its wait.
    project.cues[2].wait = 0.5;
    EXPECT_EQ(project.moveInTimeline(uuid(3), 7.0, timeline), 10.0);
    EXPECT_EQ(test::cueOrder(project), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(project.cues[2].wait, 0.0);
}

TEST_F(TimelineParallelTest, AnchorsAreBlocksByTheirEarliestBar)
{
    // Blocks that start together: the earlier one in the list is the anchor.
    timeline.bars[1].start = 0.0;
    EXPECT_EQ(project.parallelReference(uuid(3), 4.0, timeline), (TimelineReference{uuid(1), 0.0}));

    // A group is one block, starting with the earliest bar of its cues, even
    // when that is not its first cue's bar.
    timeline.bars[1].start = 5.0;
    project.groups = {test::group(50, 1, 2)};
    // Cue 1 now starts after cue 2. The reference still names the group's first cue, uuid(1), but
    // carries the 5.0 of cue 2's bar, so a wait is counted from the real start of the block.
    timeline.bars[0].start = 6.0;
    EXPECT_EQ(project.parallelReference(uuid(3), 7.0, timeline), (TimelineReference{uuid(1), 5.0}));

    // Blocks without any bar (a control cue) are never anchors.
    project.groups.clear();
    // Cue 2 becomes a control cue and loses its bar. Its old start of 5.0 no longer counts, and
    // block 1, still starting at 6.0 from above, is the only one begun by 7.0.
    project.cues[1].mediumID.reset();
    project.cues[1].action = CueAction{StopAction{}};
    timeline.bars.erase(timeline.bars.begin() + 1);
    EXPECT_EQ(project.parallelReference(uuid(3), 7.0, timeline), (TimelineReference{uuid(1), 6.0}));
}

TEST(TimelineDropTest, LanesAcceptOnlyTheirMedia)
{
    const Project project = projectWithMedia();
    struct Case {
        int medium;
        TimelineLane lane;
        bool accepted;
    };
    // Outputs take pictures, videos and web pages, the audio lane takes sounds. An unknown medium
    // or a lane whose output is not in the project is refused too.
    const Case cases[] = {
        {sound, TimelineLane::audio(), true},
        {video, TimelineLane::audio(), false},
        {sound, picture(), false},
        {image, picture(), true},
        {web, TimelineLane::output(uuid(foyer)), true},
        {video, TimelineLane::output(uuid(3)), false}, // a deleted output
        {77, picture(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.medium);
        EXPECT_EQ(project.accepts(uuid(c.medium), c.lane), c.accepted);
        Project dropped = project;
        // Runs the real drop beside accepts(), so the answer given beforehand and the result
        // cannot drift apart. The empty timeline offers no anchor, which must not stop an accepted
        // medium from being inserted.
        const auto made = dropped.insertCuesInTimeline({uuid(c.medium)}, 3.0, c.lane, ShowTimeline{});
        EXPECT_EQ(made.size(), c.accepted ? 1u : 0u);
        if (!c.accepted) {
            // A refused drop leaves the whole project equal to what it was, not just the cue
            // count.
            EXPECT_EQ(dropped, project);
        }
    }
}

TEST(TimelineDropTest, DroppedMediaBecomeChainedCuesBeforeTheAnchorBlock)
{
    Project project = projectWithMedia();
    project.media.push_back(test::medium(14, Medium::Kind::image));
    project.media.push_back(test::medium(15, Medium::Kind::image));
    addCue(project, 1, image, FollowAction::followOnEnd);
    addCue(project, 2, image);
    ShowTimeline timeline;
    timeline.bars = {bar(1, picture(), 0.0, 0.0, 10.0), bar(2, picture(), 10.0, 10.0)};

    const auto made = project.insertCuesInTimeline(
        {uuid(image), uuid(sound), uuid(14), uuid(15)}, 12.0, TimelineLane::output(uuid(foyer)), timeline);
    // The loop below reads project.cues[k + 1], so both sizes have to be right before it runs.
    ASSERT_EQ(made.size(), 3u); // the sound does not fit the lane
    ASSERT_EQ(project.cues.size(), 5u);
    EXPECT_EQ(project.cues[0].id, uuid(1));
    for (std::size_t k = 0; k < made.size(); ++k) {
        const Cue& cue = project.cues[k + 1];
        EXPECT_EQ(cue.id, made[k]);
        EXPECT_EQ(cue.outputID, uuid(foyer));
        // Block 2 starts at 10.0, so a drop at 12.0 gives the first cue a wait of 2. All new cues
        // are triggered together with that block, so each later wait adds the 5 s of the pictures
        // before it: 2, 7 and 12.
        EXPECT_EQ(cue.wait, 2.0 + 5.0 * static_cast<double>(k));
        EXPECT_EQ(cue.followAction, FollowAction::continueWithNext); // the last still starts block 2
    }
    EXPECT_EQ(project.cues[4].id, uuid(2));
}

TEST(TimelineDropTest, MediaDroppedBeforeEveryBlockAreAppendedAndTheLastHolds)
{
    Project project = projectWithMedia();
    addCue(project, 1, image);
    ShowTimeline timeline;
    timeline.bars = {bar(1, picture(), 5.0, 5.0)};
    // Stands in for measured media lengths: 8 s for everything but the video, whose length is
    // reported as unknown.
    const auto lengths = [](const Cue& cue) {
        return cue.mediumID == uuid(video) ? std::nullopt : std::optional(8.0);
    };

    const auto sounds = project.insertCuesInTimeline(
        {uuid(sound), uuid(video), uuid(sound)}, 2.0, TimelineLane::audio(), timeline, lengths);
    ASSERT_EQ(sounds.size(), 2u); // the video does not fit the sound lane
    EXPECT_EQ(test::cueOrder(project).front(), 1);
    // No block has started by 2.0, so the drop time itself becomes the first wait, and the second
    // sound waits 2 + 8 = 10 to follow it.
    EXPECT_EQ(waits(project), (std::vector<double>{0.0, 2.0, 10.0}));
    // Cue 1 keeps its hold, so the appended sounds need a GO of their own. The last one holds
    // because there is no cue behind it to start.
    EXPECT_EQ(followActions(project),
        (std::vector<FollowAction>{FollowAction::hold, FollowAction::continueWithNext, FollowAction::hold}));
    // Cues made on the audio lane belong to no output.
    EXPECT_EQ(project.cues[1].outputID, std::nullopt);

    // The video's length is unknown, so the picture after it gets the same wait.
    Project empty = projectWithMedia();
    // The time of -4.0 counts as 0, so the first wait is 0.0 and not negative.
    const auto pictures = empty.insertCuesInTimeline(
        {uuid(video), uuid(image)}, -4.0, picture(), ShowTimeline{}, lengths);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(waits(empty), (std::vector<double>{0.0, 0.0})); // unknown length adds nothing
    EXPECT_EQ(followActions(empty), (std::vector<FollowAction>{FollowAction::continueWithNext, FollowAction::hold}));
}

} // namespace
} // namespace vorlane

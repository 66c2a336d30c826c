/*
 * Exercises how a project forms, dissolves and queries cue groups. A group stores only the ids of
 * its first and last cue, so its members follow from the current cue order, and a range may be
 * reversed or name a cue that does not exist. The tests build small projects with numbered ids,
 * change them through the project's methods and compare the remaining group bounds or the affected
 * cues. Several cases keep such broken ranges on purpose, since they must neither crash a query
 * nor claim cues.
 */
#include "Model/Project.h"

#include "support/EditingProjects.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::ids;
using test::group;
using test::GroupBounds;
using test::groupBounds;
using test::uuid;
using test::withCues;

TEST(GroupEditingTest, OnlyAnUnbrokenRunThatCutsNoGroupCanFormAGroup)
{
    // Cues 1…5 stand for A…E.
    struct Case {
        const char* name;
        bool withGroupOverBC;
        QSet<QUuid> selection;
        bool canForm;
    };
    // Ids that name no cue are dropped first, so {2, 3, 77} counts as the run 2–3, while {77}
    // leaves nothing to group. With a group over 2–3, a selection must hold that group whole or
    // not touch it: {3, 4} would cut it and {2} would nest inside it.
    const Case cases[] = {
        {"a run", false, ids({2, 3, 4}), true},
        {"a gap", false, ids({2, 4}), false},
        {"nothing", false, {}, false},
        {"only unknown ids", false, ids({77}), false},
        {"unknown ids beside a run", false, ids({2, 3, 77}), true},
        {"a run around a group", true, ids({1, 2, 3, 4}), true},
        {"sticking out of a group", true, ids({3, 4}), false},
        {"strictly inside a group", true, ids({2}), false},
        {"exactly a group", true, ids({2, 3}), true},
        {"a group id is no cue", true, ids({50}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project = withCues({1, 2, 3, 4, 5});
        if (c.withGroupOverBC) {
            project.groups = {group(50, 2, 3)};
        }
        // The copy shows that a refused selection leaves the whole project as it was, not just its
        // groups.
        const Project before = project;
        EXPECT_EQ(project.canFormGroup(c.selection), c.canForm);
        const auto formed = project.formGroup(c.selection);
        EXPECT_EQ(formed.has_value(), c.canForm);
        if (!c.canForm) {
            EXPECT_EQ(project, before);
        }
    }
}

TEST(GroupEditingTest, ANewGroupAbsorbsTheGroupsInsideItAndIsNamedByTheCount)
{
    Project project = withCues({1, 2, 3, 4, 5, 6});
    project.groups = {group(50, 2, 3), group(51, 5, 6)};
    // Set away from the default, so that the check for 0.5 below proves the new group does not
    // inherit settings from the one it absorbs.
    project.groups[0].crossfade = 2.0;

    const auto formed = project.formGroup(ids({1, 2, 3, 4}));
    ASSERT_TRUE(formed);
    // One group is left after the absorption, so the new one is number 2 even
    // though the remaining group carries that name already.
    EXPECT_EQ(groupBounds(project), (std::vector<GroupBounds>{{test::number(*formed), 1, 4}, {51, 5, 6}}));
    // Index 0 relies on the sorting by first cue: the new group starts at cue 1, ahead of the one
    // at cue 5.
    const CueGroup& made = project.groups[0];
    EXPECT_EQ(made.name, QStringLiteral("Gruppe 2"));
    EXPECT_EQ(made.mode.value(), CueGroup::Mode(CueGroup::Loop{}));
    EXPECT_EQ(made.crossfade.value(), 0.5);
    EXPECT_FALSE(made.isCollapsed);
    EXPECT_FALSE(made.isShuffled);

    // Over exactly an existing group: a new group with new id and defaults.
    const auto again = project.formGroup(ids({5, 6}));
    ASSERT_TRUE(again);
    // Selecting exactly 5–6 replaces group 51. The group over 1–4 is the one left, so the count
    // gives number 2 again and both groups now share a name.
    EXPECT_NE(*again, uuid(51));
    EXPECT_EQ(project.groups.size(), 2u);
    EXPECT_EQ(project.groups[1].id, *again);
    EXPECT_EQ(project.groups[1].name, QStringLiteral("Gruppe 2"));
}

TEST(GroupEditingTest, GroupsAreSortedByTheirFirstCueAndRangelessGroupsGoLast)
{
    Project project = withCues({1, 2, 3, 4, 5});
    // Group 52 starts at cue 3, before group 50 at cue 4, yet it sorts behind it because its last
    // id 99 resolves to nothing. An empty group carries its own id at both ends, hence the bounds
    // 53, 53, 53. The two rangeless groups keep their order among themselves.
    project.groups = {group(52, 3, 99), group(50, 4, 5), CueGroup::empty(uuid(53), QStringLiteral("leer"))};
    const auto formed = project.formGroup(ids({1, 2}));
    ASSERT_TRUE(formed);
    EXPECT_EQ(groupBounds(project),
        (std::vector<GroupBounds>{{test::number(*formed), 1, 2}, {50, 4, 5}, {52, 3, 99}, {53, 53, 53}}));
    EXPECT_TRUE(project.members(project.groups[2]).empty()); // its last cue id names no cue
}

TEST(GroupEditingTest, DissolvingRemovesTheGroupsTouchedByIdsButNoCue)
{
    struct Case {
        const char* name;
        QSet<QUuid> touching;
        std::vector<GroupBounds> left;
    };
    // A cue id matches any group whose range covers it, not just its end cues: 3 lies inside 2–4.
    // A group without a range can be reached only by its own id, which is why group 52 survives
    // the other cases, even the one with the unknown id 77.
    const Case cases[] = {
        {"a cue in the middle", ids({3}), {{51, 5, 5}, {52, 99, 98}}},
        {"a group id", ids({51}), {{50, 2, 4}, {52, 99, 98}}},
        {"a cue outside groups", ids({1}), {{50, 2, 4}, {51, 5, 5}, {52, 99, 98}}},
        {"the id of a group without range", ids({52}), {{50, 2, 4}, {51, 5, 5}}},
        {"both groups by their cues", ids({2, 5, 77}), {{52, 99, 98}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project = withCues({1, 2, 3, 4, 5});
        project.groups = {group(50, 2, 4), group(51, 5, 5), group(52, 99, 98)};
        project.dissolveGroups(c.touching);
        EXPECT_EQ(groupBounds(project), c.left);
        EXPECT_EQ(project.cues.size(), 5u);
    }
}

TEST(GroupEditingTest, TheOutputOfAGroupSkipsItsSoundCues)
{
    Project project = withCues({1, 2, 3, 4});
    project.media = {test::medium(10, Medium::Kind::video), test::medium(11, Medium::Kind::audio)};
    // The range holds one cue of each sort: a video, a sound and a stop cue without a medium.
    project.cues[0].mediumID = uuid(10);
    project.cues[1].mediumID = uuid(11);
    project.cues[2].action = CueAction{StopAction{}};
    project.groups = {group(50, 1, 3)};
    const QUuid target = project.outputs.front().id;

    // An id that names neither a cue nor a group changes nothing.
    project.setOutput(target, uuid(99));
    EXPECT_EQ(project.cues[0].outputID, std::nullopt);
    // The group's id spreads the output over its range. The stop cue gets it as well, so a missing
    // medium does not exclude a cue; only the sound cue is skipped.
    project.setOutput(target, uuid(50));
    EXPECT_EQ(project.cues[0].outputID, target);
    EXPECT_EQ(project.cues[1].outputID, std::nullopt);
    EXPECT_EQ(project.cues[2].outputID, target);
    EXPECT_EQ(project.cues[3].outputID, std::nullopt); // outside the group
}

TEST(GroupEditingTest, RunningTimeOfOnePass)
{
    // Image (wait 1, still 5) + video (in 2, out 10) + stop cue (wait 0.5, fade-out 2).
    const auto make = [] {
        Project project = withCues({1, 2, 3, 4});
        project.media = {test::medium(10, Medium::Kind::image), test::medium(11, Medium::Kind::video)};
        project.cues[0].mediumID = uuid(10);
        project.cues[0].wait = 1.0;
        project.cues[1].mediumID = uuid(11);
        project.cues[1].inPoint = 2.0;
        project.cues[1].outPoint = 10.0;
        StopAction stop;
        stop.fadeOut = 2.0;
        project.cues[2].action = CueAction{stop};
        project.cues[2].wait = 0.5;
        project.cues[2].postWait = 7.0; // post-waits do not count
        project.cues[3].wait = 100.0; // outside the group
        project.groups = {group(50, 1, 3)};
        project.groups[0].crossfade = 3.0;
        return project;
    };
    const auto length12 = [](const Cue&) { return std::optional(12.0); };
    const auto unknown = [](const Cue&) { return std::optional<double>(); };

    Project project = make();
    // 1 + 5 for the image, 10 − 2 = 8 for the video and 0.5 + 2 for the stop cue make 16.5. The
    // video has no wait, and the crossfade of 3 is not subtracted.
    EXPECT_EQ(project.duration(project.groups[0], length12), 16.5);
    project.cues[1].outPoint.reset();
    // Without an out point the medium's length stands in for it: 12 − 2 = 10 instead of 8, so the
    // sum grows by 2.
    EXPECT_EQ(project.duration(project.groups[0], length12), 18.5);
    // One unknown length makes the whole sum unknown instead of leaving that cue out. Calling
    // without a length function gives the same answer.
    EXPECT_EQ(project.duration(project.groups[0], unknown), std::nullopt);
    EXPECT_EQ(project.duration(project.groups[0]), std::nullopt);
    project.cues[1].outPoint = 1.0; // before the in point: only the wait counts
    project.cues[1].wait = 0.25;
    // The out point is set, so the unknown length is not needed. The video adds 0 plus its wait: 6
    // + 0.25 + 2.5 = 8.75.
    EXPECT_EQ(project.duration(project.groups[0], unknown), 8.75);
    // A reversed range has no members, which gives a known time of 0, not an unknown one.
    EXPECT_EQ(project.duration(group(51, 4, 1)), 0.0);
}

TEST(GroupEditingTest, TheGroupDecidesTheFollowActionOfAllButItsLastCue)
{
    Project project = withCues({1, 2, 3, 4, 5});
    project.groups = {group(50, 1, 2), group(51, 4, 4)};
    for (Cue& cue : project.cues) {
        cue.followAction = FollowAction::continueWithNext;
    }
    project.cues[2].followAction = FollowAction::followOnEnd;
    struct Case {
        int cue;
        bool setByGroup;
        bool postWaitApplies;
    };
    // The two answers are not opposites: cues 2, 3 and 4 give false for both. A post-wait needs
    // continueWithNext and a cue outside any group, which only cue 5 meets.
    const Case cases[] = {
        {1, true, false}, // first of a two-cue group
        {2, false, false}, // last of its group, continueWithNext inside a group
        {3, false, false}, // outside groups, but followOnEnd
        {4, false, false}, // a one-cue group's only cue is its last
        {5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        const Cue& cue = *project.cue(uuid(c.cue));
        EXPECT_EQ(project.followActionIsSetByGroup(cue), c.setByGroup);
        EXPECT_EQ(project.postWaitApplies(cue), c.postWaitApplies);
    }
}

TEST(GroupEditingTest, MembershipMapsEveryCueInARangeAndTheLaterOfOverlappingGroups)
{
    Project project = withCues({1, 2, 3, 4, 5, 6});
    project.groups = {group(50, 1, 3), group(51, 3, 4), CueGroup::empty(uuid(52), QStringLiteral("leer")),
        group(53, 6, 5)};
    // Cue 3 lies in both 50 and 51 and goes to the later one. Cue 5 is in no group, and cue 6 is
    // missing because the range 6–5 of group 53 is reversed.
    const QHash<QUuid, QUuid> expected{
        {uuid(1), uuid(50)}, {uuid(2), uuid(50)}, {uuid(3), uuid(51)}, {uuid(4), uuid(51)}};
    EXPECT_EQ(project.groupMembership(), expected);
    // Membership by range still counts the shared cue: group 50 has three members although the map
    // assigns it just two.
    EXPECT_EQ(project.members(project.groups[0]).size(), 3u);
    EXPECT_EQ(project.members(project.groups[0])[2].id, uuid(3));
}

} // namespace
} // namespace vorlane

/*
 * Exercises inserting and moving cues in a project, and what both do to the groups that span them.
 * A group stores just its first and last cue, so each edit has to work out the bounds again from
 * the cues that belong to it, and groups left without members are dropped along the way.
 * Table-driven cases fix the exact results for numbering, naming, outputs, positions and joining.
 * A randomised test at the end compares moves with a separately computed expectation, using a copy
 * of the project taken before the move.
 */
#include "Model/Project.h"

#include "support/EditingProjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace vorlane {
namespace {

using test::ids;
using test::group;
using test::GroupBounds;
using test::groupBounds;
using test::uuid;
using test::withCues;

std::vector<QString> numbers(const Project& project)
{
    std::vector<QString> result;
    for (const Cue& cue : project.cues) {
        result.push_back(cue.number);
    }
    return result;
}

TEST(CueInsertionTest, NewCuesAreNumberedOnFromTheHighestNumber)
{
    const QUuid nowhere = uuid(77);
    struct Case {
        const char* name;
        std::vector<QString> existing;
        std::vector<QUuid> media;
        std::vector<QString> added;
    };
    // New numbers start one above the floor of the highest finite number: 2.5 has the floor 2, so
    // the next cues get 3 and 4. Words are skipped, and so is 1e400, which is too large for a
    // double. At the top of the 64-bit range the number stays put instead of wrapping, so several
    // new cues can share it.
    const Case cases[] = {
        {"after numbers and words", {"1", "2.5", "Intro"}, {uuid(10), uuid(11)}, {"3", "4"}},
        {"only words", {"Intro", "Pause"}, {uuid(10)}, {"1"}},
        {"a fraction counts by its floor", {"7.9"}, {uuid(10)}, {"8"}},
        {"an unknown medium uses no number", {"3"}, {uuid(10), nowhere, uuid(11)}, {"4", "5"}},
        {"numbers that are not finite do not count", {"inf", "nan", "1e400", "2"}, {uuid(10)}, {"3"}},
        {"a negative highest number", {"-2"}, {uuid(10), uuid(11)}, {"-1", "0"}},
        {"the top of the integer range is kept", {"9223372036854775806"}, {uuid(10), uuid(11), uuid(10)},
            {"9223372036854775807", "9223372036854775807", "9223372036854775807"}},
        {"at the top already", {"9223372036854775807"}, {uuid(10)}, {"9223372036854775807"}},
        {"the bottom of the range", {"-9223372036854775808"}, {uuid(10)}, {"-9223372036854775807"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project;
        project.media = {test::medium(10, Medium::Kind::image), test::medium(11, Medium::Kind::video)};
        for (std::size_t i = 0; i < c.existing.size(); ++i) {
            project.cues.push_back(test::cue(static_cast<int>(i) + 1));
            project.cues.back().number = c.existing[i];
        }
        // Index 99 lies past the end, so the new cues are appended and a single comparison covers
        // the untouched old numbers and the added ones.
        const auto made = project.insertCues(c.media, 99);
        // An unknown medium yields no id, so made can be shorter than the list of media passed in.
        ASSERT_EQ(made.size(), c.added.size());
        std::vector<QString> all = c.existing;
        all.insert(all.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(numbers(project), all);
    }
}

TEST(CueInsertionTest, NewCuesAreNamedAfterTheirMediumWithoutItsExtension)
{
    // Only the last dot after the last slash starts an extension, and not when it is the first
    // character of that part. "Messe 2025.final.mov" therefore loses ".mov" alone, "v1.0/Intro"
    // keeps its dot in the folder part, and ".hidden" stays whole.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("Intro.mp4"), QStringLiteral("Intro")},
        {QStringLiteral("Messe 2025.final.mov"), QStringLiteral("Messe 2025.final")},
        {QStringLiteral(".hidden"), QStringLiteral(".hidden")},
        {QStringLiteral("Logo"), QStringLiteral("Logo")},
        {QStringLiteral("Clip."), QStringLiteral("Clip")},
        {QStringLiteral("v1.0/Intro"), QStringLiteral("v1.0/Intro")},
        {QStringLiteral("Bühne/.hidden"), QStringLiteral("Bühne/.hidden")},
        {QStringLiteral(".."), QStringLiteral("..")},
        {QStringLiteral(""), QString()},
    };
    for (const auto& [displayName, cueName] : cases) {
        SCOPED_TRACE(displayName.toStdString());
        Project project;
        project.media = {test::medium(10, Medium::Kind::video, displayName)};
        project.insertCues({uuid(10)}, 0);
        ASSERT_EQ(project.cues.size(), 1u);
        EXPECT_EQ(project.cues[0].name, cueName);
    }
}

TEST(CueInsertionTest, PictureCuesGoToTheFirstOutputAndSoundCuesToNone)
{
    Project project;
    project.outputs.push_back(OutputDefinition::numbered(2));
    project.media = {test::medium(10, Medium::Kind::image), test::medium(11, Medium::Kind::video),
        test::medium(12, Medium::Kind::audio), test::medium(13, Medium::Kind::web)};
    const QUuid first = project.outputs.front().id;
    const auto made = project.insertCues({uuid(10), uuid(11), uuid(12), uuid(13)}, 0);
    ASSERT_EQ(made.size(), 4u);
    // Same order as the media above: image, video, audio, web. Only the audio cue has no output.
    const std::optional<QUuid> expected[] = {first, first, std::nullopt, first};
    for (std::size_t i = 0; i < made.size(); ++i) {
        const Cue& cue = project.cues[i];
        EXPECT_EQ(cue.id, made[i]);
        EXPECT_EQ(cue.mediumID, project.media[i].id);
        EXPECT_EQ(cue.outputID, expected[i]);
        // The rest is a new cue's defaults.
        Cue fresh(cue.id, cue.number, cue.mediumID, cue.outputID);
        // The name comes from the medium, so it is copied before comparing; any other field set by
        // the insertion would then make the cues differ.
        fresh.name = cue.name;
        EXPECT_EQ(cue, fresh);
    }

    Project withoutOutputs;
    // With no output to choose, a picture cue is still made and simply has none.
    withoutOutputs.outputs.clear();
    withoutOutputs.media = project.media;
    withoutOutputs.insertCues({uuid(10), uuid(12)}, 0);
    EXPECT_EQ(withoutOutputs.cues[0].outputID, std::nullopt);
    EXPECT_EQ(withoutOutputs.cues[1].outputID, std::nullopt);
}

// Cues 1…6 with group 50 over 2…4; one new cue (number 7) is inserted.
TEST(CueInsertionTest, WhereNewCuesLandAndWhichGroupTheyJoin)
{
    struct Case {
        const char* name;
        // Counts positions in the list before the insertion and is clamped to it: -5 acts as 0 and
        // 99 as 6.
        std::ptrdiff_t index;
        std::optional<QUuid> joining;
        std::vector<int> order; // 0 stands for the new cue
        std::vector<GroupBounds> groups; // 0 stands for the new cue
    };
    // Without joining, the bounds of group 50 stay as they are, so a cue put at index 2 falls
    // inside the group by position while one at index 1 or 4 stays outside. Joining moves a bound
    // to the new cue. At index 6 this stretches the group from cue 2 to the new cue, which takes
    // in cues 5 and 6 as well. An unknown group is ignored, but the cue is still inserted.
    const Case cases[] = {
        {"before the start", -5, std::nullopt, {0, 1, 2, 3, 4, 5, 6}, {{50, 2, 4}}},
        {"past the end", 99, std::nullopt, {1, 2, 3, 4, 5, 6, 0}, {{50, 2, 4}}},
        {"inside a group", 2, std::nullopt, {1, 2, 0, 3, 4, 5, 6}, {{50, 2, 4}}},
        {"directly before a group", 1, std::nullopt, {1, 0, 2, 3, 4, 5, 6}, {{50, 2, 4}}},
        {"directly after a group", 4, std::nullopt, {1, 2, 3, 4, 0, 5, 6}, {{50, 2, 4}}},
        {"before a group, joining it", 1, uuid(50), {1, 0, 2, 3, 4, 5, 6}, {{50, 0, 4}}},
        {"after a group, joining it", 4, uuid(50), {1, 2, 3, 4, 0, 5, 6}, {{50, 2, 0}}},
        {"far from the group it joins", 6, uuid(50), {1, 2, 3, 4, 5, 6, 0}, {{50, 2, 0}}},
        {"joining an unknown group", 0, uuid(77), {0, 1, 2, 3, 4, 5, 6}, {{50, 2, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project = withCues({1, 2, 3, 4, 5, 6});
        project.media = {test::medium(10, Medium::Kind::image)};
        project.groups = {group(50, 2, 4)};
        const auto made = project.insertCues({uuid(10)}, c.index, c.joining);
        ASSERT_EQ(made.size(), 1u);
        // The new cue's id is not known beforehand, so it is mapped to 0 to let the tables name
        // it.
        const auto numberOf = [&](const QUuid& id) { return id == made[0] ? 0 : test::number(id); };
        std::vector<int> order;
        for (const Cue& cue : project.cues) {
            order.push_back(numberOf(cue.id));
        }
        EXPECT_EQ(order, c.order);
        ASSERT_EQ(project.groups.size(), c.groups.size());
        EXPECT_EQ(numberOf(project.groups[0].firstCueID), c.groups[0].first);
        EXPECT_EQ(numberOf(project.groups[0].lastCueID), c.groups[0].last);
        EXPECT_EQ(project.groups[0].name, QStringLiteral("Gruppe 50"));
    }
}

TEST(CueInsertionTest, SeveralCuesComeAsOneBlockAndWithoutMediaNothingIsAdded)
{
    Project project = withCues({1, 2});
    project.media = {test::medium(10, Medium::Kind::image), test::medium(11, Medium::Kind::audio)};
    project.groups = {CueGroup::empty(uuid(52), QStringLiteral("leer")), group(50, 1, 2)};
    // Medium 11 is listed twice and gives two separate cues. Index 1 puts the block between cues 1
    // and 2, so it takes positions 1 to 3.
    const auto made = project.insertCues({uuid(11), uuid(10), uuid(11)}, 1);
    ASSERT_EQ(made.size(), 3u);
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(project.cues[i + 1].id, made[i]);
    }
    EXPECT_EQ(project.cues[1].mediumID, uuid(11));
    EXPECT_EQ(project.cues[2].mediumID, uuid(10));
    // The empty group is dropped by the rebuild; the new cues stand inside 50.
    EXPECT_EQ(groupBounds(project), (std::vector<GroupBounds>{{50, 1, 2}}));

    project.groups.push_back(CueGroup::empty(uuid(53), QStringLiteral("leer")));
    const Project before = project;
    // No cue comes from an unknown medium, yet the groups are still rebuilt: the empty group 53
    // disappears while 50 keeps its bounds.
    EXPECT_TRUE(project.insertCues({uuid(77)}, 0).empty());
    EXPECT_EQ(project.cues, before.cues);
    EXPECT_EQ(groupBounds(project), (std::vector<GroupBounds>{{50, 1, 2}}));
}

TEST(CueInsertionTest, AControlCueIsNumberedAndJoinsLikeAMediaCue)
{
    Project project = withCues({1, 2, 3});
    // The highest number counts wherever the new cue goes: 12.5 has the floor 12, so a cue
    // inserted at the front becomes 13.
    project.cues[2].number = QStringLiteral("12.5");
    project.groups = {group(50, 1, 2)};
    FadeAction fade;
    fade.targetCueID = uuid(1);
    const QUuid made = project.insertActionCue(CueAction{fade}, 0, uuid(50));
    ASSERT_EQ(project.cues.size(), 4u);
    const Cue& cue = project.cues[0];
    EXPECT_EQ(cue.id, made);
    EXPECT_EQ(cue.number, QStringLiteral("13"));
    EXPECT_TRUE(cue.name.isEmpty());
    EXPECT_EQ(cue.mediumID, std::nullopt);
    EXPECT_EQ(cue.outputID, std::nullopt);
    EXPECT_EQ(cue.action, CueAction{fade});
    // Inserted ahead of cue 1 and joining group 50, the control cue takes over as first bound
    // while the last bound stays.
    EXPECT_EQ(project.groups[0].firstCueID, made);
    EXPECT_EQ(project.groups[0].lastCueID, uuid(2));
}

TEST(CueMoveTest, GroupsFollowTheirCuesThroughAMove)
{
    struct Case {
        const char* name;
        std::vector<int> cues;
        std::vector<CueGroup> groups;
        QSet<QUuid> moved;
        // A position in the list before the move, so moved cues ahead of it still count.
        std::ptrdiff_t offset;
        std::optional<QUuid> joining;
        std::vector<int> order;
        std::vector<GroupBounds> after;
    };
    const std::vector<int> six{1, 2, 3, 4, 5, 6};
    // Offsets are corrected for moved cues that stood before them. With 1, 2 and 6 moved to offset
    // 4, two of them lie ahead, so the block enters 3, 4, 5, 7 at position 2 and gives 3, 4, 1, 2,
    // 6, 5, 7. The block keeps list order, whatever the order in the set. In a partly moved group
    // the staying cues set the bounds: moving 2 within 2 to 4 makes the group 3 to 4, and cue 2
    // remains a member because it lands between them.
    const Case cases[] = {
        {"a whole group stays a group", six, {group(50, 2, 4)}, ids({2, 3, 4}), 6, std::nullopt, {1, 5, 6, 2, 3, 4},
            {{50, 2, 4}}},
        {"the last cue leaving shrinks the group", six, {group(50, 2, 4)}, ids({4}), 6, std::nullopt,
            {1, 2, 3, 5, 6, 4}, {{50, 2, 3}}},
        {"the first cue leaving shrinks it from the front", six, {group(50, 2, 4)}, ids({2}), 0, std::nullopt,
            {2, 1, 3, 4, 5, 6}, {{50, 3, 4}}},
        {"a one-cue group moves whole", six, {group(50, 2, 4), group(51, 5, 5)}, ids({5}), 0, std::nullopt,
            {5, 1, 2, 3, 4, 6}, {{51, 5, 5}, {50, 2, 4}}},
        {"two of three leave", six, {group(50, 2, 4)}, ids({2, 3}), 6, std::nullopt, {1, 4, 5, 6, 2, 3},
            {{50, 4, 4}}},
        {"moved cues join the target group", six, {group(50, 2, 4)}, ids({6, 1}), 4, uuid(50), {2, 3, 4, 1, 6, 5},
            {{50, 2, 6}}},
        {"a whole group joining another disappears", six, {group(50, 2, 3), group(51, 5, 6)}, ids({5, 6}), 3,
            uuid(50), {1, 2, 3, 5, 6, 4}, {{50, 2, 6}}},
        {"a cue moved within its group stays in its range", six, {group(50, 2, 4)}, ids({2}), 3, std::nullopt,
            {1, 3, 2, 4, 5, 6}, {{50, 3, 4}}},
        {"cues before the offset lower the block", {1, 2, 3, 4, 5, 6, 7}, {}, ids({1, 2, 6}), 4, std::nullopt,
            {3, 4, 1, 2, 6, 5, 7}, {}},
        {"an offset past the end appends", six, {}, ids({1, 77}), 40, std::nullopt, {2, 3, 4, 5, 6, 1}, {}},
        {"a negative offset puts the block first", six, {}, ids({4, 6}), -3, std::nullopt, {4, 6, 1, 2, 3, 5}, {}},
        {"an empty move still drops groups without members", six,
            {CueGroup::empty(uuid(52), QStringLiteral("leer")), group(53, 2, 99), group(50, 3, 4)}, {}, 0,
            std::nullopt, six, {{50, 3, 4}}},
        {"groups are sorted by their first cue", six, {group(50, 1, 2), group(51, 4, 5)}, ids({4, 5}), 0,
            std::nullopt, {4, 5, 1, 2, 3, 6}, {{51, 4, 5}, {50, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project = withCues(c.cues);
        project.groups = c.groups;
        // Both settings differ from a new group's defaults, so a group rebuilt without its
        // settings would be noticed.
        for (CueGroup& item : project.groups) {
            item.crossfade = 1.5;
            item.isShuffled = true;
        }
        project.moveCues(c.moved, c.offset, c.joining);
        EXPECT_EQ(test::cueOrder(project), c.order);
        EXPECT_EQ(groupBounds(project), c.after);
        for (const CueGroup& item : project.groups) {
            EXPECT_EQ(item.name, QStringLiteral("Gruppe %1").arg(test::number(item.id)));
            EXPECT_EQ(item.crossfade.value(), 1.5);
            EXPECT_TRUE(item.isShuffled);
        }
    }
}

TEST(CueMoveTest, TheLastGroupLeftEmptyByARemovalGoesAtTheNextMove)
{
    Project project = withCues({1, 2, 3});
    project.groups = {group(50, 2, 3)};
    // Removal leaves the group in the list, marked as empty; it takes the following move, even one
    // of no cues, to drop it.
    project.removeCues(ids({2, 3}));
    EXPECT_TRUE(project.groups[0].isEmpty());
    project.moveCues({}, 0);
    EXPECT_TRUE(project.groups.empty());
}

// Random cue lists with random groups and random moves: whatever is moved,
// no cue is lost, the block lands where asked, every group keeps valid bounds
// in position order, groups moved whole keep their cues, and the members
// that stay keep their group.
TEST(CueMoveTest, EveryGroupStaysValidAfterAnyMove)
{
    // The fixed seed repeats the same sequence on each run with the same standard library, so the
    // round number in a failure is enough to find the case again.
    std::mt19937 random(20250611);
    // Gives 0 to n - 1, so n must be at least 1.
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 3000; ++round) {
        const int count = 1 + below(12);
        std::vector<int> cueNumbers;
        for (int n = 1; n <= count; ++n) {
            cueNumbers.push_back(n);
        }
        Project project = withCues(cueNumbers);
        // Groups never overlap, because each start lies past the previous end. With start 1 and
        // length 3 the range is 1 to 3, and the next one starts at 4 or 5. About half of the
        // ranges become groups. Ids count up from 100, clear of the cues and of the unknown ids
        // 998 and 999.
        for (int start = 1, groupID = 100; start <= count;) {
            const int length = 1 + below(4);
            const int end = std::min(count, start + length - 1);
            if (below(2) == 0) {
                project.groups.push_back(group(groupID++, start, end));
            }
            start = end + 1 + below(2);
        }
        // Puts the groups out of position order, so that sorted groups afterwards are the work of
        // the move.
        std::shuffle(project.groups.begin(), project.groups.end(), random);
        QSet<QUuid> moved;
        for (int n = 1; n <= count; ++n) {
            if (below(3) == 0) {
                moved.insert(uuid(n));
            }
        }
        if (below(5) == 0) {
            // An id that no cue has; it must neither fail nor affect the result.
            moved.insert(uuid(999));
        }
        // Runs from -2 to count + 2, so offsets beyond both ends come up too.
        const std::ptrdiff_t offset = below(count + 5) - 2;
        std::optional<QUuid> joining;
        // 0 picks an existing group, 1 an unknown one, and 2 or 3 none. A 0 without any groups
        // also ends up joining nothing.
        if (const int choice = below(4); choice == 0 && !project.groups.empty()) {
            joining = project.groups[static_cast<std::size_t>(below(static_cast<int>(project.groups.size())))].id;
        } else if (choice == 1) {
            joining = uuid(998);
        }
        const Project before = project;
        SCOPED_TRACE(testing::Message() << "round " << round);

        project.moveCues(moved, offset, joining);

        // The cues: the unmoved in their order with the moved block inserted.
        std::vector<int> stayed;
        std::vector<int> block;
        // Number of moved cues ahead of the destination. The destination refers to the old list,
        // but the block is inserted into the cues that stayed, so it has to come down by this
        // many.
        std::size_t lowered = 0;
        const std::size_t destination = static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(offset, 0, count));
        for (std::size_t i = 0; i < before.cues.size(); ++i) {
            const int n = test::number(before.cues[i].id);
            if (moved.contains(before.cues[i].id)) {
                block.push_back(n);
                lowered += i < destination ? 1 : 0;
            } else {
                stayed.push_back(n);
            }
        }
        std::vector<int> expectedOrder = stayed;
        expectedOrder.insert(expectedOrder.begin() + static_cast<std::ptrdiff_t>(destination - lowered), block.begin(),
            block.end());
        // Stops the test on a wrong order, because the group checks below look up positions in
        // this list.
        ASSERT_EQ(test::cueOrder(project), expectedOrder);

        // The groups: valid, sorted, unchanged settings, members kept.
        std::size_t lastFirst = 0;
        for (const CueGroup& item : project.groups) {
            const auto range = project.cueRange(item);
            ASSERT_TRUE(range);
            EXPECT_GE(range->first, lastFirst);
            lastFirst = range->first;
            // Each remaining group must have existed before under the same id, since a move
            // creates none.
            const auto old = std::find_if(
                before.groups.begin(), before.groups.end(), [&](const CueGroup& g) { return g.id == item.id; });
            ASSERT_NE(old, before.groups.end());
            EXPECT_EQ(item.name, old->name);
        }
        for (const CueGroup& old : before.groups) {
            const auto members = before.members(old);
            // all_of is true for an empty range, so a group without members has to be ruled out
            // explicitly.
            const bool whole = !members.empty() && std::all_of(members.begin(), members.end(), [&](const Cue& cue) {
                return moved.contains(cue.id);
            });
            const auto now = std::find_if(
                project.groups.begin(), project.groups.end(), [&](const CueGroup& g) { return g.id == old.id; });
            const bool isTarget = joining == old.id;
            // Tests for any joining id, not just a known one. Moving a group whole keeps it only
            // when nothing is joined; with another group or the unknown id 998 as target, it falls
            // to the next branch, has no staying members and must be gone.
            if (whole && !joining) {
                ASSERT_NE(now, project.groups.end());
                EXPECT_EQ(project.members(*now), members);
            } else if (!isTarget) {
                // Only the members that stay keep the group; without any it is gone.
                std::vector<Cue> staying;
                std::copy_if(members.begin(), members.end(), std::back_inserter(staying),
                    [&](const Cue& cue) { return !moved.contains(cue.id); });
                if (staying.empty()) {
                    EXPECT_EQ(now, project.groups.end());
                } else {
                    ASSERT_NE(now, project.groups.end());
                    // Unmoved cues keep their relative order, so the first and last staying
                    // members from the old list are also the new bounds.
                    EXPECT_EQ(now->firstCueID, staying.front().id);
                    EXPECT_EQ(now->lastCueID, staying.back().id);
                }
            } else if (!block.empty()) {
                ASSERT_NE(now, project.groups.end());
                const auto range = project.cueRange(*now);
                for (const int n : block) {
                    // Checks containment instead of exact bounds, because the range may stretch
                    // over cues lying between the group and the block. This also covers a group
                    // that is moved while being its own target.
                    EXPECT_TRUE(range->contains(*project.cueIndex(uuid(n))));
                }
            }
        }
    }
}

} // namespace
} // namespace vorlane

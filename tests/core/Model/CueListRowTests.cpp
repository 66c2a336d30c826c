/*
 * Checks how a project's cues and groups become the rows of the cue list, and how selected rows
 * and drop positions map back to cues. Rows come from listRows(), cueIDs() widens a selection to
 * the cues it stands for, and dropTarget() turns a row position into the offset and group that
 * moveCues() or insertCues() take. The first tests pin single cases in tables. The last one runs
 * the whole path on random projects and checks that the groups stay valid.
 */
#include "Model/Project.h"

#include "support/EditingProjects.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace vorlane {
namespace {

using test::ids;
using test::group;
using test::uuid;
using test::withCues;

// "G50" for a header, "3" for a cue outside groups, "3|50" for a member and
// "3]50" for the last cue of group 50.
std::vector<std::string> describe(const std::vector<CueListRow>& rows)
{
    std::vector<std::string> result;
    for (const CueListRow& row : rows) {
        if (const auto* header = std::get_if<CueListRow::Group>(&row.row)) {
            result.push_back("G" + std::to_string(test::number(header->group.id)));
            continue;
        }
        // std::get throws if the row holds something other than a cue, so a further kind of row
        // would fail the test here instead of being described wrongly.
        const auto& cue = std::get<CueListRow::Cue>(row.row);
        std::string text = std::to_string(test::number(cue.cue.id));
        if (cue.bracket) {
            // The mark depends on the cue's place in the group: with group 50 over cues 2 to 4,
            // cue 3 gives "3|50" and cue 4 gives "4]50". A one-cue group has just the closing
            // form, as in "3]50".
            text += (cue.bracket->isLast() ? "]" : "|") + std::to_string(test::number(cue.bracket->groupID()));
        }
        result.push_back(text);
    }
    return result;
}

// Takes the group by value, so the flag is set on a copy and the call can be nested in a table
// entry.
CueGroup collapsed(CueGroup item)
{
    item.isCollapsed = true;
    return item;
}

TEST(CueListRowTest, RowsShowAHeaderBeforeEachGroupAndBracketsBesideItsCues)
{
    struct Case {
        const char* name;
        std::vector<CueGroup> groups;
        std::vector<std::string> rows;
    };
    // Where ranges overlap, a cue belongs to the group that comes first in the list: 50 over 1 to
    // 3 keeps cues 2 and 3, and the header of 51 moves down to cue 4, its first free cue. A range
    // counts as missing if an end names no cue (99) or if it runs backwards (4 to 3).
    const Case cases[] = {
        {"no groups", {}, {"1", "2", "3", "4", "5"}},
        {"a group", {group(50, 2, 4)}, {"1", "G50", "2|50", "3|50", "4]50", "5"}},
        {"a one-cue group", {group(50, 3, 3)}, {"1", "2", "G50", "3]50", "4", "5"}},
        {"a collapsed group", {collapsed(group(50, 2, 4))}, {"1", "G50", "5"}},
        {"groups in list order, shown in cue order", {group(51, 4, 5), group(50, 1, 2)},
            {"G50", "1|50", "2]50", "3", "G51", "4|51", "5]51"}},
        {"groups without a range get no rows", {group(50, 2, 99), group(51, 4, 3),
            CueGroup::empty(uuid(52), QStringLiteral("leer"))}, {"1", "2", "3", "4", "5"}},
        {"overlapping ranges show the earlier group", {group(50, 1, 3), group(51, 2, 5)},
            {"G50", "1|50", "2|50", "3]50", "4|51", "5]51"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cues are numbered like their ids and stand in that order, so the numbers in the
        // expected rows can be read as positions too.
        Project project = withCues({1, 2, 3, 4, 5});
        project.groups = c.groups;
        const auto rows = project.listRows();
        EXPECT_EQ(describe(rows), c.rows);
        for (const CueListRow& row : rows) {
            if (const auto* cue = std::get_if<CueListRow::Cue>(&row.row)) {
                EXPECT_EQ(cue->cue, *project.cue(row.id())); // the whole cue, as it is
            }
        }
    }
}

TEST(CueListRowTest, SelectedRowsStandForTheirCuesAndTheCuesOfTheirGroups)
{
    Project project = withCues({1, 2, 3, 4, 5});
    // No cue has the id 7 or 99, so group 51 has no range and selecting it adds nothing.
    project.groups = {collapsed(group(50, 2, 4)), group(51, 7, 99)};
    struct Case {
        const char* name;
        QSet<QUuid> selection;
        QSet<QUuid> cues;
    };
    // The result is a set: 50 brings in 2, 3 and 4, and selecting 3 as well does not count it
    // twice. Collapsing hides rows but does not take cues out of the group.
    const Case cases[] = {
        {"cues", ids({1, 5}), ids({1, 5})},
        {"a collapsed group", ids({50}), ids({2, 3, 4})},
        {"a group and one of its cues", ids({50, 3, 1}), ids({1, 2, 3, 4})},
        {"unknown ids and a group without range", ids({77, 51}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(project.cueIDs(c.selection), c.cues);
    }
}

// X (1), group G (50) over A B C (2 3 4), Y (5): rows X G A B C Y.
TEST(CueListRowTest, DropTargetsTakeTheOffsetFromBelowAndTheGroupFromAbove)
{
    const std::optional<QUuid> g = uuid(50);
    const std::optional<QUuid> none;
    struct Case {
        const char* name;
        bool isCollapsed;
        // Index of the row that the drop lands above. With the group open, 0 is above X, 5 is
        // above Y and 6, the row count, is below Y.
        std::ptrdiff_t before;
        QSet<QUuid> moving;
        CueDropTarget target;
    };
    // Position 5 lies between C and Y. The offset is Y's cue index, 4, and the row above is the
    // group's last cue. The drop stays in the group only if there are moving cues and all of them
    // are its members: {2, 3} does, while {2, 1}, {2, 77} and the empty set land outside.
    // Collapsed, the rows are X G Y, so position 2 is above Y and gives offset 4 outside the
    // group, even for its own cue 2.
    const Case cases[] = {
        {"before the first row", false, 0, {}, {0, none}},
        {"before the header: after X, outside", false, 1, ids({5}), {1, none}},
        {"below the header: the start of the group", false, 2, {}, {1, g}},
        {"between two cues of the group", false, 3, ids({1}), {2, g}},
        {"below the last cue, moving the group's own cues", false, 5, ids({2, 3}), {4, g}},
        {"below the last cue, moving a foreign cue too", false, 5, ids({2, 1}), {4, none}},
        {"below the last cue, moving an unknown id", false, 5, ids({2, 77}), {4, none}},
        {"below the last cue, inserting media", false, 5, {}, {4, none}},
        {"at the row count", false, 6, ids({2}), {5, none}},
        {"past the row count", false, 9, {}, {5, none}},
        {"collapsed: before the header", true, 1, {}, {1, none}},
        {"collapsed: below the header lands after the group", true, 2, ids({2}), {4, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project project = withCues({1, 2, 3, 4, 5});
        project.groups = {group(50, 2, 4)};
        project.groups[0].isCollapsed = c.isCollapsed;
        EXPECT_EQ(project.dropTarget(project.listRows(), c.before, c.moving), c.target);
    }
}

TEST(CueListRowTest, DropsAtBothEndsOfTheListAndOnStaleRows)
{
    Project project = withCues({1, 2, 3});
    project.groups = {group(50, 2, 3)};
    const auto rows = project.listRows(); // 1 G50 2 3
    // Position 4 is the row count, so there is no row below and the offset is the cue count, 3.
    // Cue 3 is a member and stays in the group, whereas an insertion with nothing moving ends up
    // outside.
    EXPECT_EQ(project.dropTarget(rows, 4, ids({3})), (CueDropTarget{3, uuid(50)}));
    EXPECT_EQ(project.dropTarget(rows, 4, {}), (CueDropTarget{3, std::nullopt}));

    // A group heading the list: a drop before its header lands before its
    // first cue and outside it, as there is no row above.
    Project leading = withCues({1, 2, 3});
    leading.groups = {group(50, 1, 2)};
    EXPECT_EQ(leading.dropTarget(leading.listRows(), 0, ids({3})), (CueDropTarget{0, std::nullopt}));
    // A negative position counts as the end of the list, not as its start: the offset is 3.
    EXPECT_EQ(leading.dropTarget(leading.listRows(), -1, ids({3})), (CueDropTarget{3, std::nullopt}));

    // Rows drawn before the group's cues were deleted: offsets fall to the end.
    project.removeCues(ids({2, 3}));
    // Only cue 1 is left, so the cues of the old rows below the drop are no longer found and the
    // offset becomes the cue count, 1. At position 2 the row above is still the old header, so the
    // target names group 50 although its cues are gone.
    EXPECT_EQ(project.dropTarget(rows, 1, {}), (CueDropTarget{1, std::nullopt}));
    EXPECT_EQ(project.dropTarget(rows, 2, {}), (CueDropTarget{1, uuid(50)}));
}

// Whatever rows are dragged wherever, or media dropped anywhere, the groups
// stay valid and never overlap, because the drop target only joins a group
// where the cues land inside or beside it.
TEST(CueListRowTest, MovesAndInsertionsThroughDropTargetsKeepTheGroupsApart)
{
    // The fixed seed makes a failing round repeatable with the same standard library. The
    // distribution and the shuffle may give other rounds with a different one.
    std::mt19937 random(77);
    // Returns 0 to n - 1. n must be at least 1, or the bounds of the distribution would be
    // reversed.
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (int round = 0; round < 3000; ++round) {
        const int count = 1 + below(10);
        std::vector<int> cueNumbers;
        for (int n = 1; n <= count; ++n) {
            cueNumbers.push_back(n);
        }
        Project project = withCues(cueNumbers);
        // The medium that the insertion branch places by its id, 900, which differs from the cue
        // ids 1 to 10 and the group ids from 100 up.
        project.media = {test::medium(900, Medium::Kind::image)};
        // Cuts the cues into spans of one to four, and about half of them become groups. The next
        // span starts after the end of the last, so the groups are apart to begin with. From start
        // 3 with a draw of 3, the end is 6 and the next start is 7 or 8.
        for (int start = 1, groupID = 100; start <= count;) {
            const int end = std::min(count, start + below(4));
            if (below(2) == 0) {
                project.groups.push_back(group(groupID++, start, end));
                project.groups.back().isCollapsed = below(3) == 0;
            }
            start = end + 1 + below(2);
        }
        // The order of the group list need not follow the order of the cues, so it is mixed here.
        std::shuffle(project.groups.begin(), project.groups.end(), random);
        SCOPED_TRACE(testing::Message() << "round " << round);

        const auto rows = project.listRows();
        QSet<QUuid> selection;
        for (const CueListRow& row : rows) {
            if (below(3) == 0) {
                // Headers can be picked as well as cues; cueIDs() later replaces a header by the
                // cues of its group.
                selection.insert(row.id());
            }
        }
        // One more than the row count, so that a drop below the last row is drawn too.
        const auto before = static_cast<std::ptrdiff_t>(below(static_cast<int>(rows.size()) + 1));
        if (below(4) == 0) {
            // Inserted media are no members of a group, which is why nothing is passed as moving.
            const CueDropTarget target = project.dropTarget(rows, before, {});
            project.insertCues({uuid(900)}, target.offset, target.groupID);
        } else {
            const QSet<QUuid> moving = project.cueIDs(selection);
            const CueDropTarget target = project.dropTarget(rows, before, moving);
            project.moveCues(moving, target.offset, target.groupID);
        }
        EXPECT_TRUE(project.validationIssues().empty());
        for (const CueGroup& item : project.groups) {
            // Each group must still resolve to a range of cues after the edit.
            EXPECT_TRUE(project.cueRange(item));
        }
    }
}

} // namespace
} // namespace vorlane

/*
 * Checks the order in which a group plays its cues for one pass. GroupOrder::pass() takes the ids,
 * an optional cue to begin with, the cue that ended the previous pass and a shuffle function.
 * Passing in fixed functions instead of a random one makes the shuffled orders predictable;
 * GroupOrder::random() is tested on its own.
 */
#include "Playback/GroupOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace vorlane {
namespace {

using Ids = std::vector<QUuid>;

QUuid cue(int n)
{
    return QUuid(static_cast<uint>(n), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

Ids cues(std::initializer_list<int> numbers)
{
    Ids ids;
    for (int n : numbers) {
        ids.push_back(cue(n));
    }
    return ids;
}

// A shuffle that leaves the list as it is, used where the previous last cue has to end up at the
// front.
Ids identity(Ids ids)
{
    return ids;
}

Ids backwards(Ids ids)
{
    std::reverse(ids.begin(), ids.end());
    return ids;
}

TEST(GroupOrderTest, PassOrders)
{
    struct Case {
        const char* name;
        Ids ids;
        bool isShuffled;
        std::optional<int> first;
        std::optional<int> previousLast;
        GroupOrder::Shuffle shuffle;
        Ids expected;
    };
    // When a shuffled pass would open with the cue that ended the last one, front and back are
    // swapped: 1, 2, 3 after a 1 becomes 3, 2, 1. With a valid first cue the rest alone is
    // shuffled: starting at 3, the rest 1, 2, 4, 5 reversed gives 3, 5, 4, 2, 1.
    const Case cases[] = {
        {"list order", cues({1, 2, 3, 4, 5}), false, {}, {}, backwards, cues({1, 2, 3, 4, 5})},
        {"list order ignores the previous last cue", cues({1, 2, 3}), false, {}, 1, backwards, cues({1, 2, 3})},
        {"started at the third cue plays to the end without wrapping", cues({1, 2, 3, 4, 5}), false, 3, {}, backwards,
            cues({3, 4, 5})},
        {"started at the last cue", cues({1, 2, 3}), false, 3, {}, identity, cues({3})},
        {"shuffled", cues({1, 2, 3, 4}), true, {}, {}, backwards, cues({4, 3, 2, 1})},
        {"shuffled, the first cue leads and the rest is shuffled", cues({1, 2, 3, 4, 5}), true, 3, {}, backwards,
            cues({3, 5, 4, 2, 1})},
        {"shuffled, a first cue wins over the previous last one", cues({1, 2, 3}), true, 2, 2, identity,
            cues({2, 1, 3})},
        {"shuffled, the previous last cue is moved away from the front", cues({1, 2, 3}), true, {}, 1, identity,
            cues({3, 2, 1})},
        {"shuffled pair whose shuffle repeats the previous last cue", cues({1, 2}), true, {}, 2, backwards,
            cues({1, 2})},
        {"shuffled, previous last cue elsewhere stays", cues({1, 2, 3}), true, {}, 2, identity, cues({1, 2, 3})},
        {"a single shuffled cue repeats itself", cues({1}), true, {}, 1, identity, cues({1})},
        {"empty group", Ids{}, true, {}, 1, identity, Ids{}},
        {"unshuffled start cue outside the group is ignored", cues({1, 2, 3}), false, 9, {}, identity,
            cues({1, 2, 3})},
        {"shuffled start cue outside the group is ignored", cues({1, 2, 3}), true, 9, 1, identity, cues({3, 2, 1})},
        {"no shuffle function keeps the list order", cues({1, 2, 3}), true, {}, {}, nullptr, cues({1, 2, 3})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QUuid> first = c.first ? std::optional(cue(*c.first)) : std::nullopt;
        const std::optional<QUuid> previousLast = c.previousLast ? std::optional(cue(*c.previousLast)) : std::nullopt;
        EXPECT_EQ(GroupOrder::pass(c.ids, c.isShuffled, first, previousLast, c.shuffle), c.expected);
    }
}

TEST(GroupOrderTest, ShuffleIsCalledOnceWithTheCuesThatFollowTheFirst)
{
    std::vector<Ids> calls;
    // Keeps each list it is given, so both the number of calls and their arguments can be
    // compared.
    const GroupOrder::Shuffle recording = [&calls](Ids ids) {
        calls.push_back(ids);
        return ids;
    };
    // A duplicate of the first cue is dropped from the shuffled rest, not played twice.
    GroupOrder::pass(cues({1, 2, 1, 3}), true, cue(1), std::nullopt, recording);
    GroupOrder::pass(cues({1, 2, 3}), true, std::nullopt, cue(3), recording);
    GroupOrder::pass(cues({1, 2, 3}), false, cue(2), cue(3), recording);

    // The first pass hands over 2 and 3 only, the second the full list because no first cue is
    // given, and the third, unshuffled, does not call the function.
    EXPECT_EQ(calls, (std::vector<Ids>{cues({2, 3}), cues({1, 2, 3})}));
}

TEST(GroupOrderTest, RandomIsAPermutationAndReachesEveryOrder)
{
    const Ids ids = cues({1, 2, 3});
    std::map<Ids, int> seen;
    for (int i = 0; i < 600; ++i) {
        const Ids order = GroupOrder::random(ids);
        // Stops the test at the first draw that loses or repeats a cue.
        ASSERT_TRUE(std::is_permutation(order.begin(), order.end(), ids.begin(), ids.end()));
        ++seen[order];
    }
    // Each of the six orders has a chance of 1/6 per draw; missing one in 600 draws is beyond chance.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(GroupOrder::random({}).empty());
}

} // namespace
} // namespace vorlane

/*
 * Checks the drop rule of moveElements on a four-letter list, then on elements that cannot be
 * copied. The offsets and the destination both count positions in the list before the move, and
 * the lifted elements keep their order.
 */
#include "Foundation/MoveElements.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vorlane {
namespace {

TEST(MoveElementsTest, MovesLikeAListDrop)
{
    struct Case {
        std::set<std::size_t> offsets;
        std::size_t destination;
        std::string result;
    };
    // The destination is a gap in the old list: moving offset 0 to 3 puts a in front of d, giving
    // bcad. Gaps 2 and 3 both border element 2, so either leaves it in place.
    const Case cases[] = {
        {{0}, 3, "bcad"},
        {{1, 3}, 0, "bdac"},
        {{0, 1}, 4, "cdab"},
        {{2}, 2, "abcd"},
        {{2}, 3, "abcd"},
        {{3}, 0, "dabc"},
        {{0, 2}, 2, "bacd"},
        {{}, 1, "abcd"},
        {{0, 1, 2, 3}, 2, "abcd"},
        // Input a caller should never give still leaves every element in place once.
        {{1, 9}, 0, "bacd"},
        {{0}, 99, "bcda"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "to " << c.destination << ": " << c.result);
        std::vector<char> list{'a', 'b', 'c', 'd'};
        moveElements(list, c.offsets, c.destination);
        EXPECT_EQ(std::string(list.begin(), list.end()), c.result);
    }
}

TEST(MoveElementsTest, WorksForElementsThatCanOnlyBeMoved)
{
    std::vector<std::unique_ptr<int>> list;
    for (int i = 0; i < 3; ++i) {
        list.push_back(std::make_unique<int>(i));
    }
    moveElements(list, {2}, 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(*list[0], 2);
    EXPECT_EQ(*list[1], 0);
    EXPECT_EQ(*list[2], 1);
}

} // namespace
} // namespace vorlane

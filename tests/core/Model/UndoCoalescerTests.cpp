/*
 * Checks when a run of project changes shares one undo step. A change merges if its kind allows
 * it, its kind and scope equal those of the change before, and at most 1 s has passed; otherwise
 * it opens a step. The coalescer remembers the latest change in last, so the answers depend on the
 * order of the calls.
 */
#include "Model/UndoCoalescer.h"

#include "support/EditingProjects.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::uuid;
using Kind = ProjectChange::Kind;

ProjectChange edit(Kind kind, QSet<QUuid> scope = {})
{
    return ProjectChange{kind, std::move(scope)};
}

TEST(UndoCoalescerTest, QuickEditsOfOneKindOnTheSameItemsShareAStep)
{
    const QSet<QUuid> a{uuid(1)};
    const QSet<QUuid> b{uuid(2)};
    const QSet<QUuid> both{uuid(1), uuid(2)};
    struct Step {
        ProjectChange change;
        Instant at;
        bool startsNew;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Each edit is measured from the one before it, not from the start of its run: 1.8 and 2.7
    // still merge although the step began at 0, while 3.8 comes 1.1 s after 2.7 and opens a new
    // one.
    const Case cases[] = {
        {"a run merges as long as each edit follows within the window",
            {{edit(Kind::editCues, a), 0.0, true}, {edit(Kind::editCues, a), 0.9, false},
                {edit(Kind::editCues, a), 1.8, false}, {edit(Kind::editCues, a), 2.7, false},
                {edit(Kind::editCues, a), 3.8, true}}},
        {"exactly the window still merges",
            {{edit(Kind::editCues, a), 10.0, true}, {edit(Kind::editCues, a), 11.0, false}}},
        {"a clock set back merges",
            {{edit(Kind::editGroups, a), 50.0, true}, {edit(Kind::editGroups, a), 20.0, false}}},
        {"other items", {{edit(Kind::editCues, a), 0.0, true}, {edit(Kind::editCues, b), 0.5, true}}},
        {"the same selection",
            {{edit(Kind::editCues, both), 0.0, true}, {edit(Kind::editCues, both), 0.5, false}}},
        {"another kind on the same items",
            {{edit(Kind::editCues, a), 0.0, true}, {edit(Kind::editMedia, a), 0.1, true}}},
        {"outputs merge whichever output changed",
            {{edit(Kind::editOutputs), 0.0, true}, {edit(Kind::editOutputs), 0.4, false}}},
        {"kinds that never merge", {{edit(Kind::moveCues), 0.0, true}, {edit(Kind::moveCues), 0.0, true}}},
        {"an edit after one that never merges",
            {{edit(Kind::addCues), 0.0, true}, {edit(Kind::editCues, a), 0.1, true},
                {edit(Kind::editCues, a), 0.2, false}}},
        {"a change that opens no step still moves the last one on",
            {{edit(Kind::editCues, a), 0.0, true}, {edit(Kind::formGroup), 0.5, true},
                {edit(Kind::editCues, a), 0.6, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh coalescer per case keeps the last change of one case from merging with the first
        // of the next.
        UndoCoalescer coalescer;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(coalescer.startsNewStep(c.steps[i].change, c.steps[i].at), c.steps[i].startsNew);
            // The change and its time are stored whatever the answer was, which is why formGroup
            // at 0.5 keeps the edit at 0.6 from joining the one at 0.0.
            EXPECT_EQ(coalescer.last, (UndoCoalescer::Entry{c.steps[i].change, c.steps[i].at}));
        }
    }
}

TEST(UndoCoalescerTest, AfterAResetTheNextChangeOpensAStep)
{
    UndoCoalescer coalescer;
    const ProjectChange change = edit(Kind::editCues, {uuid(1)});
    EXPECT_TRUE(coalescer.startsNewStep(change, 0.0));
    coalescer.reset();
    EXPECT_EQ(coalescer.last, std::nullopt);
    // Coming 0.1 s after the same change, this would merge had the reset not emptied last.
    EXPECT_TRUE(coalescer.startsNewStep(change, 0.1));
    EXPECT_FALSE(coalescer.startsNewStep(change, 0.2));
}

} // namespace
} // namespace vorlane

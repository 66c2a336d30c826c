/*
 * Edits a four-cue project and checks how its undo stack groups, limits, replays or ignores those
 * edits. The edit helper first advances a hand-driven clock, then changes a copy of the project
 * and hands the copy back through setProject(). Whether two edits share a step therefore depends
 * on the seconds the test names and on what the edits touch. The results are read from the stack's
 * count and texts, and by comparing whole projects before and after undo and redo.
 */
#include "Features/Undo/ProjectUndo.h"

#include "App/DocumentController.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace vorlane {
namespace {

using test::uuid;

// An edit that names a cue.
std::function<void(Project&)> renameCue(int cue, const char* name)
{
    // The name is captured as a bare pointer, so the text must outlive the returned function. The
    // string literals passed in these tests do.
    return [cue, name](Project& changed) {
        for (Cue& each : changed.cues) {
            if (each.id == uuid(cue)) {
                each.name = QString::fromUtf8(name);
            }
        }
    };
}

// An open project of cues 1 … 4 whose edits the test times by hand.
struct EditedProject {
    EditedProject() : project(document(), std::nullopt, QStringLiteral("Unbenannt"), clock) {}

    static ProjectDocument document()
    {
        ProjectDocument document;
        document.project = test::withCues({1, 2, 3, 4});
        return document;
    }

    // One edit through the document, `seconds` after the one before.
    void edit(double seconds, const std::function<void(Project&)>& change)
    {
        // The clock moves before the change is handed over, so the edit happens at the new time.
        // With 0 it falls at the same instant as the edit before.
        clock.advance(seconds);
        Project changed = project.project();
        change(changed);
        project.setProject(std::move(changed));
    }

    QUndoStack& stack() { return project.undo().stack(); }

    // Must stay above project: members are built in the order they are declared, and the project's
    // constructor is given this clock.
    test::ManualClock clock;
    OpenProject project;
};

class ProjectUndoTest : public ::testing::Test, protected EditedProject {};

TEST_F(ProjectUndoTest, QuickEditsOfOneCueBecomeOneStepThatRestoresTheFirstBefore)
{
    const Project before = project.project();
    QSignalSpy changes(&project, &OpenProject::projectChanged);
    // The five edits span 1.6 s from first to last and still share one step, so the one-second
    // window runs from the latest edit, not from the first.
    for (const char* typed : {"I", "In", "Int", "Intr", "Intro"}) {
        edit(0.4, renameCue(2, typed));
    }
    // Recording applies nothing again: one change per edit.
    EXPECT_EQ(changes.count(), 5);
    ASSERT_EQ(stack().count(), 1);
    EXPECT_EQ(stack().undoText(), QStringLiteral("Cue bearbeiten"));

    stack().undo();
    EXPECT_TRUE(project.project() == before);
    EXPECT_EQ(stack().redoText(), QStringLiteral("Cue bearbeiten"));
    stack().redo();
    EXPECT_EQ(project.project().cue(uuid(2))->name, QStringLiteral("Intro"));
    // Five edits, one undo and one redo, each reporting a single change.
    EXPECT_EQ(changes.count(), 7);
    // Undoing and redoing recorded nothing of their own.
    EXPECT_EQ(stack().count(), 1);
}

TEST(ProjectUndoCasesTest, WhatOpensANewStep)
{
    struct Case {
        const char* name;
        std::function<void(EditedProject&)> edits;
        // The stack's count after the edits. Steps that were undone but can still be redone count
        // too.
        int steps;
    };
    const Case cases[] = {
        {"the same cue within a second", [](EditedProject& t) {
             t.edit(0, renameCue(1, "A"));
             // Exactly 1.0 s still merges, while the 1.01 s of the next case does not: the limit
             // itself belongs to the window.
             t.edit(1.0, renameCue(1, "AB"));
         }, 1},
        {"the same cue after more than a second", [](EditedProject& t) {
             t.edit(0, renameCue(1, "A"));
             t.edit(1.01, renameCue(1, "AB"));
         }, 2},
        {"another cue at once", [](EditedProject& t) {
             t.edit(0, renameCue(1, "A"));
             t.edit(0.1, renameCue(2, "B"));
         }, 2},
        {"another kind of change on the same cue", [](EditedProject& t) {
             t.edit(0, renameCue(1, "A"));
             t.edit(0.1, [](Project& p) { p.removeCues({uuid(1)}); });
         }, 2},
        {"additions, each time", [](EditedProject& t) {
             t.edit(0, [](Project& p) { p.cues.push_back(test::cue(5)); });
             t.edit(0.1, [](Project& p) { p.cues.push_back(test::cue(6)); });
         }, 2},
        {"forming two groups", [](EditedProject& t) {
             t.edit(0, [](Project& p) { p.formGroup({uuid(1), uuid(2)}); });
             t.edit(0.1, [](Project& p) { p.formGroup({uuid(3), uuid(4)}); });
         }, 2},
        {"the same cue right after an undo", [](EditedProject& t) {
             t.edit(0, renameCue(1, "A"));
             t.edit(0.1, renameCue(2, "B"));
             t.stack().undo();
             // The undo leaves the rename to "A" on top, only 0.2 s old and of the same cue.
             // Pushing drops the undone "B" step, so a merge would leave one step; two show that
             // the new rename stands on its own.
             t.edit(0.1, renameCue(1, "AB"));
         }, 2},
        {"a change of nothing but the schema version", [](EditedProject& t) {
             t.edit(0, [](Project& p) { p.schemaVersion = 2; });
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedProject fresh;
        c.edits(fresh);
        EXPECT_EQ(fresh.stack().count(), c.steps);
    }
}

TEST_F(ProjectUndoTest, UndoingEverythingAndRedoingItGivesTheSameProjects)
{
    // Holds the starting project and then the project after each step, so there is one state more
    // than there are steps.
    std::vector<Project> states{project.project()};
    edit(0, [](Project& p) { p.cues.push_back(test::cue(5)); });
    states.push_back(project.project());
    edit(2, [](Project& p) { p.formGroup({uuid(2), uuid(3)}); });
    states.push_back(project.project());
    edit(2, renameCue(5, "Abspann"));
    // Merges with the rename 0.2 s earlier, so one state is stored for the two edits. Storing one
    // after each would put the states out of line with the steps.
    edit(0.2, renameCue(5, "Abspann 2"));
    states.push_back(project.project());
    edit(2, [](Project& p) { p.removeCues({uuid(1)}); });
    states.push_back(project.project());
    ASSERT_EQ(stack().count(), 4);

    // With five states i runs from 4 down to 1, and the undo made at i must land on state i - 1.
    for (size_t i = states.size() - 1; i > 0; --i) {
        stack().undo();
        SCOPED_TRACE(i);
        EXPECT_TRUE(project.project() == states[i - 1]);
    }
    EXPECT_FALSE(stack().canUndo());
    for (size_t i = 1; i < states.size(); ++i) {
        stack().redo();
        SCOPED_TRACE(i);
        EXPECT_TRUE(project.project() == states[i]);
    }
    EXPECT_FALSE(stack().canRedo());
    EXPECT_TRUE(project.isModified());
}

TEST_F(ProjectUndoTest, TheFiftyFirstStepDropsTheOldest)
{
    // With a limit of 50 this adds 51 cues, numbered 5 to 55. Additions never merge, so they need
    // no time between them.
    for (int n = 5; n < 5 + ProjectUndo::limit + 1; ++n) {
        edit(0, [n](Project& p) { p.cues.push_back(test::cue(n)); });
    }
    EXPECT_EQ(stack().count(), 50);
    while (stack().canUndo()) {
        stack().undo();
    }
    // The first addition can no longer be undone.
    EXPECT_EQ(test::cueOrder(project.project()), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(ProjectUndoTest, SchemaOnlyChangesAreStoredButNotRecorded)
{
    edit(0, renameCue(1, "A"));
    edit(0.1, [](Project& p) { p.schemaVersion = 3; });
    EXPECT_EQ(project.project().schemaVersion, 3);
    EXPECT_EQ(stack().count(), 1);
    // The version change sits between the rename and its merge partner: they
    // still share a step.
    edit(0.1, renameCue(1, "AB"));
    // The second rename comes 0.2 s after the first, within the window, and the version change in
    // between has not ended the step.
    EXPECT_EQ(stack().count(), 1);
}

} // namespace
} // namespace vorlane

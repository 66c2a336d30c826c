/*
 * Checks the undo and redo menu items of an application with several document windows. A lookup
 * function maps the followed window to its project's undo stack or to null, and the state derives
 * titles and availability from that stack. Undo through the state must reach only the followed
 * project. The last test puts menu actions on top of the state and lets a setting switch them off.
 */
#include "Features/Undo/UndoMenuState.h"

#include "App/DocumentController.h"
#include "Features/Undo/UndoCommands.h"
#include "System/SettingsStore.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>

namespace vorlane {
namespace {

using test::uuid;

// Two document windows with a project each, and a help window without one.
class UndoMenuStateTest : public ::testing::Test {
protected:
    // Runs after the members below are built, so both projects exist. Each gets one edit of a
    // different kind, which gives each stack one step with a text of its own.
    UndoMenuStateTest()
    {
        // A renamed cue in the first, an added cue in the second.
        Project renamed = first.project();
        renamed.cues.front().name = QStringLiteral("Begrüßung");
        first.setProject(renamed);
        Project added = second.project();
        added.cues.push_back(test::cue(9));
        second.setProject(added);
    }

    static ProjectDocument document()
    {
        ProjectDocument document;
        document.project = test::withCues({1, 2});
        return document;
    }

    // Declared before the two projects because both are constructed with it.
    test::ManualClock clock;
    OpenProject first{document(), std::nullopt, QStringLiteral("Eins"), clock};
    OpenProject second{document(), std::nullopt, QStringLiteral("Zwei"), clock};
    QWidget firstWindow;
    QWidget secondWindow;
    QWidget helpWindow;
    // Declared last and so destroyed first, while the projects and windows its lookup refers to
    // still exist. The help window and a null window both end at the null stack.
    UndoMenuState state{[this](const QWidget* window) -> QUndoStack* {
        if (window == &firstWindow) {
            return &first.undo().stack();
        }
        if (window == &secondWindow) {
            return &second.undo().stack();
        }
        return nullptr;
    }};
};

TEST_F(UndoMenuStateTest, TitlesFollowTheActiveWindowsProject)
{
    // No window has been followed yet, so the titles carry no step text.
    EXPECT_EQ(state.undoTitle(), QStringLiteral("Widerrufen"));
    EXPECT_EQ(state.redoTitle(), QStringLiteral("Wiederholen"));
    EXPECT_FALSE(state.canUndo());

    state.follow(&firstWindow);
    EXPECT_TRUE(state.canUndo());
    EXPECT_FALSE(state.canRedo());
    EXPECT_EQ(state.undoTitle(), QStringLiteral("Cue bearbeiten widerrufen"));

    state.follow(&secondWindow);
    EXPECT_EQ(state.undoTitle(), QStringLiteral("Cues hinzufügen widerrufen"));
    // Attached after the switch to the second window, so it counts only what the undo below
    // causes.
    QSignalSpy redoTitles(&state, &UndoMenuState::redoTitleChanged);
    state.undo();
    // Two cues at the start, three after the constructor's addition, two again after the undo.
    EXPECT_EQ(second.project().cues.size(), 2u);
    EXPECT_EQ(first.project().cues.front().name, QStringLiteral("Begrüßung"));
    EXPECT_FALSE(state.canUndo());
    EXPECT_TRUE(state.canRedo());
    EXPECT_EQ(state.undoTitle(), QStringLiteral("Widerrufen"));
    EXPECT_EQ(state.redoTitle(), QStringLiteral("Cues hinzufügen wiederholen"));
    EXPECT_EQ(redoTitles.count(), 1);
}

TEST_F(UndoMenuStateTest, AWindowWithoutAProjectTurnsBothOff)
{
    state.follow(&firstWindow);
    ASSERT_TRUE(state.canUndo());
    // The casts give both entries one type; a QWidget pointer and a bare nullptr would not form a
    // common list.
    for (const QWidget* window : {static_cast<const QWidget*>(&helpWindow), static_cast<const QWidget*>(nullptr)}) {
        // Goes back to a window with an undoable step in each round. Without it the second round
        // would start switched off already and prove nothing.
        state.follow(&firstWindow);
        state.follow(window);
        EXPECT_FALSE(state.canUndo());
        EXPECT_FALSE(state.canRedo());
        EXPECT_EQ(state.undoTitle(), QStringLiteral("Widerrufen"));
        // Strg+Z there changes no project the operator cannot see.
        state.undo();
        EXPECT_EQ(first.project().cues.front().name, QStringLiteral("Begrüßung"));
    }
}

TEST_F(UndoMenuStateTest, AClosedProjectLeavesNothingToUndo)
{
    // Held by pointer so that it can be destroyed while the menu state that follows it lives on.
    auto third = std::make_unique<OpenProject>(document(), std::nullopt, QStringLiteral("Drei"), clock);
    Project changed = third->project();
    changed.removeCues({uuid(1)});
    third->setProject(changed);
    QWidget thirdWindow;
    // Ignores the window and dereferences third, so follow() must not be called once third has
    // been reset.
    UndoMenuState own([&](const QWidget*) { return &third->undo().stack(); });
    own.follow(&thirdWindow);
    ASSERT_EQ(own.undoTitle(), QStringLiteral("Cues löschen widerrufen"));
    third.reset();
    // Nobody called follow() again: the state has to notice by itself that the stack is gone.
    EXPECT_EQ(own.activeStack(), nullptr);
    EXPECT_FALSE(own.canUndo());
    EXPECT_EQ(own.undoTitle(), QStringLiteral("Widerrufen"));
}

TEST_F(UndoMenuStateTest, TradeFairModeTurnsBothItemsOffAndTheirKeysDoNothing)
{
    QTemporaryDir folder;
    QSettingsStore settings(folder.filePath(QStringLiteral("Vorlane.conf")));
    UndoCommands commands(state, settings);
    state.follow(&secondWindow);
    EXPECT_TRUE(commands.undoAction()->isEnabled());
    EXPECT_FALSE(commands.redoAction()->isEnabled());
    EXPECT_EQ(commands.undoAction()->text(), QStringLiteral("Cues hinzufügen widerrufen"));
    EXPECT_EQ(commands.undoAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(commands.redoAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));

    // Switched on while the items still look enabled: the key does nothing.
    settings.setValue(QStringLiteral("isTradeShowMode"), true);
    // QAction::trigger() does nothing on a disabled action, so a refresh() before this line would
    // leave the command's own look at the setting untested.
    commands.undoAction()->trigger();
    EXPECT_EQ(second.project().cues.size(), 3u);
    // Both items are off by now without a call to refresh() from the test.
    EXPECT_FALSE(commands.undoAction()->isEnabled());
    EXPECT_FALSE(commands.redoAction()->isEnabled());

    settings.setValue(QStringLiteral("isTradeShowMode"), false);
    // Brings the items back in line with the setting before their state is read.
    commands.refresh();
    EXPECT_TRUE(commands.undoAction()->isEnabled());
    commands.undoAction()->trigger();
    EXPECT_EQ(second.project().cues.size(), 2u);
    EXPECT_TRUE(commands.redoAction()->isEnabled());
    EXPECT_EQ(commands.redoAction()->text(), QStringLiteral("Cues hinzufügen wiederholen"));
}

} // namespace
} // namespace vorlane

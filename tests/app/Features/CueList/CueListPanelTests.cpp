/*
 * Drives the cue list panel through a real control window and engine, then checks the project, the
 * engine and the panel's rows. open() builds a document with imported files and a window on it;
 * the tests go on with the panel's methods, its actions or simulated mouse and keys. Some add a
 * second window on the same engine and settings, because windows take the one engine from each
 * other and share the choice of columns. Rows are read back as entries, so their status is checked
 * as data and not as pixels.
 */
#include "Features/CueList/CueListPanel.h"

#include "App/DocumentController.h"
#include "Features/Control/ControlWindow.h"
#include "Features/CueList/CueListDropData.h"
#include "Features/CueList/CueListTransport.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "Features/CueList/CueRowPainter.h"
#include "UI/HorizontalOverflow.h"
#include "UI/ImportErrorAlert.h"
#include "UI/OverflowToolBar.h"
#include "UI/PanelHeader.h"
#include "UI/ReorderableList.h"
#include "Foundation/Uuid.h"
#include "support/EditingProjects.h"
#include "support/FakeWebArchiveUnpacker.h"
#include "support/FileTree.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"
#include "support/Utf8.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace vorlane {
namespace {

using test::u;
using test::uuid;

// Media 101 … 104 (images), cues 1 … 5 showing them in turn (cue 5 shows 101
// again), group 20 over cues 2 … 3, one output.
Project cueListPanelShow()
{
    Project project;
    for (int n = 101; n <= 104; ++n) {
        project.media.push_back(test::medium(n, Medium::Kind::image));
    }
    for (int n = 1; n <= 5; ++n) {
        Cue cue = test::cue(n, n == 5 ? 101 : 100 + n);
        // A new Project already comes with an output; without one, front() would have nothing to
        // refer to.
        cue.outputID = project.outputs.front().id;
        project.cues.push_back(cue);
    }
    project.groups.push_back(test::group(20, 2, 3));
    return project;
}

// Another window's list: cues 7 and 8 without media that wait 5 s, so that a
// started one stays running.
Project cueListPanelOtherShow()
{
    Project project = test::withCues({7, 8});
    for (Cue& cue : project.cues) {
        cue.wait = 5.0;
    }
    return project;
}

// open() builds document and window, not the constructor, so that a test can choose its project
// and start afresh in a loop. Until then both are null, and the helpers that read the panel or the
// project must not be called. Engine, scheduler and settings outlast each open().
class CueListPanelTest : public ::testing::Test {
protected:
    // The media's files are made and taken into the package, so that the
    // engine can play them.
    std::unique_ptr<OpenProject> makeProject(const Project& project)
    {
        ProjectDocument document;
        QStringList files;
        for (const Medium& medium : project.media) {
            // The id keeps the names apart, and the ending tells the import which kind of file it
            // gets, as the content is the same for all.
            const QString name = uuidText(medium.id) + (medium.kind == Medium::Kind::audio ? u(".wav") : u(".png"));
            files.append(folder.filePath(name));
            test::writeFile(files.back(), "x");
        }
        const auto imported = document.importMedia(files, 0, unpacker);
        // A failed file would leave fewer results than media, and the loop below would hand names
        // to the wrong ones.
        EXPECT_TRUE(imported.failures.empty());
        // The test's project goes in after the import and then takes over the stored file names by
        // index, so the ids its cues refer to stay as they were.
        document.project = project;
        for (std::size_t i = 0; i < imported.media.size(); ++i) {
            document.project.media[i].fileName = imported.media[i].fileName;
        }
        return std::make_unique<OpenProject>(std::move(document), std::nullopt, u("Unbenannt"), scheduler);
    }

    void open(const Project& project = cueListPanelShow())
    {
        // The old window works on the old document, so it has to go before that is replaced.
        window.reset();
        document = makeProject(project);
        window = std::make_unique<ControlWindow>(*document, engine, settings);
    }

    CueListPanel& panel() const { return *window->cueList(); }
    const Project& project() const { return document->project(); }
    // Null when the id has no cue row, for example for a group's header. The tests ask anew after
    // each change instead of keeping the pointer.
    const CueRowModel* row(int n) const { return cueRowOf(panel().rows()->entry(uuid(n))); }
    // None stands for two cases, no such row and a row without status. Tests that need to tell
    // them apart look at row() as well.
    std::optional<CueStatus> status(int n) const { return row(n) ? row(n)->status : std::nullopt; }
    std::optional<CueStatus> headerStatus(int n) const
    {
        const CueGroupHeaderEntry* header = groupHeaderOf(panel().rows()->entry(uuid(n)));
        return header ? header->values.status : std::nullopt;
    }
    std::vector<int> order() const { return test::cueOrder(project()); }
    // Makes the file as a side effect. A path to a file that must not exist comes from
    // folder.filePath() directly.
    QString file(const char* name) const
    {
        test::writeFile(folder.filePath(u(name)), "x");
        return folder.filePath(u(name));
    }
    // Fills a menu that is never opened, so nothing waits for input. Separators are left out, and
    // enabledOnly also drops the greyed entries. The texts are as stored, with a doubled "&&"
    // where there is one.
    QStringList menuEntries(const QSet<QUuid>& ids, bool enabledOnly = false)
    {
        QMenu menu;
        panel().fillMenu(menu, ids);
        QStringList entries;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator() && (!enabledOnly || action->isEnabled())) {
                entries.append(action->text());
            }
        }
        return entries;
    }

    // Shows the window at the size an operator first sees it with.
    void showAt(const QSize& size)
    {
        window->resize(size);
        window->setVisible(true); // show() names the window's compiled show
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // A minimum size or the window system could have led to another size, and the layout
        // checks would then be about the wrong one. A failed ASSERT leaves only this helper, not
        // the calling test.
        ASSERT_EQ(window->size(), size);
    }

    // In the coordinates of the list's viewport, which is also where the clicks are sent. Cues and
    // group headers are both rows, so either id works.
    QRect rowRect(const QUuid& id) const
    {
        const qsizetype index = panel().list()->items().indexOf(id);
        return panel().list()->visualRect(panel().list()->model()->index(int(index), 0));
    }

    void clickRow(int n, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect rect = rowRect(uuid(n));
        // On the status, where a click selects and opens no editor.
        const QPoint at = CueRowPainter::cellRect(panel().rows()->layout(), CueColumn::status, rect).center();
        QTest::mouseClick(panel().list()->viewport(), Qt::LeftButton, modifiers, at);
        // Handles what the click has posted, so that the caller sees the new selection.
        QCoreApplication::processEvents();
    }

    // Clicks the button, then in the menu it opens the entries of `path` in
    // turn (a submenu, then its entry), as the pointer would. False when an
    // entry was not there.
    static bool chooseFromMenu(QWidget* button, QStringList path)
    {
        bool found = true;
        // An open menu can hold the click below in an event loop of its own, so the choices cannot
        // simply follow it. They run from timers inside that loop, and the std::function lets the
        // lambda queue itself for the next level.
        std::function<void()> step;
        step = [&] {
            // The active popup is the one opened last, so after the click on a submenu's entry the
            // next step finds the submenu here.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || path.isEmpty()) {
                found = false;
                return;
            }
            const QString entry = path.takeFirst();
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                // A literal "&" is stored as "&&"; turning it back lets callers write an entry as
                // it is read on the screen.
                if (QString(action->text()).replace(u("&&"), u("&")) == entry) {
                    chosen = action;
                }
            }
            if (chosen == nullptr) {
                found = false;
                // Closing the menu ends its event loop, so that the click which opened it can
                // return.
                menu->close();
                return;
            }
            // Queued before the click, so that it is pending even if the click does not return at
            // once; the 50 ms give a submenu time to open. With "Steuer-Cue" and "Fade-Cue", the
            // first step takes one entry, leaves one and queues again; the second leaves none and
            // queues nothing.
            if (!path.isEmpty()) {
                QTimer::singleShot(50, step);
            }
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(chosen).center());
        };
        // Even with no delay the step waits for an event loop, so it runs after the click on the
        // next line has reached the button.
        QTimer::singleShot(0, step);
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
        // A menu left open by a missed entry must not block the next test.
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            // A popup that is still open also means that the path did not end in an entry that
            // closes its menu.
            found = false;
        }
        return found;
    }

    // The header button of an action, or the overflow button that holds it.
    std::pair<QToolButton*, QStringList> reach(const QString& label) const
    {
        // Gives the button to click and the menu path that remains behind it. An action with its
        // own visible button has an empty path, one in the overflow gets the overflow button and
        // its label as path, and an unknown label gives null. Callers can append a submenu's entry
        // to the path: an overflowing "Steuer-Cue" with "Fade-Cue" is then two menu steps.
        OverflowToolBar* bar = panel().actionsBar();
        for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            // The overflow button is a direct child of the bar too, but it is no action.
            if (button == bar->moreButton() || button->text() != label) {
                continue;
            }
            const std::vector<QToolButton*> hidden = bar->overflowing();
            if (std::find(hidden.begin(), hidden.end(), button) != hidden.end()) {
                return {bar->moreButton(), {label}};
            }
            return {button, {}};
        }
        return {nullptr, {}};
    }

    // The order of the members counts: the settings file lies in this folder, and the window is
    // declared last, so it goes first, while document, engine and settings still exist.
    QTemporaryDir folder;
    test::FakeWebArchiveUnpacker unpacker;
    QSettingsStore store{folder.filePath(u("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    std::unique_ptr<OpenProject> document;
    std::unique_ptr<ControlWindow> window;
};

TEST_F(CueListPanelTest, ShowsTheCuesAndGroupsWithTheCountOfCuesOnly)
{
    open();
    EXPECT_EQ(panel().header()->title(), u("Cue-Liste"));
    EXPECT_EQ(panel().header()->count(), 5);
    EXPECT_EQ(panel().list()->items(),
        (QList<QUuid>{uuid(1), uuid(20), uuid(2), uuid(3), uuid(4), uuid(5)}));
    // The window is not shown in this test, so isVisible() would be false for both. isVisibleTo()
    // asks whether a widget would show if the panel did.
    EXPECT_FALSE(panel().emptyState()->isVisibleTo(&panel()));
    EXPECT_TRUE(panel().list()->isVisibleTo(&panel()));
}

// A panel can go before its window: the pointer resting on its rows must not
// reach a list that is already half gone, and the window lives on without it.
TEST_F(CueListPanelTest, APanelUnderThePointerCanGoBeforeItsWindow)
{
    open();
    window->setVisible(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QWidget* viewport = panel().list()->viewport();
    const QPoint onARow = panel().list()->visualRect(panel().list()->model()->index(1, 0)).center();
    QTest::mouseMove(viewport, onARow);
    // Sent by hand after the move, so that the viewport counts as entered whatever the test
    // platform reports about its pointer.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(viewport, &enter);
    delete window->cueList();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->cueList(), nullptr);
    // A project change notifies whoever still listens; a connection left over from the deleted
    // panel would be used here.
    document->setProject(test::withCues({1, 2}));
    // Ends the window inside the test, so that a second deletion of the panel would show here and
    // not in the teardown.
    window.reset();
}

TEST_F(CueListPanelTest, RowStatusFollowsTheEngineWithMissingFirst)
{
    Project show = cueListPanelShow();
    show.cues[3].wait = 5.0; // cue 4 waits
    open(show);
    // Nothing has been started yet, so the playhead stands on the first cue.
    EXPECT_EQ(status(1), CueStatus::playhead);

    engine.start(uuid(3));
    EXPECT_EQ(status(3), CueStatus::running);
    EXPECT_EQ(headerStatus(20), CueStatus::running);
    EXPECT_TRUE(row(3)->player.has_value());
    EXPECT_TRUE(row(3)->progress.has_value());
    engine.start(uuid(4));
    // The scheduler is not moved on in this test, so the wait of 5 s never ends and the status
    // stays.
    EXPECT_EQ(status(4), CueStatus::waiting);

    // Without an id the pause is for the engine as a whole. The row of cue 3 then cannot be
    // toggled by itself, and the second call below lifts the pause again.
    engine.togglePause();
    EXPECT_EQ(status(3), CueStatus::paused);
    EXPECT_EQ(headerStatus(20), CueStatus::paused);
    EXPECT_FALSE(row(3)->player->canTogglePause);
    engine.togglePause();

    // The first member's medium goes: the header passes over it to the
    // running second member, and the missing cue stays missing.
    Project changed = project();
    // The medium goes from the project alone. Cue 3 shows 103 and keeps running, which gives the
    // header something to fall back on.
    changed.media.erase(changed.media.begin() + 1); // medium 102 of cue 2
    document->setProject(changed);
    EXPECT_EQ(status(2), CueStatus::missing);
    EXPECT_EQ(headerStatus(20), CueStatus::running);

    // A control cue without target is missing even under the playhead.
    Project withControl = project();
    withControl.insertActionCue(CueAction{StopAction{}}, 0);
    document->setProject(withControl);
    // The inserted cue has an id of its own making, so it is read back from index 0, where the cue
    // was put.
    const QUuid control = project().cues.front().id;
    engine.setPlayhead(control);
    // The playhead alone would give the playhead status, as for cue 1 above; missing comes before
    // it.
    EXPECT_EQ(cueRowOf(panel().rows()->entry(control))->status, CueStatus::missing);
}

TEST_F(CueListPanelTest, ShowsNoPlaybackWhileTheEngineHoldsAnotherList)
{
    open();
    engine.start(uuid(1));
    ASSERT_EQ(status(1), CueStatus::running);

    // Another window with other cues takes the engine over.
    auto otherDocument = makeProject(cueListPanelOtherShow());
    ControlWindow other(*otherDocument, engine, settings);
    // Building the window does not take the engine over; this click does.
    other.cueList()->transport()->playPauseButton()->click();
    ASSERT_TRUE(other.ownsEngine());
    // Shows that the engine is busy, so the empty rows below cannot come from one that has simply
    // stopped.
    ASSERT_FALSE(engine.running().empty());
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(status(n), std::nullopt);
        EXPECT_FALSE(row(n)->progress.has_value());
        EXPECT_FALSE(row(n)->player.has_value());
    }
    // The button speaks for its own list: it offers to start, although the engine is running cues
    // of the other one.
    EXPECT_EQ(panel().transport()->playPauseButton()->text(), u("Abspielen"));
    EXPECT_FALSE(panel().transport()->stopButton()->isEnabled());
}

TEST_F(CueListPanelTest, EngineChangesRedrawOnlyTheRowsTheyTouch)
{
    open();
    // A copy, since the entries change with the engine; the ones read after the start are only a
    // reference to the current state.
    const std::vector<CueListEntry> before = panel().rows()->entries();
    engine.start(uuid(4));
    const std::vector<CueListEntry>& after = panel().rows()->entries();
    ASSERT_EQ(after.size(), before.size());
    std::vector<QUuid> changed;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (!(after[i] == before[i])) {
            // Entries and list items run in parallel, so the index of an entry also finds the id
            // of its row.
            changed.push_back(panel().list()->items().at(qsizetype(i)));
        }
    }
    // Cue 4 runs; the playhead moved from cue 1 to cue 5.
    EXPECT_EQ(changed, (std::vector<QUuid>{uuid(1), uuid(4), uuid(5)}));
}

TEST_F(CueListPanelTest, GroupHeadersShowTheOneOutputOfTheirPictureCues)
{
    Project show = cueListPanelShow();
    const QUuid second = show.addOutput();
    show.media.push_back(test::medium(105, Medium::Kind::audio));
    show.cues.push_back(test::cue(6, 105));
    show.cues.back().outputID = second; // a sound cue's output does not count
    show.cues.push_back(test::cue(7, 101));
    // A group whose first and last cue are the same holds just that one.
    show.groups.push_back(test::group(21, 6, 6));
    show.groups.push_back(test::group(22, 7, 7));
    open(show);
    // None covers three cases here: no picture cue in the group, a picture cue without output, and
    // picture cues with different outputs.
    const auto output = [this](int group) {
        return groupHeaderOf(panel().rows()->entry(uuid(group)))->values.outputID;
    };
    EXPECT_EQ(output(20), show.outputs.front().id);
    EXPECT_EQ(output(21), std::nullopt); // sound only
    EXPECT_EQ(output(22), std::nullopt); // one picture cue without output

    Project mixed = project();
    // Index 2 is cue 3, so group 20 now has one picture cue on each output.
    mixed.cues[2].outputID = second;
    document->setProject(mixed);
    EXPECT_EQ(output(20), std::nullopt);
}

TEST_F(CueListPanelTest, RowEditsReachTheSelectionOnlyWhenTheyApplyToIt)
{
    const struct {
        const char* name;
        CueEdit edit;
        int edited;
        std::vector<int> changed;
    } cases[] = {
        {"wait of a selected cue", CueEdit{CueEdit::Wait{2.0}}, 2, {1, 2, 4}},
        {"name of a selected cue", CueEdit{CueEdit::Name{u("Neu")}}, 2, {2}},
        {"wait of an unselected cue", CueEdit{CueEdit::Wait{2.0}}, 5, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        panel().setSelection(test::ids({1, 2, 4}));
        const Project before = project();
        // With 1, 2 and 4 selected, a wait given to cue 2 reaches all three, while a name stays
        // with cue 2. An edit of cue 5, outside the selection, leaves the selected cues alone.
        panel().apply(c.edit, uuid(c.edited));
        std::vector<int> changed;
        for (std::size_t i = 0; i < before.cues.size(); ++i) {
            // Comparing by position is enough, because none of these edits adds, removes or moves
            // a cue.
            if (!(before.cues[i] == project().cues[i])) {
                changed.push_back(test::number(before.cues[i].id));
            }
        }
        EXPECT_EQ(changed, c.changed);
        EXPECT_TRUE(document->undo().stack().canUndo());
    }
}

TEST_F(CueListPanelTest, SelectingOneRowMovesThePlayheadOnlyInTheOwningWindow)
{
    open();
    QSignalSpy reported(&panel(), &CueListPanel::selectionChanged);
    panel().setSelection({uuid(20)});
    // A group header puts the playhead on the group's first cue.
    EXPECT_EQ(engine.playheadID(), uuid(2));
    EXPECT_EQ(reported.count(), 1);
    panel().setSelection(test::ids({4, 5}));
    // Two rows name no single place, so the playhead stays where the group's header had put it.
    EXPECT_EQ(engine.playheadID(), uuid(2));

    // The second document has cues with the very same ids, so only ownership of the engine can
    // keep its selection from moving the playhead.
    auto sameCues = makeProject(cueListPanelShow());
    ControlWindow other(*sameCues, engine, settings);
    engine.start(uuid(1));
    other.cueList()->setSelection({uuid(4)});
    EXPECT_TRUE(window->ownsEngine());
    // Starting cue 1 puts the playhead on the cue behind it, which is cue 2 again; the selection
    // of cue 4 in the other window has not moved it.
    EXPECT_EQ(engine.playheadID(), uuid(2));
    EXPECT_EQ(engine.running().count(uuid(1)), 1u);
    // "Abspielkopf hierher" is a command: it claims.
    other.cueList()->setPlayhead({uuid(4)});
    EXPECT_TRUE(other.ownsEngine());
    EXPECT_EQ(engine.playheadID(), uuid(4));
}

TEST_F(CueListPanelTest, ActionsAreEnabledOnlyWhereTheyApply)
{
    open();
    // Without a selection in the library there is nothing to make cues from.
    EXPECT_FALSE(panel().addCuesAction()->isEnabled());
    panel().setLibrarySelection({uuid(103)});
    EXPECT_TRUE(panel().addCuesAction()->isEnabled());

    // Grouping needs an unbroken run that cuts no group: 1 and 2 are neighbours, but 2 without 3
    // would split group 20. A header stands for its whole group and can be grouped. Dissolving
    // needs only one selected row that is a header or lies in a group.
    const struct {
        const char* name;
        QSet<QUuid> selection;
        bool canGroup;
        bool canDissolve;
    } cases[] = {
        {"nothing", {}, false, false},
        {"cues in a row", test::ids({4, 5}), true, false},
        {"cues with a gap", test::ids({1, 4}), false, false},
        {"a group's header", {uuid(20)}, true, true},
        {"a cue inside a group", {uuid(2)}, false, true},
        {"a run that cuts the group", test::ids({1, 2}), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel().setSelection(c.selection);
        EXPECT_EQ(panel().formGroupAction()->isEnabled(), c.canGroup);
        EXPECT_EQ(panel().dissolveGroupAction()->isEnabled(), c.canDissolve);
    }
    // Starting and placing the playhead need a single row, so with two rows they are not among the
    // enabled entries.
    EXPECT_EQ(menuEntries(test::ids({4, 5}), true),
        (QStringList{u("Gruppe bilden"), u("Entfernen")}));
    EXPECT_EQ(menuEntries({uuid(20)}, true), (QStringList{u("Starten"), u("Abspielkopf hierher"),
                                                 u("Gruppe bilden"), u("Gruppe auflösen"), u("Entfernen")}));
}

TEST_F(CueListPanelTest, NewCuesGoBehindTheLastSelectedRowAndAreSelected)
{
    const struct {
        const char* name;
        QSet<QUuid> selection;
        // The index of the first new cue. For cues 4 and 1 it is 4, right behind cue 4: the last
        // row of the selection counts, not the last one named.
        std::size_t at;
    } cases[] = {
        {"nothing selected", {}, 5},
        {"one cue in the middle", {uuid(1)}, 1},
        {"several rows", test::ids({4, 1}), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        panel().setSelection(c.selection);
        // Named in reverse, and a set has no order anyway, so the order of the new cues has to
        // come from the project's media.
        panel().setLibrarySelection(test::ids({104, 101}));
        panel().addCuesAction()->trigger();
        ASSERT_EQ(project().cues.size(), 7u);
        // In the media list's order.
        EXPECT_EQ(project().cues[c.at].mediumID, uuid(101));
        EXPECT_EQ(project().cues[c.at + 1].mediumID, uuid(104));
        EXPECT_EQ(panel().selection(), (QSet<QUuid>{project().cues[c.at].id, project().cues[c.at + 1].id}));
    }
}

TEST_F(CueListPanelTest, ControlCuesTargetTheFirstSelectedMediaCue)
{
    Project show = cueListPanelShow();
    // Shifts the cues behind it by one: cue 4 is now at index 4 and cue 5 at index 5.
    show.insertActionCue(CueAction{StopAction{}}, 1); // a control cue between cue 1 and 2
    open(show);
    const QUuid control = project().cues[1].id;
    panel().setSelection({control, uuid(4), uuid(5)});
    panel().fadeCueAction()->trigger();
    ASSERT_EQ(project().cues.size(), 7u);
    // Cue 5 is the last selected row, at index 5, so the new cue is at 6. Its target is cue 4,
    // because the control cue, though first in the selection, is passed over.
    const Cue& fade = project().cues[6];
    EXPECT_EQ(panel().selection(), QSet<QUuid>{fade.id});
    const auto* action = fade.action->fade();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->targetCueID, uuid(4));
    EXPECT_EQ(action->volume, std::optional<double>(0.3));
    EXPECT_FALSE(action->opacity);
    EXPECT_EQ(double(action->duration), 3.0);
    EXPECT_FALSE(action->stopsTarget);

    // With nothing selected there is no target to take, and the new cue goes to the end of the
    // list, where back() finds it.
    panel().setSelection({});
    panel().stopCueAction()->trigger();
    const Cue& stop = project().cues.back();
    EXPECT_EQ(panel().selection(), QSet<QUuid>{stop.id});
    const auto* stopAction = stop.action->stop();
    ASSERT_NE(stopAction, nullptr);
    EXPECT_FALSE(stopAction->target.has_value());
    EXPECT_EQ(double(stopAction->fadeOut), 1.0);
    // A stop cue without target is still made; its row reports what it lacks.
    EXPECT_EQ(cueRowOf(panel().rows()->entry(stop.id))->status, CueStatus::missing);
}

TEST_F(CueListPanelTest, RemovingAHeaderDissolvesItsGroupAndKeepsItsCues)
{
    open();
    panel().setSelection({uuid(20)});
    panel().remove({uuid(20)});
    EXPECT_TRUE(project().groups.empty());
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4, 5}));
    // The id of the dissolved header must not stay behind in the selection.
    EXPECT_TRUE(panel().selection().isEmpty());

    open();
    // A header together with one of its cues: the header dissolves the group, cue 3 is removed,
    // and cue 2 stays because it was not named itself.
    panel().remove({uuid(20), uuid(3)});
    EXPECT_TRUE(project().groups.empty());
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 4, 5}));
}

TEST_F(CueListPanelTest, StartingAHeaderStartsItsFirstCueAndClaims)
{
    open();
    auto otherDocument = makeProject(cueListPanelOtherShow());
    ControlWindow other(*otherDocument, engine, settings);
    // Lets the other window own the engine first, so that the double click below has something to
    // claim.
    other.cueList()->transport()->playPauseButton()->click();
    ASSERT_TRUE(other.ownsEngine());

    ReorderableList* list = panel().list();
    window->setVisible(true);
    // Row 1 is the header of group 20, behind cue 1; the group's first cue is cue 2.
    const QRect header = list->visualRect(list->model()->index(1, 0));
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, header.center());
    EXPECT_TRUE(window->ownsEngine());
    EXPECT_EQ(engine.running().count(uuid(2)), 1u);
    // Exactly one running cue also proves that the claim ended the cue of the other window.
    EXPECT_EQ(engine.running().size(), 1u);
    // Two rows start nothing.
    panel().start(test::ids({4, 5}));
    EXPECT_EQ(engine.running().count(uuid(4)), 0u);
}

TEST_F(CueListPanelTest, GroupShortcutsActOnlyWhileTheActionsBarShows)
{
    open();
    window->setVisible(true); // show() names the window's compiled show
    window->activateWindow();
    // Shortcuts work only in the active window, so the keys must not be sent before it is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    panel().setSelection(test::ids({4, 5}));
    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(project().groups.size(), 2u);
    const QUuid formed = project().groups.back().id;
    // The new group's header is selected right away, and that selection is what the next shortcut
    // dissolves.
    EXPECT_EQ(panel().selection(), QSet<QUuid>{formed});
    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(project().groups.size(), 1u);

    // Locking hides the actions bar. The selections that follow are ones that can be grouped and
    // dissolved, so the count would change if a shortcut still acted.
    panel().setLocked(true);
    panel().setSelection(test::ids({4, 5}));
    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(project().groups.size(), 1u);
    panel().setSelection({uuid(20)});
    QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(project().groups.size(), 1u);
}

TEST_F(CueListPanelTest, DroppedReferencesBecomeCuesBeforeTheDroppedFiles)
{
    open();
    // The reference is given last and the target is index 1, so it has to pass both files to come
    // out first.
    panel().insert({{CueListDrop::File{file("a.png")}}, {CueListDrop::File{file("b.png")}},
                       {CueListDrop::Medium{uuid(104)}}},
        CueDropTarget{1, std::nullopt});
    ASSERT_EQ(project().cues.size(), 8u);
    ASSERT_EQ(project().media.size(), 6u);
    EXPECT_EQ(project().cues[1].mediumID, uuid(104));
    // The show has four media, so the two imported ones follow at 4 and 5, in the order of the
    // files.
    EXPECT_EQ(project().cues[2].mediumID, project().media[4].id);
    EXPECT_EQ(project().cues[3].mediumID, project().media[5].id);
    EXPECT_EQ(project().media[4].displayName, u("a.png"));
    EXPECT_EQ(panel().selection(),
        (QSet<QUuid>{project().cues[1].id, project().cues[2].id, project().cues[3].id}));
    EXPECT_TRUE(panel().importAlert()->messages().isEmpty());
    // The import and its cues are one step.
    document->undo().stack().undo();
    EXPECT_EQ(project().media.size(), 4u);
    EXPECT_EQ(project().cues.size(), 5u);
}

TEST_F(CueListPanelTest, DroppingReferencesOnlyChangesNoMediaAndUnknownOnesMakeNothing)
{
    open();
    panel().setSelection({uuid(1)});
    // Index 5 is the end of the five cues, so a drop behind the last row is covered as well.
    panel().insert({{CueListDrop::Medium{uuid(101)}}}, 5);
    EXPECT_EQ(project().media.size(), 4u);
    EXPECT_EQ(project().cues.size(), 6u);
    EXPECT_TRUE(panel().importAlert()->messages().isEmpty());

    panel().insert({{CueListDrop::Medium{QUuid::createUuid()}}}, 0);
    EXPECT_EQ(project().cues.size(), 6u);
    // The selection becomes the set of new cues, and here that is empty: cue 1, or the cue made
    // before, does not stay selected.
    EXPECT_TRUE(panel().selection().isEmpty());
}

TEST_F(CueListPanelTest, FilesThatCannotBeImportedAreListedAndTheRestBecomeCues)
{
    open();
    // A file of an unsupported kind, a good one and one that does not exist. The last path is
    // built without file(), which would make it.
    panel().insert({{CueListDrop::File{file("Notizen.txt")}}, {CueListDrop::File{file("c.png")}},
                       {CueListDrop::File{folder.filePath(u("weg.mov"))}}},
        CueDropTarget{5, std::nullopt});
    EXPECT_EQ(project().cues.size(), 6u);
    EXPECT_EQ(project().media.back().displayName, u("c.png"));
    // One message for each refused file, in the order of the drop, so the text file comes first.
    ASSERT_EQ(panel().importAlert()->messages().size(), 2);
    EXPECT_EQ(panel().importAlert()->messages().front(),
        u("„Notizen.txt“ ist kein unterstütztes Bild- oder Videoformat."));
    ASSERT_NE(panel().importAlert()->box(), nullptr);
    EXPECT_EQ(panel().importAlert()->box()->text(), u("Nicht alle Dateien wurden übernommen"));
}

TEST(CueListDropDataTest, TakesAReadableReferenceBeforeFilesAndRefusesOtherText)
{
    const QUuid id = uuid(7);
    // The web address is no local file, so it is missing from each expected list below, while the
    // order of the other two is kept.
    const QList<QUrl> files = {QUrl::fromLocalFile(u("/tmp/a.png")), QUrl(u("https://example.com/b.png")),
        QUrl::fromLocalFile(u("/tmp/c.mov"))};
    const struct {
        const char* name;
        // None means that the format is not offered at all, which differs from a reference that is
        // there but cannot be read. Only a readable one takes precedence over files; "Bühne"
        // without files gives nothing.
        std::optional<QByteArray> reference;
        bool withFiles;
        std::vector<CueListDrop> expected;
    } cases[] = {
        {"reference", R"({"id":"00000000-0000-0000-0000-000000000007"})", false, {{CueListDrop::Medium{id}}}},
        {"lower-case reference with files", R"({"id":"00000000-0000-0000-0000-00000000000a"})", true,
            {{CueListDrop::Medium{QUuid::fromString(u("{00000000-0000-0000-0000-00000000000A}"))}}}},
        {"files", std::nullopt, true, {{CueListDrop::File{u("/tmp/a.png")}}, {CueListDrop::File{u("/tmp/c.mov")}}}},
        {"unreadable reference", "Bühne", false, {}},
        {"unreadable reference with files", R"({"id":"{x}"})", true,
            {{CueListDrop::File{u("/tmp/a.png")}}, {CueListDrop::File{u("/tmp/c.mov")}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        if (c.reference) {
            data.setData(mediumReferenceFormat, *c.reference);
        }
        if (c.withFiles) {
            data.setUrls(files);
        }
        EXPECT_EQ(cueListDrops(data), c.expected);
    }
    // The way there and back: what the library puts into a drag has to be readable as a drop. The
    // returned object belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QMimeData> dragged(mediumReferenceMimeData(id));
    EXPECT_EQ(cueListDrops(*dragged), (std::vector<CueListDrop>{{CueListDrop::Medium{id}}}));
}

TEST_F(CueListPanelTest, TheEmptyStateTakesDropsUnlessLocked)
{
    Project empty;
    empty.media.push_back(test::medium(101, Medium::Kind::image));
    // There is a medium to drop but no cue, so the empty state stands in for the list.
    open(empty);
    EXPECT_TRUE(panel().emptyState()->isVisibleTo(&panel()));
    EXPECT_EQ(panel().header()->count(), 0);
    EXPECT_FALSE(panel().transport()->playPauseButton()->isEnabled());
    EXPECT_FALSE(panel().transport()->stopButton()->isEnabled());
    const std::unique_ptr<QMimeData> data(mediumReferenceMimeData(uuid(101)));

    panel().setLocked(true);
    // The result says whether the drop was taken; the same data is refused here and accepted once
    // the lock is off.
    EXPECT_FALSE(panel().emptyState()->drop(*data));
    EXPECT_TRUE(project().cues.empty());

    panel().setLocked(false);
    EXPECT_TRUE(panel().emptyState()->drop(*data));
    ASSERT_EQ(project().cues.size(), 1u);
    EXPECT_EQ(panel().selection(), QSet<QUuid>{project().cues[0].id});
    // The first cue brings the list back in place of the empty state.
    EXPECT_TRUE(panel().list()->isVisibleTo(&panel()));
}

TEST_F(CueListPanelTest, ListTransportClaimsThenGivesGoAndPausesWhileActive)
{
    open();
    auto otherDocument = makeProject(cueListPanelOtherShow());
    ControlWindow other(*otherDocument, engine, settings);
    CueListTransport& transport = *other.cueList()->transport();
    EXPECT_EQ(transport.playPauseButton()->text(), u("Abspielen"));
    EXPECT_TRUE(transport.playPauseButton()->isEnabled());
    EXPECT_FALSE(transport.stopButton()->isEnabled());

    engine.start(uuid(3));
    // The engine is still with the first window. The click claims it, which ends cue 3, and starts
    // cue 7, the first of the other list; its wait of 5 s keeps it running for the steps below.
    transport.playPauseButton()->click();
    EXPECT_TRUE(other.ownsEngine());
    EXPECT_EQ(engine.running().count(uuid(3)), 0u);
    EXPECT_EQ(engine.running().count(uuid(7)), 1u);
    EXPECT_EQ(transport.playPauseButton()->text(), u("Pause"));
    EXPECT_EQ(transport.stopButton()->text(), u("Liste stoppen"));
    EXPECT_TRUE(transport.stopButton()->isEnabled());

    // The same button pauses now, because something of its own list is running.
    transport.playPauseButton()->click();
    EXPECT_TRUE(engine.isPaused());
    EXPECT_EQ(transport.playPauseButton()->text(), u("Fortsetzen"));
    // Called on the engine directly: the text has to follow the engine's state and not the clicks
    // on the button.
    engine.togglePause(); // from elsewhere
    EXPECT_EQ(transport.playPauseButton()->text(), u("Pause"));

    transport.stopButton()->click();
    EXPECT_TRUE(engine.running().empty());
    EXPECT_EQ(transport.playPauseButton()->text(), u("Abspielen"));
}

TEST_F(CueListPanelTest, TradeFairModeLocksTheListButKeepsStartingAndStopping)
{
    open();
    panel().setLocked(true);
    EXPECT_FALSE(panel().actionsBar()->isVisibleTo(&panel()));
    EXPECT_FALSE(panel().list()->isEditable());
    EXPECT_TRUE(panel().rows()->isLocked());
    EXPECT_FALSE(panel().transport()->playPauseButton()->isVisibleTo(&panel()));
    EXPECT_TRUE(panel().transport()->stopButton()->isVisibleTo(&panel()));
    // Asked for without enabledOnly, so the editing entries are gone from the menu and not merely
    // greyed.
    EXPECT_EQ(menuEntries({uuid(2)}), (QStringList{u("Starten"), u("Abspielkopf hierher")}));

    // Each of the next calls would change an unlocked project: one deletes cue 2, one adds a cue,
    // one moves the first row. The projects are compared as a whole, so any trace of them fails
    // the test.
    const Project before = project();
    panel().setSelection({uuid(2)});
    panel().list()->deleteSelection();
    panel().insert({{CueListDrop::Medium{uuid(101)}}}, 0);
    panel().move({0}, 5);
    EXPECT_EQ(project(), before);

    // Locking is about editing; cues still start. Only the pause is withheld from the row's
    // player.
    engine.start(uuid(2));
    EXPECT_EQ(status(2), CueStatus::running);
    EXPECT_FALSE(row(2)->player->showsPause);
}

TEST_F(CueListPanelTest, ColumnChoiceFollowsInEveryWindow)
{
    open();
    auto otherDocument = makeProject(cueListPanelShow());
    ControlWindow other(*otherDocument, engine, settings);
    CueColumnVisibility columns = panel().rows()->columns();
    columns.hidden.insert(CueColumn::wait);
    // Written to the shared settings and not to either panel, so both windows have to hear of it
    // from there.
    settings.setValue(QString::fromLatin1(CueColumnVisibility::settingsKey), columns.rawValue());
    EXPECT_EQ(panel().rows()->columns(), columns);
    EXPECT_EQ(other.cueList()->rows()->columns(), columns);
}

// The name becomes part of the test's own name in GoogleTest, so it may hold only letters, digits
// and underscores.
struct WindowSizeCase {
    const char* name;
    QSize size;
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface and
// not through TestWithParam, which would bring in a second Test base.
class CueListPanelSizeTest : public CueListPanelTest, public ::testing::WithParamInterface<WindowSizeCase> {};

TEST_P(CueListPanelSizeTest, EveryHeaderActionAndColumnCanBeReachedWithTheMouse)
{
    // More rows than fit, so that the list shows its scroll bar.
    Project show = cueListPanelShow();
    // Adds 35 cues to the five, so with the group's header there are 41 rows.
    for (int n = 6; n <= 40; ++n) {
        show.cues.push_back(test::cue(n, 101));
    }
    open(show);
    showAt(GetParam().size);
    ASSERT_TRUE(panel().list()->verticalScrollBar()->isVisible());
    OverflowToolBar* bar = panel().actionsBar();
    const std::vector<QToolButton*> hidden = bar->overflowing();
    for (QToolButton* button : bar->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        SCOPED_TRACE(button->text().toStdString());
        // Passes over what is rightly not shown: buttons moved into the overflow menu, and the
        // overflow button itself while nothing is in it.
        if (std::find(hidden.begin(), hidden.end(), button) != hidden.end()
            || (button == bar->moreButton() && hidden.empty())) {
            continue;
        }
        // Shown whole: not cut off at the panel's or the window's edge.
        EXPECT_EQ(button->visibleRegion(), QRegion(button->rect()));
    }

    // Forming a group: two rows clicked, then the button, wherever it is.
    clickRow(4);
    // Control adds this row to the selection; a plain click would replace cue 4.
    clickRow(5, Qt::ControlModifier);
    ASSERT_EQ(panel().selection(), test::ids({4, 5}));
    const auto [button, path] = reach(u("Gruppe bilden"));
    ASSERT_NE(button, nullptr);
    // Which way is taken depends on the window's size: an empty path means that the action's own
    // button is visible, otherwise it is chosen from the overflow menu.
    if (path.isEmpty()) {
        QTest::mouseClick(button, Qt::LeftButton);
    } else {
        EXPECT_TRUE(chooseFromMenu(button, path));
    }
    EXPECT_EQ(project().groups.size(), 2u);

    // The columns scroll sideways until the end of the last one is in view
    // (at the smallest size its start and end do not fit at once).
    HorizontalOverflow* rows = panel().rowsArea();
    QScrollBar* scroll = rows->horizontalScrollBar();
    // Taken once in the coordinates of the list's viewport. Scrolling the area around the list
    // does not change these; the mapping in inView, done anew on each call, takes in the shift.
    const QRect lastCell = CueRowPainter::cellRect(panel().rows()->layout(), CueColumn::remaining, rowRect(uuid(1)));
    const auto inView = [&] {
        const QRect shown(panel().list()->viewport()->mapTo(rows->viewport(), lastCell.topLeft()), lastCell.size());
        // The right edge has to be in view, while the left one may be cut off. The overlap is
        // asked for too, because a cell scrolled out completely to the left would also meet the
        // first condition.
        return shown.right() <= rows->viewport()->rect().right() && shown.intersects(rows->viewport()->rect());
    };
    // Clicks near the right end of the scroll bar until the cell is in view. The limit of 50 turns
    // a bar that does not move into a failed check instead of an endless loop.
    for (int click = 0; click < 50 && !inView(); ++click) {
        QTest::mouseClick(scroll, Qt::LeftButton, Qt::NoModifier, QPoint(scroll->width() - 24, scroll->height() / 2));
    }
    EXPECT_TRUE(inView());
    // One sideways scroll bar for titles and rows together, none in the list.
    EXPECT_FALSE(panel().list()->horizontalScrollBar()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Sizes, CueListPanelSizeTest,
    ::testing::Values(WindowSizeCase{"default", QSize(1400, 860)}, WindowSizeCase{"smallest", QSize(1100, 520)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CueListPanelTest, TheEmptyListsTextIsShownWholeAtTheDefaultSize)
{
    open(Project{});
    showAt(QSize(1400, 860));
    ASSERT_TRUE(panel().emptyState()->isVisible());
    const QList<QLabel*> labels = panel().emptyState()->findChildren<QLabel*>();
    ASSERT_FALSE(labels.isEmpty());
    for (QLabel* label : labels) {
        SCOPED_TRACE(label->text().toStdString());
        // The visible region is smaller than the label when a parent cuts it or another widget
        // covers it.
        EXPECT_EQ(label->visibleRegion(), QRegion(label->rect()));
        if (label->wordWrap()) {
            // A label can be fully visible and still too low for its wrapped lines, so its height
            // is compared with what the text needs at the present width.
            EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        }
    }
}

TEST_F(CueListPanelTest, TheContextMenuShowsItsEntriesAsWritten)
{
    open();
    showAt(QSize(1400, 860));
    // As the window system sends it after a right click on cue 1.
    const QPoint at = rowRect(uuid(1)).center();
    // The event carries the place twice, in the viewport to find the row and on the screen to put
    // the menu.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, panel().list()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(panel().list()->viewport(), &event);
    // sendEvent() has returned with the menu still open, so it can be found as the active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList shown;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            continue;
        }
        // A lone "&" would be taken as the mark of the entry's key and vanish.
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
        // Stored as "Texte && Ebenen", the entry is drawn with one "&", and that is the text
        // compared below.
        shown.append(QString(action->text()).replace(u("&&"), u("&")));
    }
    // Closed before the last check, so that no popup stays open for the next test.
    menu->close();
    EXPECT_TRUE(shown.contains(u("Texte & Ebenen bearbeiten …"))) << shown.join(u("|")).toStdString();
}

TEST_F(CueListPanelTest, ControlCuesJoinAGroupOnlyBetweenItsCuesAndTargetTheClickedCue)
{
    // Group 20 holds cues 2 and 3.
    const struct {
        const char* name;
        int clicked;
        std::size_t at;
        // Group 20 covers the indexes 1 and 2. A cue behind cue 2 lands at index 2, between the
        // two members, and joins; one behind cue 3 lands at index 3, past the last member, and
        // stays outside.
        bool joinsGroup;
    } cases[] = {
        {"first cue of the group", 2, 2, true},
        {"last cue of the group", 3, 3, false},
        {"cue outside", 4, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        showAt(QSize(1400, 860));
        clickRow(c.clicked);
        ASSERT_EQ(panel().selection(), QSet<QUuid>{uuid(c.clicked)});
        const auto [button, path] = reach(u("Steuer-Cue"));
        ASSERT_NE(button, nullptr);
        // The path is empty or holds the button's label for the overflow menu; the submenu's entry
        // is appended in either case. Button and path serve for the two later choices as well.
        ASSERT_TRUE(chooseFromMenu(button, path + QStringList{u("Fade-Cue")}));
        ASSERT_EQ(project().cues.size(), 6u);
        const Cue& fade = project().cues[c.at];
        ASSERT_TRUE(fade.action && fade.action->fade());
        EXPECT_EQ(fade.action->fade()->targetCueID, uuid(c.clicked));
        const CueGroup* group = project().groupContaining(fade.id);
        EXPECT_EQ(group != nullptr && group->id == uuid(20), c.joinsGroup);
        EXPECT_EQ(panel().selection(), QSet<QUuid>{fade.id});

        // With only the new control cue selected, a stop cue has nothing to
        // aim at: control cues are never targets.
        ASSERT_TRUE(chooseFromMenu(button, path + QStringList{u("Stopp-Cue")}));
        ASSERT_EQ(project().cues.size(), 7u);
        // The fade cue at c.at is the selected row, so the stop cue comes right behind it.
        const Cue& stop = project().cues[c.at + 1];
        ASSERT_TRUE(stop.action && stop.action->stop());
        EXPECT_FALSE(stop.action->stop()->target.has_value());
        EXPECT_EQ(cueRowOf(panel().rows()->entry(stop.id))->status, CueStatus::missing);

        // With the clicked cue selected again, it is the target.
        clickRow(c.clicked);
        ASSERT_TRUE(chooseFromMenu(button, path + QStringList{u("Stopp-Cue")}));
        // The clicked cue is at c.at - 1, so this second stop cue takes the index c.at and pushes
        // the fade and the first stop back by one. For cue 2 that is index 2, where the fade was
        // before.
        const std::optional<StopAction::Target>& aimed = project().cues[c.at].action->stop()->target;
        ASSERT_TRUE(aimed.has_value());
        // A target is one of several types; get_if gives null if it is not a cue, which the next
        // check catches before the id is read.
        const auto* target = std::get_if<StopAction::Cue>(&*aimed);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->id, uuid(c.clicked));
    }
}

} // namespace
} // namespace vorlane

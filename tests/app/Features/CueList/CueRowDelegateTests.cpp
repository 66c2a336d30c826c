/*
 * Drives a CueRowDelegate inside a real, shown ReorderableList and checks which editors open,
 * which edits and commands come out, what is redrawn and which help belongs to a place. The
 * fixture turns its Project into list entries with rebuild() and records handler calls in vectors;
 * the handlers do not write back to the project. A test therefore changes the project or the row
 * models first, rebuilds, acts by mouse, by key or by a direct call, and then reads the vectors or
 * the open editor. Click positions come from the delegate's own column layout, so they follow the
 * columns shown.
 */
#include "Features/CueList/CueRowDelegate.h"

#include "Features/CueList/CueFieldEditors.h"
#include "Features/CueList/CueMiniPlayer.h"
#include "Features/CueList/CueRowPainter.h"
#include "UI/DurationField.h"
#include "UI/ReorderableList.h"
#include "UI/Theme.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::uuid;

// A list of a group 20 over cues 1 … 3, then cues 4 (sound), 5 (a stop
// without target, scheduled) and 6 (a video whose length cannot be read).
class CueRowDelegateTest : public ::testing::Test {
protected:
    CueRowDelegateTest()
        : list([](const QUuid&, int) { return QVariant(); }),
          delegate(list, clock,
              CueRowDelegate::Handlers{
                  [this](const QUuid& id, const CueEdit& edit) { edits.push_back({id, edit}); },
                  [this](const QUuid& id, CuePlayerCommand command) { commands.push_back({id, command}); },
                  [this](const CueGroup& group) { groups.push_back(group); },
                  [this](const QUuid&, const std::optional<QUuid>& output) { groupOutputs.push_back(output); },
              })
    {
        project = test::withCues({1, 2, 3, 4, 5, 6});
        // The cues and the group header below refer to the output by id 30, so the first output of
        // the new project is given that id.
        project.outputs.front().id = uuid(30);
        project.media = {test::medium(10, Medium::Kind::image), test::medium(11, Medium::Kind::audio),
            test::medium(12, Medium::Kind::video)};
        // Ids count from 1 and the vector from 0, so cue n stands at index n - 1. The same shift
        // holds for the fixed indices below: cues[3] is cue 4.
        for (int n : {1, 2, 3}) {
            project.cues[std::size_t(n - 1)].mediumID = uuid(10);
            project.cues[std::size_t(n - 1)].outputID = uuid(30);
        }
        project.cues[3].mediumID = uuid(11);
        project.cues[4].action = CueAction{StopAction{}};
        // The time is given in minutes since midnight: 8 * 60 + 30 = 510, which the help text test
        // reads back as 08:30.
        project.cues[4].schedule = CueSchedule(8 * 60 + 30, {});
        project.cues[5].mediumID = uuid(12);
        project.groups = {test::group(20, 1, 3)};
        // Without a delay the tests can read the edits straight after typing, and each typed
        // letter shows up as an edit of its own.
        delegate.setEditDelay(0);
        // The list must be shown, because a child widget of a hidden window is never visible and
        // several tests check isVisible(). The generous width leaves room for the extra columns
        // that some tests switch on.
        list.resize(1300, 400);
        list.show();
        rebuild();
    }

    // Makes all entries anew from the project and hands them over in one go. change runs last on
    // each cue's model, so a test can add a status, progress or player that the project does not
    // hold, or undo what was set before. Group headers do not pass through it. Nothing it sets is
    // kept: the next call starts from the project again.
    void rebuild(const std::function<void(CueRowModel&)>& change = {})
    {
        std::vector<CueListEntry> entries;
        for (const CueListRow& row : project.listRows()) {
            if (const auto* group = std::get_if<CueListRow::Group>(&row.row)) {
                // The values name output 30 as the one the group already has in common, so
                // choosing that output in the header later is no change and sends nothing.
                entries.push_back(CueGroupHeaderEntry{group->group,
                    CueGroupHeaderValues{std::nullopt, uuid(30), project.outputs, std::nullopt, std::nullopt}});
                continue;
            }
            const auto& cue = std::get<CueListRow::Cue>(row.row);
            CueRowModel model = makeCueRowModel(project, cue.cue, cue.bracket);
            // An unreadable length is not a fact of the project, so it is set on the model by
            // hand, and before change runs so that a test can clear it.
            if (cue.cue.id == uuid(6)) {
                model.lengthFailure = MediaLengthState::unreadable;
            }
            if (change) {
                change(model);
            }
            entries.push_back(model);
        }
        delegate.setEntries(std::move(entries));
    }

    // Gives the row in viewport coordinates, which is what hover() and click() expect. The id must
    // be in the list, since indexOf() answers -1 for an unknown one.
    QRect rowRect(int n) const
    {
        const qsizetype row = list.items().indexOf(uuid(n));
        return list.visualRect(list.model()->index(int(row), 0));
    }

    // Asks for the layout on each call, because setColumns() changes which cells there are and
    // where they lie. A point taken before such a change would be stale.
    QPoint cellCentre(int n, CueColumn column) const
    {
        return CueRowPainter::cellRect(delegate.layout(), column, rowRect(n)).center();
    }

    // The pointer moving over the list with no button held.
    void hover(const QPoint& at)
    {
        QMouseEvent move(QEvent::MouseMove, at, list.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
            Qt::NoModifier);
        // sendEvent() delivers at once, so the delegate has already reacted to the pointer when
        // this returns.
        QApplication::sendEvent(list.viewport(), &move);
    }

    void click(const QPoint& at)
    {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Some work, such as the removal of an editor, waits for the next turn of the event loop.
        // One turn is run here so that tests see the settled state.
        QCoreApplication::processEvents();
    }

    // The order matters, as members are built from top to bottom: the delegate takes the list and
    // the clock, so both come first. The vectors filled by the handlers are built after the
    // delegate and destroyed before it, so no handler may run while the delegate is being built or
    // destroyed.
    test::ManualClock clock;
    ReorderableList list;
    CueRowDelegate delegate;
    Project project;
    std::vector<std::pair<QUuid, CueEdit>> edits;
    std::vector<std::pair<QUuid, CuePlayerCommand>> commands;
    std::vector<CueGroup> groups;
    // Only the chosen output is recorded; the group's id that comes with it is dropped.
    std::vector<std::optional<QUuid>> groupOutputs;
};

TEST_F(CueRowDelegateTest, ListsTheRowsInOrderWithOneHeightAndTheColumnsMinimumWidth)
{
    EXPECT_EQ(list.items(), (QList<QUuid>{uuid(20), uuid(1), uuid(2), uuid(3), uuid(4), uuid(5), uuid(6)}));
    EXPECT_EQ(rowRect(1).height(), CueRowPainter::rowHeight);
    const int shown = CueColumnVisibility::hiddenByDefault().minimumWidth();
    EXPECT_EQ(delegate.sizeHint({}, {}).width(), shown);
    // A name with a plus shows a column that was hidden; a bare name, as used in later tests,
    // hides one. The newly shown column widens the row by its own minimum and 8 more pixels.
    delegate.setColumns(CueColumnVisibility::fromRawValue(u"+postWait"));
    EXPECT_EQ(delegate.sizeHint({}, {}).width(), shown + minimumWidth(CueColumn::postWait) + 8);
}

TEST_F(CueRowDelegateTest, AClickOpensTheEditorOfItsCell)
{
    delegate.setColumns(CueColumnVisibility::fromRawValue(u"+postWait"));
    // The post-wait cell can be edited only where post-wait applies: outside a group and with this
    // follow action. It is set in the project, not in the model, so that rebuild() works out the
    // rule from it.
    project.cues[5].followAction = FollowAction::continueWithNext;
    rebuild([](CueRowModel& model) {
        // rebuild() has just marked cue 6 as unreadable, and in that state its duration cell opens
        // nothing. The failure is cleared and a length given so that this column can be tested
        // too.
        if (model.cue.id == uuid(6)) {
            model.duration = 30;
            model.lengthFailure.reset();
        }
    });
    struct Case {
        CueColumn column;
        const char* editor; // class name; empty: nothing opens
    };
    const Case cases[] = {
        {CueColumn::status, ""},
        {CueColumn::number, "QLineEdit"},
        {CueColumn::name, "QLineEdit"},
        {CueColumn::output, "vorlane::CueOutputPicker"},
        {CueColumn::wait, "vorlane::DurationField"},
        {CueColumn::duration, "vorlane::CueDurationField"},
        {CueColumn::followAction, "vorlane::CueFollowPicker"},
        {CueColumn::postWait, "vorlane::CuePostWaitField"},
        {CueColumn::remaining, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toRaw(c.column).toStdString());
        click(cellCentre(6, c.column));
        QWidget* editor = delegate.openEditor();
        if (*c.editor == '\0') {
            EXPECT_EQ(editor, nullptr);
            continue;
        }
        ASSERT_NE(editor, nullptr);
        // className() includes the namespace and names the closest class that has Q_OBJECT, so an
        // editor class without that macro would report its base class here.
        EXPECT_STREQ(editor->metaObject()->className(), c.editor);
        EXPECT_TRUE(editor->isVisible());
        // Only the centre of the editor has to lie in the cell, so an editor may be somewhat
        // larger than its cell.
        EXPECT_TRUE(CueRowPainter::cellRect(delegate.layout(), c.column, rowRect(6)).contains(editor->geometry().center()));
        // Closed before the next click, so that an editor found in the next pass can only come
        // from that click.
        delegate.closeEditor();
    }
    EXPECT_TRUE(edits.empty());
}

TEST_F(CueRowDelegateTest, EachChangeInACellSendsExactlyOneEdit)
{
    QLineEdit* name = qobject_cast<QLineEdit*>(delegate.openCellEditor(uuid(4), CueColumn::name));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Medium 11"));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Ja"));
    // The name is sent while it is being typed, one edit per letter, and each edit carries the
    // whole text so far rather than the new letter.
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0], (std::pair{uuid(4), CueEdit{CueEdit::Name{QStringLiteral("J")}}}));
    EXPECT_EQ(edits[1], (std::pair{uuid(4), CueEdit{CueEdit::Name{QStringLiteral("Ja")}}}));
    edits.clear();

    struct Case {
        const char* typed;
        std::optional<double> sent;
    };
    // 1:30 is 60 + 30 = 90 seconds. 1:60 is refused because its seconds part goes past 59, and x
    // because it is no time at all. 5000 is readable but above the upper limit, so it is sent as
    // 3600 instead of being refused.
    for (const Case c : {Case{"1:30", 90.0}, Case{"1:60", std::nullopt}, Case{"5000", 3600.0}, Case{"x", std::nullopt}}) {
        SCOPED_TRACE(c.typed);
        auto* wait = qobject_cast<DurationField*>(delegate.openCellEditor(uuid(1), CueColumn::wait));
        ASSERT_NE(wait, nullptr);
        // The keys must go to the line edit inside the DurationField, as that is the widget that
        // takes the text.
        QLineEdit* text = wait->findChild<QLineEdit*>();
        text->selectAll();
        QTest::keyClicks(text, QString::fromUtf8(c.typed));
        QTest::keyClick(text, Qt::Key_Return);
        if (c.sent) {
            // Unlike the name, a time is sent once, on Return: four typed characters and the key
            // still make a single edit.
            ASSERT_EQ(edits.size(), 1u);
            EXPECT_EQ(edits[0], (std::pair{uuid(1), CueEdit{CueEdit::Wait{*c.sent}}}));
        } else {
            EXPECT_TRUE(edits.empty());
            EXPECT_EQ(text->text(), QStringLiteral("0:00.00")); // the old value again
        }
        // Cleared before the event loop runs, not after. An edit sent late, while the editor
        // closes, would stay in the vector and make the next check fail, as it expects exactly one
        // edit or none.
        edits.clear();
        // Return ends the editing; the editor goes on the next turn.
        QCoreApplication::processEvents();
        EXPECT_EQ(delegate.openEditor(), nullptr);
    }

    auto* follow = qobject_cast<CueFollowPicker*>(delegate.openCellEditor(uuid(3), CueColumn::followAction));
    ASSERT_NE(follow, nullptr); // the group's last cue decides
    // activated() is what a combo box emits for a choice made by the user, so it is emitted by
    // hand. This does not change the box's current index; the choice travels in the argument
    // alone, where 2 means continueWithNext.
    Q_EMIT follow->comboBox()->activated(2);
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0], (std::pair{uuid(3), CueEdit{CueEdit::FollowAction{FollowAction::continueWithNext}}}));
}

TEST_F(CueRowDelegateTest, TabAndEscapeCloseTheEditorWithoutMovingTheSelection)
{
    list.setSelectedIds({uuid(2)});
    // Qt's stock item delegate answers Tab by going on to the next item. Here both keys must only
    // close the editor, so cue 2 has to stay the one selected row.
    for (int key : {Qt::Key_Tab, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        QWidget* editor = delegate.openCellEditor(uuid(2), CueColumn::name);
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key(key));
        QCoreApplication::processEvents();
        EXPECT_EQ(delegate.openEditor(), nullptr);
        EXPECT_EQ(list.selectedIds(), QSet<QUuid>{uuid(2)});
    }
    EXPECT_TRUE(edits.empty());
}

TEST_F(CueRowDelegateTest, TheNameOfAMissingCueIsEditedInTheCriticalColour)
{
    // Cue 5 is a stop without target; its name field shows the action's title.
    auto* missing = qobject_cast<QLineEdit*>(delegate.openCellEditor(uuid(5), CueColumn::name));
    ASSERT_NE(missing, nullptr);
    // The entry is a variant of header and cue row, and std::get throws if cue 5 were anything but
    // a cue row. As the cue has no name of its own, the placeholder must be the text that the row
    // itself shows.
    EXPECT_EQ(missing->placeholderText(), std::get<CueRowModel>(*delegate.entry(uuid(5))).displayName());
    EXPECT_EQ(missing->palette().color(QPalette::Text), Theme::critical());
    // Do not use missing after this call: opening an editor in another cell may end the one before
    // it.
    auto* fine = qobject_cast<QLineEdit*>(delegate.openCellEditor(uuid(1), CueColumn::name));
    ASSERT_NE(fine, nullptr);
    EXPECT_NE(fine->palette().color(QPalette::Text), Theme::critical());
}

TEST_F(CueRowDelegateTest, CellsThatCannotBeEditedOpenNothing)
{
    // Post-wait is switched on so that the refusal for cue 1 comes from the rule under test and
    // not from a hidden column.
    delegate.setColumns(CueColumnVisibility::fromRawValue(u"+postWait"));
    struct Case {
        int cue;
        CueColumn column;
        const char* why;
    };
    const Case cases[] = {
        {4, CueColumn::output, "a sound has no output"},
        {5, CueColumn::duration, "a control cue's duration is text"},
        {6, CueColumn::duration, "the length cannot be read"},
        {1, CueColumn::followAction, "set by the group"},
        {1, CueColumn::postWait, "post-wait does not apply"},
        {1, CueColumn::status, "nothing to edit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(delegate.openCellEditor(uuid(c.cue), c.column), nullptr);
        EXPECT_EQ(delegate.openEditor(), nullptr);
    }
    // The name of cue 1 can otherwise be edited, so here the hidden column is the only reason for
    // getting nothing.
    delegate.setColumns(CueColumnVisibility::fromRawValue(u"name"));
    EXPECT_EQ(delegate.openCellEditor(uuid(1), CueColumn::name), nullptr); // hidden
}

TEST_F(CueRowDelegateTest, ALockedRowTakesClicksOnlyInThePlayer)
{
    rebuild([this](CueRowModel& model) {
        if (model.cue.id == uuid(4)) {
            model.status = CueStatus::running;
            // The step began 3 seconds ago on the manual clock and lasts 10. It needs some
            // progress because the stop button's place is worked out below for a cell that has it.
            model.progress = StepProgress{clock.now() - 3, 10, std::nullopt};
            model.player = CuePlayerState{false, true, false};
        }
    });
    delegate.setLocked(true);
    for (CueColumn column : {CueColumn::number, CueColumn::name, CueColumn::wait, CueColumn::followAction}) {
        SCOPED_TRACE(toRaw(column).toStdString());
        click(cellCentre(4, column));
        EXPECT_EQ(delegate.openEditor(), nullptr);
        EXPECT_EQ(delegate.openCellEditor(uuid(4), column), nullptr);
    }
    EXPECT_EQ(delegate.openGroupHeader(uuid(20)), nullptr);

    const QRect player = CueRowPainter::cellRect(delegate.layout(), CueColumn::remaining, rowRect(4));
    // The cell, the progress flag and the state must match what the model above was given;
    // otherwise the computed centre could miss the button that the row really has.
    const CueMiniPlayer::Layout buttons = CueMiniPlayer::layout(player, true, CuePlayerState{false, true, false});
    EXPECT_FALSE(buttons.pauseButton);
    click(buttons.stopButton.center());
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (std::pair{uuid(4), CuePlayerCommand::stop}));
    EXPECT_TRUE(edits.empty());

    // Unlocking needs no new entries: the same rows take clicks again at once.
    delegate.setLocked(false);
    click(cellCentre(4, CueColumn::name));
    EXPECT_NE(delegate.openEditor(), nullptr);
    delegate.setLocked(true); // locking closes what is open
    EXPECT_EQ(delegate.openEditor(), nullptr);
}

TEST_F(CueRowDelegateTest, PauseClicksReachThePlayerOnlyWhileThePauseCanApply)
{
    // The pause button is there in both passes, so dereferencing it is fine; only its effect
    // differs. With canToggle false the click must be swallowed, which leaves the stop command as
    // the sole entry.
    for (bool canToggle : {true, false}) {
        SCOPED_TRACE(canToggle);
        commands.clear();
        rebuild([&](CueRowModel& model) {
            if (model.cue.id == uuid(1)) {
                model.progress = StepProgress{clock.now(), 5, std::nullopt};
                model.player = CuePlayerState{false, canToggle, true};
            }
        });
        const QRect player = CueRowPainter::cellRect(delegate.layout(), CueColumn::remaining, rowRect(1));
        const CueMiniPlayer::Layout buttons = CueMiniPlayer::layout(player, true, CuePlayerState{false, canToggle, true});
        click(buttons.pauseButton->center());
        click(buttons.stopButton.center());
        std::vector<std::pair<QUuid, CuePlayerCommand>> expected;
        if (canToggle) {
            expected.push_back({uuid(1), CuePlayerCommand::togglePause});
        }
        expected.push_back({uuid(1), CuePlayerCommand::stop});
        // Comparing the whole vectors also checks the order and that no click sent a command
        // twice.
        EXPECT_EQ(commands, expected);
    }
}

TEST_F(CueRowDelegateTest, OnlyRunningRowsAreRedrawnByTheTimer)
{
    EXPECT_FALSE(delegate.isTicking());
    // No row has progress yet, so the timer is off and a tick made by hand finds nothing to
    // redraw.
    EXPECT_TRUE(delegate.tick().isEmpty());
    rebuild([this](CueRowModel& model) {
        const auto player = CuePlayerState{false, true, true};
        if (model.cue.id == uuid(2)) {
            model.progress = StepProgress{clock.now(), 10, std::nullopt};
            model.player = player;
        } else if (model.cue.id == uuid(4)) { // paused: stands still
            // The third value is the moment at which the step was paused. With it set the
            // remaining time no longer changes, so the row needs no ticks even though it has a
            // player.
            model.progress = StepProgress{clock.now(), 10, clock.now()};
            model.player = player;
        } else if (model.cue.id == uuid(5)) { // loading: no progress
            model.player = player;
        }
    });
    EXPECT_EQ(delegate.tickingRows(), std::vector<QUuid>{uuid(2)});
    EXPECT_TRUE(delegate.isTicking());
    const QRegion redrawn = delegate.tick();
    // Only the cell with the remaining time is redrawn, not the whole row of cue 2.
    EXPECT_EQ(redrawn, QRegion(CueRowPainter::cellRect(delegate.layout(), CueColumn::remaining, rowRect(2))));

    // Cue 2 is still running, but with its column hidden there is no cell left to redraw.
    delegate.setColumns(CueColumnVisibility::fromRawValue(u"remaining"));
    EXPECT_TRUE(delegate.tick().isEmpty());
    // A rebuild without a change makes models without progress, and that must stop the timer.
    rebuild();
    EXPECT_FALSE(delegate.isTicking());
}

TEST_F(CueRowDelegateTest, HelpTextsFollowWhatLiesUnderThePointer)
{
    delegate.setColumns(CueColumnVisibility::fromRawValue(u"+postWait"));
    rebuild([](CueRowModel& model) {
        if (model.cue.id == uuid(1)) {
            model.status = CueStatus::paused;
        }
    });
    const CueColumnLayout layout = delegate.layout();
    // Looks up the first part of the given kind in the row of cue n and asks for the help at its
    // centre, so the cases name parts instead of pixels. It uses the layout taken above, which
    // holds only as long as the columns stay as they are.
    auto helpAt = [&](int n, CueRowPainter::Part::Kind kind) {
        const CueListEntry* entry = delegate.entry(uuid(n));
        const auto& model = std::get<CueRowModel>(*entry);
        for (const CueRowPainter::Part& part : CueRowPainter::parts(model, layout, rowRect(n))) {
            if (part.kind == kind) {
                return CueRowPainter::helpAt(model, layout, rowRect(n), part.rect.center());
            }
        }
        // A text that no case expects. Some cases expect empty help, and returning an empty string
        // here would let a part that is absent pass for one without help.
        return QStringLiteral("(no such part)");
    };
    using Kind = CueRowPainter::Part::Kind;
    struct Case {
        int cue;
        Kind kind;
        const char* help;
    };
    const Case cases[] = {
        {1, Kind::status, "Pausiert"},
        {2, Kind::status, ""},
        {5, Kind::schedule, "Startet um 08:30"},
        {5, Kind::targetWarning, "Ziel fehlt – im Inspektor ein neues Ziel wählen"},
        {6, Kind::duration, "Länge nicht lesbar"},
        {1, Kind::followAction,
            "In einer Gruppe geht es immer weiter nach Ende; der letzte Cue bestimmt, was nach der Gruppe passiert."},
        {3, Kind::followAction, "Was nach dem Cue passiert"},
        {1, Kind::postWait, "Wirkt nur bei „Mit nächstem starten“ außerhalb von Gruppen"},
        {1, Kind::name, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        EXPECT_EQ(helpAt(c.cue, c.kind), QString::fromUtf8(c.help));
    }
}

TEST_F(CueRowDelegateTest, KindScheduleAndWarningSymbolsStandBeforeTheName)
{
    using Kind = CueRowPainter::Part::Kind;
    // Keeps just the symbols that can stand before the name, in the order in which parts() lists
    // them, so the comparisons below check the order as well as the set.
    auto kinds = [&](int n) {
        std::vector<std::pair<Kind, QString>> found;
        const auto& model = std::get<CueRowModel>(*delegate.entry(uuid(n)));
        for (const CueRowPainter::Part& part : CueRowPainter::parts(model, delegate.layout(), rowRect(n))) {
            if (part.kind == Kind::kindSymbol || part.kind == Kind::schedule || part.kind == Kind::targetWarning) {
                found.push_back({part.kind, part.symbol});
            }
        }
        return found;
    };
    using Found = std::vector<std::pair<Kind, QString>>;
    EXPECT_EQ(kinds(1), (Found{{Kind::kindSymbol, QStringLiteral("photo")}}));
    EXPECT_EQ(kinds(4), (Found{{Kind::kindSymbol, QStringLiteral("waveform")}}));
    EXPECT_EQ(kinds(6), (Found{{Kind::kindSymbol, QStringLiteral("film")}}));
    EXPECT_EQ(kinds(5), (Found{{Kind::kindSymbol, QStringLiteral("stop.circle")},
                            {Kind::schedule, QStringLiteral("clock")},
                            {Kind::targetWarning, QStringLiteral("exclamationmark.triangle.fill")}}));
    // Index 2 is medium 12, which cue 6 goes on naming. The models were made before this, so they
    // have to be rebuilt. A medium that is gone does not count as a missing target, hence no
    // warning symbol either.
    project.media.erase(project.media.begin() + 2); // the video is gone: no kind symbol
    rebuild();
    EXPECT_EQ(kinds(6), Found{});
}

TEST_F(CueRowDelegateTest, BracketsAreDrawnOnlyWithTheStatusColumn)
{
    using Kind = CueRowPainter::Part::Kind;
    // Reads the current layout on each call, so the same question can be asked again after the
    // status column has been hidden.
    auto hasBracket = [&](int n) {
        const auto& model = std::get<CueRowModel>(*delegate.entry(uuid(n)));
        const auto parts = CueRowPainter::parts(model, delegate.layout(), rowRect(n));
        return std::any_of(parts.begin(), parts.end(), [](const auto& part) { return part.kind == Kind::bracket; });
    };
    EXPECT_TRUE(hasBracket(1));
    EXPECT_TRUE(hasBracket(3));
    EXPECT_FALSE(hasBracket(4));
    delegate.setColumns(CueColumnVisibility::fromRawValue(u"status"));
    EXPECT_FALSE(hasBracket(1));
    // The header ignores the column choice: its status place and the top of
    // the bracket stay.
    CueGroupHeaderRow* header = delegate.openGroupHeader(uuid(20));
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(header->statusIcon()->isVisible());
    EXPECT_TRUE(header->bracketTop()->isVisible());
}

TEST_F(CueRowDelegateTest, PointingAtAGroupHeaderGivesItsRealControls)
{
    // Pointing is enough, without a click. The header then counts as the delegate's one open
    // editor, which is why openEditor() returns it.
    hover(rowRect(20).center() + QPoint(200, 0));
    auto* header = qobject_cast<CueGroupHeaderRow*>(delegate.openEditor());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->geometry(), rowRect(20));
    EXPECT_EQ(header->nameField()->text(), QStringLiteral("Gruppe 20"));
    header->shuffleSwitch()->click();
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_TRUE(groups[0].isShuffled);
    header->shuffleSwitch()->click(); // builds on the first change before new entries come
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_FALSE(groups[1].isShuffled);
    Q_EMIT header->outputPicker()->activated(0);
    EXPECT_TRUE(groupOutputs.empty()); // the common output already

    // Moving on to an ordinary cue row takes the header's controls away again.
    hover(rowRect(4).center());
    EXPECT_EQ(delegate.openEditor(), nullptr);

    // An open cell editor stays while the pointer passes over a header.
    QWidget* name = delegate.openCellEditor(uuid(4), CueColumn::name);
    ASSERT_NE(name, nullptr);
    hover(rowRect(20).center());
    EXPECT_EQ(delegate.openEditor(), name);
}

} // namespace
} // namespace vorlane

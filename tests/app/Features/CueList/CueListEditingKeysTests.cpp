/*
 * Drives a real control window with mouse and keyboard to separate two meanings of the same input:
 * inside a field it edits, on the row itself it starts a cue. Events go to the list's viewport at
 * positions taken from the painted layout, or to whichever widget has the focus. The result is
 * read from the project and from the engine's running cues. Every case calls SetUp again to begin
 * with a new project and window.
 */
#include "Features/CueList/CueListPanel.h"

#include "App/DocumentController.h"
#include "Features/Control/ControlWindow.h"
#include "Features/CueList/CueRowDelegate.h"
#include "Features/CueList/CueRowPainter.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "UI/ReorderableList.h"
#include "support/EditingProjects.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using test::uuid;

// Cues 1 … 3 without media that wait 5 s: a started one stays running.
class CueListEditingKeysTest : public ::testing::Test {
protected:
    // Runs before each test and again for each case in a loop, so it must work when a window and a
    // project already exist.
    void SetUp() override
    {
        // The window holds a reference to the project, so it has to go before the project is
        // replaced below.
        window.reset();
        ProjectDocument document;
        document.project = test::withCues({1, 2, 3});
        for (Cue& cue : document.project.cues) {
            cue.wait = 5.0;
        }
        project = std::make_unique<OpenProject>(std::move(document), std::nullopt, QStringLiteral("Unbenannt"), scheduler);
        window = std::make_unique<ControlWindow>(*project, engine, settings);
        window->resize(1400, 860);
        window->setVisible(true); // show() names the window's compiled show
        window->activateWindow();
        // Focus checks depend on an active window, since QApplication::focusWidget() returns null
        // without one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Without this delay an editor is open as soon as the events of a click have been handled,
        // so the tests need no waiting.
        panel().rows()->setEditDelay(0);
    }

    CueListPanel& panel() const { return *window->cueList(); }
    ReorderableList& list() const { return *panel().list(); }
    const Cue& cue(int n) const { return *project->project().cue(uuid(n)); }

    // Finds the row by the cue's ID and takes the cell from the layout the rows are painted with.
    // The point holds only for the current window, so it must be worked out after SetUp.
    QPoint cellCentre(int n, CueColumn column) const
    {
        const qsizetype row = list().items().indexOf(uuid(n));
        const QRect rect = list().visualRect(list().model()->index(int(row), 0));
        return CueRowPainter::cellRect(panel().rows()->layout(), column, rect).center();
    }

    void click(const QPoint& at)
    {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Lets queued work that follows the click, such as opening an editor, finish before the
        // caller looks at the result.
        QCoreApplication::processEvents();
    }

    // Types into the editor that has the focus, as a user does: all of its
    // text replaced.
    void typeIntoEditor(const QString& text)
    {
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // Leaves only this helper when it fails; the calling test runs on.
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
    }

    // Members are destroyed in reverse order, so the window goes first, then the project, and only
    // then the engine and settings they were built with. Keep that order when adding one.
    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    std::unique_ptr<OpenProject> project;
    std::unique_ptr<ControlWindow> window;
};

// The list's Return and double click start a cue; a field's Return commits the
// field, its Escape throws the typed text away, and a double click on a field
// edits it. None of them may start a cue on the output.
TEST_F(CueListEditingKeysTest, ReturnAndDoubleClickInAFieldEditItAndStartNothing)
{
    // The last two columns give the state of cue 1 afterwards. Where nothing is committed they
    // repeat the starting values, a wait of 5 and an empty name.
    const struct {
        const char* name;
        CueColumn column;
        Qt::Key key; // Qt::Key_unknown: a double click
        const char* typed;
        double wait;
        const char* cueName;
    } cases[] = {
        {"Return in Warten", CueColumn::wait, Qt::Key_Return, "0.5", 0.5, ""},
        {"Enter in Warten", CueColumn::wait, Qt::Key_Enter, "1,5", 1.5, ""},
        {"Return in Name", CueColumn::name, Qt::Key_Return, "Applaus", 5.0, "Applaus"},
        {"Escape in Warten", CueColumn::wait, Qt::Key_Escape, "9", 5.0, ""},
        {"double click on Warten", CueColumn::wait, Qt::Key_unknown, "", 5.0, ""},
        {"double click on Name", CueColumn::name, Qt::Key_unknown, "", 5.0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const QPoint at = cellCentre(1, c.column);
        if (c.key == Qt::Key_unknown) {
            QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, at);
            QCoreApplication::processEvents();
            ASSERT_NE(panel().rows()->openEditor(), nullptr);
            // An open editor is not enough: it must also have the focus, or the next keys would go
            // to the list and could start a cue.
            EXPECT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
        } else {
            click(at);
            ASSERT_NE(panel().rows()->openEditor(), nullptr);
            typeIntoEditor(QString::fromUtf8(c.typed));
            // The key goes to the focused editor, not to the list. Enter carries the keypad
            // modifier, as a real keypad sends it, so both keys are covered.
            QTest::keyClick(QApplication::focusWidget(), c.key,
                c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(engine.running().empty());
        // Wait and name are both checked in every case, so an edit that lands in the wrong column
        // shows up as well.
        EXPECT_DOUBLE_EQ(cue(1).wait, c.wait);
        EXPECT_EQ(cue(1).name, QString::fromUtf8(c.cueName));
    }
}

TEST_F(CueListEditingKeysTest, TheRowItselfStillStartsWithReturnAndADoubleClick)
{
    const struct {
        const char* name;
        bool isDoubleClick;
    } cases[] = {{"Return on the list", false}, {"double click on the status", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The status cell has no editor, so input there belongs to the row.
        const QPoint at = cellCentre(2, CueColumn::status);
        if (c.isDoubleClick) {
            QTest::mouseDClick(list().viewport(), Qt::LeftButton, Qt::NoModifier, at);
        } else {
            click(at);
            // The click must leave the focus on the list; otherwise the Return below would not
            // stand for what a user's key press does.
            ASSERT_TRUE(list().hasFocus());
            QTest::keyClick(&list(), Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        // The cue waits 5 seconds and the test does not advance the scheduler, so a started cue is
        // still among the running ones here.
        EXPECT_EQ(engine.running().count(uuid(2)), 1u);
        EXPECT_EQ(panel().rows()->openEditor(), nullptr);
    }
}

} // namespace
} // namespace vorlane

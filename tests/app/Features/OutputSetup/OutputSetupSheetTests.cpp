/*
 * Checks the output setup sheet: editing the list of outputs, the state of each row, and the
 * switching between the list, the surface editor and the corner editor. open() builds a project
 * with the given outputs and a sheet on it; tests then press the row's controls or call the sheet,
 * and read the result from the project, the routing or the sheet's current face. Small makers
 * often stand in for the editors and hand their callbacks to the test, which plays the editor's
 * part. Faces change through the event loop, so tests wait for them.
 */
#include "Features/OutputSetup/OutputSetupSheet.h"

#include "App/DocumentController.h"
#include "Features/Output/OutputWindowController.h"
#include "Features/OutputSetup/OutputCard.h"
#include "Features/OutputSetup/ScreenPicker.h"
#include "Features/OutputSetup/SurfaceEditorView.h"
#include "OutputsFixture.h"
#include "System/HotkeyService.h"
#include "UI/Theme.h"
#include "support/EditingProjects.h"
#include "support/Utf8.h"

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;
using test::uuid;

// Output n has the id uuid(100 + n), so uuid(101) in a test means output 1. This keeps outputs
// apart from the cue uuid(1) and the segment uuid(201).
OutputDefinition sheetTestOutput(int n, const QString& name)
{
    return OutputDefinition(uuid(100 + n), name);
}

class OutputSetupSheetTest : public test::OutputsFixture {
protected:
    // The outputs go only into the project. The engine's show keeps those of the fixture's
    // builder, with other ids, and the identify test relies on that difference.
    void open(std::vector<OutputDefinition> outputs)
    {
        ProjectDocument document;
        document.project.outputs = std::move(outputs);
        project = std::make_unique<OpenProject>(document, std::nullopt, u("Unbenannt"), time);
        // The sheet needs a manager, so the fixture is started before the sheet is made, but not
        // when a manager is already there.
        if (!manager) {
            start();
        }
        sheet = std::make_unique<OutputSetupSheet>(*project, *manager);
    }

    void TearDown() override
    {
        // The sheet works on the project, so it goes first.
        sheet.reset();
        project.reset();
    }

    // Look the row up again after adding or removing an output: the sheet rebuilds its rows then,
    // and widgets kept from before may be gone.
    const OutputSetupSheet::Row& row(size_t index) const { return sheet->rows().at(index); }
    QUuid segmentOf(size_t index) const { return project->project().outputs.at(index).primarySegment().id; }
    // The assignment holds the screen's identity, not its number. The screen has to be plugged in
    // at this moment, because display() searches the current list.
    void routeSegment(size_t index, quint32 screen) { routing.assign(segmentOf(index), display(screen).identity()); }

    std::unique_ptr<OpenProject> project;
    std::unique_ptr<OutputSetupSheet> sheet;
};

TEST_F(OutputSetupSheetTest, TheLastOutputCannotBeRemoved)
{
    open({sheetTestOutput(1, u("Ausgang 1"))});
    ASSERT_EQ(sheet->rows().size(), 1U);
    EXPECT_FALSE(row(0).remove->isEnabled());
    // Goes past the disabled button: the sheet itself also refuses to remove the last output.
    sheet->removeOutput(uuid(101));
    EXPECT_EQ(project->project().outputs.size(), 1U);
}

// A cue must not point to an output that no longer exists. The cue on uuid(101) moves to
// uuid(102), the output that stays.
TEST_F(OutputSetupSheetTest, RemovingTheFirstMovesItsCuesToTheOther)
{
    open({sheetTestOutput(1, u("Vorne")), sheetTestOutput(2, u("Hinten"))});
    Project withCue = project->project();
    withCue.cues.push_back(Cue(uuid(1), u("1"), std::nullopt, uuid(101)));
    // Set while the sheet is open, so the sheet also has to cope with a project changed from
    // outside.
    project->setProject(withCue);
    EXPECT_TRUE(row(0).remove->isEnabled());
    row(0).remove->click();
    ASSERT_EQ(project->project().outputs.size(), 1U);
    EXPECT_EQ(project->project().outputs[0].name, u("Hinten"));
    EXPECT_EQ(project->project().cues[0].outputID, uuid(102));
    ASSERT_EQ(sheet->rows().size(), 1U);
    EXPECT_FALSE(row(0).remove->isEnabled());
    // An undo step like every edit.
    EXPECT_TRUE(project->undo().stack().canUndo());
}

// The indices count the rows as they are at that moment: removing index 1 takes Mitte and leaves
// Vorne and Hinten, then index 0 takes Vorne.
TEST_F(OutputSetupSheetTest, RemovingWithTheMouseLeavesTheSheetWhole)
{
    open({sheetTestOutput(1, u("Vorne")), sheetTestOutput(2, u("Mitte")), sheetTestOutput(3, u("Hinten"))});
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    // The trash button's own release rebuilds the rows.
    QTest::mouseClick(row(1).remove, Qt::LeftButton);
    ASSERT_EQ(project->project().outputs.size(), 2U);
    EXPECT_EQ(project->project().outputs[1].name, u("Hinten"));
    QTest::mouseClick(row(0).remove, Qt::LeftButton);
    // Lets widgets marked for later deletion really go. Before that, findChildren() could still
    // count the buttons of rows already removed.
    QTest::qWait(0);
    ASSERT_EQ(sheet->rows().size(), 1U);
    EXPECT_EQ(row(0).name->text(), u("Hinten"));
    EXPECT_FALSE(row(0).remove->isEnabled());
    EXPECT_EQ(sheet->findChildren<QToolButton*>().size(), 1);
}

// The picker's own key press changes the routing, and the new screen makes the sheet leave the
// surface editor that holds the picker. The sheet must not delete the picker while it is still
// handling that key.
TEST_F(OutputSetupSheetTest, PickingAScreenInTheSurfaceEditorThatOpensTheCornerEditorLeavesItWhole)
{
    open({sheetTestOutput(1, u("Ausgang 1"))});
    routeSegment(0, 2);
    // The real editor is needed here, as the test works with the picker inside it. The corner
    // editor is only counted, so a bare widget will do.
    sheet->setSurfaceEditorMaker([this](const QUuid& outputID, auto onEditCorners, auto onClose) -> QWidget* {
        return new SurfaceEditorView(*project, *manager, outputID, std::move(onEditCorners), std::move(onClose));
    });
    int corners = 0;
    sheet->setCornerEditorMaker([&corners](const OutputSetupSheet::CornerTarget&, const CornerPinEditor&,
                                    std::function<void()>) {
        ++corners;
        return new QWidget;
    });
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    sheet->editSurface(uuid(101));
    sheet->editCorners(uuid(101), segmentOf(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::cornerEditor; }));
    unplug(2); // back to the surface editor, which shows the screen as unplugged
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::surfaceEditor; }));
    auto* picker = sheet->currentFace()->findChild<ScreenPicker*>();
    ASSERT_NE(picker, nullptr);
    // The unplugged screen is the last entry, the connected HDMI-2 just above.
    ASSERT_EQ(picker->currentIndex(), picker->count() - 1);
    ASSERT_EQ(picker->itemText(picker->count() - 2), u("HDMI-2"));

    picker->setFocus(Qt::TabFocusReason);
    // One step up from the last entry lands on HDMI-2 and assigns it. The sheet still remembers
    // which corners were to be edited, so it goes on to the corner editor without another call.
    QTest::keyClick(picker, Qt::Key_Up);
    EXPECT_EQ(routing.assignment(segmentOf(0))->screen, display(3).identity());
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::cornerEditor; }));
    // One editor for HDMI-1 and a new one for HDMI-2. The first isn't used again, since it was
    // made for another device.
    EXPECT_EQ(corners, 2);
}

// With the numbers 1 and 3 taken, the new output becomes number 2, but it is appended at index 2
// and not sorted in between.
TEST_F(OutputSetupSheetTest, AddingTakesTheLowestFreeNumberWithAnExplicitPreview)
{
    open({sheetTestOutput(1, u("Ausgang 1")), sheetTestOutput(3, u("Ausgang 3"))});
    sheet->addButton()->click();
    ASSERT_EQ(project->project().outputs.size(), 3U);
    EXPECT_EQ(project->project().outputs[2].name, u("Ausgang 2"));
    const std::optional<OutputAssignment> assignment = routing.assignment(segmentOf(2));
    // An assignment without a screen is not the same as no assignment: it records that the preview
    // was chosen. Both checks are needed to tell the two apart.
    ASSERT_TRUE(assignment);
    EXPECT_EQ(assignment->screen, std::nullopt);
    auto* picker = qobject_cast<ScreenPicker*>(row(2).screenCell);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->currentText(), u("Vorschau im Steuerfenster"));
}

TEST_F(OutputSetupSheetTest, EveryKeystrokeRenamesAndAnEmptyNameIsKept)
{
    open({sheetTestOutput(1, u("Ausgang 1"))});
    // The same field is used through all keystrokes. A rename must therefore not rebuild the row,
    // or the user would lose the focus after the first letter.
    QLineEdit* name = row(0).name;
    EXPECT_EQ(name->text(), u("Ausgang 1"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, u("Halle "));
    // The space at the end stays. If it were trimmed while typing, a name of two words could not
    // be entered.
    EXPECT_EQ(project->project().outputs[0].name, u("Halle "));
    EXPECT_EQ(name->text(), u("Halle "));
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(project->project().outputs[0].name, QString());
    EXPECT_EQ(name->text(), QString());
}

TEST_F(OutputSetupSheetTest, NamesArePlainText)
{
    open({sheetTestOutput(1, u("<b>Bühne</b>"))});
    EXPECT_EQ(row(0).name->text(), u("<b>Bühne</b>"));
}

TEST_F(OutputSetupSheetTest, VideoWallShowsItsDeviceCountAndSendsCornersToTheSurfaceEditor)
{
    OutputDefinition wall = sheetTestOutput(1, u("Wand"));
    // The second segment makes the output a video wall. Its cell then holds a label and not a
    // picker, as one choice of screen couldn't cover two devices.
    wall.surface.addSegment(uuid(201));
    open({wall});
    auto* label = qobject_cast<QLabel*>(row(0).screenCell);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), u("Videowand · 2 Geräte"));
    EXPECT_FALSE(row(0).corners->isEnabled());
    EXPECT_EQ(row(0).corners->toolTip(), u("Bei mehreren Geräten im Flächeneditor je Gerät"));
}

// One kind of routing with the state and the help text expected of the corner button. Positive
// numbers are those of the fixture's screens, where 1 is the control screen.
struct CornerCase {
    const char* name;
    int screen; // 0: preview; -1: an unplugged screen
    bool enabled;
    const char* help;
};

class CornerButtonTest : public OutputSetupSheetTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(CornerButtonTest, IsEnabledOnlyOnAConnectedExternalScreen)
{
    open({sheetTestOutput(1, u("Ausgang 1"))});
    const CornerCase& corner = GetParam();
    if (corner.screen > 0) {
        routeSegment(0, static_cast<quint32>(corner.screen));
    } else if (corner.screen < 0) {
        // Assigned first and unplugged afterwards, since an unplugged screen can't be looked up
        // any more. The routing keeps pointing to it.
        routeSegment(0, 3);
        unplug(3);
    }
    EXPECT_EQ(row(0).corners->isEnabled(), corner.enabled);
    EXPECT_EQ(row(0).corners->toolTip(), QString::fromUtf8(corner.help));
}

// Only the external screen that is plugged in enables the button. The other three share one help
// text, so the tooltip doesn't tell which of the reasons applies.
INSTANTIATE_TEST_SUITE_P(Screens, CornerButtonTest,
    ::testing::Values(CornerCase{"preview", 0, false, "Nur mit angeschlossenem externem Bildschirm"},
        CornerCase{"controlScreen", 1, false, "Nur mit angeschlossenem externem Bildschirm"},
        CornerCase{"unplugged", -1, false, "Nur mit angeschlossenem externem Bildschirm"},
        CornerCase{"external", 2, true, "Bild an die Projektionsfläche anpassen (Eckenkorrektur für dieses Gerät)"}),
    [](const auto& info) { return std::string(info.param.name); });

// The fifth row, index 4, gets the colour of index 0 again.
TEST_F(OutputSetupSheetTest, RowColoursRepeatAfterFour)
{
    open({sheetTestOutput(1, u("A")), sheetTestOutput(2, u("B")), sheetTestOutput(3, u("C")),
        sheetTestOutput(4, u("D")), sheetTestOutput(5, u("E"))});
    EXPECT_EQ(row(4).dot->color(), row(0).dot->color());
    EXPECT_EQ(row(0).dot->color(), Theme::outputColor(0));
}

// The project has one output, the engine's show has three. All three flash, named O1 to O3 with
// the colours 0 to 2, so identifying follows the windows that exist and not the list being edited.
TEST_F(OutputSetupSheetTest, IdentifyFlashesTheOutputsOfTheEnginesShow)
{
    open({sheetTestOutput(1, u("Ausgang 1"))});
    sheet->identifyButton()->click();
    for (int i = 1; i <= 3; ++i) {
        const OutputWindowController* controller = manager->controller(builder.output(i));
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(controller->identification());
        EXPECT_EQ(controller->identification()->name, QStringLiteral("O%1").arg(i));
        EXPECT_EQ(controller->identification()->colorIndex, i - 1);
    }
}

// The flag follows the life of the sheet object, not its visibility: it is set although the sheet
// is never shown, and cleared once the sheet is destroyed.
TEST_F(OutputSetupSheetTest, TellsTheOutputWindowsWhileOpen)
{
    open({sheetTestOutput(1, u("Ausgang 1"))});
    EXPECT_TRUE(manager->isOutputSetupOpen());
    sheet.reset();
    EXPECT_FALSE(manager->isOutputSetupOpen());
}

TEST_F(OutputSetupSheetTest, UnpluggingDuringCornerEditingFallsBackAndReplugBringsAFreshEditor)
{
    open({sheetTestOutput(1, u("Ausgang 1"))});
    routeSegment(0, 2);
    int made = 0;
    // The checks inside run for each editor made, so the one after replugging must also start with
    // corner 1 and the right device size.
    sheet->setCornerEditorMaker([&made](const OutputSetupSheet::CornerTarget& target, const CornerPinEditor& initial,
                                    std::function<void()>) {
        ++made;
        EXPECT_EQ(target.device.name, u("HDMI-1"));
        EXPECT_EQ(initial.selectedCorner(), 0);
        EXPECT_EQ(initial.deviceSize(), (PixelSize{1920, 1080}));
        return new QWidget;
    });
    sheet->editSurface(uuid(101));
    row(0).corners->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::cornerEditor; }));
    EXPECT_EQ(made, 1);

    // A copy, because unplug() erases the entry from the list. Plugging it in again with the same
    // facts lets the routing recognise the screen.
    const ScreenFacts hdmi1 = source->list[1];
    unplug(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::surfaceEditor; }));
    plug(hdmi1);
    // No click is needed: the sheet keeps the request for the corners while the screen is away and
    // takes it up when the screen returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::cornerEditor; }));
    EXPECT_EQ(made, 2);
}

// Unlike unplugging, closing ends the request for the corners. The surface editor was opened
// before and is still wanted, so the sheet goes back there and not to the list.
TEST_F(OutputSetupSheetTest, ClosingTheCornerEditorReturnsToTheSurfaceEditor)
{
    open({sheetTestOutput(1, u("Ausgang 1"))});
    routeSegment(0, 2);
    std::function<void()> closeCorners;
    std::function<void(const QUuid&)> editCorners;
    sheet->setSurfaceEditorMaker(
        [&editCorners](const QUuid&, std::function<void(const QUuid&)> onEditCorners, std::function<void()>) {
            editCorners = std::move(onEditCorners);
            return new QWidget;
        });
    sheet->setCornerEditorMaker(
        [&closeCorners](const OutputSetupSheet::CornerTarget&, const CornerPinEditor&, std::function<void()> onClose) {
            closeCorners = std::move(onClose);
            return new QWidget;
        });
    sheet->editSurface(uuid(101));
    ASSERT_TRUE(editCorners);
    editCorners(segmentOf(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::cornerEditor; }));
    ASSERT_TRUE(closeCorners);
    closeCorners(); // "Abbrechen"
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::surfaceEditor; }));
}

// CornerPinEditorView takes over the output window when it is made and restores it when it is
// destroyed. If a new editor began before the old one had ended, the old one's restoring would
// undo the new one's setup.
TEST_F(OutputSetupSheetTest, TheLeavingEditorEndsBeforeTheEnteringOneBegins)
{
    open({sheetTestOutput(1, u("Ausgang 1"))});
    routeSegment(0, 2);
    std::vector<std::string> log;
    std::function<void(const QUuid&)> editCorners;
    sheet->setSurfaceEditorMaker(
        [&](const QUuid&, std::function<void(const QUuid&)> onEditCorners, std::function<void()>) {
            editCorners = std::move(onEditCorners);
            log.push_back("surface begins");
            auto* editor = new QWidget;
            // Writes to a local of the test, while the sheet lives on until TearDown(). The switch
            // to the corner editor destroys this widget before the test body ends.
            QObject::connect(editor, &QObject::destroyed, [&log] { log.push_back("surface ends"); });
            return editor;
        });
    sheet->setCornerEditorMaker([&](const OutputSetupSheet::CornerTarget&, const CornerPinEditor&,
                                    std::function<void()>) {
        log.push_back("corners begin");
        return new QWidget;
    });
    sheet->editSurface(uuid(101));
    editCorners(segmentOf(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::cornerEditor; }));
    EXPECT_EQ(log, (std::vector<std::string>{"surface begins", "surface ends", "corners begin"}));
}

// The default text fits the space bar only. For another key pass its text as well, since text
// fields insert the text and not the key.
void pressInSheet(QWindow* window, Qt::Key key, const QString& text = QStringLiteral(" "),
    Qt::KeyboardModifiers modifiers = {})
{
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::processEvents();
}

// Space reaches the engine through the hotkeys while the sheet is open, but
// not while an alert sits on it.
class OutputSetupKeysTest : public OutputSetupSheetTest {
protected:
    OutputSetupKeysTest()
    {
        // Only counts and leaves the engine alone, so a test that needs playback calls engine.go()
        // itself.
        hotkeys.setAction(HotkeyService::keyText(u" ", false), [this] {
            ++goes;
            return true;
        });
        hotkeys.setEmergencyStop([this] { engine.emergencyStop(); });
        hotkeys.start();
    }

    HotkeyService hotkeys;
    int goes = 0;
};

TEST_F(OutputSetupKeysTest, SpaceInTheOpenSheetStartsGo)
{
    open({sheetTestOutput(1, u("Ausgang 1"))});
    sheet->open();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    // A focused button would normally be pressed by the space bar, and this one would close the
    // sheet. The count and the visible sheet show that the hotkey comes first.
    sheet->doneButton()->setFocus();
    pressInSheet(sheet->windowHandle(), Qt::Key_Space);
    EXPECT_EQ(goes, 1);
    EXPECT_TRUE(sheet->isVisible());

    // A text field still takes its characters.
    row(0).name->setFocus();
    pressInSheet(sheet->windowHandle(), Qt::Key_Space);
    EXPECT_EQ(goes, 1);
    EXPECT_EQ(row(0).name->text(), u("Ausgang 1 "));

    QMessageBox alert(QMessageBox::Question, u("Beenden?"), u("Beenden?"), QMessageBox::Ok | QMessageBox::Cancel,
        sheet.get());
    // open() returns at once, whereas exec() would block the test in a loop of its own.
    alert.open();
    alert.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&alert));
    pressInSheet(alert.windowHandle(), Qt::Key_Space);
    // The alert is a child of the sheet but a window of its own. A space meant for one of its
    // buttons must not start the show.
    EXPECT_EQ(goes, 1);
    alert.close();
}

TEST_F(OutputSetupKeysTest, CtrlPeriodStopsEverythingWhileTheSheetIsOpen)
{
    builder.image(u("A"), 60.0);
    open({sheetTestOutput(1, u("Ausgang 1"))});
    // Started before the sheet opens, so something is running that the stop can end.
    engine.go();
    ASSERT_FALSE(engine.running().empty());
    sheet->open();
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    pressInSheet(sheet->windowHandle(), Qt::Key_Period, u("."), Qt::ControlModifier);
    EXPECT_TRUE(engine.running().empty());
}

} // namespace
} // namespace vorlane

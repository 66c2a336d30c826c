/*
 * Drives the corner pin editor by keys, mouse and buttons, then checks the editor's pin, the
 * preview given to the output window and the calibrations stored in the project. prepare() puts
 * one output into both the engine's show and the project, and makeView() builds the editor on
 * them; open() does both in that order. The key() and mouse() helpers hand events straight to the
 * canvas, while the tests inside the sheet send keys to its window, so that focus and hotkeys take
 * part. The editor reports its end by a callback; deleting it is what takes the preview off the
 * output window.
 */
#include "Features/OutputSetup/CornerPinEditorView.h"

#include "App/DocumentController.h"
#include "Features/Control/ControlWindow.h"
#include "Features/Output/OutputWindowController.h"
#include "Features/OutputSetup/CornerPinCanvas.h"
#include "Features/OutputSetup/OutputSetupSheet.h"
#include "ControlWindowOutputsFixture.h"
#include "OutputsFixture.h"
#include "System/HotkeyService.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "support/Utf8.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace vorlane {
namespace {

using test::u;

// The parent of the editor: the keys the editor lets go end up here.
class CornerPassedKeys final : public QWidget {
public:
    // In order of arrival, so a test can compare the whole sequence.
    QList<int> keys;

protected:
    // Qt offers a key the canvas ignores to the parents in turn. This override leaves the event
    // accepted, so the key ends here and is noted once.
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// Holds the project, a bare parent widget and the editor inside it. A test calls open(), or
// prepare() and then makeView() when something has to happen in between.
class CornerPinEditorTest : public test::OutputsFixture {
protected:
    CornerPinEditorTest()
        : OutputsFixture(1)
    {
    }

    // Output "Bühne" on HDMI-1, with the given calibrations on its segment.
    void open(std::vector<DeviceCalibration> calibrations = {}, PixelSize size = PixelSize{1920, 1080})
    {
        // The output takes the id the builder gives to number 1, because controller() later looks
        // the output window up by that id.
        OutputDefinition output(builder.output(1), u("Bühne"));
        output.surface.segments.at(0).calibrations = std::move(calibrations);
        prepare(output);
        makeView(size);
    }

    // The output in the project and in the engine's show, its segment on HDMI-1.
    void prepare(const OutputDefinition& output)
    {
        // The same output goes to both sides. The editor saves into the project, while the output
        // windows follow the engine's show; with different ids the preview would not belong to the
        // segment that is being edited.
        builder.show().outputs = {output};
        ProjectDocument document;
        document.project.outputs = {output};
        project = std::make_unique<OpenProject>(document, std::nullopt, u("Unbenannt"), time);
        routing.assign(output.segments().at(0).id, hdmi1().identity());
        start();
    }

    // The size is given apart from the display, so a test can edit for a device of another shape
    // although the segment stays on HDMI-1. Needs prepare() first, for the project and the
    // manager.
    void makeView(PixelSize size)
    {
        // A copy, so the editor starts from the segment as stored now. Later saves show in
        // storedSegment(), not here.
        const OutputSegment segment = project->project().outputs.at(0).segments().at(0);
        host = std::make_unique<CornerPassedKeys>();
        auto* layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The starting pin is the one stored for the identity of HDMI-1, or the identity pin when
        // the segment has no calibration for it. The callback only counts: the view stays alive
        // after closing, and a test can go on using it or delete it.
        view = new CornerPinEditorView(*project, *manager, project->project().outputs.at(0), segment, hdmi1(),
            CornerPinEditor(segment.cornerPin(hdmi1().identity()), size), [this] { ++closes; });
        layout->addWidget(view);
    }

    // The editor goes first, as it was built on the project and still reaches the output windows
    // while it is destroyed.
    void TearDown() override
    {
        host.reset();
        project.reset();
    }

    Display hdmi1() const { return display(2); }
    OutputWindowController& controller() const { return *manager->controller(builder.output(1)); }
    // Looked up in the project at each call, so it shows what the last save left there. Don't keep
    // the reference across an edit.
    const OutputSegment& storedSegment() const { return project->project().outputs.at(0).surface.segments.at(0); }
    CornerPinCanvas& canvas() const { return *view->canvas(); }

    // Sent to the canvas directly and handled before the call returns. No window has to be shown
    // or active, but shortcuts and the sheet's focus handling are not exercised this way.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(&canvas(), &press);
    }

    // The position is in canvas coordinates and may lie outside the canvas, as in a drag that
    // leaves it. The buttons are those held down during the event: the left one while dragging,
    // none on release.
    void mouse(QEvent::Type type, QPointF position, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, position, canvas().mapToGlobal(position), Qt::LeftButton, buttons, {});
        QApplication::sendEvent(&canvas(), &event);
    }

    // Where a point of the picture lies on the canvas.
    QPointF at(double x, double y) const
    {
        // The picture is inset by the handle margin, so that a handle on its edge is still inside
        // the canvas. With a picture of 640 × 360, the point (0.4, 0.05) lies 256 right of and 18
        // below the margin.
        return QPointF(CornerPinCanvas::handleMargin + x * canvas().pictureSize().width(),
            CornerPinCanvas::handleMargin + y * canvas().pictureSize().height());
    }

    std::unique_ptr<OpenProject> project;
    std::unique_ptr<CornerPassedKeys> host;
    CornerPinEditorView* view = nullptr; // owned by host
    // Calls of the close callback, for saving and cancelling alike. Whether something was saved
    // shows only in the project.
    int closes = 0;
};

// For pins that went through canvas coordinates: adding the margin and dividing by the picture
// size again leaves rounding errors, so an exact comparison could fail.
void cornerExpectNear(RelativePoint actual, RelativePoint expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

// A usable pin that differs from the identity in three corners. On 1920 × 1080 its top left corner
// stands at 96 px, 0 px.
const CornerPin cornerTestKeystone{{0.05, 0.0}, {0.95, 0.02}, {1.0, 1.0}, {0.0, 0.97}};

// Without a stored calibration there is nothing to reset and nothing to adopt, yet the device gets
// the preview at once, with the identity pin. The corners run clockwise from the top left: index 0
// to 3, shown to the user as 1 to 4.
TEST_F(CornerPinEditorTest, OpensUncorrectedWithCornerOneSelectedAndTheTestPattern)
{
    open();
    EXPECT_EQ(view->titleLabel()->text(), u("Ecken anpassen – Bühne"));
    EXPECT_EQ(view->deviceLabel()->text(), u("Gerät: HDMI-1 (1920 × 1080)"));
    EXPECT_EQ(canvas().cornerPosition(0), at(0, 0));
    EXPECT_EQ(canvas().cornerPosition(1), at(1, 0));
    EXPECT_EQ(canvas().cornerPosition(2), at(1, 1));
    EXPECT_EQ(canvas().cornerPosition(3), at(0, 1));
    EXPECT_EQ(view->editor().selectedCorner(), 0);
    EXPECT_FALSE(view->resetButton()->isEnabled());
    EXPECT_EQ(view->positionLabel()->text(), u("Ecke 1: 0 px, 0 px"));
    EXPECT_EQ(view->adoptMenu(), nullptr);
    EXPECT_TRUE(controller().showsTestPattern());
    EXPECT_EQ(controller().cornerPinPreview(), (CornerPinPreview{storedSegment().id, CornerPin::identity}));
}

TEST_F(CornerPinEditorTest, ArrowsMoveByDevicePixelsInwardOnly)
{
    open();
    // The corner is already at x = 0, and one pixel further left would be outside the picture. The
    // move is refused and doesn't count as a change, so there is still nothing to reset.
    key(Qt::Key_Left);
    EXPECT_TRUE(view->editor().pin().isIdentity());
    EXPECT_FALSE(view->resetButton()->isEnabled());

    key(Qt::Key_Right);
    EXPECT_EQ(view->positionLabel()->text(), u("Ecke 1: 1 px, 0 px"));
    EXPECT_TRUE(view->resetButton()->isEnabled());
    // The output window follows an edit at once, long before anything is saved.
    EXPECT_EQ(controller().cornerPinPreview()->pin, view->editor().pin());

    // Shift makes the step ten pixels: 1 + 10 = 11 across, then 10 + 1 = 11 down.
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Down, Qt::ShiftModifier);
    key(Qt::Key_Down);
    EXPECT_EQ(view->positionLabel()->text(), u("Ecke 1: 11 px, 11 px"));
    key(Qt::Key_Up);
    EXPECT_EQ(view->positionLabel()->text(), u("Ecke 1: 11 px, 10 px"));

    view->resetButton()->click();
    EXPECT_TRUE(view->editor().pin().isIdentity());
    EXPECT_EQ(view->editor().selectedCorner(), 0);
    EXPECT_FALSE(view->resetButton()->isEnabled());
    EXPECT_EQ(controller().cornerPinPreview()->pin, CornerPin::identity);
}

// Index and digit differ by one: digit 3 selects index 2. Tab runs through 0, 1, 2, 3 and back to
// 0, and Backtab takes the same ring the other way.
TEST_F(CornerPinEditorTest, TabAndDigitsSelectAndOtherKeysGoOn)
{
    open();
    for (int i = 0; i < 3; ++i) {
        key(Qt::Key_Tab);
    }
    EXPECT_EQ(view->editor().selectedCorner(), 3);
    key(Qt::Key_Tab);
    EXPECT_EQ(view->editor().selectedCorner(), 0);
    // Qt reports Shift+Tab as a key of its own, Backtab, with the modifier still set.
    key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(view->editor().selectedCorner(), 3);
    key(Qt::Key_3, {}, u("3"));
    EXPECT_EQ(view->editor().selectedCorner(), 2);
    // Pixels are the relative position times the device size, so the right and bottom edges read
    // 1920 and 1080, not 1919 and 1079.
    EXPECT_EQ(view->positionLabel()->text(), u("Ecke 3: 1920 px, 1080 px"));
    // A refused move is still the canvas's key.
    key(Qt::Key_Right);
    EXPECT_TRUE(host->keys.isEmpty());

    // Digits without a corner, the space bar and letters must reach the parent, or hotkeys on them
    // would be dead while the canvas has the focus.
    key(Qt::Key_5, {}, u("5"));
    key(Qt::Key_0, {}, u("0"));
    key(Qt::Key_Space, {}, u(" "));
    key(Qt::Key_B, {}, u("b"));
    EXPECT_EQ(host->keys, (QList<int>{Qt::Key_5, Qt::Key_0, Qt::Key_Space, Qt::Key_B}));
    EXPECT_EQ(view->editor().selectedCorner(), 2);
    EXPECT_TRUE(view->editor().pin().isIdentity());
}

TEST_F(CornerPinEditorTest, DraggingStopsAtTheLastUsablePinAndAtTheEdges)
{
    // Corner 2 stands inward, so corner 1 can be pulled past it.
    const CornerPin stored{{0.0, 0.0}, {0.7, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
    open({DeviceCalibration{hdmi1().identity(), stored}});
    ASSERT_EQ(view->editor().pin(), stored);
    // Corner 1 is selected on opening. Another one is selected first, so that the press below has
    // a selection to change.
    key(Qt::Key_3, {}, u("3"));

    // Pressing selects at once; there is no minimum distance.
    mouse(QEvent::MouseButtonPress, at(0.0, 0.0), Qt::LeftButton);
    EXPECT_EQ(view->editor().selectedCorner(), 0);
    mouse(QEvent::MouseMove, at(0.4, 0.05), Qt::LeftButton);
    cornerExpectNear(view->editor().pin().topLeft, RelativePoint{0.4, 0.05});
    // At x = 0.9 corner 1 would lie right of corner 2 at 0.7 and the outline would fold over. The
    // pin stays at the last usable position from the move before instead of jumping back to where
    // the drag began.
    mouse(QEvent::MouseMove, at(0.9, 0.05), Qt::LeftButton);
    cornerExpectNear(view->editor().pin().topLeft, RelativePoint{0.4, 0.05});
    EXPECT_EQ(view->editor().selectedCorner(), 0);
    EXPECT_FALSE(view->editor().pin().problem());
    mouse(QEvent::MouseButtonRelease, at(0.9, 0.05), Qt::NoButton);

    mouse(QEvent::MouseButtonPress, at(0.0, 1.0), Qt::LeftButton);
    EXPECT_EQ(view->editor().selectedCorner(), 3);
    // Both coordinates are beyond the canvas and are limited one by one, which gives exactly the
    // corner (0, 1).
    mouse(QEvent::MouseMove, QPointF(-200.0, canvas().height() + 200.0), Qt::LeftButton);
    EXPECT_EQ(view->editor().pin().bottomLeft, (RelativePoint{0.0, 1.0}));
    // Only x is still outside. It stays at 0 while y follows the mouse to 0.75, so a corner can
    // slide along an edge with the pointer beyond it.
    mouse(QEvent::MouseMove, QPointF(-200.0, at(0.0, 0.75).y()), Qt::LeftButton);
    cornerExpectNear(view->editor().pin().bottomLeft, RelativePoint{0.0, 0.75});
    // Letting go outside the canvas ends the drag and leaves the corner where the last move put
    // it.
    mouse(QEvent::MouseButtonRelease, QPointF(-200.0, 0.0), Qt::NoButton);

    // Moving without a pressed handle does nothing.
    mouse(QEvent::MouseMove, at(0.5, 0.5), Qt::NoButton);
    cornerExpectNear(view->editor().pin().bottomLeft, RelativePoint{0.0, 0.75});
    EXPECT_EQ(controller().cornerPinPreview()->pin, view->editor().pin());
}

TEST_F(CornerPinEditorTest, CancellingLeavesTheProjectAndGivesTheDeviceItsStoredPin)
{
    open({DeviceCalibration{hdmi1().identity(), cornerTestKeystone}});
    const Project before = project->project();
    key(Qt::Key_Right, Qt::ShiftModifier);
    // Makes sure that the edit did reach the output window, 96 px having become 106 px. Otherwise
    // the checks after closing would prove little.
    ASSERT_NE(controller().cornerPinPreview()->pin, cornerTestKeystone);
    view->cancelButton()->click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(project->project(), before);
    delete view; // as the sheet does once the editor closed
    EXPECT_EQ(controller().cornerPinPreview(), std::nullopt);
    EXPECT_FALSE(controller().showsTestPattern());
}

// The callback leaves the editor alive, so one view can take both keys. Escape stores nothing but
// keeps the edited pin in the editor, and Return then stores that same pin. An identity pin would
// have left no calibration at all.
TEST_F(CornerPinEditorTest, EscapeCancelsAndReturnSaves)
{
    open();
    key(Qt::Key_Right);
    key(Qt::Key_Escape);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(storedSegment().calibrations.empty());
    key(Qt::Key_Return);
    EXPECT_EQ(closes, 2);
    ASSERT_EQ(storedSegment().calibrations.size(), 1U);
    EXPECT_EQ(storedSegment().calibrations[0].cornerPin, view->editor().pin());
}

TEST_F(CornerPinEditorTest, DoneStoresThePinForThisDeviceOnly)
{
    const DeviceCalibration other{ScreenIdentity{u("uuid-b"), u("Beamer B")}, cornerTestKeystone};
    open({DeviceCalibration{hdmi1().identity(), cornerTestKeystone}, other});
    key(Qt::Key_Down, Qt::ShiftModifier);
    const CornerPin edited = view->editor().pin();
    view->doneButton()->click();
    EXPECT_EQ(closes, 1);
    // The entry of HDMI-1 is replaced in its place in the list, and the entry of the other device
    // is neither changed nor moved.
    EXPECT_EQ(storedSegment().calibrations,
        (std::vector<DeviceCalibration>{DeviceCalibration{hdmi1().identity(), edited}, other}));
    EXPECT_TRUE(project->undo().stack().canUndo());
}

// The identity pin means no correction, so it isn't stored as an entry of its own. Saving it takes
// the device's entry out and leaves the other one.
TEST_F(CornerPinEditorTest, DoneWithTheIdentityPinRemovesTheDevicesCalibration)
{
    const DeviceCalibration other{ScreenIdentity{u("uuid-b"), u("Beamer B")}, cornerTestKeystone};
    open({other, DeviceCalibration{hdmi1().identity(), cornerTestKeystone}});
    view->resetButton()->click();
    view->doneButton()->click();
    EXPECT_EQ(storedSegment().calibrations, std::vector<DeviceCalibration>{other});
}

TEST_F(CornerPinEditorTest, AdoptMenuListsOtherUsableCalibrationsInStoredOrder)
{
    // The two top corners have changed sides, so the outline crosses itself and problem() reports
    // it.
    const CornerPin crossed{{1.0, 0.0}, {0.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
    ASSERT_TRUE(crossed.problem());
    const CornerPin inset{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
    // Neither the ids, z before a, nor the names, Z before A, are sorted, so a menu that sorted
    // its entries would fail here. The crossed pin between them gets no entry.
    open({DeviceCalibration{ScreenIdentity{u("uuid-z"), u("Zweiter & Dritter")}, cornerTestKeystone},
        DeviceCalibration{ScreenIdentity{std::nullopt, u("Kaputt")}, crossed},
        DeviceCalibration{ScreenIdentity{u("uuid-a"), u("Anderer")}, inset}});
    ASSERT_NE(view->adoptMenu(), nullptr);
    EXPECT_EQ(view->adoptMenu()->text(), u("Von Gerät übernehmen"));
    const QList<QAction*> entries = view->adoptMenu()->menu()->actions();
    ASSERT_EQ(entries.size(), 2);
    // A single & in an action's text marks the shortcut letter and isn't shown. Doubling it makes
    // the name appear as it is.
    EXPECT_EQ(entries[0]->text(), u("Zweiter && Dritter"));
    EXPECT_EQ(entries[1]->text(), u("Anderer"));

    const Project before = project->project();
    // Adopting replaces the whole pin but must leave the selection alone. Corner 2 is selected
    // first because corner 1 would also be the choice of a fresh editor.
    key(Qt::Key_2, {}, u("2"));
    entries[1]->trigger();
    EXPECT_EQ(view->editor().pin(), inset);
    EXPECT_EQ(view->editor().selectedCorner(), 1);
    EXPECT_EQ(controller().cornerPinPreview()->pin, inset);
    EXPECT_EQ(project->project(), before); // a starting point only

    // Called directly, past the menu that leaves such pins out: adopt() refuses an unusable pin
    // itself and keeps the current one.
    view->adopt(crossed);
    EXPECT_EQ(view->editor().pin(), inset);
}

// The test pattern flag before the editor opens, and the state of the content toggle when it
// closes.
struct CornerContentCase {
    const char* name;
    bool patternBefore;
    bool showsContentAtClose;
};

class CornerPinContentTest : public CornerPinEditorTest, public ::testing::WithParamInterface<CornerContentCase> {};

// The editor remembers the flag it found and puts it back when it is destroyed. With the flag on
// before and content shown at close, the pattern goes on, off and on again. The flag is set
// between prepare() and makeView() because it needs the manager and has to be there before the
// editor reads it.
TEST_P(CornerPinContentTest, ClosingRestoresTheTestPatternFlagWhateverTheToggleShows)
{
    const CornerContentCase& c = GetParam();
    prepare(OutputDefinition(builder.output(1), u("Bühne")));
    manager->setShowsTestPattern(c.patternBefore, builder.output(1));
    makeView(PixelSize{1920, 1080});
    EXPECT_TRUE(controller().showsTestPattern());
    EXPECT_EQ(view->testPatternBefore(), c.patternBefore);

    view->showsContentToggle()->setChecked(true);
    EXPECT_FALSE(controller().showsTestPattern());
    EXPECT_TRUE(controller().cornerPinPreview().has_value()); // the content through the edited pin
    view->showsContentToggle()->setChecked(c.showsContentAtClose);
    EXPECT_EQ(controller().showsTestPattern(), !c.showsContentAtClose);
    delete view;
    EXPECT_EQ(controller().showsTestPattern(), c.patternBefore);
    EXPECT_EQ(controller().cornerPinPreview(), std::nullopt);
}

// Both flags with both toggle states. Only OffBeforePatternAtClose and OnBeforeContentAtClose have
// the editor's last state differ from the old one, so these two prove the restoring.
INSTANTIATE_TEST_SUITE_P(Flags, CornerPinContentTest,
    ::testing::Values(CornerContentCase{"OffBeforeContentAtClose", false, true},
        CornerContentCase{"OffBeforePatternAtClose", false, false},
        CornerContentCase{"OnBeforeContentAtClose", true, true},
        CornerContentCase{"OnBeforePatternAtClose", true, false}),
    [](const ::testing::TestParamInfo<CornerContentCase>& info) { return std::string(info.param.name); });

// The size of the device in pixels and the picture expected on the canvas for it.
struct CanvasSizeCase {
    PixelSize device;
    QSize picture;
};

class CornerPinCanvasSizeTest : public CornerPinEditorTest, public ::testing::WithParamInterface<CanvasSizeCase> {};

TEST_P(CornerPinCanvasSizeTest, KeepsTheDevicesAspectAtMost360High)
{
    open({}, GetParam().device);
    EXPECT_EQ(canvas().pictureSize(), GetParam().picture);
    // The layout gives the canvas its final place only once the window is shown.
    host->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    // Centred in the sheet's width.
    const QRect picture(canvas().mapTo(view, QPoint(CornerPinCanvas::handleMargin, CornerPinCanvas::handleMargin)),
        GetParam().picture);
    // For a QRect, left + right + 1 is twice the left margin plus the width, which equals the
    // view's width when centred. An odd remainder can't be split evenly: 203 in a width of 700
    // starts at 248 and gives 699, hence the tolerance of one.
    EXPECT_LE(std::abs(picture.left() + picture.right() + 1 - view->width()), 1);
}

// At 360 high the first device would be 1280 wide, so here the width of 672 decides: 672 × 1080 /
// 3840 = 189. The upright one gives 360 × 1080 / 1920 = 202.5, rounded to 203. A device without a
// size gets a square instead of a division by zero.
INSTANTIATE_TEST_SUITE_P(Devices, CornerPinCanvasSizeTest,
    ::testing::Values(CanvasSizeCase{PixelSize{3840, 1080}, QSize(672, 189)},
        CanvasSizeCase{PixelSize{1920, 1080}, QSize(640, 360)},
        CanvasSizeCase{PixelSize{1080, 1920}, QSize(203, 360)},
        CanvasSizeCase{PixelSize{0, 0}, QSize(360, 360)}));

// The names contain %1 and %2 themselves. If the title were filled in one name after the other,
// the second step could replace a placeholder that came in with the first name.
TEST_F(CornerPinEditorTest, SegmentNameJoinsTheTitle)
{
    OutputSurface surface = OutputSurface::single(test::testID(u("Segment")));
    surface.segments.at(0).name = u("Links %1");
    prepare(OutputDefinition(builder.output(1), u("Bühne %2"), surface));
    makeView(PixelSize{1920, 1080});
    EXPECT_EQ(view->titleLabel()->text(), u("Ecken anpassen – Bühne %2, Links %1"));
}

// Enters at the window, as from the keyboard, and Qt finds the widget with the focus. Events that
// the key posts are processed before it returns.
void pressInCornerSheet(QWindow* window, Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {})
{
    qt_handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::processEvents();
}

// The editor inside the real sheet, as the control window makes it.
class CornerPinInSheetTest : public CornerPinEditorTest {
protected:
    // The space bar counts and also starts the engine, so a test can see both that the hotkey
    // fired and that playback really runs.
    CornerPinInSheetTest()
    {
        hotkeys.setAction(HotkeyService::keyText(u" ", false), [this] {
            ++goes;
            engine.go();
            return true;
        });
        hotkeys.setEmergencyStop([this] { engine.emergencyStop(); });
        hotkeys.start();
    }

    void openSheet()
    {
        // Gives go() something to run; it has to be in the show before prepare() starts the
        // fixture.
        builder.image(u("A"), 60.0);
        prepare(OutputDefinition(builder.output(1), u("Bühne")));
        sheet = std::make_unique<OutputSetupSheet>(*project, *manager);
        sheet->setCornerEditorMaker(CornerPinEditorView::maker(*project, *manager));
        sheet->open();
        sheet->activateWindow();
        // A widget gets the keyboard focus only in an active window, and the wait for the canvas
        // below depends on it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        sheet->rows().at(0).corners->click();
        ASSERT_EQ(sheet->face(), OutputSetupSheet::Face::cornerEditor);
        editor = qobject_cast<CornerPinEditorView*>(sheet->currentFace());
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->canvas()->hasFocus(); }));
    }

    void TearDown() override
    {
        // The sheet was made from the project that the base class resets, so it goes first. host
        // and view stay null in these tests, which is why they use the editor member and not
        // canvas() or key().
        sheet.reset();
        CornerPinEditorTest::TearDown();
    }

    HotkeyService hotkeys;
    int goes = 0;
    std::unique_ptr<OutputSetupSheet> sheet;
    CornerPinEditorView* editor = nullptr;
};

// The arrow is taken by the canvas, while the space bar and Ctrl+Period pass it and reach the
// hotkeys. Neither of them may close the editor or the sheet.
TEST_F(CornerPinInSheetTest, PlaybackKeysKeepWorkingWhileTheCanvasHasTheKeys)
{
    openSheet();
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Right, QString());
    EXPECT_EQ(editor->editor().selectedCornerInPixels(), (std::pair<qint64, qint64>{1, 0}));
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Space, u(" "));
    EXPECT_EQ(goes, 1);
    EXPECT_FALSE(engine.running().empty());
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Period, u("."), Qt::ControlModifier);
    EXPECT_TRUE(engine.running().empty());
    EXPECT_EQ(sheet->face(), OutputSetupSheet::Face::cornerEditor);
    EXPECT_TRUE(sheet->isVisible());
}

// Tab would otherwise move the focus on to the buttons before the canvas sees it.
TEST_F(CornerPinInSheetTest, TabSelectsCornersAndKeepsTheFocusOnTheCanvas)
{
    openSheet();
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Tab, u("\t"));
    EXPECT_EQ(editor->editor().selectedCorner(), 1);
    EXPECT_TRUE(editor->canvas()->hasFocus());
    // Two steps back from index 1 go through 0 to 3, so the wrap is covered in the real sheet too.
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Backtab, QString(), Qt::ShiftModifier);
    EXPECT_EQ(editor->editor().selectedCorner(), 3);
    EXPECT_TRUE(editor->canvas()->hasFocus());
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_4, u("4"));
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Up, QString());
    EXPECT_EQ(editor->editor().selectedCornerInPixels(), (std::pair<qint64, qint64>{0, 1079}));
}

TEST_F(CornerPinInSheetTest, DoneSavesAndLeadsBackToTheList)
{
    openSheet();
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Down, QString(), Qt::ShiftModifier);
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Return, u("\r"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::list; }));
    EXPECT_TRUE(sheet->isVisible());
    // The list's own "Fertig" is the sheet's default again.
    EXPECT_TRUE(sheet->doneButton()->isDefault());
    ASSERT_EQ(storedSegment().calibrations.size(), 1U);
    // One step with Shift is ten pixels, stored relative to the device height of 1080.
    EXPECT_EQ(storedSegment().calibrations[0].cornerPin.topLeft, (RelativePoint{0.0, 10.0 / 1080.0}));
    EXPECT_EQ(controller().cornerPinPreview(), std::nullopt);
    EXPECT_FALSE(controller().showsTestPattern());
}

// Escape closes a QDialog by default. The canvas has to use the key up first, or the whole sheet
// would vanish along with the editor.
TEST_F(CornerPinInSheetTest, EscapeCancelsTheEditorNotTheSheet)
{
    openSheet();
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Right, QString());
    pressInCornerSheet(sheet->windowHandle(), Qt::Key_Escape, u("\x1b"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::list; }));
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(storedSegment().calibrations.empty());
}

using CornerPinFromControlWindowTest = test::ControlWindowOutputsFixture;

TEST_F(CornerPinFromControlWindowTest, TheSheetOfTheControlWindowOpensTheCornerPinEditor)
{
    ASSERT_EQ(project.project().outputs.size(), 1U);
    // Assigned before the window opens the sheet. The corner button needs an external screen, and
    // HDMI-2 is then the name expected in the editor's label.
    routing.assign(project.project().outputs[0].primarySegment().id, display(3).identity());
    ControlWindow window(project, engine, hub, services());
    window.openOutputSetup();
    auto* sheet = qobject_cast<OutputSetupSheet*>(window.outputSetup());
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(sheet->rows().at(0).corners->isEnabled());
    sheet->rows().at(0).corners->click();
    auto* editor = qobject_cast<CornerPinEditorView*>(sheet->currentFace());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->deviceLabel()->text(), u("Gerät: HDMI-2 (1920 × 1080)"));
    editor->cancelButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->face() == OutputSetupSheet::Face::list; }));
    sheet->doneButton()->click();
    // The window lets go of the sheet only after the event loop has run, so this is waited for and
    // not checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.showsOutputSetup(); }));
}

} // namespace
} // namespace vorlane

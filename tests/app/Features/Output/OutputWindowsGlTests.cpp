/*
 * Checks when output windows appear, where they sit and what they carry, on fake screens instead
 * of real ones. The fixture's tests prepare a show and its routing, call start() to load the show
 * and build the window manager, then change screens, cues, patterns or time and read window state
 * back. Changes that reach the windows through queued events need settle(), while badge timing
 * moves with a manual scheduler. The application tests run a full AppDelegate on a single control
 * screen instead, and send key events to a focused window to see whether the show or that window
 * gets them.
 */
#include "App/AppDelegate.h"
#include "Features/Output/CornerPinView.h"
#include "Features/Output/OutputWindowController.h"
#include "Features/Output/OutputWindowManager.h"
#include "Features/Output/SegmentWindow.h"
#include "Playback/CueEngine.h"
#include "System/DisplayService.h"
#include "System/OutputRouting.h"
#include "UI/DurationField.h"
#include "app/FakeScreenSource.h"
#include "app/KeyRecorder.h"
#include "app/RenderTestSupport.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using test::screenFacts;
using test::testID;

// Two screens side by side on the one Xvfb screen: the control screen at the
// origin and an external one right of it.
class OutputWindows : public ::testing::Test {
protected:
    // Runs after all the members below have been initialised, so the builder and the null source
    // pointer already exist here. No manager is made yet: a test can still change the show and the
    // routing before it calls start().
    OutputWindows()
    {
        auto fake = std::make_unique<test::FakeScreenSource>();
        // The raw pointer has to be taken before the move below hands the object to the display
        // service. Tests use it later to change the list of screens.
        source = fake.get();
        source->list = {screenFacts(1, "Steuerung", QPoint(0, 0), true), screenFacts(2, "HDMI-1", QPoint(1920, 0))};
        displays = std::make_unique<DisplayService>(std::move(fake));
        // The tests that start a cue rely on this one playing on output 1. At 60 seconds it cannot
        // run out by itself while a test looks at it.
        builder.image(QStringLiteral("A"), 60.0);
    }

    // Looks through the screens the service knows now, so a screen added by a test must be
    // reported and settled first. A miss is recorded with ADD_FAILURE because the fatal ASSERT
    // macros cannot be used in a function that returns a value; the test then goes on with an
    // empty Display.
    Display display(quint32 number) const
    {
        for (const Display& shown : displays->displays()) {
            if (shown.id == number) {
                return shown;
            }
        }
        ADD_FAILURE() << "no display " << number;
        return Display{};
    }

    // Routing is stored by the display's identity, not by its number, which is why the number is
    // looked up first. For an output that is not split, the tests pass the output's own ID as the
    // segment.
    void route(const QUuid& segment, quint32 screen) { routing.assign(segment, display(screen).identity()); }

    // The output "O1" as a wall of two segments side by side.
    void makeWall()
    {
        OutputSurface wall;
        wall.kind = SurfaceKind::videoWall;
        wall.size = PixelSize{3840, 1080};
        // Segment rectangles are fractions of the wall: x, y, width, height. On 3840 pixels the
        // second one starts at 0.5 * 3840 = 1920 and is 1920 wide.
        wall.segments = {OutputSegment{segmentA, QStringLiteral("Links"), Rect{0, 0, 0.5, 1}, {}, std::nullopt},
            OutputSegment{segmentB, QStringLiteral("Rechts"), Rect{0.5, 0, 0.5, 1}, {}, std::nullopt}};
        // Belongs before start(), which loads the show. From then on the windows are found under
        // segmentA and segmentB.
        builder.show().outputs[0].surface = wall;
    }

    OutputWindowManager& start()
    {
        // The show is loaded before the manager is built, so the manager finds the outputs in its
        // constructor. Several tests read controllers and windows right after start() without
        // settle() and depend on this order.
        engine.load(builder.show(), std::nullopt);
        manager = std::make_unique<OutputWindowManager>(engine, *displays, routing, render.services, time);
        return *manager;
    }

    // The queued passes of the display service, the manager and the controllers.
    static void settle()
    {
        // One round is not enough when a handled pass queues the next one, as from the display
        // service to the manager to a controller. This does not move the manual scheduler; only
        // time.advance() does.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // The whole X screen into VORLANE_SCREENSHOT_DIR, when that is set, to look at.
    static void screenshot(const char* name)
    {
        const QByteArray dir = qgetenv("VORLANE_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            return;
        }
        QTest::qWait(200); // let the windows draw for the picture; no test depends on it
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
    }

    // Dereferences without a check: start() must have run and output 1 must still be in the show.
    // Tests that expect no controller ask the manager directly.
    OutputWindowController& controller() { return *manager->controller(builder.output(1)); }
    SegmentWindow& window(const QUuid& segment) { return *controller().window(segment); }

    const QUuid segmentA = testID(QStringLiteral("segment A"));
    const QUuid segmentB = testID(QStringLiteral("segment B"));
    QTemporaryDir folder;
    // Needs the folder above to be initialised first. The INI file lives in the temporary folder,
    // so each test begins with no stored routing.
    QSettings settings{folder.filePath(QStringLiteral("Vorlane.conf")), QSettings::IniFormat};
    // Not owned: it points into the source that the display service holds, and is valid only as
    // long as that service lives.
    test::FakeScreenSource* source = nullptr;
    std::unique_ptr<DisplayService> displays;
    OutputRouting routing{settings};
    test::ManualScheduler time;
    test::RecordingAudioOutput audio;
    test::ShowBuilder builder{2};
    // Both time arguments are the one manual scheduler that the manager gets as well, so
    // time.advance() moves them together.
    CueEngine engine{time, time, audio, GroupOrder::Shuffle()};
    test::TestRenderServices render;
    // Declared last so that it is destroyed first, while the engine, displays, routing and
    // services it was built with still exist.
    std::unique_ptr<OutputWindowManager> manager;
};

// The checks follow start() directly, without settle(): a routed output must be up as soon as the
// manager is built.
TEST_F(OutputWindows, AnOutputFillsTheScreenItIsRoutedTo)
{
    route(builder.output(1), 2);
    start();
    SegmentWindow& segment = window(builder.output(1));
    EXPECT_TRUE(segment.isShown());
    EXPECT_EQ(segment.window().geometry(), QRect(1920, 0, 1920, 1080));
    EXPECT_TRUE(segment.window().flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(segment.window().flags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(segment.window().cursor().shape(), Qt::BlankCursor);
    EXPECT_TRUE(segment.presentation().isOnScreen());
    EXPECT_FALSE(controller().sharesControlScreen());
    EXPECT_EQ(manager->status(builder.output(1)), OutputStatus{OutputStatus::Live{QStringLiteral("HDMI-1")}});
    // An output without a route reports Preview. That differs from Disconnected, which is for a
    // route whose screen is gone.
    EXPECT_EQ(manager->status(builder.output(2)), OutputStatus{OutputStatus::Preview{}});
    // Output 2 has no screen: its window exists but stays off.
    OutputWindowController* other = manager->controller(builder.output(2));
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->window(builder.output(2)));
    EXPECT_FALSE(other->window(builder.output(2))->isShown());
}

TEST_F(OutputWindows, TwoSegmentsOnOneScreenEachTakeTheirHalf)
{
    makeWall();
    route(segmentA, 2);
    route(segmentB, 2);
    start();
    ASSERT_EQ(controller().windows().size(), 2u);
    EXPECT_EQ(window(segmentA).window().geometry(), QRect(1920, 0, 960, 1080));
    // The right half of a 1920 wide screen that begins at x 1920: 1920 + 0.5 * 1920 = 2880, and
    // 960 wide.
    EXPECT_EQ(window(segmentB).window().geometry(), QRect(2880, 0, 960, 1080));
    // The region stays in fractions of the whole wall, whatever the size of the window that shows
    // it.
    EXPECT_EQ(window(segmentB).presentation().region(), (Rect{0.5, 0, 0.5, 1}));
    EXPECT_EQ(window(segmentB).window().title(), QStringLiteral("O1 – Rechts"));
    // From here on the test only prepares a picture to look at; nothing more is checked.
    controller().setShowsTestPattern(true);
    controller().identify(OutputIdentification{QStringLiteral("O1"), 0});
    settle();
    screenshot("wall-test-pattern");
}

TEST_F(OutputWindows, TheControlScreenOutputComesUpOnlyWhileItShowsSomething)
{
    route(builder.output(1), 1);
    start();
    SegmentWindow& segment = window(builder.output(1));
    EXPECT_FALSE(segment.isShown());
    // Sharing follows from the route alone and holds while the window is hidden. Blocking also
    // needs the window to be up with a cue, as checked further down.
    EXPECT_TRUE(controller().sharesControlScreen());
    EXPECT_FALSE(manager->blocksControlScreen());

    engine.start(testID(QStringLiteral("A")));
    settle();
    EXPECT_TRUE(segment.isShown());
    EXPECT_EQ(segment.window().geometry(), QRect(0, 0, 1920, 1080));
    EXPECT_TRUE(manager->blocksControlScreen());
    screenshot("control-screen-cue");

    engine.stopAll();
    settle();
    EXPECT_FALSE(segment.isShown());
    EXPECT_FALSE(manager->blocksControlScreen());
}

TEST_F(OutputWindows, ATestPatternAloneOnTheControlScreenYieldsToTheOutputSetup)
{
    route(builder.output(1), 1);
    start();
    SegmentWindow& segment = window(builder.output(1));
    manager->setShowsTestPattern(true, builder.output(1));
    settle();
    EXPECT_TRUE(segment.isShown());
    EXPECT_FALSE(manager->blocksControlScreen()); // idle: Escape does not stop the show

    // The open setup only hides the window; the pattern stays switched on, so closing the setup
    // brings it back without another call.
    manager->setOutputSetupOpen(true);
    settle();
    EXPECT_FALSE(segment.isShown());
    manager->setOutputSetupOpen(false);
    settle();
    EXPECT_TRUE(segment.isShown());

    // Unlike the setup, this switches the pattern off for good. The result tells whether there was
    // one to dismiss: true here, false for the second call below.
    EXPECT_TRUE(manager->dismissControlScreenTestPatterns());
    settle();
    EXPECT_FALSE(controller().showsTestPattern());
    EXPECT_FALSE(segment.isShown());
    EXPECT_FALSE(manager->dismissControlScreenTestPatterns());
}

TEST_F(OutputWindows, TheBadgeGoesThreeSecondsAfterTheLatestIdentify)
{
    route(builder.output(1), 2);
    start();
    const OutputIdentification first{QStringLiteral("O1"), 0};
    const OutputIdentification second{QStringLiteral("O1"), 1};
    controller().identify(first);
    settle();
    EXPECT_EQ(window(builder.output(1)).presentation().identification(), first);
    time.advance(2.0);
    controller().identify(second);
    // Now at 4.5 seconds. The first badge's three seconds ended at 3.0, so a timer left over from
    // it would have cleared the second badge, which was set at 2.0 and is due at 5.0.
    time.advance(2.5);
    settle();
    EXPECT_EQ(controller().identification(), second);
    // Takes the time to 5.1, just past the second badge's end.
    time.advance(0.6);
    settle();
    EXPECT_EQ(controller().identification(), std::nullopt);
    EXPECT_EQ(window(builder.output(1)).presentation().identification(), std::nullopt);
}

TEST_F(OutputWindows, AnIdentifiedOutputWithoutScreenShowsNothingAndStillClears)
{
    start();
    controller().identify(OutputIdentification{QStringLiteral("O1"), 0});
    settle();
    // Identifying does not bring up a window that has no screen.
    EXPECT_FALSE(window(builder.output(1)).isShown());
    // Exactly three seconds are enough, and the controller clears its badge within advance(),
    // before any queued pass.
    time.advance(3.0);
    EXPECT_EQ(controller().identification(), std::nullopt);
}

TEST_F(OutputWindows, APinPreviewChangesOnlyItsSegmentsWindow)
{
    makeWall();
    const CornerPin stored{{0.05, 0.05}, {0.95, 0}, {1, 1}, {0, 1}};
    // A pin is stored for one display's identity, so it must be the display that segment B is
    // routed to below.
    builder.show().outputs[0].surface.segments[1].setCornerPin(stored, display(2).identity());
    route(segmentA, 2);
    route(segmentB, 2);
    start();
    EXPECT_EQ(window(segmentB).cornerPinView()->cornerPin(), stored);

    const CornerPin editing{{0.1, 0.1}, {0.9, 0.1}, {0.9, 0.9}, {0.1, 0.9}};
    controller().setCornerPinPreview(CornerPinPreview{segmentB, editing});
    settle();
    EXPECT_EQ(window(segmentB).cornerPinView()->cornerPin(), editing);
    EXPECT_EQ(window(segmentA).cornerPinView()->cornerPin(), CornerPin::identity);

    // Ending the preview brings back the stored pin: the edited one was never written to the
    // segment.
    controller().setCornerPinPreview(std::nullopt);
    settle();
    EXPECT_EQ(window(segmentB).cornerPinView()->cornerPin(), stored);
}

TEST_F(OutputWindows, UnpluggingHidesTheWindowAndPluggingBackRestoresIt)
{
    route(builder.output(1), 2);
    start();
    SegmentWindow& segment = window(builder.output(1));
    // A copy, since pop_back() destroys the element and the same screen is plugged back in later.
    const ScreenFacts external = source->list[1];
    source->list.pop_back();
    // Changing the list alone tells nobody; the display service learns of it through report().
    source->report();
    settle();
    EXPECT_FALSE(segment.isShown());
    EXPECT_FALSE(segment.presentation().isOnScreen());
    // The route outlives the screen: the status still knows the name of the missing display, and
    // the window returns later without a new assignment.
    EXPECT_EQ(manager->status(builder.output(1)), OutputStatus{OutputStatus::Disconnected{QStringLiteral("HDMI-1")}});

    source->list.push_back(external);
    source->report();
    settle();
    // The same window object is used before and after, so unplugging must hide it and not destroy
    // it.
    EXPECT_TRUE(segment.isShown());
    EXPECT_EQ(segment.window().geometry(), QRect(1920, 0, 1920, 1080));
}

TEST_F(OutputWindows, FollowsTheOutputsOfALoadedShowAndKeepsThemForAnEmptyOne)
{
    start();
    OutputWindowController* second = manager->controller(builder.output(2));
    ASSERT_EQ(manager->controllers().size(), 2u);

    // Both builders give O2 the same ID, which is what lets the manager match it across the two
    // shows.
    test::ShowBuilder next(3); // O1, O2, O3: drop O1 below
    CueShow show = next.show();
    show.outputs.erase(show.outputs.begin());
    engine.load(show, std::nullopt);
    settle();
    EXPECT_EQ(manager->controller(builder.output(1)), nullptr);
    // The very same controller, not a new one: an output that stays in the show keeps its windows
    // through a load.
    EXPECT_EQ(manager->controller(builder.output(2)), second);
    EXPECT_NE(manager->controller(next.output(3)), nullptr);

    // A show without outputs leaves O2 and O3 standing, hence the two controllers below.
    engine.load(CueShow{}, std::nullopt);
    settle();
    EXPECT_EQ(manager->controllers().size(), 2u);

    // Without a controller the switches do nothing.
    manager->toggleTestPattern(builder.output(1));
    manager->setShowsTestPattern(true, builder.output(1));
    // The switches must not create a controller for an output that has none.
    EXPECT_EQ(manager->controller(builder.output(1)), nullptr);
}

TEST_F(OutputWindows, ReportsTheRefreshRatesOfTheScreensInSegmentOrder)
{
    // The new screen must be reported and settled before route() can look up its identity.
    source->list.push_back(screenFacts(3, "DP-1", QPoint(0, 1080), false, 50.0));
    source->report();
    settle();
    makeWall();
    route(segmentA, 2);
    route(segmentB, 3);
    start();
    EXPECT_EQ(manager->frameRateCheck(builder.output(1)).rates, (std::vector<int>{60, 50}));
    route(segmentB, 2);
    // Read without settle(), so the rates have to follow the routing at once. There is one entry
    // per segment, and two segments on the same screen give its rate twice.
    EXPECT_EQ(manager->frameRateCheck(builder.output(1)).rates, (std::vector<int>{60, 60}));
}

// The application on a single screen, the control screen, with the output of
// a long still cue "A" routed onto it.
struct ControlScreenApp {
    // The member order matters: the delegate's options take a path inside this folder, which must
    // exist before the delegate and be removed after it.
    QTemporaryDir folder;
    test::ShowBuilder builder;
    AppDelegate delegate;

    ControlScreenApp() : delegate(options(folder))
    {
        builder.image(QStringLiteral("A"), 60.0);
        // The show and the route are in place before launch(), so the application starts with its
        // output already assigned to the control screen.
        delegate.engine().load(builder.show(), std::nullopt);
        delegate.routing().assign(builder.output(1), delegate.displays().displays().front().identity());
        delegate.launch();
        QCoreApplication::processEvents();
    }

    // Static because it runs in the initialiser list, before the delegate exists.
    static AppDelegate::Options options(const QTemporaryDir& folder)
    {
        auto fake = std::make_unique<test::FakeScreenSource>();
        fake->list = {screenFacts(1, "Steuerung", QPoint(0, 0), true)};
        AppDelegate::Options options;
        options.settingsFile = folder.filePath(QStringLiteral("Vorlane.conf"));
        options.isTestHost = true;
        options.screens = std::move(fake);
        return options;
    }
};

// Through the application: the covering output goes with Escape.
TEST(OutputWindowsApp, EscapeClearsAControlScreenOutputThatShowsACue)
{
    ControlScreenApp app;
    AppDelegate& delegate = app.delegate;
    const test::ShowBuilder& builder = app.builder;

    // Stands in for the control window: its recorder notes the keys that get past the application.
    QWidget focusWindow;
    // The layout hands the recorder to the window as its child, so it is deleted with the window.
    auto* focus = new test::KeyRecorder;
    (new QVBoxLayout(&focusWindow))->addWidget(focus);
    focusWindow.show();
    focusWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&focusWindow));
    focus->setFocus();
    delegate.engine().start(testID(QStringLiteral("A")));
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
    }
    SegmentWindow* segment = delegate.outputWindows().controller(builder.output(1))->window(builder.output(1));
    ASSERT_TRUE(segment->isShown());
    ASSERT_TRUE(delegate.blocksControlScreen());

    // The key is addressed to the focused window, not to the output, and enters as if from the
    // window system, so the application can take it before the focused widget does.
    qt_handleKeyEvent(focusWindow.windowHandle(), QEvent::KeyPress, Qt::Key_Escape, {}, QStringLiteral("\x1b"));
    qt_handleKeyEvent(focusWindow.windowHandle(), QEvent::KeyRelease, Qt::Key_Escape, {}, QStringLiteral("\x1b"));
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(segment->isShown());
    EXPECT_FALSE(delegate.blocksControlScreen());
    EXPECT_TRUE(focus->pressed.isEmpty()); // the key was taken

    // A test pattern alone over the control screen goes with Escape too; then
    // the key goes on to the focused window again.
    const auto escape = [&] {
        qt_handleKeyEvent(focusWindow.windowHandle(), QEvent::KeyPress, Qt::Key_Escape, {}, QStringLiteral("\x1b"));
        qt_handleKeyEvent(focusWindow.windowHandle(), QEvent::KeyRelease, Qt::Key_Escape, {}, QStringLiteral("\x1b"));
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
        }
    };
    delegate.outputWindows().setShowsTestPattern(true, builder.output(1));
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(segment->isShown());
    // A pattern without a cue does not count as blocking, yet the next Escape is still taken,
    // because it dismisses the pattern.
    EXPECT_FALSE(delegate.blocksControlScreen());
    escape();
    EXPECT_FALSE(delegate.outputWindows().controller(builder.output(1))->showsTestPattern());
    EXPECT_FALSE(segment->isShown());
    EXPECT_TRUE(focus->pressed.isEmpty());
    escape();
    // Exactly one entry: the two earlier presses were taken, and only this third one, with nothing
    // left to clear, came through.
    EXPECT_EQ(focus->pressed, QStringList{QStringLiteral("\x1b")});
}

// The operator cannot see the control window while an output covers it: the
// single keys reach the show whatever has the focus, a field being typed in
// or an open dialog, and no key changes what the operator cannot see.
TEST(OutputWindowsApp, WhileAnOutputCoversTheControlScreenTheSingleKeysReachTheShowWhateverHasTheFocus)
{
    ControlScreenApp app;
    AppDelegate& delegate = app.delegate;
    const test::ShowBuilder& builder = app.builder;

    // A seconds field as the inspector has it, with text typed but not yet
    // committed, and a dialog that can sit over the window.
    QWidget controlWindow;
    auto* field = new DurationField(0.0, 3600.0, 0.5, 64);
    (new QVBoxLayout(&controlWindow))->addWidget(field);
    controlWindow.show();
    controlWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controlWindow));
    // The line edit inside the field is what holds the focus and the typed text.
    auto* text = field->findChild<QLineEdit*>();
    text->setFocus();
    // With everything selected, the typing below replaces the old value instead of adding to it.
    text->selectAll();
    QTest::keyClicks(text, QStringLiteral("0:08.00"));
    QDialog dialog(&controlWindow);
    // While it is open, this modality blocks input to the control window, so the second round has
    // to send its keys to the dialog's window.
    dialog.setWindowModality(Qt::WindowModal);
    auto* dialogText = new QLineEdit(&dialog);

    const auto settle = [] {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::processEvents();
        }
    };
    const auto press = [&](QWindow* window, Qt::Key key, const QString& characters) {
        qt_handleKeyEvent(window, QEvent::KeyPress, key, {}, characters);
        qt_handleKeyEvent(window, QEvent::KeyRelease, key, {}, characters);
        settle();
    };
    SegmentWindow* segment = delegate.outputWindows().controller(builder.output(1))->window(builder.output(1));
    // The plain field comes first because the dialog opened in the second round stays open until
    // after the loop.
    const struct {
        const char* name;
        bool inDialog;
    } places[] = {{"a field of the control window", false}, {"a field of a dialog over it", true}};
    for (const auto& place : places) {
        SCOPED_TRACE(place.name);
        QWindow* window = controlWindow.windowHandle();
        QLineEdit* focused = text;
        if (place.inDialog) {
            dialog.open();
            dialog.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
            dialogText->setFocus();
            window = dialog.windowHandle();
            focused = dialogText;
        }
        // Taken before the output covers the screen; after each group of keys the text must still
        // be this.
        const QString typed = focused->text();
        // Every round starts the cue again, since Escape ended it in the round before.
        delegate.engine().start(testID(QStringLiteral("A")));
        settle();
        ASSERT_TRUE(delegate.blocksControlScreen());

        // B switches black on and the second press switches it off, so the round goes on from
        // where it began.
        press(window, Qt::Key_B, QStringLiteral("b"));
        EXPECT_TRUE(delegate.engine().isBlack());
        press(window, Qt::Key_B, QStringLiteral("b"));
        EXPECT_FALSE(delegate.engine().isBlack());
        // Neither key may have a visible effect here: X must not be typed into the field, and Tab
        // must not move the focus away.
        press(window, Qt::Key_X, QStringLiteral("x"));
        press(window, Qt::Key_Tab, QStringLiteral("\t"));
        EXPECT_EQ(focused->text(), typed);
        EXPECT_TRUE(focused->hasFocus());

        // Escape stops the show instead of closing the dialog, which has to be still open in the
        // second round.
        press(window, Qt::Key_Escape, QStringLiteral("\x1b"));
        EXPECT_TRUE(delegate.engine().running().empty());
        EXPECT_FALSE(segment->isShown());
        EXPECT_EQ(focused->text(), typed);
        EXPECT_TRUE(dialog.isVisible() == place.inDialog);
    }

    // With the output gone the field takes its letters again.
    dialog.close();
    controlWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&controlWindow));
    text->setFocus();
    const QString before = text->text();
    press(controlWindow.windowHandle(), Qt::Key_B, QStringLiteral("b"));
    // The cursor still stands behind the earlier text with nothing selected, so the letter is
    // added at the end.
    EXPECT_EQ(text->text(), before + QStringLiteral("b"));
    // The same key no longer turns the output black, as nothing covers the control screen now.
    EXPECT_FALSE(delegate.engine().isBlack());
}

} // namespace
} // namespace vorlane

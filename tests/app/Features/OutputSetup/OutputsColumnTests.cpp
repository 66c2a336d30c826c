/*
 * Checks what the outputs column tells the user through its cards, dots, labels and tooltips,
 * without showing a window. A fixture test shapes the builder's show, lets column() create the
 * widget on first use, then changes the routing, engine or manager and reads the widgets again to
 * see that they followed. Since the column is never shown, visibility is asked relative to it with
 * isVisibleTo(); isVisible() would be false throughout. The tests without the fixture cover the
 * status line, the warning text and the test pattern toggle on their own.
 */
#include "Features/OutputSetup/OutputsColumn.h"

#include "Features/Control/BlackButton.h"
#include "Features/Output/OutputWindowController.h"
#include "Features/OutputSetup/OutputCard.h"
#include "OutputsFixture.h"
#include "UI/Theme.h"
#include "support/Utf8.h"

#include <QLabel>
#include <QSignalSpy>
#include <QToolButton>

#include <stdexcept>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;

class OutputsColumnTest : public test::OutputsFixture {
protected:
    // Creates the column on the first call, starting the manager if the test has not done so. A
    // test that needs a different show must therefore change the builder before its first call.
    OutputsColumn& column()
    {
        if (!m_column) {
            if (!manager) {
                start();
            }
            // The null argument takes the place of the preview factory, so these tests supply no
            // preview widgets.
            m_column = std::make_unique<OutputsColumn>(*manager, nullptr);
        }
        return *m_column;
    }

    // Finds the card by output ID on each call instead of keeping a pointer, because the set of
    // cards changes when the column collapses or another show is loaded. Outputs are numbered from
    // 1. If there is no match, for instance while collapsed, the exception fails the test.
    OutputCard& card(int output)
    {
        for (OutputCard* card : column().cards()) {
            if (card->outputID() == builder.output(output)) {
                return *card;
            }
        }
        throw std::runtime_error("no card");
    }

    // Runs before the fixture's destructor, so the column is gone before the manager it refers to.
    void TearDown() override { m_column.reset(); }

    std::unique_ptr<OutputsColumn> m_column;
};

// The two flags are black and test pattern, in that order. The same live status is passed while
// the flags are dropped one by one, so each change of text comes from the ranking alone.
TEST(OutputStatusLineTest, BlackWinsOverTestPatternWhichWinsOverTheScreen)
{
    const OutputStatus live{OutputStatus::Live{u("HDMI-1")}};
    EXPECT_EQ(outputStatusLine(true, true, live).text, u("Black"));
    EXPECT_EQ(outputStatusLine(true, true, live).color, Theme::critical());
    EXPECT_EQ(outputStatusLine(false, true, live).text, u("Testbild"));
    EXPECT_EQ(outputStatusLine(false, true, live).color, Theme::highlight());
    EXPECT_EQ(outputStatusLine(false, false, live).text, u("Live auf HDMI-1"));
    EXPECT_EQ(outputStatusLine(false, false, live).color, Theme::textSecondary());
    const OutputStatusLine gone = outputStatusLine(false, false, OutputStatus{OutputStatus::Disconnected{u("Beamer")}});
    EXPECT_EQ(gone.text, u("„Beamer“ getrennt – Vorschau"));
    EXPECT_EQ(gone.color, Theme::critical());
    // A default status means that no screen is assigned, which is a warning; a screen that was
    // assigned and is now missing is critical.
    const OutputStatusLine none = outputStatusLine(false, false, OutputStatus{});
    EXPECT_EQ(none.text, u("Kein Bildschirm – Vorschau"));
    EXPECT_EQ(none.color, Theme::warning());
}

TEST(OutputsColumnWarningTest, StartsAtFourParallelVideos)
{
    // Three is the highest count without a warning, and an empty text stands for none.
    EXPECT_TRUE(OutputsColumn::parallelVideoWarning(3).isEmpty());
    EXPECT_EQ(OutputsColumn::parallelVideoWarning(4), u("4 Videos gleichzeitig – Wiedergabe kann ruckeln"));
}

TEST_F(OutputsColumnTest, ListsTheOutputsOfTheEnginesShowWithTheirStatus)
{
    start();
    // Three different cases: output 1 goes to the external screen HDMI-1, output 2 to the control
    // screen, and output 3 to an identity that matches no connected display, so only its stored
    // name can be shown.
    route(1, 2);
    route(2, 1);
    routing.assign(primarySegmentOf(3), ScreenIdentity{u("weg"), u("Beamer")});
    ASSERT_EQ(column().cards().size(), 3U);
    EXPECT_EQ(card(1).nameLabel()->text(), u("O1"));
    EXPECT_EQ(card(1).statusLabel()->text(), u("Live auf HDMI-1"));
    EXPECT_EQ(card(2).statusLabel()->text(), u("Live auf Steuerung"));
    EXPECT_EQ(card(3).statusLabel()->text(), u("„Beamer“ getrennt – Vorschau"));
    EXPECT_EQ(card(3).statusLine().color, Theme::critical());
    EXPECT_EQ(card(3).previewFrame()->toolTip(),
        u("Vorschau: Dieser Ausgang hat keinen Bildschirm, die Show läuft hier weiter."));
    EXPECT_EQ(card(1).previewFrame()->toolTip(), u("Vorschau: zeigt denselben Stand wie der Bildschirm."));

    // The black button only on an external screen; the control screen and an
    // unplugged screen show no actions while the test pattern is off.
    EXPECT_TRUE(card(1).actions()->isVisibleTo(&column()));
    EXPECT_TRUE(card(1).blackButton()->isVisibleTo(&column()));
    EXPECT_FALSE(card(2).actions()->isVisibleTo(&column()));
    EXPECT_FALSE(card(3).actions()->isVisibleTo(&column()));

    // With the pattern on, the control screen's card needs its actions again so that the pattern
    // can be switched off there, but still offers no black button.
    manager->setShowsTestPattern(true, builder.output(2));
    EXPECT_TRUE(card(2).actions()->isVisibleTo(&column()));
    EXPECT_FALSE(card(2).blackButton()->isVisibleTo(&column()));
    EXPECT_TRUE(card(2).testPatternToggle()->isOn());
}

TEST_F(OutputsColumnTest, BlackThenTestPatternThenScreen)
{
    start();
    route(1, 2);
    // The pattern is switched on before black, so both flags are set after the click and releasing
    // black must uncover the pattern.
    manager->setShowsTestPattern(true, builder.output(1));
    card(1).blackButton()->click();
    EXPECT_TRUE(engine.blackOutputIDs().contains(builder.output(1)));
    EXPECT_EQ(card(1).statusLabel()->text(), u("Black"));
    EXPECT_TRUE(card(1).blackButton()->isActive());
    // Black is released through the engine, not the button, which shows that the card follows the
    // engine's state.
    engine.toggleBlack(builder.output(1));
    EXPECT_EQ(card(1).statusLabel()->text(), u("Testbild"));
    card(1).testPatternToggle()->click();
    EXPECT_FALSE(manager->controller(builder.output(1))->showsTestPattern());
    EXPECT_EQ(card(1).statusLabel()->text(), u("Live auf HDMI-1"));
    EXPECT_EQ(card(2).statusLabel()->text(), u("Kein Bildschirm – Vorschau"));
}

// A click only calls the callback; the displayed state changes through setOn() alone. The first
// click therefore leaves the toggle off and the second leaves it on.
TEST(TestPatternToggleTest, ShowsTheFlagItIsGivenNotTheClick)
{
    int asked = 0;
    TestPatternToggle toggle([&asked] { ++asked; });
    toggle.click();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(toggle.isOn());
    toggle.setOn(true);
    toggle.click();
    EXPECT_TRUE(toggle.isOn());
}

TEST_F(OutputsColumnTest, CollapsedStripShowsDotsInTheOutputColoursWithBlackRings)
{
    builder = test::ShowBuilder(5);
    start();
    column().setCollapsed(true);
    EXPECT_EQ(column().width(), OutputsColumn::collapsedWidth);
    EXPECT_TRUE(column().cards().empty());
    ASSERT_EQ(column().dots().size(), 5U);
    // The fifth output takes the first one's colour again. The comparison with the second dot
    // rules out that the dots are simply all alike.
    EXPECT_EQ(column().dots()[4]->color(), column().dots()[0]->color());
    EXPECT_NE(column().dots()[1]->color(), column().dots()[0]->color());
    EXPECT_EQ(column().dots()[2]->toolTip(), u("O3"));
    // Outputs count from 1 and dots from 0, so output 2 is dots()[1].
    engine.toggleBlack(builder.output(2));
    EXPECT_TRUE(column().dots()[1]->isRinged());
    EXPECT_FALSE(column().dots()[0]->isRinged());

    column().setCollapsed(false);
    EXPECT_EQ(column().width(), OutputsColumn::expandedWidth);
    // The list of cards was empty while collapsed and must be complete again after expanding.
    ASSERT_EQ(column().cards().size(), 5U);
    EXPECT_EQ(column().cards()[4]->dot()->color(), Theme::outputColor(0));
    EXPECT_EQ(column().cards()[4]->outlineColor(), Theme::outputColor(0));
}

// The button only emits the wanted state, here true for collapsed. The column stays expanded until
// its holder calls setCollapsed(), which also changes the tooltip to the opposite action.
TEST_F(OutputsColumnTest, CollapseButtonAsksTheHolder)
{
    QSignalSpy asked(&column(), &OutputsColumn::collapseRequested);
    EXPECT_EQ(column().collapseButton()->toolTip(), u("Ausgaben auf schmale Leiste einklappen"));
    column().collapseButton()->click();
    ASSERT_EQ(asked.count(), 1);
    EXPECT_TRUE(asked.at(0).at(0).toBool());
    EXPECT_FALSE(column().isCollapsed());
    column().setCollapsed(true);
    EXPECT_EQ(column().collapseButton()->toolTip(), u("Ausgaben mit Vorschau einblenden"));
}

TEST_F(OutputsColumnTest, WarnsFromFourParallelVideos)
{
    builder = test::ShowBuilder(5);
    for (int i = 1; i <= 4; ++i) {
        builder.video(QStringLiteral("V%1").arg(i)).outputID = builder.output(i);
    }
    start();
    for (int i = 1; i <= 3; ++i) {
        engine.go();
    }
    ASSERT_EQ(engine.parallelVideoCount(), 3);
    // The column is first created here, with three videos already running. The fourth go() then
    // tests that an existing column picks up the change.
    EXPECT_FALSE(column().parallelWarning()->isVisibleTo(&column()));
    engine.go();
    ASSERT_EQ(engine.parallelVideoCount(), 4);
    EXPECT_TRUE(column().parallelWarning()->isVisibleTo(&column()));
    EXPECT_EQ(column().parallelWarning()->text(), u("4 Videos gleichzeitig – Wiedergabe kann ruckeln"));
    // The collapsed strip has a warning widget of its own, so the state must carry over to it.
    column().setCollapsed(true);
    EXPECT_TRUE(column().collapsedWarning()->isVisibleTo(&column()));
}

TEST_F(OutputsColumnTest, CornerPinMarkOnlyForAUsableNonIdentityPinOnARoutedScreen)
{
    CornerPin pin = CornerPin::identity;
    pin.topLeft = {0.1, 0.1};
    // A reference into the builder's show: later edits reach the engine only through another
    // engine.load().
    OutputDefinition& output = builder.show().outputs[0];
    OutputSegment segment = output.primarySegment();
    // Storing the primary segment explicitly gives the calibrations a place and keeps its ID, so
    // the route made below still applies after each reload.
    output.surface.segments = {segment};
    start();
    route(1, 2);
    EXPECT_FALSE(card(1).cornerPinMark()->isVisibleTo(&column()));

    // A calibration belongs to one screen, so it carries the identity of display 2, to which the
    // output is routed.
    output.surface.segments[0].calibrations = {DeviceCalibration{display(2).identity(), pin}};
    engine.load(builder.show(), std::nullopt);
    EXPECT_TRUE(card(1).cornerPinMark()->isVisibleTo(&column()));

    // Crossed corners are unusable and count as no correction.
    CornerPin crossed = CornerPin::identity;
    std::swap(crossed.topLeft, crossed.topRight);
    output.surface.segments[0].calibrations = {DeviceCalibration{display(2).identity(), crossed}};
    engine.load(builder.show(), std::nullopt);
    EXPECT_FALSE(card(1).cornerPinMark()->isVisibleTo(&column()));
}

TEST_F(OutputsColumnTest, FrameRateMarkForDevicesWithDifferentRates)
{
    // Displays are numbered from 1 and the list from 0, so this changes display 3. The new rate
    // has to be reported and settled before the manager starts.
    source->list[2].refreshRate = 50.0;
    source->report();
    settleScreens();
    OutputDefinition& output = builder.show().outputs[0];
    OutputSurface wall;
    wall.kind = SurfaceKind::videoWall;
    wall.size = PixelSize{3840, 1080};
    const QUuid left = test::testID(u("links"));
    const QUuid right = test::testID(u("rechts"));
    // The rectangles are fractions of the wall: each half is 0.5 of 3840, or 1920 pixels wide, and
    // the right one starts at 0.5.
    wall.segments = {OutputSegment{left, u("L"), Rect{0, 0, 0.5, 1}, {}, std::nullopt},
        OutputSegment{right, u("R"), Rect{0.5, 0, 0.5, 1}, {}, std::nullopt}};
    output.surface = wall;
    start();
    routing.assign(left, display(2).identity());
    // With only one half on a screen there is no second rate to differ from.
    EXPECT_FALSE(card(1).frameRateMark()->isVisibleTo(&column()));
    routing.assign(right, display(3).identity());
    EXPECT_TRUE(card(1).frameRateMark()->isVisibleTo(&column()));
    // The tooltip must repeat the manager's own warning; value() throws if there is none, which
    // would fail the test too.
    EXPECT_EQ(card(1).frameRateMark()->toolTip(), manager->frameRateCheck(builder.output(1)).warning().value());
}

TEST_F(OutputsColumnTest, ShowsTheOutputsOfWhicheverShowTheEngineLoads)
{
    // Called for its side effect: the column must exist before the other show is loaded, or it
    // would merely start with that show.
    column();
    ASSERT_EQ(column().cards().size(), 3U);
    test::ShowBuilder other(1);
    other.show().outputs[0].name = u("Fremd");
    engine.load(other.show(), std::nullopt);
    ASSERT_EQ(column().cards().size(), 1U);
    EXPECT_EQ(column().cards()[0]->nameLabel()->text(), u("Fremd"));
}

TEST_F(OutputsColumnTest, WithoutOutputsShowsOnlyTheHeader)
{
    builder.show().outputs.clear();
    start();
    EXPECT_TRUE(column().cards().empty());
    // Without outputs, the strip must come up empty as well, with neither dots nor a warning.
    column().setCollapsed(true);
    EXPECT_TRUE(column().dots().empty());
    EXPECT_FALSE(column().collapsedWarning()->isVisibleTo(&column()));
}

TEST_F(OutputsColumnTest, NamesArePlainText)
{
    builder.show().outputs[0].name = u("<b>Bühne</b>");
    start();
    EXPECT_EQ(card(1).nameLabel()->text(), u("<b>Bühne</b>"));
    // The label shows the tags literally because its format is fixed to plain text. A tooltip has
    // no such setting and Qt would detect the markup, so the name is escaped there.
    EXPECT_EQ(card(1).nameLabel()->textFormat(), Qt::PlainText);
    column().setCollapsed(true);
    EXPECT_TRUE(column().dots()[0]->toolTip().contains(u("&lt;b&gt;Bühne&lt;/b&gt;")));
}

} // namespace
} // namespace vorlane

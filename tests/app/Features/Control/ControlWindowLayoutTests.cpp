/*
 * Checks which panels a ControlWindow shows for given settings and how header buttons, menu action
 * and settings stay in step. Buttons and actions write to a SettingsHub, and windows on that hub
 * rearrange themselves from it, so a change made in one window reaches the others. Trade fair mode
 * hides panels on top of their settings without altering them. Further tests cover unreadable
 * stored values, the selection shared by list, timeline and inspector, and the window geometry
 * carried over to the next start.
 */
#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/Control/BottomDockSplit.h"
#include "Features/Control/ControlHeaderView.h"
#include "Features/Control/PendingPanel.h"
#include "Features/CueList/CueListPanel.h"
#include "Features/Inspector/InspectorPanel.h"
#include "Features/Library/MediaLibraryView.h"
#include "Features/Timeline/TimelinePanel.h"
#include "Features/Transport/TransportBar.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Creates no window itself, because several tests have to write settings before the first window
// reads them.
class ControlLayoutTest : public ::testing::Test {
protected:
    OpenProject project{ProjectDocument(), std::nullopt, QStringLiteral("Unbenannt"), scheduler};
    // Declared before the store, which takes its file path from this folder and is destroyed
    // before the folder is removed.
    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
};

// One row of the table: the fields up to isTradeShowMode are written as settings, the remaining
// ones are what the window must then show.
struct LayoutCase {
    const char* name;
    bool showsMedia;
    bool showsInspector;
    bool showsTimeline;
    const char* placement;
    bool isTradeShowMode;
    // What shows.
    bool media;
    bool timeline;
    bool trailingInspector;
    bool bottomInspector;
};

// Uses WithParamInterface because the fixture already derives from ::testing::Test; TestWithParam
// would bring in that base a second time.
class ControlLayoutTableTest : public ControlLayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ControlLayoutTableTest, ShowsThePanelsTheSettingsAndTradeFairModeAllow)
{
    const LayoutCase& layout = GetParam();
    settings.setValue(ControlPanels::showsMediaKey, layout.showsMedia);
    settings.setValue(ControlPanels::showsInspectorKey, layout.showsInspector);
    settings.setValue(ControlPanels::showsTimelineKey, layout.showsTimeline);
    settings.setValue(ControlPanels::inspectorPlacementKey, QString::fromLatin1(layout.placement));
    settings.setValue(QStringLiteral("isTradeShowMode"), layout.isTradeShowMode);
    ControlWindow window(project, engine, settings);

    // isVisibleTo() tells whether the panel would show if the window did, so these windows need
    // not be put on screen.
    EXPECT_EQ(window.mediaPanel()->isVisibleTo(&window), layout.media);
    EXPECT_EQ(window.timelinePanel()->isVisibleTo(&window), layout.timeline);
    // Visibility alone does not tell where the inspector sits; it counts as docked when the
    // workspace holds it as its lower view.
    const bool docked = window.workspace()->bottom() == window.inspector();
    EXPECT_EQ(window.inspector()->isVisibleTo(&window) && !docked, layout.trailingInspector);
    EXPECT_EQ(window.inspector()->isVisibleTo(&window) && docked, layout.bottomInspector);
    // The wide form depends on what is shown and not on the setting alone: in the noInspector row
    // the placement is "bottom", yet isWide() must be false.
    EXPECT_EQ(window.inspector()->isWide(), layout.bottomInspector);
    EXPECT_TRUE(window.cueList()->isVisibleTo(&window));
    EXPECT_TRUE(window.transportBar()->isVisibleTo(&window));
    EXPECT_TRUE(window.outputsSlot()->isVisibleTo(&window));
    EXPECT_EQ(window.cueList()->isLocked(), layout.isTradeShowMode);
    // The minimum size holds in each layout, including those with few panels.
    EXPECT_GE(window.centralWidget()->minimumWidth(), 1100);
    EXPECT_GE(window.centralWidget()->minimumHeight(), 520);
}

// The two trade fair rows switch each panel on in the settings and still expect none of them,
// which shows that the mode outranks the settings. Their expectations are the same for both
// placements.
INSTANTIATE_TEST_SUITE_P(Settings, ControlLayoutTableTest,
    ::testing::Values(LayoutCase{"defaults", true, true, false, "trailing", false, true, false, true, false},
        LayoutCase{"everything", true, true, true, "trailing", false, true, true, true, false},
        LayoutCase{"docked", true, true, true, "bottom", false, true, true, false, true},
        LayoutCase{"noInspector", false, false, true, "bottom", false, false, true, false, false},
        LayoutCase{"tradeFair", true, true, true, "trailing", true, false, false, false, false},
        LayoutCase{"tradeFairDocked", true, true, true, "bottom", true, false, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlLayoutTest, TradeFairModeChangesNoPanelSettingAndSwitchingItOffBringsThePanelsBack)
{
    settings.setValue(ControlPanels::showsTimelineKey, true);
    settings.setValue(ControlPanels::inspectorPlacementKey, QStringLiteral("bottom"));
    ControlWindow window(project, engine, settings);
    const ControlPanels before = ControlPanels::read(settings);

    // The mode is switched on by the header button and off by the menu action further down, so
    // both ways have to work on the same state.
    window.header()->tradeShowButton()->click();
    EXPECT_TRUE(window.panels().isTradeShowMode);
    EXPECT_TRUE(window.tradeShowAction()->isChecked());
    EXPECT_FALSE(window.timelinePanel()->isVisibleTo(&window));
    EXPECT_FALSE(window.inspector()->isVisibleTo(&window));
    EXPECT_TRUE(window.cueList()->isLocked());

    window.tradeShowAction()->trigger();
    ControlPanels after = ControlPanels::read(settings);
    // ControlPanels carries the mode as well, so equality needs it to be off again besides
    // unchanged panel settings.
    EXPECT_EQ(after, before);
    EXPECT_TRUE(window.timelinePanel()->isVisibleTo(&window));
    EXPECT_EQ(window.workspace()->bottom(), window.inspector());
    EXPECT_TRUE(window.inspector()->isVisibleTo(&window));
    EXPECT_FALSE(window.cueList()->isLocked());
}

TEST_F(ControlLayoutTest, TheHeaderShowsOnlyIconWordmarkToggleAndOutputsButtonInTradeFairMode)
{
    ControlWindow window(project, engine, settings);
    ControlHeaderView* header = window.header();
    const auto visible = [&window](QWidget* widget) { return widget->isVisibleTo(&window); };
    for (QToolButton* button : {header->mediaButton(), header->timelineButton(), header->outputSetupButton(),
             header->inspectorButton(), header->placementButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(visible(button));
    }
    EXPECT_EQ(header->tradeShowButton()->toolTip(),
        QStringLiteral("Messe-Modus: Liste sperren, nur GO, Stopp und Black zeigen (Strg+Umschalt+M)"));

    // Written to the hub while the window is open; the header has to follow without being rebuilt.
    settings.setValue(QStringLiteral("isTradeShowMode"), true);
    for (QToolButton* button : {header->mediaButton(), header->timelineButton(), header->outputSetupButton(),
             header->inspectorButton(), header->placementButton()}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_FALSE(visible(button));
    }
    EXPECT_TRUE(visible(header->tradeShowButton()));
    EXPECT_TRUE(visible(header->outputsColumnButton()));
    EXPECT_EQ(header->tradeShowButton()->text(), QStringLiteral("Messe-Modus"));
    EXPECT_EQ(header->tradeShowButton()->toolTip(),
        QStringLiteral("Messe-Modus beenden: Liste wieder bearbeitbar (Strg+Umschalt+M)"));
}

TEST_F(ControlLayoutTest, TheHeaderButtonsNameWhatTheyDoAndSwitchTheirSettings)
{
    ControlWindow window(project, engine, settings);
    ControlHeaderView* header = window.header();
    // A tooltip names what the next click does, so it also reveals the default: media and
    // inspector start shown, the timeline hidden and the inspector on the right.
    EXPECT_EQ(header->mediaButton()->toolTip(), QStringLiteral("Medienbereich ausblenden"));
    EXPECT_EQ(header->timelineButton()->toolTip(), QStringLiteral("Show-Zeitstrahl einblenden"));
    EXPECT_EQ(header->inspectorButton()->toolTip(), QStringLiteral("Inspektor ausblenden"));
    EXPECT_EQ(header->placementButton()->toolTip(), QStringLiteral("Inspektor unten andocken"));
    EXPECT_EQ(header->outputsColumnButton()->toolTip(), QStringLiteral("Ausgaben-Spalte einklappen"));
    EXPECT_EQ(header->outputSetupButton()->text(), QStringLiteral("Ausgänge …"));
    EXPECT_EQ(header->outputSetupButton()->toolTip(),
        QStringLiteral("Ausgänge anlegen und auf diesem Rechner Bildschirmen zuordnen"));

    // All four switches are clicked before anything is checked, so none of them may undo the
    // effect of another.
    header->mediaButton()->click();
    header->timelineButton()->click();
    header->placementButton()->click();
    header->outputsColumnButton()->click();
    EXPECT_EQ(header->mediaButton()->toolTip(), QStringLiteral("Medienbereich einblenden"));
    EXPECT_EQ(header->timelineButton()->toolTip(), QStringLiteral("Show-Zeitstrahl ausblenden"));
    EXPECT_EQ(header->outputsColumnButton()->toolTip(), QStringLiteral("Ausgaben mit Vorschau einblenden"));
    // The placement click has moved the inspector into the workspace's lower place, and the next
    // line makes sure it gets some height there.
    EXPECT_EQ(window.workspace()->bottom(), window.inspector());
    EXPECT_EQ(window.workspace()->currentBottomHeight() > 0, true);

    // Hiding the inspector takes the position button along; showing it brings
    // the button back with the current placement.
    header->inspectorButton()->click();
    EXPECT_FALSE(header->placementButton()->isVisibleTo(&window));
    EXPECT_FALSE(window.inspector()->isVisibleTo(&window));
    header->inspectorButton()->click();
    EXPECT_TRUE(header->placementButton()->isVisibleTo(&window));
    EXPECT_EQ(header->placementButton()->toolTip(), QStringLiteral("Inspektor rechts andocken"));
    header->placementButton()->click();
    EXPECT_NE(window.workspace()->bottom(), window.inspector());
    EXPECT_TRUE(window.inspector()->isVisibleTo(&window));
    // Back on the right, the inspector must return to its column width and not keep the width it
    // had while docked.
    EXPECT_EQ(window.inspector()->width(), 320);
}

TEST_F(ControlLayoutTest, APanelSwitchedInOneWindowSwitchesInAll)
{
    // A different project, so the settings hub is what links the panels of the two windows.
    OpenProject second{ProjectDocument(), std::nullopt, QStringLiteral("Unbenannt 2"), scheduler};
    ControlWindow first(project, engine, settings);
    ControlWindow other(second, engine, settings);
    first.header()->mediaButton()->click();
    EXPECT_FALSE(other.mediaPanel()->isVisibleTo(&other));
    first.header()->tradeShowButton()->click();
    EXPECT_TRUE(other.cueList()->isLocked());
    EXPECT_TRUE(other.tradeShowAction()->isChecked());
}

TEST_F(ControlLayoutTest, UnreadableSettingsCountAsTheirDefaults)
{
    // Written to the store directly, as a damaged or hand-edited settings file would supply it.
    store.setValue(ControlPanels::showsMediaKey, QStringLiteral("vielleicht"));
    // The default here is false, but a plain QVariant::toBool() would take any text other than an
    // empty one, "0" or "false" as true. This value therefore fails if the text is not checked
    // strictly.
    store.setValue(ControlPanels::showsTimelineKey, QStringLiteral("1x"));
    store.setValue(ControlPanels::inspectorPlacementKey, QStringLiteral("links"));
    store.setValue(ControlPanels::inspectorBottomHeightKey, QStringLiteral("hoch"));
    store.setValue(QStringLiteral("isTradeShowMode"), QStringLiteral("nan"));
    EXPECT_EQ(ControlPanels::read(settings), ControlPanels());

    // Qt reads "inf" as a valid number, so a check for successful parsing is not enough; an
    // infinite height must also fall back to 260.
    store.setValue(ControlPanels::inspectorBottomHeightKey, QStringLiteral("inf"));
    EXPECT_EQ(ControlPanels::read(settings).inspectorBottomHeight, 260.0);
    // Readable values must still get through, so that the fallback does not swallow everything.
    store.setValue(ControlPanels::inspectorBottomHeightKey, 412.5);
    store.setValue(ControlPanels::showsMediaKey, false);
    store.setValue(ControlPanels::inspectorPlacementKey, QStringLiteral("bottom"));
    const ControlPanels read = ControlPanels::read(settings);
    EXPECT_EQ(read.inspectorBottomHeight, 412.5);
    EXPECT_FALSE(read.showsMedia);
    EXPECT_EQ(read.inspectorPlacement, InspectorPlacement::bottom);

    ControlWindow window(project, engine, settings);
    EXPECT_FALSE(window.mediaPanel()->isVisibleTo(&window));
    // The workspace receives the stored height as the wanted one, before any limit from the
    // window's size.
    EXPECT_EQ(window.workspace()->bottomHeight(), 412.5);
}

} // namespace
} // namespace vorlane

namespace vorlane {
namespace {

// The timeline shares the window's selection and follows its compiled show.
TEST_F(ControlLayoutTest, TheTimelineSharesTheSelectionAndTakesEachNewShow)
{
    Project cues;
    for (const char* number : {"1", "2"}) {
        cues.cues.push_back(Cue(QUuid::createUuid(), QString::fromLatin1(number), std::nullopt, std::nullopt));
    }
    // The ids are kept because they identify the cues across each later setProject().
    const QUuid first = cues.cues[0].id;
    const QUuid second = cues.cues[1].id;
    project.setProject(cues);
    settings.setValue(ControlPanels::showsTimelineKey, true);
    ControlWindow window(project, engine, settings);
    TimelinePanel* timeline = window.timelinePanel();
    // Compares addresses: the timeline must hold the very show the window has compiled, not an
    // equal copy.
    EXPECT_EQ(timeline->cueShow().get(), &window.show());

    // The list's signal is emitted by hand, so this checks the path from the list through the
    // window to the timeline.
    Q_EMIT window.cueList()->selectionChanged({first});
    EXPECT_EQ(timeline->selection(), QSet<QUuid>{first});

    // The opposite direction: a choice in the timeline has to reach both the list and the
    // inspector.
    Q_EMIT timeline->selectionChanged({second});
    EXPECT_EQ(window.cueList()->selection(), QSet<QUuid>{second});
    EXPECT_EQ(window.inspector()->selection(), QSet<QUuid>{second});

    // The project is changed as a copy and handed back whole, which makes the window take a new
    // state.
    Project renamed = project.project();
    renamed.cues[0].name = QStringLiteral("Intro");
    project.setProject(renamed);
    // Asks for the window's show afresh, so a timeline that kept hold of a replaced one would fail
    // here.
    EXPECT_EQ(timeline->cueShow().get(), &window.show());
}

TEST_F(ControlLayoutTest, TheNextStartOpensTheWindowWhereTheLastOneWasClosed)
{
    // Differs from the default 1400 × 860 in both width and height, so a window that merely opens
    // at its default cannot pass.
    const QRect left(140, 90, 1250, 780);
    {
        // The block ends this window's life before the next one is built, as ending the program
        // would.
        ControlWindow first(project, engine, settings);
        EXPECT_EQ(first.size(), QSize(1400, 860));
        first.setVisible(true);
        first.activateWindow();
        // Moving waits until the window is active, so that its placement on first showing cannot
        // override the rectangle set next.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
        first.setGeometry(left);
        // An assertion, because the later comparison means nothing if the window system did not
        // accept this rectangle.
        ASSERT_EQ(first.geometry(), left);
        EXPECT_TRUE(first.close());
    }
    // A later run reads the settings afresh.
    QSettingsStore nextRun{folder.filePath(QStringLiteral("Vorlane.conf"))};
    // A hub of its own on a second store for the same file: the geometry has to come from what was
    // stored, not from the state of the first hub.
    SettingsHub nextSettings{nextRun};
    ControlWindow next(project, engine, nextSettings);
    next.setVisible(true);
    next.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&next));
    EXPECT_EQ(next.geometry(), left);
}

} // namespace
} // namespace vorlane

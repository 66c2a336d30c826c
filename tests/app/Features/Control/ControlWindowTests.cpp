/*
 * Checks what a control window shows of its project and who may steer the engine when several
 * windows are open. The first window claims a free engine; after that, opening or clicking in
 * another window claims nothing, and only GO there takes it over. The tests build projects and
 * windows over one shared engine, act through the list or the GO button, and compare the engine's
 * show, playhead and running cues with those of the window. The last test follows the stored
 * session, which depends on both ownership and a saved path.
 */
#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/CueList/CueListPanel.h"
#include "Playback/CueEngine.h"
#include "System/SessionStore.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "UI/PanelHeader.h"
#include "UI/ReorderableList.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// New ids on each call, so two projects made separately have no cue in common.
Project threeCues()
{
    Project project;
    for (const char* number : {"1", "2", "3"}) {
        Cue cue(QUuid::createUuid(), QString::fromLatin1(number), std::nullopt, std::nullopt);
        cue.name = QStringLiteral("Cue-Name %1").arg(QString::fromLatin1(number));
        project.cues.push_back(cue);
    }
    return project;
}

class ControlWindowTest : public ::testing::Test {
protected:
    // The default argument is evaluated anew for each call, so projects made without cues get
    // different ids. The project is returned by value and built directly in the caller's variable,
    // with no move in between.
    OpenProject makeProject(std::optional<QString> path, const Project& cues = threeCues())
    {
        ProjectDocument document;
        document.project = cues;
        return OpenProject(std::move(document), std::move(path), QStringLiteral("Unbenannt"), scheduler);
    }

    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
};

// Gives nullopt both for a cue with no row and for a row with no status, so a check for nullopt
// alone doesn't prove that the row is there.
std::optional<CueStatus> controlWindowRowStatus(const ControlWindow& window, const QUuid& cueID)
{
    const CueRowModel* row = cueRowOf(window.cueList()->rows()->entry(cueID));
    return row ? row->status : std::nullopt;
}

// Mouse events for an item view go to its viewport, and the row's rectangle is in viewport
// coordinates too. The callers show the window first, so that the rows are laid out.
void clickControlWindowRow(const ControlWindow& window, int row)
{
    ReorderableList* list = window.cueList()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
}

TEST_F(ControlWindowTest, ShowsTheProjectsNameAndItsCues)
{
    OpenProject project = makeProject(QStringLiteral("/shows/Messe Halle 3.vellamoor"));
    ControlWindow window(project, engine, settings);
    // Folder and ending are dropped from the path. "[*]" is Qt's place for the modified mark;
    // windowTitle() returns it as set, and isWindowModified() decides whether a mark appears.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Messe Halle 3[*]"));
    EXPECT_EQ(window.cueList()->header()->count(), 3);
    EXPECT_EQ(window.cueList()->list()->items().size(), 3);
    // The playhead starts on the first cue.
    EXPECT_EQ(controlWindowRowStatus(window, project.project().cues[0].id), CueStatus::playhead);
    EXPECT_EQ(controlWindowRowStatus(window, project.project().cues[1].id), std::nullopt);

    // Replacing the project with an empty one must clear the list and the header's count without
    // the window being opened again.
    project.setProject(Project());
    EXPECT_EQ(window.cueList()->list()->items().size(), 0);
    EXPECT_EQ(window.cueList()->header()->count(), 0);
    EXPECT_TRUE(window.isWindowModified());
}

TEST_F(ControlWindowTest, AClickPutsThePlayheadOnACueOnlyWhileTheWindowOwnsTheEngine)
{
    Project waiting = threeCues();
    for (Cue& cue : waiting.cues) {
        cue.wait = 5.0; // so that a started cue stays running
    }
    OpenProject first = makeProject(std::nullopt, waiting);
    // The same cues in a second window: both lists show the engine's state,
    // but only the owner's clicks may move its playhead.
    OpenProject second = makeProject(std::nullopt, first.project());
    ControlWindow owner(first, engine, settings);
    ControlWindow other(second, engine, settings);
    owner.setVisible(true);
    other.setVisible(true);
    ASSERT_TRUE(owner.ownsEngine());

    // Rows count from 0, so this is the third cue.
    clickControlWindowRow(owner, 2);
    EXPECT_EQ(engine.playheadID(), first.project().cues[2].id);
    EXPECT_EQ(controlWindowRowStatus(owner, first.project().cues[2].id), CueStatus::playhead);
    EXPECT_EQ(controlWindowRowStatus(other, first.project().cues[2].id), CueStatus::playhead);

    engine.go();
    ASSERT_EQ(engine.running().size(), 1u);
    // The last cue has just been started and no cue follows it, so the playhead is read here
    // instead of assumed.
    const std::optional<QUuid> playhead = engine.playheadID();
    clickControlWindowRow(other, 0);
    EXPECT_TRUE(owner.ownsEngine());
    EXPECT_EQ(engine.running().size(), 1u);
    EXPECT_EQ(engine.playheadID(), playhead);
    // The click still works as a selection in its own window, though it moves nothing in the
    // engine.
    EXPECT_EQ(other.cueList()->selection(), QSet<QUuid>{first.project().cues[0].id});
}

TEST_F(ControlWindowTest, TheFirstWindowClaimsTheEngineAndGoClaimsItForAnother)
{
    OpenProject first = makeProject(std::nullopt);
    OpenProject second = makeProject(std::nullopt);
    // On the heap, so that it can be closed in the middle of the test while the second window
    // lives on.
    auto firstWindow = std::make_unique<ControlWindow>(first, engine, settings);
    ControlWindow secondWindow(second, engine, settings);
    EXPECT_TRUE(firstWindow->ownsEngine());
    EXPECT_FALSE(secondWindow.ownsEngine());
    EXPECT_EQ(engine.show(), firstWindow->show());
    EXPECT_EQ(&engine.show(), &firstWindow->show()); // shared, not copied

    // GO in the second window takes the engine over and starts its first cue.
    secondWindow.goButton()->click();
    EXPECT_TRUE(secondWindow.ownsEngine());
    EXPECT_EQ(engine.show(), secondWindow.show());
    EXPECT_EQ(&engine.show(), &secondWindow.show());
    // GO started the first cue and moved the playhead one on, to the second.
    EXPECT_EQ(engine.playheadID(), second.project().cues[1].id);
    EXPECT_EQ(controlWindowRowStatus(secondWindow, second.project().cues[1].id), CueStatus::playhead);
    // The engine now holds the second project's show, whose ids the first list doesn't know, so
    // its old playhead mark has to go.
    EXPECT_EQ(controlWindowRowStatus(*firstWindow, first.project().cues[0].id), std::nullopt);

    // The first window's buttons no longer reach the other window's show.
    firstWindow.reset();
    EXPECT_TRUE(secondWindow.ownsEngine());
}

TEST_F(ControlWindowTest, TheShowOfAWindowThatGoesPlaysOnUntilAnotherWindowClaims)
{
    Project waiting = threeCues();
    // Keeps the first cue running after GO, so there is something left to play on when the window
    // closes.
    waiting.cues[0].wait = 5.0;
    OpenProject project = makeProject(std::nullopt, waiting);
    OpenProject other = makeProject(std::nullopt);
    QUuid closedID;
    {
        ControlWindow window(project, engine, settings);
        closedID = window.id();
        window.goButton()->click();
        ASSERT_EQ(engine.running().size(), 1u);
    }
    EXPECT_EQ(engine.ownerID(), closedID);
    EXPECT_EQ(engine.running().size(), 1u);
    EXPECT_EQ(engine.show().cues.size(), 3u);

    // Opening does not claim an engine that has an owner; GO does.
    ControlWindow next(other, engine, settings);
    EXPECT_FALSE(next.ownsEngine());
    EXPECT_EQ(engine.running().size(), 1u);
    next.goButton()->click();
    EXPECT_TRUE(next.ownsEngine());
    EXPECT_EQ(engine.show(), next.show());
}

TEST_F(ControlWindowTest, KeepsTheSessionOfASavedProjectWhileItOwnsTheEngine)
{
    const QString path = folder.filePath(QStringLiteral("Show.vellamoor"));
    OpenProject saved = makeProject(path);
    OpenProject untitled = makeProject(std::nullopt);
    {
        // Owns the engine and presses GO, but its project has no path, so no session may be
        // written.
        ControlWindow window(untitled, engine, settings);
        window.goButton()->click();
    }
    EXPECT_FALSE(SessionStore::load(settings).has_value());

    // The closed window still owns the engine: nothing is kept until GO
    // claims it for the saved project.
    ControlWindow window(saved, engine, settings);
    EXPECT_FALSE(SessionStore::load(settings).has_value());

    window.goButton()->click();
    std::optional<SessionSnapshot> session = SessionStore::load(settings);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->projectPath, path);
    ASSERT_TRUE(session.has_value());
    // GO started cue 1, so the session is saved with the playhead on cue 2, after the step and not
    // before it.
    EXPECT_EQ(session->playheadID, saved.project().cues[1].id);
    // Called on the engine and not through the window: the owner has to save on engine changes
    // from elsewhere too.
    engine.toggleBlack();
    EXPECT_TRUE(SessionStore::load(settings)->isBlack);
}

} // namespace
} // namespace vorlane

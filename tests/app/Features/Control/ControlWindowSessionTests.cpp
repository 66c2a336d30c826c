/*
 * Checks how several control windows share one cue engine and one stored session, and what they
 * show on top of that. The fixture keeps two packages in a temporary folder, along with the
 * settings, the engine and the run state that its windows have in common. A test typically stores
 * a session, builds a project, opens a window over it and presses GO, then reads the result from
 * the engine and from SessionStore. Who owns the engine decides whose edits reach the show and
 * whose session is written. Later tests cover compiling, cues made from the library, the format
 * notice, the output setup and cue names.
 */
#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Features/Control/ControlWindowRun.h"
#include "Features/CueList/CueListPanel.h"
#include "Features/CueList/CueRowDelegate.h"
#include "Features/Transport/TransportBar.h"
#include "Model/CueTitles.h"
#include "Playback/CueEngine.h"
#include "System/OutputRouting.h"
#include "System/SessionStore.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// Each call makes new ids, so cuesA and cuesB look alike in number and name but share no id. That
// is how a test can tell whose cue is running.
Project sessionTestCues()
{
    Project project;
    for (const char* number : {"1", "2", "3"}) {
        Cue cue(QUuid::createUuid(), QString::fromLatin1(number), std::nullopt, std::nullopt);
        cue.name = QStringLiteral("Cue %1").arg(QString::fromLatin1(number));
        cue.wait = 5.0; // a started cue stays running
        project.cues.push_back(cue);
    }
    return project;
}

class ControlWindowSessionTest : public ::testing::Test {
protected:
    // The packages are real folders on disk, so that a symbolic link can lead to one of them.
    void SetUp() override
    {
        packageA = folder.filePath(QStringLiteral("A.vellamoor"));
        packageB = folder.filePath(QStringLiteral("B.vellamoor"));
        ASSERT_TRUE(QDir().mkpath(packageA));
        ASSERT_TRUE(QDir().mkpath(packageB));
    }

    // Without a path the project counts as never saved. The cues are copied with their ids, so a
    // test can go on comparing the engine's ids with those in cuesA or cuesB.
    std::unique_ptr<OpenProject> makeProject(std::optional<QString> path, const Project& cues)
    {
        ProjectDocument document;
        document.project = cues;
        return std::make_unique<OpenProject>(std::move(document), std::move(path), QStringLiteral("Unbenannt"), scheduler);
    }

    // The window works on the caller's project, so the project has to outlive it; the tests
    // declare the project first for that reason. All windows opened here get the same run, so a
    // restore used up by one is gone for the next.
    std::unique_ptr<ControlWindow> open(OpenProject& project)
    {
        ControlWindow::Services services;
        services.run = &run;
        return std::make_unique<ControlWindow>(project, engine, settings, services);
    }

    // A session of project A with the playhead on its second cue and black on.
    void storeSessionOf(const QString& path, const Project& project)
    {
        SessionSnapshot snapshot;
        snapshot.projectPath = path;
        // Second cue and black both differ from a fresh start, which has the playhead on the first
        // cue and no black, so a restore can't be mistaken for one.
        snapshot.playheadID = project.cues[1].id;
        snapshot.isBlack = true;
        SessionStore::save(snapshot, settings);
    }

    QTemporaryDir folder;
    QString packageA;
    QString packageB;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    // Googletest builds a new fixture for each test, so the restore chance and the settings file
    // start afresh every time.
    ControlWindowRun run;
    Project cuesA = sessionTestCues();
    Project cuesB = sessionTestCues();
};

// Three ways to write the path of one package. The stored session names the plain path, so the
// last two match only if paths are compared by the folder they lead to and not as text.
enum class PathForm { same, trailingSlash, symbolicLink };

class ControlWindowRestoreTest : public ControlWindowSessionTest, public ::testing::WithParamInterface<PathForm> {};

TEST_P(ControlWindowRestoreTest, RestoresTheSessionOfItsPackageBeforeTheFirstSave)
{
    QString opened = packageA;
    if (GetParam() == PathForm::trailingSlash) {
        opened += QLatin1Char('/');
    } else if (GetParam() == PathForm::symbolicLink) {
        opened = folder.filePath(QStringLiteral("Link.vellamoor"));
        // An assertion, because without the link the case would go on with a path that leads
        // nowhere.
        ASSERT_TRUE(QFile::link(packageA, opened));
    }
    // Has to come before the window opens, since the restore happens while the window is being
    // built.
    storeSessionOf(packageA, cuesA);
    std::unique_ptr<OpenProject> project = makeProject(opened, cuesA);
    std::unique_ptr<ControlWindow> window = open(*project);

    EXPECT_TRUE(window->ownsEngine());
    EXPECT_TRUE(run.didRestoreSession);
    EXPECT_EQ(engine.playheadID(), cuesA.cues[1].id);
    EXPECT_TRUE(engine.isBlack());
    // Written again from the restored engine, under the path this window has.
    const std::optional<SessionSnapshot> saved = SessionStore::load(settings);
    ASSERT_TRUE(saved.has_value());
    // The path is kept as it was opened: in the trailingSlash case the stored path changes from
    // one ending in "A.vellamoor" to one ending in "A.vellamoor/".
    EXPECT_EQ(saved->projectPath, opened);
    EXPECT_EQ(saved->playheadID, cuesA.cues[1].id);
    EXPECT_TRUE(saved->isBlack);
}

INSTANTIATE_TEST_SUITE_P(PackagePaths, ControlWindowRestoreTest,
    ::testing::Values(PathForm::same, PathForm::trailingSlash, PathForm::symbolicLink));

TEST_F(ControlWindowSessionTest, ASessionOfAnotherPackageIsIgnoredAndTheRestoreIsUsedUp)
{
    storeSessionOf(packageA, cuesA);
    std::unique_ptr<OpenProject> b = makeProject(packageB, cuesB);
    std::unique_ptr<ControlWindow> windowB = open(*b);
    // The flag is set although nothing was taken over: the first window with a saved package uses
    // up the chance, whether or not the session fits.
    EXPECT_TRUE(run.didRestoreSession);
    EXPECT_EQ(engine.playheadID(), cuesB.cues[0].id);
    EXPECT_FALSE(engine.isBlack());
    windowB.reset();

    // A later window of the session's own package finds the chance gone.
    std::unique_ptr<OpenProject> a = makeProject(packageA, cuesA);
    std::unique_ptr<ControlWindow> windowA = open(*a);
    // GO claims the engine for A and starts cue 1, which moves the playhead to cue 2. Had the
    // session been restored, the playhead would have stood on cue 2 already and GO would have
    // moved it past that.
    windowA->goButton()->click();
    EXPECT_FALSE(engine.isBlack());
    EXPECT_EQ(engine.playheadID(), cuesA.cues[1].id);
}

TEST_F(ControlWindowSessionTest, AnUnsavedDocumentNeitherSavesNorUsesUpTheRestore)
{
    storeSessionOf(packageA, cuesA);
    std::unique_ptr<OpenProject> untitled = makeProject(std::nullopt, cuesB);
    std::unique_ptr<ControlWindow> first = open(*untitled);
    // Even with the engine owned and a cue started, a document without a path writes no session,
    // so the stored one still names package A below.
    first->goButton()->click();
    EXPECT_FALSE(run.didRestoreSession);
    EXPECT_EQ(SessionStore::load(settings)->projectPath, packageA);

    std::unique_ptr<OpenProject> a = makeProject(packageA, cuesA);
    std::unique_ptr<ControlWindow> second = open(*a);
    // The first window is still open and has just pressed GO; restoring takes the engine away from
    // it.
    EXPECT_TRUE(second->ownsEngine());
    EXPECT_EQ(engine.playheadID(), cuesA.cues[1].id);
    EXPECT_TRUE(engine.isBlack());
}

TEST_F(ControlWindowSessionTest, EditsOfAWindowThatDoesNotOwnTheEngineNeverReachIt)
{
    std::unique_ptr<OpenProject> a = makeProject(packageA, cuesA);
    std::unique_ptr<OpenProject> b = makeProject(packageB, cuesB);
    std::unique_ptr<ControlWindow> owner = open(*a);
    std::unique_ptr<ControlWindow> other = open(*b);
    // The cue's wait of 5 seconds keeps it in running(), as the test's scheduler doesn't move on
    // by itself.
    owner->goButton()->click();
    ASSERT_EQ(engine.running().size(), 1u);
    // Copied after GO, so it holds the owner's latest state; a later save by the other window
    // would make the comparison below fail.
    const SessionSnapshot ownersSession = *SessionStore::load(settings);

    // A project is changed by copying it, editing the copy and setting it as a whole. Here b drops
    // to two cues while the owner keeps three.
    Project edited = b->project();
    edited.cues.pop_back();
    b->setProject(edited);
    EXPECT_EQ(engine.show(), owner->show());
    EXPECT_EQ(engine.running().size(), 1u);
    EXPECT_EQ(SessionStore::load(settings), ownersSession);

    // GO claims first, which stops the owner's show, then starts the first cue.
    other->goButton()->click();
    EXPECT_TRUE(other->ownsEngine());
    EXPECT_EQ(engine.show(), other->show());
    // One running cue means the owner's cue was stopped, as there would be two otherwise. The
    // assertion also guards the begin() below against an empty map.
    ASSERT_EQ(engine.running().size(), 1u);
    EXPECT_EQ(engine.running().begin()->first, cuesB.cues[0].id);
    EXPECT_EQ(SessionStore::load(settings)->projectPath, packageB);
}

TEST_F(ControlWindowSessionTest, AWindowOfTheSamePackageTakesOverAShowThatPlaysOnWithoutReloading)
{
    std::unique_ptr<OpenProject> first = makeProject(packageA, cuesA);
    std::unique_ptr<ControlWindow> closed = open(*first);
    closed->goButton()->click();
    ASSERT_EQ(engine.running().size(), 1u);
    // The window goes before the project it works on. The engine holds the show itself, so the cue
    // runs on with both of them gone.
    closed.reset();
    first.reset();
    ASSERT_EQ(engine.running().size(), 1u);

    // The same package reached through a link: the running cue stays on.
    const QString link = folder.filePath(QStringLiteral("Link.vellamoor/"));
    // The link is made without the slash, while the project is opened with it, so one path tests
    // both link and slash.
    ASSERT_TRUE(QFile::link(packageA, folder.filePath(QStringLiteral("Link.vellamoor"))));
    std::unique_ptr<OpenProject> reopened = makeProject(link, cuesA);
    std::unique_ptr<ControlWindow> window = open(*reopened);
    EXPECT_TRUE(window->ownsEngine());
    ASSERT_EQ(engine.running().size(), 1u);
    EXPECT_EQ(engine.running().begin()->first, cuesA.cues[0].id);
    // Still where the first GO left it. Loading the show anew would have put the playhead back on
    // cue 1.
    EXPECT_EQ(engine.playheadID(), cuesA.cues[1].id);

    // Its edits reach the show, and the session is kept again.
    Project edited = reopened->project();
    edited.cues.pop_back();
    reopened->setProject(edited);
    // Three cues less the one removed. The edit arriving here shows that the new window really is
    // the owner and not just a viewer.
    EXPECT_EQ(engine.show().cues.size(), 2u);
    // Black was off, so this turns it on. The change is made on the engine directly, and the
    // window has to notice it and write the session.
    engine.toggleBlack();
    const std::optional<SessionSnapshot> saved = SessionStore::load(settings);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->projectPath, link);
    EXPECT_TRUE(saved->isBlack);
}

TEST_F(ControlWindowSessionTest, AWindowOfAnotherPackageLeavesAShowThatPlaysOnAlone)
{
    std::unique_ptr<OpenProject> first = makeProject(packageA, cuesA);
    std::unique_ptr<ControlWindow> closed = open(*first);
    // Has to be read now, because the window is gone before the comparison.
    const QUuid closedID = closed->id();
    closed->goButton()->click();
    closed.reset();

    std::unique_ptr<OpenProject> b = makeProject(packageB, cuesB);
    std::unique_ptr<ControlWindow> window = open(*b);
    // The engine keeps its owner as an id, so a closed window can go on owning it until another
    // one claims.
    EXPECT_EQ(engine.ownerID(), closedID);
    EXPECT_EQ(engine.running().size(), 1u);
    // Written by the first window's GO; opening the second one leaves it alone, since it doesn't
    // own the engine.
    EXPECT_EQ(SessionStore::load(settings)->projectPath, packageA);
}

TEST_F(ControlWindowSessionTest, TheShowCompilesOnlyWhenTheProjectChanges)
{
    std::unique_ptr<OpenProject> a = makeProject(packageA, cuesA);
    std::unique_ptr<ControlWindow> window = open(*a);
    // The baseline is taken after opening. The settings, the selection and GO that follow change
    // what the panels show but not the project, so the count must stand still.
    const int compiled = window->compileCount();
    settings.setValue(QStringLiteral("isTradeShowMode"), true);
    settings.setValue(QStringLiteral("showsTimeline"), true);
    window->cueList()->setSelection({cuesA.cues[2].id});
    engine.go();
    EXPECT_EQ(window->compileCount(), compiled);

    Project edited = a->project();
    edited.cues[0].name = QStringLiteral("Neu");
    a->setProject(edited);
    // Exactly one more: a single setProject must not compile twice, for example once for the
    // document and once for a panel.
    EXPECT_EQ(window->compileCount(), compiled + 1);
}

TEST_F(ControlWindowSessionTest, MediaFromTheLibraryBecomeCuesAtTheEndInLibraryOrder)
{
    Project project = cuesA;
    for (const char* name : {"a.png", "b.mp4", "c.wav"}) {
        // The first letter picks the kind: "a.png" is an image, "b.mp4" a video, and what is left,
        // "c.wav", is audio.
        const Medium::Kind kind = name[0] == 'a' ? Medium::Kind::image
            : name[0] == 'b'                     ? Medium::Kind::video
                                                 : Medium::Kind::audio;
        project.media.push_back(Medium{QUuid::createUuid(), kind, QString::fromLatin1(name), QString::fromLatin1(name)});
    }
    std::unique_ptr<OpenProject> document = makeProject(packageA, project);
    std::unique_ptr<ControlWindow> window = open(*document);
    window->cueList()->setSelection({cuesA.cues[0].id});
    // Passed as c, a, b but expected as a, b, c at places 3 to 5, so the library's order counts
    // and not the order of the call. The first cue is selected to show that the new cues don't go
    // in behind the selection.
    window->addCuesFromLibrary({project.media[2].id, project.media[0].id, project.media[1].id});

    const std::vector<Cue>& cues = document->project().cues;
    ASSERT_EQ(cues.size(), 6u);
    EXPECT_EQ(cues[3].mediumID, project.media[0].id);
    EXPECT_EQ(cues[4].mediumID, project.media[1].id);
    EXPECT_EQ(cues[5].mediumID, project.media[2].id);
    EXPECT_EQ(window->cueList()->selection(), QSet<QUuid>{cuesA.cues[0].id});
    // Three old cues and three new ones; the owner's engine has them at once, with no GO needed.
    EXPECT_EQ(engine.show().cues.size(), 6u);
}

class ControlWindowNoticeTest : public ControlWindowSessionTest {};

TEST_F(ControlWindowNoticeTest, AConvertedProjectShowsTheNoticeNamingItsBackup)
{
    ProjectDocument document;
    document.project = cuesA;
    document.isConvertedFromFormat1 = true;
    // Built by hand because makeProject offers no way to mark the document as converted.
    OpenProject project(std::move(document), packageA, QStringLiteral("Unbenannt"), scheduler);
    ControlWindow window(project, engine, settings);
    window.setVisible(true);
    // Waits with the event loop running, so the notice may open some time after the window is
    // shown.
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.showsFormatNotice(); }));
    QMessageBox* notice = window.formatNotice();
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Projekt wird ins neue Format umgestellt"));
    EXPECT_TRUE(notice->text().contains(QStringLiteral("„project.v1.json“")));
    EXPECT_EQ(notice->buttons().size(), 1);
    notice->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.showsFormatNotice(); }));
    EXPECT_FALSE(window.showsOutputSetup());
}

// The name becomes part of the test's name, so it has to be unique and free of spaces.
// addedOutputs counts on top of the one output a project starts with, so 1 means two outputs.
struct OutputSetupCase {
    const char* name;
    int addedOutputs;
    bool opens;
};

class ControlWindowOutputSetupTest : public ControlWindowSessionTest,
                                     public ::testing::WithParamInterface<OutputSetupCase> {};

TEST_P(ControlWindowOutputSetupTest, OpensTheOutputSetupWhenTheRoutingAsksForIt)
{
    // A file of its own in the fresh folder, so the routing starts with no stored assignment.
    QSettings defaults(folder.filePath(QStringLiteral("Routing.conf")), QSettings::IniFormat);
    OutputRouting routing(defaults);
    Project project = cuesA;
    // A project starts with one output.
    for (int index = 0; index < GetParam().addedOutputs; ++index) {
        project.outputs.emplace_back(QUuid::createUuid(), QStringLiteral("Ausgang %1").arg(index + 1));
    }
    std::unique_ptr<OpenProject> document = makeProject(packageA, project);
    ControlWindow::Services services;
    services.routing = &routing;
    ControlWindow window(*document, engine, settings, services);
    EXPECT_FALSE(window.showsOutputSetup()); // only once the window shows
    window.setVisible(true);
    // A fixed wait, because the case with one output expects nothing to open, and there is no
    // condition to wait for in that.
    QTest::qWait(20);
    EXPECT_EQ(window.showsOutputSetup(), GetParam().opens);
}

// One output needs no setup; from two on, with nothing assigned yet, the window asks for it. The
// last argument names each case in the test report.
INSTANTIATE_TEST_SUITE_P(Outputs, ControlWindowOutputSetupTest,
    ::testing::Values(OutputSetupCase{"one", 0, false}, OutputSetupCase{"two", 1, true},
        OutputSetupCase{"three", 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ControlWindowCueNameTest, NamesACueByNumberAndTheTitleTheListShows)
{
    Project project;
    const Medium medium{QUuid::createUuid(), Medium::Kind::video, QStringLiteral("clip.mp4"), QStringLiteral("Clip")};
    project.media.push_back(medium);
    Cue named(QUuid::createUuid(), QStringLiteral("3"), std::nullopt, std::nullopt);
    named.name = QStringLiteral("Intro");
    // Has the same number as the cue before it, which makes sure that the lookup goes by id and
    // not by number.
    Cue empty(QUuid::createUuid(), QStringLiteral("3"), std::nullopt, std::nullopt);
    Cue byMedium(QUuid::createUuid(), QStringLiteral("4"), medium.id, std::nullopt);
    // Refers to a medium id that the project doesn't hold, as if the medium had been removed.
    Cue missingMedium(QUuid::createUuid(), QStringLiteral("5"), QUuid::createUuid(), std::nullopt);
    FadeAction fadeAction;
    fadeAction.targetCueID = byMedium.id;
    fadeAction.volume = 0.3;
    Cue fade(QUuid::createUuid(), QStringLiteral("6"), std::nullopt, std::nullopt);
    fade.action = CueAction{fadeAction};
    Cue stop(QUuid::createUuid(), QStringLiteral("7"), std::nullopt, std::nullopt);
    stop.action = CueAction{StopAction{StopAction::Cue{byMedium.id}, 1.0}};
    project.cues = {named, empty, byMedium, missingMedium, fade, stop};

    // One row for each way a cue comes by its name. The fade and stop rows take their expected
    // text from title(), so they check that the two agree and not how the title is worded. An id
    // that no cue has gives an empty string.
    const struct {
        const char* name;
        QUuid id;
        QString expected;
    } cases[] = {
        {"named", named.id, QStringLiteral("3 „Intro“")},
        {"by its medium", byMedium.id, QStringLiteral("4 „Clip“")},
        {"medium gone", missingMedium.id, QStringLiteral("5 „Medium fehlt“")},
        {"nothing to name it by", empty.id, QStringLiteral("3 „Steuer-Cue“")},
        {"unnamed fade", fade.id, QStringLiteral("6 „%1“").arg(title(project, *fade.action))},
        {"unnamed stop", stop.id, QStringLiteral("7 „%1“").arg(title(project, *stop.action))},
        {"unknown id", QUuid::createUuid(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ControlWindow::cueName(project, c.id), c.expected);
    }
    // Both sides of the fade row come from title(), so this makes sure that the title really names
    // the target: it holds "Clip", the title of the target's medium.
    EXPECT_TRUE(title(project, *fade.action).contains(QStringLiteral("Clip")));
}

TEST_F(ControlWindowSessionTest, TheTransportNamesAnUnnamedControlCueAsTheListDoes)
{
    Project project = sessionTestCues();
    FadeAction fadeAction;
    fadeAction.targetCueID = project.cues[0].id;
    fadeAction.volume = 0.3;
    Cue fade(QUuid::createUuid(), QStringLiteral("8"), std::nullopt, std::nullopt);
    fade.action = CueAction{fadeAction};
    project.cues.push_back(fade);
    std::unique_ptr<OpenProject> document = makeProject(packageA, project);
    std::unique_ptr<ControlWindow> window = open(*document);
    window->claimEngine();
    // The transport names the cue under the playhead as the next one, so the fade has to be put
    // there.
    engine.setPlayhead(fade.id);
    // Fade Cue 1 „Cue 1“ …: what the list's row shows as the cue's title.
    const QString shown = window->cueList()->rows()->entry(fade.id) != nullptr
        ? cueRowOf(window->cueList()->rows()->entry(fade.id))->displayName()
        : QString();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(window->transportBar()->nextCueLabel()->text(), QStringLiteral("8 „%1“").arg(shown));
    // Rules out a label with nothing between the quotation marks, as an unnamed cue would give if
    // its own name were used.
    EXPECT_FALSE(window->transportBar()->nextCueLabel()->text().contains(QStringLiteral("„“")));
}

} // namespace
} // namespace vorlane

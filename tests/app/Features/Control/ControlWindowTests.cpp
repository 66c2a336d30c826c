#include "Features/Control/ControlWindow.h"

#include "App/DocumentController.h"
#include "Playback/CueEngine.h"
#include "System/SessionStore.h"
#include "System/SettingsStore.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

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
    OpenProject makeProject(std::optional<QString> path)
    {
        ProjectDocument document;
        document.project = threeCues();
        return OpenProject(std::move(document), std::move(path), QStringLiteral("Unbenannt"), scheduler);
    }

    QTemporaryDir folder;
    QSettingsStore settings{folder.filePath(QStringLiteral("Vorlane.conf"))};
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
};

TEST_F(ControlWindowTest, ShowsTheProjectsNameAndItsCuesReadOnly)
{
    OpenProject project = makeProject(QStringLiteral("/shows/Messe Halle 3.vellamoor"));
    ControlWindow window(project, engine, settings);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Messe Halle 3[*]"));
    QTreeWidget* list = window.cueList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(list->topLevelItem(row)->text(1), QString::number(row + 1));
        EXPECT_EQ(list->topLevelItem(row)->text(2), QStringLiteral("Cue-Name %1").arg(row + 1));
        EXPECT_FALSE(list->topLevelItem(row)->flags() & Qt::ItemIsEditable);
    }
    // The playhead starts on the first cue.
    EXPECT_EQ(list->topLevelItem(0)->text(0), QStringLiteral("▶"));
    EXPECT_TRUE(list->topLevelItem(1)->text(0).isEmpty());

    project.setProject(Project());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(window.isWindowModified());
}

TEST_F(ControlWindowTest, AClickPutsThePlayheadOnACueOnlyWhileTheWindowOwnsTheEngine)
{
    OpenProject first = makeProject(std::nullopt);
    OpenProject second = makeProject(std::nullopt);
    ControlWindow owner(first, engine, settings);
    ControlWindow other(second, engine, settings);
    owner.show();
    other.show();
    engine.stopAll();
    engine.setPlayhead(std::nullopt);

    QTreeWidget* list = owner.cueList();
    const QRect third = list->visualItemRect(list->topLevelItem(2));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(engine.playheadID(), first.project().cues[2].id);
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("▶"));

    QTreeWidget* otherList = other.cueList();
    QTest::mouseClick(otherList->viewport(), Qt::LeftButton, {}, otherList->visualItemRect(otherList->topLevelItem(0)).center());
    EXPECT_EQ(engine.playheadID(), first.project().cues[2].id);
}

TEST_F(ControlWindowTest, TheFirstWindowClaimsTheEngineAndGoClaimsItForAnother)
{
    OpenProject first = makeProject(std::nullopt);
    OpenProject second = makeProject(std::nullopt);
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
    EXPECT_EQ(engine.playheadID(), second.project().cues[1].id);
    EXPECT_EQ(secondWindow.cueList()->topLevelItem(1)->text(0), QStringLiteral("▶"));
    EXPECT_TRUE(firstWindow->cueList()->topLevelItem(0)->text(0).isEmpty());

    // The first window's buttons no longer reach the other window's show.
    firstWindow.reset();
    EXPECT_TRUE(secondWindow.ownsEngine());
}

TEST_F(ControlWindowTest, AWindowThatGoesTakesItsShowAlong)
{
    OpenProject project = makeProject(std::nullopt);
    {
        ControlWindow window(project, engine, settings);
        ASSERT_TRUE(window.ownsEngine());
    }
    EXPECT_FALSE(engine.ownerID().has_value());
    EXPECT_TRUE(engine.show().cues.empty());
}

TEST_F(ControlWindowTest, KeepsTheSessionOfASavedProjectWhileItOwnsTheEngine)
{
    const QString path = folder.filePath(QStringLiteral("Show.vellamoor"));
    OpenProject saved = makeProject(path);
    OpenProject untitled = makeProject(std::nullopt);
    {
        ControlWindow window(untitled, engine, settings);
        window.goButton()->click();
    }
    EXPECT_FALSE(SessionStore::load(settings).has_value());

    ControlWindow window(saved, engine, settings);
    std::optional<SessionSnapshot> session = SessionStore::load(settings);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->projectPath, path);
    EXPECT_EQ(session->playheadID, saved.project().cues[0].id);

    window.goButton()->click();
    session = SessionStore::load(settings);
    ASSERT_TRUE(session.has_value());
    EXPECT_EQ(session->playheadID, saved.project().cues[1].id);
    engine.toggleBlack();
    EXPECT_TRUE(SessionStore::load(settings)->isBlack);
}

} // namespace
} // namespace vorlane

/*
 * Checks the cue list panel inside a real control window, by the colours on the screen and by
 * which buttons are visible. The fixture builds a project with imported files and a window on it,
 * then starts, pauses and places cues through the engine, so the statuses on screen come from the
 * engine and are not set by hand. A test shows the window, waits for its exposure, takes one
 * picture with shot() and searches the cells that statusCell() gives.
 */
#include "Features/CueList/CueListPanel.h"

#include "App/DocumentController.h"
#include "Features/Control/ControlWindow.h"
#include "Features/CueList/CueListTransport.h"
#include "Features/CueList/CueRowPainter.h"
#include "Foundation/Uuid.h"
#include "Playback/CueEngine.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "UI/ReorderableList.h"
#include "UI/Theme.h"
#include "support/EditingProjects.h"
#include "support/FakeWebArchiveUnpacker.h"
#include "support/FileTree.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"

#include <QDir>
#include <QIcon>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using test::uuid;

// Needs one pixel of exactly this colour; blended ones do not count. The area has to lie inside
// the picture, and an empty one gives false.
bool panelShotContains(const QImage& shot, const QRect& area, const QColor& colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (QColor(shot.pixel(x, y)).rgb() == colour.rgb()) {
                return true;
            }
        }
    }
    return false;
}

// A control window with a running picture, a loop group in which one sound
// runs and one is paused, a cue whose medium is gone and the playhead on the
// last cue.
class CueListPanelScreenTest : public ::testing::Test {
protected:
    // The order matters: the icon theme before any widget, the files before their import, and the
    // window before the first start, because nothing else here gives the engine its cues.
    CueListPanelScreenTest()
    {
        QIcon::setThemeSearchPaths(m_iconPaths + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
        Project project;
        project.outputs.front().name = QStringLiteral("Bühne");
        const struct {
            int n;
            Medium::Kind kind;
            const char* file;
        } media[] = {{101, Medium::Kind::image, "Logo.png"}, {102, Medium::Kind::audio, "Jingle.wav"},
            {103, Medium::Kind::audio, "Musik.wav"}, {104, Medium::Kind::image, "Plakat.png"}};
        ProjectDocument document;
        QStringList files;
        for (const auto& medium : media) {
            files.append(folder.filePath(QString::fromUtf8(medium.file)));
            // The import works on real files, so each is made first. One byte will do, since the
            // checks look at status cells and not at pictures.
            test::writeFile(files.back(), "x");
            project.media.push_back(test::medium(medium.n, medium.kind, QString::fromUtf8(medium.file)));
        }
        const auto imported = document.importMedia(files, 0, unpacker);
        // Copies the stored file names by index onto the media made above, which keeps the ids 101
        // to 104 that the cues refer to. This relies on the import returning one medium for each
        // file, in the same order.
        for (std::size_t i = 0; i < imported.media.size(); ++i) {
            project.media[i].fileName = imported.media[i].fileName;
        }
        // No medium has the number 199, which makes cue 5 the missing one. Cue 6 shows 101 a
        // second time.
        const int shows[] = {101, 102, 103, 104, 199, 101};
        const char* names[] = {"Begrüßung", "Jingle", "Hintergrund", "Plakat", "Gelöschtes Video", "Abschied"};
        for (int n = 1; n <= 6; ++n) {
            Cue cue = test::cue(n, shows[n - 1]);
            cue.name = QString::fromUtf8(names[n - 1]);
            cue.outputID = project.outputs.front().id;
            project.cues.push_back(cue);
        }
        project.groups = {test::group(20, 2, 4)};
        project.groups[0].name = QStringLiteral("Standschleife");
        document.project = project;
        m_project = std::make_unique<OpenProject>(std::move(document), std::nullopt, QStringLiteral("Messe"), scheduler);
        window = std::make_unique<ControlWindow>(*m_project, engine, settings);
        window->setPalette(Theme::darkPalette());
        window->resize(1240, 420);
        window->move(20, 20);

        // The starts add up: cue 1 goes on when 2 and 3 start. The pause names cue 3 and leaves
        // the others running. The playhead is set last, because a start moves it.
        engine.start(uuid(1));
        engine.start(uuid(2));
        engine.start(uuid(3));
        engine.togglePause(uuid(3));
        engine.setPlayhead(uuid(6));
    }

    // The window goes while the icon theme is still the one it was built with; only then is the
    // theme put back.
    ~CueListPanelScreenTest() override
    {
        window.reset();
        QIcon::setThemeName(m_iconName);
        QIcon::setThemeSearchPaths(m_iconPaths);
    }

    QImage shot(const char* name)
    {
        QCoreApplication::processEvents();
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, window->x(), window->y(), window->width(), window->height())
                                 .toImage();
        // This name hides the fixture's temporary folder for the rest of the method.
        const QByteArray folder = qgetenv("VORLANE_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromUtf8(name))));
        }
        return image;
    }

    // Goes from id to row, from row to cell in the viewport, and from there to the window, whose
    // coordinates are also the picture's. The id has to be in the list.
    QRect statusCell(int n) const
    {
        ReorderableList& list = *window->cueList()->list();
        const QRect row = list.visualRect(list.model()->index(int(list.items().indexOf(uuid(n))), 0));
        const QRect cell = CueRowPainter::cellRect(window->cueList()->rows()->layout(), CueColumn::status, row);
        return QRect(list.viewport()->mapTo(window.get(), cell.topLeft()), cell.size());
    }

    QTemporaryDir folder;
    test::FakeWebArchiveUnpacker unpacker;
    // Kept in the temporary folder, so that a test neither reads nor changes the user's own
    // settings.
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ManualScheduler scheduler;
    test::RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, {}};
    std::unique_ptr<OpenProject> m_project;
    std::unique_ptr<ControlWindow> window;

private:
    // Default initialisers run before the constructor's body, so these hold the theme from before
    // the change.
    QStringList m_iconPaths = QIcon::themeSearchPaths();
    QString m_iconName = QIcon::themeName();
};

TEST_F(CueListPanelScreenTest, RowsShowRunningPausedMissingAndThePlayhead)
{
    window->setVisible(true); // show() names the window's compiled show
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage image = shot("cue-list-panel.png");
    ASSERT_FALSE(image.isNull());
    const struct {
        int cue;
        QColor colour;
    } statuses[] = {{1, Theme::live()}, {2, Theme::live()}, {3, Theme::warning()}, {5, Theme::critical()},
        {6, Theme::playhead()}};
    for (const auto& status : statuses) {
        SCOPED_TRACE(status.cue);
        EXPECT_TRUE(panelShotContains(image, statusCell(status.cue), status.colour));
    }
    // Cue 4 was never started but shares its group with the running cue 2; the live colour here
    // would mean that a status had reached the wrong row.
    EXPECT_FALSE(panelShotContains(image, statusCell(4), Theme::live()));
}

TEST_F(CueListPanelScreenTest, TradeFairModeShowsOnlyTheStopButtonAndNoActions)
{
    // Locked before the window is shown, so that even its first picture has the locked layout.
    window->cueList()->setLocked(true);
    window->setVisible(true); // show() names the window's compiled show
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QImage image = shot("cue-list-panel-locked.png");
    ASSERT_FALSE(image.isNull());
    // isVisible() is false while a parent is hidden, so these checks say something only because
    // the window is already shown.
    EXPECT_FALSE(window->cueList()->actionsBar()->isVisible());
    EXPECT_FALSE(window->cueList()->transport()->playPauseButton()->isVisible());
    EXPECT_TRUE(window->cueList()->transport()->stopButton()->isVisible());
    // The rows keep their status.
    EXPECT_TRUE(panelShotContains(image, statusCell(3), Theme::warning()));
}

} // namespace
} // namespace vorlane

/*
 * Drives the welcome view through its buttons, rows and keys and reads the outcome from the
 * document controller, the recorded window requests and the view's own widgets. Home folder,
 * settings file, clock and screens are all replaced by scratch or fake ones. What the view shows
 * at its start comes from settings and files, so the tests write those first and call makeView()
 * afterwards. Plugging in a screen is the exception and is checked on a view that already exists.
 * Two plain tests cover the date text of a recent project and the line that names the screens.
 */
#include "Features/Welcome/WelcomeView.h"

#include "app/AlertAnswers.h"
#include "app/FakeScreenSource.h"
#include "App/DocumentController.h"
#include "Storage/FileReplacement.h"
#include "Storage/SampleProject.h"
#include "System/DisplayService.h"
#include "System/SessionStore.h"
#include "System/SettingsStore.h"
#include "UI/Theme.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::FakeScreenSource;
using test::screenFacts;

// Points the user's folders (Documents among them) into a scratch folder.
class ScratchHome {
public:
    // The old values are read before the body overwrites them. The environment belongs to the
    // whole process, so only one such object should be alive at a time.
    ScratchHome() : m_oldHome(qgetenv("HOME")), m_oldConfig(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", m_folder.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", m_folder.filePath(QStringLiteral("config")).toUtf8());
    }
    // This body runs before the members are destroyed, so the variables have stopped naming the
    // scratch folder when it is deleted.
    ~ScratchHome()
    {
        qputenv("HOME", m_oldHome);
        qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }
    QString path() const { return m_folder.path(); }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    QByteArray m_oldHome;
    QByteArray m_oldConfig;
};

Display display(const char* name, bool isControlScreen)
{
    // Each screen gets the same id, 1, because the text under test is built from the name and the
    // control flag.
    return Display{1, QString::fromUtf8(name), std::nullopt, isControlScreen};
}

class WelcomeViewTest : public ::testing::Test {
protected:
    WelcomeViewTest()
    {
        auto owned = std::make_unique<FakeScreenSource>();
        // The service takes ownership of the source below. The raw pointer is kept so that a test
        // can change the screen list later, and it is valid only while displays lives.
        screens = owned.get();
        screens->list = {screenFacts(1, "eDP-1", QPoint(0, 0), true)};
        displays = std::make_unique<DisplayService>(std::move(owned));
    }

    std::unique_ptr<WelcomeView> makeView()
    {
        // Requests to open a window are collected by id and nothing is opened. The callback refers
        // to the fixture, so the view must not outlive it.
        return std::make_unique<WelcomeView>(
            documents, *displays, settings, [this](const QString& id) { openedWindows << id; });
    }

    QString package(const QString& name)
    {
        // The extension is appended and not swapped in, so a name with a dot of its own, such as
        // "Messe.v2", stays whole.
        const QString path = home.filePath(name + QStringLiteral(".vellamoor"));
        ProjectDocument().save(path);
        return path;
    }

    // Stays the first member: the environment then points to the scratch folder before settings
    // and documents are built, and until after they are destroyed.
    ScratchHome home;
    // Refers to the same file as settings below. The recent list is written through this one, the
    // session and the view's settings through the other.
    QSettings defaults{home.filePath(QStringLiteral("Vorlane.conf")), QSettings::IniFormat};
    QSettingsStore settings{home.filePath(QStringLiteral("Vorlane.conf"))};
    test::ManualClock clock;
    DocumentController documents{defaults, clock};
    FakeScreenSource* screens = nullptr;
    std::unique_ptr<DisplayService> displays;
    QStringList openedWindows;
};

TEST_F(WelcomeViewTest, ButtonsOpenANewProjectTheExampleAndTheHelp)
{
    auto view = makeView();
    EXPECT_EQ(view->size(), QSize(800, 500));

    view->newButton()->click();
    ASSERT_EQ(documents.documents().size(), 1u);
    // A new project has no place on disk until it is saved.
    EXPECT_FALSE(documents.documents().front()->packagePath().has_value());

    view->helpButton()->click();
    EXPECT_EQ(openedWindows, QStringList{QStringLiteral("help")});

    view->sampleButton()->click();
    ASSERT_EQ(documents.documents().size(), 2u);
    // Documents lies below the scratch home because HOME was redirected.
    const QString expected = QDir(home.path()).filePath(QStringLiteral("Documents/") + SampleProject::fileName);
    EXPECT_EQ(documents.documents().back()->packagePath(), expected);
    EXPECT_FALSE(documents.documents().back()->project().cues.empty());
    // A second click opens the same package; nothing is written again.
    view->sampleButton()->click();
    EXPECT_EQ(documents.documents().size(), 2u);
}

TEST_F(WelcomeViewTest, AnExampleThatCannotBeWrittenShowsItsErrorAndOpensNothing)
{
    // A plain file where the Documents folder belongs, in a home whose name
    // looks like markup: the path in the message is shown as it is written.
    const QString markedHome = home.filePath(QStringLiteral("Ich <b>hier"));
    ASSERT_TRUE(QDir().mkpath(markedHome));
    // Moves only the home folder. The fixture's settings stay in the outer scratch folder, and
    // ScratchHome's destructor replaces this value as well.
    qputenv("HOME", markedHome.toUtf8());
    // A file with this name keeps a folder of the same name from being created, so writing the
    // example has to fail.
    QFile blocker(QDir(markedHome).filePath(QStringLiteral("Documents")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto view = makeView();
    // Has to exist before the click: the alert is shown and answered by the time click() returns.
    test::AlertAnswers answers({QStringLiteral("OK")});
    view->sampleButton()->click();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen().front().text, QStringLiteral("Beispielprojekt konnte nicht angelegt werden"));
    EXPECT_TRUE(answers.seen().front().informativeText.contains(QStringLiteral("Ich <b>hier")))
        << answers.seen().front().informativeText.toStdString();
    EXPECT_EQ(answers.seen().front().buttons, QStringList{QStringLiteral("OK")});
    EXPECT_TRUE(documents.documents().empty());
}

TEST_F(WelcomeViewTest, WithoutRecentProjectsTheEmptyStateShows)
{
    auto view = makeView();
    EXPECT_TRUE(view->recentRows().empty());
    // The view is never shown here, so isVisible() would be false for everything. isVisibleTo()
    // tells whether the widget would appear along with the view.
    EXPECT_TRUE(view->emptyState()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->continueButton()->isVisibleTo(view.get()));
}

TEST_F(WelcomeViewTest, RecentProjectsAreListedInOrderAndMissingOnesCannotBeOpened)
{
    const QString kept = package(QStringLiteral("Messe Halle 3"));
    // Only the path is made up; no package is written there.
    const QString gone = home.filePath(QStringLiteral("Verschoben.vellamoor"));
    // The missing project is put first, so the order of the rows also shows that missing entries
    // are not moved to the end.
    defaults.setValue(QString::fromLatin1(DocumentController::recentKey), QStringList{gone, kept});
    auto view = makeView();
    EXPECT_FALSE(view->emptyState()->isVisibleTo(view.get()));

    const std::vector<RecentProjectRow*>& rows = view->recentRows();
    ASSERT_EQ(rows.size(), 2u);
    const RecentProjectRow& missing = *rows[0];
    EXPECT_EQ(missing.project().name(), QStringLiteral("Verschoben"));
    EXPECT_EQ(missing.project().detail(), QStringLiteral("nicht gefunden"));
    EXPECT_EQ(missing.nameColor(), Theme::textSecondary());
    EXPECT_EQ(missing.detailColor(), Theme::critical());
    EXPECT_FALSE(missing.isEnabled());

    const RecentProjectRow& present = *rows[1];
    EXPECT_EQ(present.project().name(), QStringLiteral("Messe Halle 3"));
    EXPECT_EQ(present.project().folder(), home.path());
    EXPECT_TRUE(present.project().modified.has_value());
    EXPECT_EQ(present.nameColor(), Theme::textOnDark());
    EXPECT_EQ(present.detailColor(), Theme::textSecondary());
    EXPECT_TRUE(present.isEnabled());

    view->show();
    // The missing row is clicked first, while no document is open, so one that opened here could
    // only have come from this row.
    QTest::mouseClick(rows[0], Qt::LeftButton);
    EXPECT_TRUE(documents.documents().empty());
    QTest::mouseClick(rows[1], Qt::LeftButton);
    ASSERT_EQ(documents.documents().size(), 1u);
    EXPECT_EQ(documents.documents().front()->displayName(), QStringLiteral("Messe Halle 3"));
}

TEST_F(WelcomeViewTest, ALongFolderIsShortenedAtItsStart)
{
    const QString deep = home.filePath(QStringLiteral("Kunden/Ostwerk Maschinenbau GmbH/2025/Frühjahr/Messen und Ausstellungen/"
                                                      "Hannover/Halle 3/Stand 12/Bildschirmschleifen/Endfassung"));
    ASSERT_TRUE(QDir().mkpath(deep));
    ProjectDocument().save(deep + QStringLiteral("/Show.vellamoor"));
    defaults.setValue(QString::fromLatin1(DocumentController::recentKey), QStringList{deep + "/Show.vellamoor"});
    auto view = makeView();
    // Shown before the text is read, so that the layout has given the row its real width.
    view->show();
    ASSERT_EQ(view->recentRows().size(), 1u);
    const QString shown = view->recentRows().front()->shownFolder();
    // U+2026 is the ellipsis. The cut is made at the front because the last folders tell similar
    // paths apart.
    EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("Bildschirmschleifen/Endfassung"))) << shown.toStdString();
}

TEST_F(WelcomeViewTest, APackageLeftAsideByACutShortSaveIsListedAndOpens)
{
    const QString path = package(QStringLiteral("Messe"));
    // Recreates what an interrupted save leaves behind: the package is there, but only under its
    // aside name.
    ASSERT_TRUE(QDir().rename(path, FileReplacement::asidePath(path)));

    // The list is asked for the normal path, which does not exist at this moment, and must still
    // report the project as present.
    const std::vector<RecentProject> projects = RecentProject::list({path});
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_TRUE(projects.front().exists);
    ASSERT_NE(documents.open(path, false), nullptr);
    // Packages are folders. Opening has put this one back under its normal name.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(RecentProjectTest, DetailWritesTheDateAsTheLocaleDoes)
{
    const QDateTime changed(QDate(2025, 2, 3), QTime(14, 5));
    RecentProject project{QStringLiteral("/shows/Messe.vellamoor"), changed, true};
    EXPECT_EQ(project.detail(QLocale(QLocale::German, QLocale::Germany)), QStringLiteral("3. Feb. 2025, 14:05"));
    const QString english = project.detail(QLocale(QLocale::English, QLocale::UnitedStates));
    // 14:05 becomes 2:05 PM. Start and end are compared separately because locale data differ in
    // the kind of space before "PM".
    EXPECT_TRUE(english.startsWith(QStringLiteral("Feb 3, 2025, 2:05"))) << english.toStdString();
    EXPECT_TRUE(english.endsWith(QStringLiteral("PM"))) << english.toStdString();
    // No seconds, even where the locale's short time has them.
    EXPECT_EQ(project.detail(QLocale::c()), QStringLiteral("3 Feb 2025, 14:05"));

    // A project that exists but has no known date gives an empty text; only a missing one is
    // called not found.
    project.modified.reset();
    EXPECT_EQ(project.detail(), QString());
    project.exists = false;
    EXPECT_EQ(project.detail(), QStringLiteral("nicht gefunden"));
}

TEST_F(WelcomeViewTest, TheSessionsProjectCanBeContinuedWhileItExists)
{
    // The dot in the name checks that only the package extension is cut off for the button's text.
    const QString path = package(QStringLiteral("Messe.v2"));
    SessionStore::save(SessionSnapshot{path, {}, std::nullopt, false, {}}, settings);
    {
        auto view = makeView();
        ASSERT_TRUE(view->continueButton()->isVisibleTo(view.get()));
        EXPECT_EQ(view->continueButton()->text(), QStringLiteral("„Messe.v2“ fortsetzen"));
        // It comes first, before the four buttons.
        view->show();
        EXPECT_LT(view->continueButton()->y(), view->newButton()->y());
        // Return chooses it.
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        // Sent to the view and not to the button, so it works only if the view passes Return on to
        // its default choice.
        QTest::keyClick(view.get(), Qt::Key_Return);
        ASSERT_EQ(documents.documents().size(), 1u);
        EXPECT_EQ(documents.documents().front()->packagePath(), path);
    }

    // The saved session still names this path, so the second view has to check the disk and not
    // just the settings.
    ASSERT_TRUE(QDir(path).removeRecursively());
    auto view = makeView();
    EXPECT_FALSE(view->continueButton()->isVisibleTo(view.get()));
    EXPECT_EQ(view->lastProject(), std::nullopt);
}

TEST(WelcomeDisplayTextTest, NamesTheScreensAndSaysWhenNoneIsExternal)
{
    struct Case {
        std::vector<Display> displays;
        const char* line;
    };
    // Screens keep the order they are given in, and the control screen is marked wherever it
    // stands. The note appears when no screen is external, which includes an empty list; the line
    // then starts with the note's leading space.
    const Case cases[] = {
        {{}, " – kein externer Bildschirm angeschlossen"},
        {{display("eDP-1", true)}, "eDP-1 (Steuerung) – kein externer Bildschirm angeschlossen"},
        {{display("eDP-1", true), display("HDMI-1", false)}, "eDP-1 (Steuerung), HDMI-1"},
        {{display("DP-1", false), display("DP-2", true), display("DP-3", false)}, "DP-1, DP-2 (Steuerung), DP-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(WelcomeView::displayText(c.displays), QString::fromUtf8(c.line));
    }
}

TEST_F(WelcomeViewTest, TheScreenLineFollowsScreensBeingPluggedIn)
{
    auto view = makeView();
    EXPECT_EQ(view->displayLine(), QStringLiteral("eDP-1 (Steuerung) – kein externer Bildschirm angeschlossen"));
    EXPECT_EQ(view->displaySymbol(), QStringLiteral("display"));

    screens->list.push_back(screenFacts(2, "HDMI-1", QPoint(1920, 0)));
    // Changing the list alone tells nobody; report() announces it, and processEvents() delivers
    // whatever was queued for the view.
    screens->report();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->displayLine(), QStringLiteral("eDP-1 (Steuerung), HDMI-1"));
    EXPECT_EQ(view->displaySymbol(), QStringLiteral("display.2"));
}

} // namespace
} // namespace vorlane

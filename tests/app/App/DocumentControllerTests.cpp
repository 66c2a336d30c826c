/*
 * Exercises how project documents are opened, saved, listed as recent and closed, using real
 * packages in a temporary folder. The tests drive one DocumentController and then check three
 * things against each other: the state of the OpenProject, the alerts that were shown, and what a
 * fresh read of the package from disk returns. Alerts are answered from a prepared list of button
 * texts, so such an answer has to be in place before the call that raises the alert. The last
 * tests cover work that runs beside the main thread, where a timer queued beforehand acts while a
 * save, a job or an open is still under way.
 */
#include "App/DocumentController.h"

#include "app/AlertAnswers.h"
#include "Foundation/Clock.h"
#include "Playback/CueEngine.h"
#include "Playback/TaskStepScheduler.h"
#include "Storage/ProjectPackage.h"
#include "UI/PackageFileDialog.h"
#include "support/FileTree.h"
#include "support/ManualClock.h"
#include "support/PackageOnDisk.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>

namespace vorlane {
namespace {

// Builds the smallest project that can be told apart by a name. The cue gets a new random id on
// every call, so tests that compare whole projects keep the object they built instead of calling
// this again with the same name.
Project namedProject(const QString& cueName)
{
    Project project;
    Cue cue(QUuid::createUuid(), QStringLiteral("1"), std::nullopt, std::nullopt);
    cue.name = cueName;
    project.cues.push_back(cue);
    return project;
}

// Gives each test its own folder, settings and controller, so no recent list or open document
// carries over from one test to the next. Packages are written straight through ProjectDocument,
// not through the controller, which keeps the setup independent of the saving under test.
class DocumentControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Plain widgets stand in for the document windows. The counter shows whether a second
        // window was asked for, which the number of open documents alone would not prove.
        controller.setWindowFactory([this](OpenProject& project) {
            auto* window = new QWidget;
            window->setWindowTitle(project.displayName());
            windowsMade += 1;
            return window;
        });
    }

    // A package on disk holding a project with one cue of that name.
    QString writePackage(const QString& name, const QString& cueName)
    {
        const QString path = folder.filePath(name + QStringLiteral(".vellamoor"));
        ProjectDocument document;
        document.project = namedProject(cueName);
        document.save(path);
        return path;
    }

    // The order of these members matters: the settings path is built from the folder, and the
    // controller is constructed with the settings and the clock. Destruction runs backwards, so
    // the controller goes first and the folder is removed last.
    QTemporaryDir folder;
    // An INI file inside the temporary folder keeps the recent list of a test run out of the
    // settings of the person running it.
    QSettings defaults{folder.filePath(QStringLiteral("Vorlane.conf")), QSettings::IniFormat};
    test::ManualClock clock;
    DocumentController controller{defaults, clock};
    int windowsMade = 0;
};

TEST_F(DocumentControllerTest, OpensAPackageOnceAndBringsItBackInsteadOfASecondWindow)
{
    const QString path = writePackage(QStringLiteral("Messe"), QStringLiteral("Intro"));
    // The spy has to exist before the first open, since it records only signals sent after its
    // construction.
    QSignalSpy opened(&controller, &DocumentController::documentOpened);

    OpenProject* project = controller.open(path, true);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->displayName(), QStringLiteral("Messe"));
    EXPECT_EQ(project->project().cues.front().name, QStringLiteral("Intro"));
    EXPECT_FALSE(project->isModified());
    ASSERT_NE(controller.window(*project), nullptr);
    EXPECT_TRUE(controller.window(*project)->isVisible());
    EXPECT_EQ(controller.document(controller.window(*project)), project);

    // The same package by another spelling of its path; a minimised window
    // comes back.
    controller.window(*project)->showMinimized();
    // The extra "/./" and the trailing slash make a different string for the same directory, so
    // comparing the raw paths would not find the open document.
    EXPECT_EQ(controller.open(folder.path() + QStringLiteral("/./Messe.vellamoor/"), true), project);
    EXPECT_FALSE(controller.window(*project)->isMinimized());
    EXPECT_EQ(controller.documents().size(), 1u);
    EXPECT_EQ(windowsMade, 1);
    // Still one signal after two calls of open: bringing back an open document does not announce
    // it again.
    EXPECT_EQ(opened.size(), 1);

    // Closing the window closes the document.
    QSignalSpy closed(&controller, &DocumentController::documentClosed);
    controller.window(*project)->close();
    // No event loop runs in this test, so a deletion that was only posted has to be delivered by
    // hand before its effects can be checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(closed.size(), 1);
    EXPECT_TRUE(controller.documents().empty());
}

// Both ways of failing are tried twice: a path that does not exist and an empty folder that merely
// carries the extension. The flag decides about the alert only; the result is null either way, and
// neither path gets into the recent list.
TEST_F(DocumentControllerTest, AFailedOpenShowsItsErrorOnlyWhenTheUserAsked)
{
    const QString missing = folder.filePath(QStringLiteral("Weg.vellamoor"));
    const QString notAPackage = folder.filePath(QStringLiteral("Leer.vellamoor"));
    ASSERT_TRUE(QDir().mkpath(notAPackage));
    for (const QString& path : {missing, notAPackage}) {
        SCOPED_TRACE(path.toStdString());
        {
            test::AlertAnswers answers({QStringLiteral("OK")});
            EXPECT_EQ(controller.open(path, false), nullptr);
            // Gives an alert that was merely queued the chance to appear, so that the empty list
            // below means silence and not just a delay.
            QCoreApplication::processEvents();
            EXPECT_TRUE(answers.seen().empty());
        }
        test::AlertAnswers answers({QStringLiteral("OK")});
        EXPECT_EQ(controller.open(path, true), nullptr);
        ASSERT_EQ(answers.seen().size(), 1u);
        // The headline names the file, and the informative text has to add a reason of its own.
        EXPECT_TRUE(answers.seen().front().text.contains(QFileInfo(path).fileName()));
        EXPECT_FALSE(answers.seen().front().informativeText.isEmpty());
    }
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_TRUE(controller.recentPaths().isEmpty());
}

// A file name is shown as it is written, never read as markup.
TEST_F(DocumentControllerTest, AnErrorShowsTheFileNameAsWritten)
{
    const QString path = folder.filePath(QStringLiteral("Messe <b>neu.vellamoor"));
    test::AlertAnswers answers({QStringLiteral("OK")});
    // Nothing was written at this path, so the open fails. The "<b>" in the name would vanish from
    // the visible text if it were taken as rich text, and it must not turn up in an escaped form
    // either.
    EXPECT_EQ(controller.open(path, true), nullptr);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_TRUE(answers.seen().front().text.contains(QStringLiteral("„Messe <b>neu.vellamoor“")));
    EXPECT_TRUE(answers.seen().front().informativeText.contains(QStringLiteral("Messe <b>neu.vellamoor")))
        << answers.seen().front().informativeText.toStdString();
}

TEST_F(DocumentControllerTest, RecentListPutsTheLatestFirstWithoutRepeatsAndKeepsTen)
{
    // One call of withRecent: the list before, the path being added, the expected list and the
    // greatest length allowed.
    struct Case {
        const char* name;
        QStringList before;
        QString path;
        QStringList after;
        int limit;
    };
    // Holds /p1 to /p12, two more than the usual limit, so the slices below can serve both as a
    // full list and as one that is too long.
    const QStringList twelve = [] {
        QStringList paths;
        for (int i = 1; i <= 12; ++i) {
            paths << QStringLiteral("/p%1").arg(i);
        }
        return paths;
    }();
    // A full list shows the order of the steps: adding /new to /p1 … /p10 gives eleven entries,
    // and the cut to ten drops /p10 at the end. Adding /p1 to the twelve removes the old /p1, puts
    // it in front again and cuts to /p1 … /p10. With a limit of 0 even the new path is dropped.
    const Case cases[] = {
        {"empty", {}, QStringLiteral("/a"), {QStringLiteral("/a")}, 10},
        {"repeat moves to the front", {QStringLiteral("/a"), QStringLiteral("/b")}, QStringLiteral("/b"),
            {QStringLiteral("/b"), QStringLiteral("/a")}, 10},
        {"oldest falls off", twelve.mid(0, 10), QStringLiteral("/new"),
            QStringList{QStringLiteral("/new")} + twelve.mid(0, 9), 10},
        {"longer stored list is cut", twelve, QStringLiteral("/p1"), twelve.mid(0, 10), 10},
        {"no room", {QStringLiteral("/a")}, QStringLiteral("/b"), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentController::withRecent(c.before, c.path, c.limit), c.after);
    }
}

// Only one trailing package extension is removed, in any mix of upper and lower case. Other dots
// belong to the name: "Messe.v2.vellamoor" becomes "Messe.v2", and "Messe.2025" stays whole, which
// cutting at the last dot would get wrong.
TEST(DocumentControllerNameTest, APackageIsNamedWithoutItsPackageExtensionOnly)
{
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/shows/Messe.vellamoor", "Messe"},
        {"/shows/Messe.VellaMoor", "Messe"},
        {"/shows/Messe.v2.vellamoor", "Messe.v2"},
        {"/shows/Messe 2025", "Messe 2025"},
        {"/shows/Messe.2025", "Messe.2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DocumentController::packageName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name));
    }
}

TEST_F(DocumentControllerTest, OpeningAndSavingFillTheRecentListInTheSettings)
{
    const QString first = writePackage(QStringLiteral("Eins"), QStringLiteral("a"));
    const QString second = writePackage(QStringLiteral("Zwei"), QStringLiteral("b"));
    QSignalSpy changes(&controller, &DocumentController::recentPathsChanged);
    controller.open(first, true);
    controller.open(second, true);
    EXPECT_EQ(controller.recentPaths(), QStringList({second, first}));
    // Reads the stored value directly, so the list is known to have reached the settings and not
    // just the memory of the controller.
    EXPECT_EQ(defaults.value(QStringLiteral("recentDocuments")).toStringList(), QStringList({second, first}));

    // An untitled document has no path yet and adds nothing to the list; it enters with its first
    // save.
    OpenProject* untitled = controller.newDocument();
    const QString third = folder.filePath(QStringLiteral("Drei.vellamoor"));
    ASSERT_TRUE(controller.saveTo(*untitled, third, nullptr));
    EXPECT_EQ(controller.recentPaths().front(), third);

    controller.clearRecent();
    EXPECT_TRUE(controller.recentPaths().isEmpty());
    // Two opens, one save and one clearing make four signals. Creating the untitled document sends
    // none.
    EXPECT_EQ(changes.size(), 4);
}

TEST_F(DocumentControllerTest, NewDocumentsAreUntitledUnmodifiedAndNumbered)
{
    OpenProject* first = controller.newDocument();
    OpenProject* second = controller.newDocument();
    EXPECT_EQ(first->displayName(), QStringLiteral("Unbenannt"));
    // The first untitled document carries no number, and counting starts at 2 with the second one.
    EXPECT_EQ(second->displayName(), QStringLiteral("Unbenannt 2"));
    EXPECT_FALSE(first->packagePath().has_value());
    EXPECT_FALSE(first->isModified());
    EXPECT_TRUE(first->project().cues.empty());
    // A new project has no cues but already one output.
    EXPECT_EQ(first->project().outputs.size(), 1u);
}

TEST_F(DocumentControllerTest, SavingWritesThePackageAndClearsTheChangeMark)
{
    OpenProject* project = controller.newDocument();
    // Both spies are attached before any change, because the counts further down cover the whole
    // course of the test.
    QSignalSpy modified(project, &OpenProject::modifiedChanged);
    QSignalSpy renamed(project, &OpenProject::displayNameChanged);
    project->setProject(project->project()); // equal: no change
    EXPECT_FALSE(project->isModified());
    project->setProject(namedProject(QStringLiteral("Neu")));
    EXPECT_TRUE(project->isModified());

    const QString path = folder.filePath(QStringLiteral("Gespeichert.vellamoor"));
    ASSERT_TRUE(controller.saveTo(*project, path, nullptr));
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(project->packagePath(), path);
    EXPECT_EQ(project->displayName(), QStringLiteral("Gespeichert"));
    // Once to modified when the new project was set, once back when it was saved. Setting an equal
    // project sent nothing.
    EXPECT_EQ(modified.size(), 2);
    // The name changes from "Unbenannt" to "Gespeichert" because the document takes it from the
    // path it was saved to.
    EXPECT_EQ(renamed.size(), 1);
    // Compares whole projects after reading the package again, so a field lost on the way to disk
    // would show up here as long as equality covers it.
    EXPECT_EQ(ProjectDocument::open(path).project, project->project());

    // Saving again where it lives replaces the package.
    Project changed = namedProject(QStringLiteral("Zweite Fassung"));
    project->setProject(changed);
    ASSERT_TRUE(controller.save(*project, nullptr));
    EXPECT_EQ(ProjectDocument::open(path).project, changed);
}

TEST_F(DocumentControllerTest, APackageOpenedThroughALinkIsSavedWhereItReallyLives)
{
    const QString real = writePackage(QStringLiteral("Messe"), QStringLiteral("Eins"));
    const QString link = folder.filePath(QStringLiteral("Verknüpfung.vellamoor"));
    // The link sits next to the real package under another name, so a save that went to the link's
    // own path would leave two separate packages behind.
    ASSERT_TRUE(QFile::link(real, link));

    OpenProject* project = controller.open(link, false);
    ASSERT_NE(project, nullptr);
    const Project changed = namedProject(QStringLiteral("Zwei"));
    project->setProject(changed);
    ASSERT_TRUE(controller.save(*project, nullptr));

    EXPECT_EQ(ProjectDocument::open(real).project, changed);
    // Replacing the package at the link's path would have turned the link into a real folder and
    // left the old content in the target. Both spellings must lead to the new project, with the
    // link still a link.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ProjectDocument::open(link).project, changed);
}

// The extension alone does not make a package. A folder with a foreign file in it and a plain file
// both carry it here, and both have to survive the attempt.
TEST_F(DocumentControllerTest, NeverSavesOverSomethingThatIsNoProjectPackage)
{
    OpenProject* project = controller.newDocument();
    const QString folderPath = folder.filePath(QStringLiteral("Urlaub.vellamoor"));
    ASSERT_TRUE(QDir().mkpath(folderPath));
    QFile photo(QDir(folderPath).filePath(QStringLiteral("foto.jpg")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("bytes");
    photo.close();
    const QString plainFile = folder.filePath(QStringLiteral("notiz.vellamoor"));
    QFile note(plainFile);
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("text");
    note.close();

    for (const QString& path : {folderPath, plainFile}) {
        SCOPED_TRACE(path.toStdString());
        test::AlertAnswers answers({QStringLiteral("OK")});
        EXPECT_FALSE(controller.saveTo(*project, path, nullptr));
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_TRUE(answers.seen().front().informativeText.contains(QStringLiteral("kein Vorlane-Projekt")));
    }
    EXPECT_TRUE(photo.exists());
    EXPECT_TRUE(note.exists());
    // A refused save must not give the document a path; otherwise the next plain save would go to
    // the place that was just refused.
    EXPECT_FALSE(project->packagePath().has_value());
}

// "Speichern unter" inside the open package made a package inside the package,
// which the next save of the outer one deleted with its media. Such places are
// refused with an alert, and nothing at all is written.
TEST_F(DocumentControllerTest, SaveAsRefusesPlacesWhereASaveWouldDestroyAPackage)
{
    const QString messe = writePackage(QStringLiteral("Messe"), QStringLiteral("Intro"));
    const QString other = writePackage(QStringLiteral("Andere"), QStringLiteral("Gala"));
    // Opened without alerts for the user, as the alerts counted below should come from saving
    // alone.
    OpenProject* project = controller.open(messe, false);
    ASSERT_NE(project, nullptr);
    ASSERT_NE(controller.open(other, false), nullptr);
    // The unsaved change makes the document differ from its package, so a save that went through
    // by mistake would alter the snapshot or clear the change mark.
    project->setProject(namedProject(QStringLiteral("Neu")));
    // The settings (recent documents) live in the same folder: on disk first.
    defaults.sync();
    const auto before = test::snapshot(folder.path());
    // Each target is paired with a piece of the reason expected in the alert, so a refusal for the
    // wrong reason fails as well.
    const struct {
        const char* label;
        QString target;
        const char* says;
    } cases[] = {
        {"inside the package", folder.filePath(QStringLiteral("Messe.vellamoor/Kopie.vellamoor")), "liegt im Projekt"},
        {"the package itself", messe, "ist das geöffnete Projekt selbst"},
        {"the folder holding it", folder.path(), "enthält das geöffnete Projekt"},
        {"another open package", other, "in einem anderen Fenster geöffnet"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        test::AlertAnswers answers({QStringLiteral("OK")});
        EXPECT_FALSE(controller.saveAsTo(*project, c.target, nullptr));
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_TRUE(answers.seen().front().informativeText.contains(QString::fromUtf8(c.says)))
            << answers.seen().front().informativeText.toStdString();
    }
    // One comparison after all the cases covers the whole folder, including stray files that a
    // half-done save might leave.
    EXPECT_EQ(test::snapshot(folder.path()), before);
    EXPECT_EQ(project->packagePath(), messe);
    EXPECT_TRUE(project->isModified());
}

// The same target is tried twice, first with "Abbrechen" and then with "Ersetzen". The cue names
// tell whose content is in the package: "Gala" for the old one, "Intro" for the project that was
// saved over it.
TEST_F(DocumentControllerTest, SaveAsReplacesAnotherPackageOnlyWhenConfirmed)
{
    const QString messe = writePackage(QStringLiteral("Messe"), QStringLiteral("Intro"));
    const QString gala = writePackage(QStringLiteral("Gala"), QStringLiteral("Gala"));
    OpenProject* project = controller.open(messe, false);
    {
        test::AlertAnswers answers({QStringLiteral("Abbrechen")});
        EXPECT_FALSE(controller.saveAsTo(*project, gala, nullptr));
        ASSERT_EQ(answers.seen().size(), 1u);
        // The harmless answer has to be the default, so that pressing Return without reading
        // destroys nothing.
        EXPECT_EQ(answers.seen().front().defaultButton, QStringLiteral("Abbrechen"));
    }
    EXPECT_EQ(ProjectDocument::open(gala).project.cues.front().name, QStringLiteral("Gala"));
    test::AlertAnswers answers({QStringLiteral("Ersetzen")});
    EXPECT_TRUE(controller.saveAsTo(*project, gala, nullptr));
    EXPECT_EQ(ProjectDocument::open(gala).project.cues.front().name, QStringLiteral("Intro"));
    // After saving under the new path the document belongs there, and later saves go to it.
    EXPECT_EQ(project->packagePath(), gala);
}

// The list or the details view of Qt's file dialog, whichever it shows.
QAbstractItemView* shownView(const QFileDialog& dialog)
{
    for (auto* candidate : dialog.findChildren<QAbstractItemView*>()) {
        const QString name = candidate->objectName();
        if (candidate->isVisible() && (name == QStringLiteral("listView") || name == QStringLiteral("treeView"))) {
            return candidate;
        }
    }
    return nullptr;
}

// Qt's file dialog stepped into a package on a double-click, and the save
// dialog opened inside the package it proposed. Here a package is chosen like
// a file, and the dialog starts beside it.
TEST_F(DocumentControllerTest, ThePackageDialogChoosesPackagesLikeFiles)
{
    const QString messe = writePackage(QStringLiteral("Messe"), QStringLiteral("Intro"));
    const QString gala = writePackage(QStringLiteral("Gala"), QStringLiteral("Gala"));
    // An ordinary folder beside the packages, used at the end as a choice that must be refused.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Ordner"))));
    // The first pass accepts the proposed name, the second clicks the other package before
    // accepting. Each pass builds a new dialog, so no selection is left over.
    for (const bool clicksAnother : {false, true}) {
        SCOPED_TRACE(clicksAnother ? "another package clicked" : "the proposed name");
        PackageFileDialog save(PackageFileDialog::Purpose::save, nullptr, QStringLiteral("Speichern unter …"),
            folder.path(), QStringLiteral("Messe.vellamoor"));
        EXPECT_EQ(QDir::cleanPath(save.directory().absolutePath()), QDir::cleanPath(folder.path()));
        save.show();
        // Qt calls the button "Öffnen" for the name of a folder, also once the
        // folder has been read in the background.
        QAbstractItemView* view = shownView(save);
        ASSERT_NE(view, nullptr);
        // The cast yields null if the view works on another kind of model. The path lookup below
        // needs the file system model itself, since an index is valid only for the model it came
        // from.
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        ASSERT_NE(model, nullptr);
        const QModelIndex galaIndex = model->index(gala);
        // The folder is read on another thread, and the entry has no rectangle before it has been
        // listed and laid out. Clicking earlier would hit empty space.
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->visualRect(galaIndex).isValid(); }, 5000));
        // Lets updates that the finished reading has queued run before the button text is checked.
        QCoreApplication::processEvents();
        auto* buttons = save.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QPushButton* button = buttons->button(QDialogButtonBox::Save);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QStringLiteral("Speichern"));
        if (clicksAnother) {
            // Its name takes the place of the proposed one, as a file's would.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(galaIndex).center());
            EXPECT_EQ(save.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), QStringLiteral("Gala.vellamoor"));
            EXPECT_EQ(button->text(), QStringLiteral("Speichern"));
        }
        save.accept(); // Return
        EXPECT_EQ(save.result(), QDialog::Accepted);
        // The chosen path is the package itself in both passes, not a place inside it.
        EXPECT_EQ(save.chosenPath(), clicksAnother ? gala : messe);
    }
    // Choosing by Return and by double-click are separate input paths in Qt's views, so each gets
    // its own dialog. Either way the dialog has to close with the package as its result and must
    // still be in the surrounding folder.
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "Return" : "double-click");
        PackageFileDialog open(PackageFileDialog::Purpose::open, nullptr, QStringLiteral("Projekt öffnen"), folder.path());
        open.show();
        QAbstractItemView* view = shownView(open);
        ASSERT_NE(view, nullptr);
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        ASSERT_NE(model, nullptr);
        // The folder is read in the background.
        const QModelIndex package = model->index(messe);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->visualRect(package).isValid(); }, 5000));
        if (byKey) {
            view->setCurrentIndex(package);
            QTest::keyClick(view, Qt::Key_Return);
        } else {
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(package).center());
        }
        EXPECT_EQ(open.result(), QDialog::Accepted);
        EXPECT_FALSE(open.isVisible());
        EXPECT_EQ(open.chosenPath(), messe);
        EXPECT_EQ(QDir::cleanPath(open.directory().absolutePath()), QDir::cleanPath(folder.path()));
    }
    {
        PackageFileDialog open(PackageFileDialog::Purpose::open, nullptr, QStringLiteral("Projekt öffnen"), folder.path());
        open.show();
        open.selectFile(QStringLiteral("Ordner"));
        // Prepared before accept(), because the alert comes up inside that call.
        test::AlertAnswers answers({QStringLiteral("OK")});
        open.accept();
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen().front().informativeText,
            QStringLiteral("„Ordner“ ist kein Vorlane-Projekt: Der Ordner enthält keine project.json."));
        // A refused choice leaves the dialog open for another try and the result empty.
        EXPECT_TRUE(open.isVisible());
        EXPECT_TRUE(open.chosenPath().isEmpty());
        open.reject();
    }
}

// These two calls report differently from open(): a package that cannot be opened leads to an
// exception for the caller to handle, and no alert is shown. Saving the changes of a path that is
// not open returns without doing anything.
TEST_F(DocumentControllerTest, TheArchiveCommandsSaveChangesAndOpenPackagesWithoutAlerts)
{
    const QString path = writePackage(QStringLiteral("Export"), QStringLiteral("alt"));
    controller.saveChanges(path); // not open: nothing to do
    OpenProject* project = controller.openPackage(path);
    ASSERT_NE(project, nullptr);
    project->setProject(namedProject(QStringLiteral("neu")));
    controller.saveChanges(path);
    EXPECT_FALSE(project->isModified());
    EXPECT_EQ(ProjectDocument::open(path).project.cues.front().name, QStringLiteral("neu"));

    test::AlertAnswers answers({QStringLiteral("OK")});
    EXPECT_THROW(controller.openPackage(folder.filePath(QStringLiteral("Fehlt.vellamoor"))), Error);
    EXPECT_TRUE(answers.seen().empty());
}

TEST_F(DocumentControllerTest, ClosingAChangedDocumentOffersToSaveIt)
{
    // Pairs a button with its two effects: whether closing may go on, and which cue name is on
    // disk afterwards. "alt" means that the package was left alone.
    struct Case {
        const char* answer;
        bool mayClose;
        const char* storedName; // the cue name in the package afterwards
    };
    const Case cases[] = {
        {"Abbrechen", false, "alt"},
        {"Nicht speichern", true, "alt"},
        {"Speichern", true, "neu"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // A new package for each case. The documents of earlier cases are still open and changed,
        // and opening the same path again would bring back such a document instead of a fresh one.
        const QString name = QStringLiteral("Show %1").arg(++number);
        const QString path = writePackage(name, QStringLiteral("alt"));
        OpenProject* project = controller.open(path, true);
        ASSERT_NE(project, nullptr);
        EXPECT_TRUE(controller.confirmClose(*project, nullptr)); // nothing to save yet
        project->setProject(namedProject(QStringLiteral("neu")));
        test::AlertAnswers answers({QString::fromUtf8(c.answer)});
        EXPECT_EQ(controller.confirmClose(*project, nullptr), c.mayClose);
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen().front().text, QStringLiteral("Sollen die Änderungen in „%1“ gespeichert werden?").arg(name));
        QStringList buttons = answers.seen().front().buttons;
        // The order of the buttons in a dialog depends on the platform, so only the set of them is
        // compared.
        buttons.sort();
        EXPECT_EQ(buttons,
            QStringList({QStringLiteral("Abbrechen"), QStringLiteral("Nicht speichern"), QStringLiteral("Speichern")}));
        EXPECT_EQ(answers.seen().front().defaultButton, QStringLiteral("Speichern"));
        EXPECT_EQ(ProjectDocument::open(path).project.cues.front().name, QString::fromUtf8(c.storedName));
    }
}

// Three documents are open and only A and C are changed. B lies between them, so a question about
// it would show up as an extra alert and shift the answers.
TEST_F(DocumentControllerTest, OfferToSaveAllAsksOnlyForChangedDocumentsAndStopsAtCancel)
{
    const QString a = writePackage(QStringLiteral("A"), QStringLiteral("a"));
    const QString b = writePackage(QStringLiteral("B"), QStringLiteral("b"));
    const QString c = writePackage(QStringLiteral("C"), QStringLiteral("c"));
    controller.open(a, true)->setProject(namedProject(QStringLiteral("a2")));
    controller.open(b, true);
    controller.open(c, true)->setProject(namedProject(QStringLiteral("c2")));

    {
        test::AlertAnswers answers({QStringLiteral("Abbrechen")});
        EXPECT_FALSE(controller.offerToSaveAll());
        // The cancel at A ends the round: C is changed too but is not asked about.
        EXPECT_EQ(answers.seen().size(), 1u);
    }
    // The answers are given in the order in which the documents were opened: A is left unsaved, C
    // is saved. The stored names "a" and "c2" below confirm that each answer reached the right
    // document.
    test::AlertAnswers answers({QStringLiteral("Nicht speichern"), QStringLiteral("Speichern")});
    EXPECT_TRUE(controller.offerToSaveAll());
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_TRUE(answers.seen()[0].text.contains(QStringLiteral("„A“")));
    EXPECT_TRUE(answers.seen()[1].text.contains(QStringLiteral("„C“")));
    EXPECT_EQ(ProjectDocument::open(a).project.cues.front().name, QStringLiteral("a"));
    EXPECT_EQ(ProjectDocument::open(c).project.cues.front().name, QStringLiteral("c2"));
}

} // namespace
} // namespace vorlane

namespace vorlane {
namespace {

// "Speichern unter" elsewhere copies every medium: that runs as a job, while
// the main thread (and the tablet's edits) go on.
TEST_F(DocumentControllerTest, ASaveThatCopiesMediaRunsAsAJobAndKeepsEditsMadeMeanwhile)
{
    // A medium of 3 MiB (3 << 20 bytes) makes the copy a real piece of work and lets the content
    // be compared byte for byte afterwards.
    test::PackageOnDisk package(folder.filePath(QStringLiteral("Messe.vellamoor")));
    package.add(Medium::Kind::video, QStringLiteral("Film.mov"), QByteArray(3 << 20, 'v'));
    package.write();
    OpenProject* project = controller.open(package.path, true);
    ASSERT_NE(project, nullptr);
    const QString copy = folder.filePath(QStringLiteral("Kopie.vellamoor"));
    bool ranDuringTheSave = false;
    // Has to be queued before the save. It can fire only if events are handled while saveTo is
    // waiting, so the flag stays false if the save blocks the main thread.
    QTimer::singleShot(0, project, [&] {
        // Asks about the target path, since the running job is registered there.
        ranDuringTheSave = controller.jobs().isBusy(copy);
        project->setProject(namedProject(QStringLiteral("Während des Kopierens")));
    });

    ASSERT_TRUE(controller.saveTo(*project, copy, nullptr));

    EXPECT_TRUE(ranDuringTheSave);
    EXPECT_EQ(test::readFile(copy + QStringLiteral("/Media/Film.mov")), QByteArray(3 << 20, 'v'));
    // The document moves to the copy although it was edited in between. The edit stays in memory
    // and counts as unsaved.
    EXPECT_EQ(project->packagePath(), copy);
    EXPECT_TRUE(project->isModified()); // the copy lacks the edit
}

TEST_F(DocumentControllerTest, SavingAPackageThatAJobWorksOnIsRefused)
{
    const QString path = writePackage(QStringLiteral("Messe"), QStringLiteral("Intro"));
    OpenProject* project = controller.open(path, true);
    ASSERT_NE(project, nullptr);
    project->setProject(namedProject(QStringLiteral("Neu")));
    test::AlertAnswers answers({QStringLiteral("OK")});
    // Written by the timer on the main thread and read by the job on its own thread, hence atomic.
    // It starts as true so that the job keeps going until the attempt to save has been refused.
    std::atomic<bool> saved{true};
    // Queued before run(), which returns only when the job is done. The save is therefore tried
    // from within that wait, while the path is taken.
    QTimer::singleShot(0, project, [&] { saved = controller.saveTo(*project, path, nullptr); });

    // The job does no work on the package; it merely keeps the path occupied. It ends as soon as
    // the refused save has stored false.
    controller.jobs().run(FileJobs::Kind::exportArchive, path, nullptr, [&](WorkProgress& progress) {
        while (saved) {
            progress.checkCancelled();
            QThread::yieldCurrentThread();
        }
    });

    EXPECT_FALSE(saved);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen().front().informativeText,
        QStringLiteral("Mit diesem Projekt wird gerade gearbeitet. Bitte warten, bis der laufende Vorgang beendet ist."));
    // The refusal loses nothing: the edit is still there as a change, and the package still has
    // its old cue.
    EXPECT_TRUE(project->isModified());
    EXPECT_EQ(ProjectDocument::open(path).project.cues.front().name, QStringLiteral("Intro"));
}

// Reading a large project file took seconds on the main thread, and every
// follow action of the show running meanwhile came that much late.
TEST_F(DocumentControllerTest, OpeningAPackageDelaysNoFollowActionOfARunningLoop)
{
    // Replaces only the slow part. The pause is spent on whichever thread calls the reader, so a
    // read on the main thread would hold up the cues by the full 1.5 s.
    controller.setPackageReader([](const QString& path) {
        QThread::msleep(1500); // a project file of hundreds of MiB
        return ProjectDocument::open(path);
    });
    {
        // The program has its windows and fonts up long before; the first
        // dialog of this process should not count against the opening.
        QProgressDialog warmUp;
        warmUp.show();
        QCoreApplication::processEvents();
    }
    TaskStepScheduler scheduler;
    // Lateness is measured in real time here, so the engine runs on the system clock and not on
    // the manual clock of the fixture.
    SystemClock realTime;
    test::RecordingAudioOutput audio;
    CueEngine engine(scheduler, realTime, audio, [](std::vector<QUuid> ids) { return ids; });
    test::ShowBuilder show;
    constexpr qint64 cueLengthMs = 100;
    // Two cues of 0.1 s each in an endless loop: a follow action is due every 100 ms, which gives
    // a steady beat to measure against.
    show.image(QStringLiteral("A"), double(cueLengthMs) / 1000);
    show.image(QStringLiteral("B"), double(cueLengthMs) / 1000);
    show.group(QStringLiteral("Loop"), QStringLiteral("A"), QStringLiteral("B"), CueGroup::Loop{}, 0.0);

    // The worst lateness of a cue coming up while a package is opened, in ms.
    const auto latenessWhileOpening = [&](const QString& package) {
        engine.load(show.show(), test::testID(QStringLiteral("window")));
        QElapsedTimer elapsed;
        std::vector<qint64> cameUp;
        std::map<QUuid, qint64> steps;
        // Owns the connection and the timer below, whose lambdas hold references to the locals
        // here. Being declared after the lists it is destroyed before them, so the engine, which
        // lives on into the next run, cannot call into a finished one.
        QObject context;
        QObject::connect(&engine, &CueEngine::runningChanged, &context, [&](const CueEngine::RunningCues& running) {
            for (const auto& [cueID, entry] : running) {
                // The signal delivers the whole set of running cues, so the same cue can be
                // reported several times. Only a step that differs from the last one seen counts
                // as coming up.
                if (entry.phase == CuePhase::running && steps[cueID] != entry.step) {
                    steps[cueID] = entry.step;
                    cameUp.push_back(elapsed.elapsed());
                }
            }
        });
        elapsed.start();
        engine.go();
        qint64 openedAt = -1;
        qint64 openEndedAt = -1;
        // The delay lets the loop get into its beat first. The call does not return before the
        // package is read, so the two times enclose the whole opening.
        QTimer::singleShot(300, &context, [&] {
            openedAt = elapsed.elapsed();
            EXPECT_NE(controller.open(package, false), nullptr);
            openEndedAt = elapsed.elapsed();
        });
        QEventLoop loop;
        // The opening lasts from about 300 to 1800 ms, so 2200 ms leaves room for a few more cues
        // after it.
        QTimer::singleShot(2200, &loop, &QEventLoop::quit);
        loop.exec();
        engine.stopAll();
        EXPECT_GE(openEndedAt - openedAt, 1500) << "the reading really took its time";
        // About 22 cues fit into 2200 ms. The check keeps a stalled loop, which would leave few
        // gaps to measure, from passing as punctual.
        EXPECT_GT(cameUp.size(), 15u);
        qint64 latest = 0;
        for (std::size_t i = 1; i < cameUp.size(); ++i) {
            // Picks the gaps that overlap the opening, including those that begin before it or end
            // after it. With an opening from 300 to 1800 ms, cues at 290 and 402 ms count and give
            // 402 - 290 - 100 = 12 ms.
            if (cameUp[i] >= openedAt && cameUp[i - 1] <= openEndedAt) {
                latest = std::max(latest, cameUp[i] - cameUp[i - 1] - cueLengthMs);
            }
        }
        return latest;
    };
    // The best of three runs: the one least disturbed by the rest of a busy
    // machine. Reading on the main thread makes every run 1.5 s late.
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3 && best > 50; ++run) {
        // Each run needs its own package, because a path that is already open would be brought
        // back without being read.
        const QString package = writePackage(QStringLiteral("Gross %1").arg(run), QStringLiteral("Eins"));
        best = std::min(best, latenessWhileOpening(package));
    }
    EXPECT_LE(best, 50) << "ms late at worst";
}

} // namespace
} // namespace vorlane

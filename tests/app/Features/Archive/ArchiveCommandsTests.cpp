/*
 * Runs ArchiveCommands against real packages in a temporary folder, with scripted prompts in place
 * of file panels and alerts. The fixture passes two callbacks that log each package path and then
 * run an optional hook or throw a prepared error, so a test sees both the request and its outcome.
 * A test first sets the package path and the scripted answer as needed, then runs the command,
 * then compares the recorded prompts, the logged paths and the folder's contents. The tests at the
 * end inspect the configured dialogs without running them.
 */
#include "Features/Archive/ArchiveCommands.h"

#include "Storage/ProjectCodec.h"
#include "Storage/ProjectDocument.h"
#include "Storage/ProjectError.h"
#include "support/FileTree.h"
#include "support/PackageOnDisk.h"
#include "support/QtPrinters.h"
#include "support/Utf8.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::entries;
using test::entryContents;
using test::PackageOnDisk;

using test::u;

// Answers the panels as scripted and records every question and alert.
struct ScriptedPrompts final : ArchivePrompts {
    // Both panels return this same answer, so a test that exports and then imports without
    // changing it reads back the archive it has just written. nullopt stands for a cancelled
    // panel.
    std::optional<QString> answer;
    QStringList proposedPaths;
    // The read panel gets no proposal that could be recorded, so its calls are counted; for the
    // write panel the length of proposedPaths gives that number.
    int openPanels = 0;
    QStringList informed;
    QStringList warned;

    std::optional<QString> archiveToWrite(const QString& proposedPath) override
    {
        proposedPaths.append(proposedPath);
        return answer;
    }
    std::optional<QString> archiveToRead() override
    {
        ++openPanels;
        return answer;
    }
    void inform(const QString& text) override { informed.append(text); }
    void warn(const QString& text) override { warned.append(text); }
};

class ArchiveCommandsTest : public ::testing::Test {
protected:
    ArchiveCommandsTest()
    {
        auto prompts = std::make_unique<ScriptedPrompts>();
        // The plain pointer must be taken before the move below, because the unique_ptr is empty
        // afterwards. Ownership passes to ArchiveCommands, so the pointer is for use while
        // m_commands lives.
        m_prompts = prompts.get();
        ArchiveCommands::Documents documents;
        documents.saveChanges = [this](const QString& package) {
            // Logged before the hook runs, so the request is on record whatever the hook does.
            m_saved.append(package);
            if (m_saveChanges) {
                m_saveChanges(package);
            }
        };
        documents.open = [this](const QString& package) {
            // Logged before the throw, so a failed opening still leaves its path in m_opened.
            m_opened.append(package);
            if (m_openError) {
                throw *m_openError;
            }
        };
        m_commands = std::make_unique<ArchiveCommands>(std::move(documents), std::move(prompts));
    }

    QString path(const char* relative) const { return m_dir.filePath(u(relative)); }

    // A package "Messe.vellamoor" with one stored image and the given number of
    // media whose files are missing.
    QString package(int missing = 0)
    {
        // The file name is fixed, so a second call in the same test writes to the same path again.
        PackageOnDisk package(path("Messe.vellamoor"));
        package.add(Medium::Kind::image, u("Bild.png"), "png");
        // With missing = 2 this adds fehlt0.mov and fehlt1.mov, so the project lists three media
        // while one file is stored.
        for (int i = 0; i < missing; ++i) {
            package.add(Medium::Kind::video, u("fehlt%1.mov").arg(i));
        }
        package.write();
        return package.path;
    }

    // Declared first and therefore destroyed last: the folder is removed after the commands and
    // their prompts are gone.
    QTemporaryDir m_dir;
    ScriptedPrompts* m_prompts = nullptr;
    QStringList m_saved;
    QStringList m_opened;
    // Empty unless a test sets it; saveChanges then merely logs the path and writes nothing.
    std::function<void(const QString&)> m_saveChanges;
    std::optional<ProjectError> m_openError;
    std::unique_ptr<ArchiveCommands> m_commands;
};

TEST_F(ArchiveCommandsTest, OffersTheExportOnlyForASavedDocumentInFocus)
{
    EXPECT_EQ(m_commands->exportAction()->text(), u("Projekt exportieren (.vorlane) …"));
    EXPECT_EQ(m_commands->importAction()->text(), u("Projekt importieren (.vorlane) …"));
    EXPECT_FALSE(m_commands->exportAction()->isEnabled());
    EXPECT_TRUE(m_commands->importAction()->isEnabled());

    m_commands->setPackagePath(path("Messe.vellamoor"));
    EXPECT_TRUE(m_commands->exportAction()->isEnabled());
    m_commands->setPackagePath(std::nullopt);
    EXPECT_FALSE(m_commands->exportAction()->isEnabled());
    EXPECT_TRUE(m_commands->importAction()->isEnabled());

    // A QAction that was disabled explicitly ignores trigger(), so no panel may have been asked
    // for a path.
    m_commands->exportAction()->trigger();
    EXPECT_TRUE(m_prompts->proposedPaths.isEmpty());
}

TEST_F(ArchiveCommandsTest, ExportProposesTheProjectNameAndReportsMissingMediaOnly)
{
    struct Case {
        int missing;
        QStringList informed;
    };
    const Case cases[] = {
        {0, {}},
        {2, {u("Archiv erstellt, aber 2 Medien fehlten im Projekt und sind nicht enthalten.")}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.missing);
        // Both rounds use the same prompts object, so the records of the first round would
        // otherwise be counted in the second.
        m_prompts->informed.clear();
        m_prompts->proposedPaths.clear();
        m_commands->setPackagePath(package(entry.missing));
        // The answer differs from the expected proposal on purpose: Messe.vorlane beside the
        // package is proposed, yet the archive has to appear at the chosen path. The second round
        // exports to that path again while the first archive is still there.
        m_prompts->answer = path("Ausgabe/Kopie.vorlane");
        QDir().mkpath(path("Ausgabe"));

        m_commands->exportAction()->trigger();

        EXPECT_EQ(m_prompts->proposedPaths, QStringList({path("Messe.vorlane")}));
        EXPECT_EQ(m_prompts->informed, entry.informed);
        EXPECT_TRUE(m_prompts->warned.isEmpty()) << m_prompts->warned.join(u'\n').toStdString();
        EXPECT_EQ(entryContents(path("Ausgabe/Kopie.vorlane")).at(u("Media/Bild.png")), "png");
    }
}

TEST_F(ArchiveCommandsTest, ExportWritesTheOpenDocumentsChangesFirst)
{
    const QString packagePath = package();
    ProjectDocument document = ProjectDocument::open(packagePath);
    // The cue exists only in this open document; the package on disk does not have it until the
    // hook below saves.
    document.project.cues.emplace_back(QUuid::createUuid(), u("1"), document.project.media[0].id, std::nullopt);
    m_saveChanges = [&](const QString& package) { document.save(package); };
    m_commands->setPackagePath(packagePath);
    m_prompts->answer = path("Messe.vorlane");

    // If the export read the package before asking for the save, the archive would hold no cue and
    // the comparison at the end would fail.
    m_commands->exportProject();

    EXPECT_EQ(m_saved, QStringList({packagePath}));
    const Project archived = ProjectCodec::decode(entryContents(path("Messe.vorlane")).at(u("project.json")));
    EXPECT_EQ(archived.cues, document.project.cues);
}

TEST_F(ArchiveCommandsTest, ACancelledPanelDoesNothing)
{
    m_commands->setPackagePath(package());
    m_prompts->answer = std::nullopt;

    m_commands->exportProject();
    m_commands->importProject();

    EXPECT_EQ(m_prompts->proposedPaths.size(), 1);
    EXPECT_EQ(m_prompts->openPanels, 1);
    // The export asks for its target before it asks for a save, so cancelling leaves the package
    // on disk as it was.
    EXPECT_TRUE(m_saved.isEmpty());
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_TRUE(m_prompts->informed.isEmpty());
    EXPECT_TRUE(m_prompts->warned.isEmpty());
    EXPECT_EQ(entries(m_dir.path()), QStringList({u("Messe.vellamoor")}));
}

TEST_F(ArchiveCommandsTest, ExportErrorsAreShownInAnAlert)
{
    // An empty folder is enough to make the export fail, since it holds no project.json.
    QDir().mkpath(path("Leer.vellamoor"));
    m_commands->setPackagePath(path("Leer.vellamoor"));
    m_prompts->answer = path("Leer.vorlane");

    m_commands->exportProject();

    EXPECT_EQ(m_prompts->warned, QStringList({u("Die Projektdatei ist beschädigt: project.json fehlt.")}));
    // The failed export must leave no partly written archive behind.
    EXPECT_EQ(entries(m_dir.path()), QStringList({u("Leer.vellamoor")}));
}

TEST_F(ArchiveCommandsTest, ImportOpensTheNewPackageBesideTheArchiveAndReportsMissingMedia)
{
    m_commands->setPackagePath(package(3));
    // The archive goes into a folder of its own, where the name Messe.vellamoor is still free; the
    // import can therefore use it without a number.
    m_prompts->answer = path("Archiv/Messe.vorlane");
    QDir().mkpath(path("Archiv"));
    m_commands->exportProject();
    // The export has already reported the three missing media, and that message must not mix with
    // the one from the import.
    m_prompts->informed.clear();

    m_commands->importAction()->trigger();

    EXPECT_EQ(m_opened, QStringList({path("Archiv/Messe.vellamoor")}));
    EXPECT_EQ(m_prompts->informed, QStringList({u("Projekt importiert. 3 Medien fehlen im Archiv.")}));
    EXPECT_TRUE(m_prompts->warned.isEmpty());
    // Missing media stay listed in the imported project: one stored image plus three without a
    // file make four.
    EXPECT_EQ(ProjectDocument::open(path("Archiv/Messe.vellamoor")).project.media.size(), 4u);
}

TEST_F(ArchiveCommandsTest, ImportErrorsAreShownAndNothingIsOpened)
{
    test::writeFile(path("kaputt.vorlane"), "kein Archiv");
    m_prompts->answer = path("kaputt.vorlane");

    m_commands->importProject();

    EXPECT_EQ(m_prompts->warned, QStringList({u("Die Archivdatei ist beschädigt oder unvollständig.")}));
    EXPECT_TRUE(m_opened.isEmpty());
    // A rejected archive must not leave a half-unpacked package beside it.
    EXPECT_EQ(entries(m_dir.path()), QStringList({u("kaputt.vorlane")}));
}

TEST_F(ArchiveCommandsTest, AFailedOpeningIsShownAndMissingMediaAreStillReported)
{
    m_commands->setPackagePath(package(1));
    m_prompts->answer = path("Messe.vorlane");
    m_commands->exportProject();
    m_prompts->informed.clear();
    // Set after the export; the open callback throws it once the import hands over the new
    // package.
    m_openError = ProjectError::newerSchema(6);

    m_commands->importProject();

    // The exported package still occupies Messe.vellamoor in this folder, so the import moves on
    // to the name with a 2.
    EXPECT_EQ(m_opened, QStringList({path("Messe 2.vellamoor")}));
    EXPECT_EQ(m_prompts->warned, QStringList({ProjectError::newerSchema(6).description()}));
    EXPECT_EQ(m_prompts->informed, QStringList({u("Projekt importiert. 1 Medien fehlen im Archiv.")}));
}

TEST(ArchiveDialogsTest, PanelsAllowOnlyArchivesAndTheSavePanelProposesTheName)
{
    const QTemporaryDir dir;
    const auto save = ArchiveDialogs::saveDialog(dir.filePath(u("Messe.vorlane")), nullptr);
    EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save->defaultSuffix(), u("vorlane"));
    EXPECT_EQ(save->nameFilters(), QStringList({u("Vorlane-Archiv (*.vorlane)")}));
    EXPECT_EQ(save->directory().absolutePath(), dir.path());
    EXPECT_EQ(save->selectedFiles(), QStringList({dir.filePath(u("Messe.vorlane"))}));

    const auto open = ArchiveDialogs::openDialog(nullptr);
    EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(open->nameFilters(), QStringList({u("Vorlane-Archiv (*.vorlane)")}));
}

TEST(ArchiveDialogsTest, AlertsShowTheirTextPlainWithOneButton)
{
    for (const bool isError : {false, true}) {
        SCOPED_TRACE(isError);
        // The text carries markup on purpose: with Qt's automatic format the tags could be taken
        // as rich text and vanish from the alert, for instance when a file name contains them.
        const auto box = ArchiveDialogs::alert(isError, u("„<b>x</b>“ fehlt."), nullptr);
        EXPECT_EQ(box->text(), u("„<b>x</b>“ fehlt."));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), isError ? QMessageBox::Warning : QMessageBox::Information);
        EXPECT_EQ(box->buttons().size(), 1);
    }
}

} // namespace
} // namespace vorlane

/*
 * Exports a project package to a single archive file and imports such a file as a new package,
 * each from its own action. A command asks for the file through the prompts, then lets
 * ProjectArchive do the work, as a job when the documents supply FileJobs and directly on the
 * calling thread otherwise. Errors and missing media are reported through the same prompts, while
 * a cancelled job ends silently. Export has open changes saved first because it reads the package
 * on disk; import passes the finished package on to be opened.
 */
#include "Features/Archive/ArchiveCommands.h"

#include "App/FileJobs.h"
#include "Foundation/Error.h"
#include "Foundation/Tr.h"
#include "Foundation/WorkProgress.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <utility>

namespace vorlane {
namespace {

// QFileDialog reads the pattern from the parentheses, so a translation must keep them and the %1.
QString archiveFilter()
{
    return vtr("Vorlane-Archiv (*.%1)").arg(ProjectArchive::fileExtension);
}

// Gives no value both when the dialog is cancelled and when it is accepted without a file.
std::optional<QString> chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst();
}

// The package's file name without its extension, as the archive is named.
QString projectName(const QString& packagePath)
{
    const QString name = QFileInfo(packagePath).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // "Gala.v2.vellamoor" becomes "Gala.v2"; a name without a dot, or with its only dot in front
    // such as ".gala", stays whole.
    return dot > 0 ? name.left(dot) : name;
}

} // namespace

std::unique_ptr<QFileDialog> ArchiveDialogs::saveDialog(const QString& proposedPath, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, vtr("Projekt exportieren"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(archiveFilter());
    // Added by the dialog when the typed name has no extension.
    dialog->setDefaultSuffix(ProjectArchive::fileExtension);
    // The proposal is split: the folder is set here, and only the file name is preselected.
    dialog->setDirectory(QFileInfo(proposedPath).absolutePath());
    dialog->selectFile(QFileInfo(proposedPath).fileName());
    return dialog;
}

std::unique_ptr<QFileDialog> ArchiveDialogs::openDialog(QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, vtr("Projekt importieren"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(archiveFilter());
    return dialog;
}

std::unique_ptr<QMessageBox> ArchiveDialogs::alert(bool isError, const QString& text, QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(
        isError ? QMessageBox::Warning : QMessageBox::Information, QString(), text, QMessageBox::NoButton, parent);
    // File names in the text are shown as they are, never as markup.
    box->setTextFormat(Qt::PlainText);
    // A button of our own: the standard one carries an icon in some styles,
    // which no other alert of the program has.
    box->setDefaultButton(box->addButton(vtr("OK"), QMessageBox::AcceptRole));
    // With a parent the alert blocks just that window and those above it; without one it has to
    // block the whole application.
    box->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    return box;
}

std::optional<QString> ArchiveDialogs::archiveToWrite(const QString& proposedPath)
{
    // The dialog is a temporary that lives to the end of this statement, long enough to run and to
    // have its path copied out. It has no parent when no window is active.
    return chosenFile(*saveDialog(proposedPath, QApplication::activeWindow()));
}

std::optional<QString> ArchiveDialogs::archiveToRead()
{
    return chosenFile(*openDialog(QApplication::activeWindow()));
}

void ArchiveDialogs::inform(const QString& text)
{
    alert(false, text, QApplication::activeWindow())->exec();
}

void ArchiveDialogs::warn(const QString& text)
{
    alert(true, text, QApplication::activeWindow())->exec();
}

ArchiveCommands::ArchiveCommands(Documents documents, std::unique_ptr<ArchivePrompts> prompts, QObject* parent)
    : QObject(parent)
    , m_documents(std::move(documents))
    , m_prompts(std::move(prompts))
    , m_exportAction(new QAction(vtr("Projekt exportieren (.vorlane) …"), this))
    , m_importAction(new QAction(vtr("Projekt importieren (.vorlane) …"), this))
{
    // No package is known yet; setPackagePath() enables the action.
    m_exportAction->setEnabled(false);
    connect(m_exportAction, &QAction::triggered, this, &ArchiveCommands::exportProject);
    connect(m_importAction, &QAction::triggered, this, &ArchiveCommands::importProject);
}

ArchiveCommands::~ArchiveCommands() = default;

// Call it whenever the current package changes. No value stands for a project without a package on
// disk and disables the export.
void ArchiveCommands::setPackagePath(const std::optional<QString>& packagePath)
{
    m_packagePath = packagePath;
    m_exportAction->setEnabled(m_packagePath.has_value());
}

void ArchiveCommands::exportProject()
{
    if (!m_packagePath) {
        return;
    }
    // The window the command came from, taken before the panel: once the panel
    // has closed, no window may be active yet.
    const QPointer<QWidget> window = QApplication::activeWindow();
    // A copy, because events are handled while the dialog and the job run and setPackagePath() may
    // change the member meanwhile.
    const QString package = *m_packagePath;
    // Proposes the archive beside the package: "/shows/Gala.vellamoor" gives "/shows/Gala" with
    // the archive's extension.
    const QString proposed = QFileInfo(package).absolutePath() + u'/' + projectName(package) + u'.'
        + ProjectArchive::fileExtension;
    const std::optional<QString> destination = m_prompts->archiveToWrite(proposed);
    if (!destination || destination->isEmpty()) {
        return;
    }
    try {
        // The QPointer is null if the window was destroyed while the panel was open; the progress
        // dialog then simply has no parent.
        const ArchiveExport result = exportSavingChanges(package, *destination, window);
        // Missing media do not make the export fail: the archive exists, and the operator learns
        // how many files it lacks.
        if (!result.missingMedia.empty()) {
            m_prompts->inform(vtr("Archiv erstellt, aber %1 Medien fehlten im Projekt und sind nicht enthalten.")
                                  .arg(qint64(result.missingMedia.size())));
        }
    } catch (const WorkCancelled&) {
        // Cancelled by the operator: nothing was written, nothing to say.
    } catch (const Error& error) {
        m_prompts->warn(error.description());
    }
}

ArchiveExport ArchiveCommands::exportSavingChanges(const QString& packagePath, const QString& destination, QWidget* window)
{
    // The package on disk must hold what the open document shows.
    if (m_documents.saveChanges) {
        // An exception from here skips the export, so no archive is made from a package that lacks
        // the latest edits.
        m_documents.saveChanges(packagePath);
    }
    if (m_documents.jobs == nullptr) {
        return ProjectArchive::exportArchive(packagePath, destination);
    }
    ArchiveExport result;
    // The package path is the key, so another job on this package is refused while it is being
    // read. The paths are copied into the work; result is written by the worker and read only
    // after run() has returned.
    m_documents.jobs->run(FileJobs::Kind::exportArchive, packagePath, window,
        [&result, package = packagePath, archive = destination](WorkProgress& progress) {
            result = ProjectArchive::exportArchive(package, archive, progress);
        });
    return result;
}

void ArchiveCommands::importProject()
{
    const QPointer<QWidget> window = QApplication::activeWindow();
    const std::optional<QString> archive = m_prompts->archiveToRead();
    if (!archive || archive->isEmpty()) {
        return;
    }
    importArchive(*archive, window);
}

void ArchiveCommands::importArchive(const QString& archive)
{
    importArchive(archive, QApplication::activeWindow());
}

// Works in two stages with separate error handling. A failed or cancelled import ends the method,
// but once the package has been written, trouble with opening it does not suppress the notice
// about missing media.
void ArchiveCommands::importArchive(const QString& archive, QWidget* window)
{
    ArchiveImport result;
    try {
        // The new package is created in the folder that holds the archive.
        const QString folder = QFileInfo(archive).absolutePath();
        if (m_documents.jobs == nullptr) {
            result = ProjectArchive::importArchive(archive, folder, packageExtension);
        } else {
            // Here the archive is the key, because the package's path is known only from the
            // result.
            m_documents.jobs->run(FileJobs::Kind::importArchive, archive, window,
                [&result, archive, folder](WorkProgress& progress) {
                    result = ProjectArchive::importArchive(archive, folder, packageExtension, progress);
                });
        }
    } catch (const WorkCancelled&) {
        return;
    } catch (const Error& error) {
        m_prompts->warn(error.description());
        return;
    }
    try {
        // The open callback is optional; without it the package is imported but not shown.
        if (m_documents.open) {
            m_documents.open(result.packagePath);
        }
    } catch (const WorkCancelled&) {
        // The operator stopped opening the new package; it stays where it is.
    } catch (const Error& error) {
        m_prompts->warn(error.description());
    }
    // Comes after opening and also when opening failed or was cancelled, since the count describes
    // the archive.
    if (!result.missingMedia.empty()) {
        m_prompts->inform(vtr("Projekt importiert. %1 Medien fehlen im Archiv.").arg(qint64(result.missingMedia.size())));
    }
}

} // namespace vorlane

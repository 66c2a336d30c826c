#include "App/DocumentController.h"

#include "Foundation/Error.h"
#include "Foundation/Tr.h"
#include "Foundation/WorkProgress.h"
#include "Storage/FileReplacement.h"
#include "Storage/PackageLocation.h"
#include "Storage/PackagePreread.h"
#include "Storage/ProjectPackage.h"
#include "UI/ErrorAlert.h"
#include "UI/PackageFileDialog.h"
#include "UI/SingleWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace vorlane {

namespace {

const QString packageSuffix = QStringLiteral(".vellamoor");

// A path as the recent list and the comparison of open packages use it:
// absolute, clean, without a trailing slash.
QString normalised(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isSamePackage(const QString& a, const QString& b)
{
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    const QString canonicalB = QFileInfo(b).canonicalFilePath();
    if (!canonicalA.isEmpty() && !canonicalB.isEmpty()) {
        return canonicalA == canonicalB;
    }
    return normalised(a) == normalised(b);
}

QString documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

} // namespace

OpenProject::OpenProject(ProjectDocument document, std::optional<QString> packagePath, QString untitledName,
    const Clock& clock, QObject* parent)
    : QObject(parent), m_document(std::move(document)), m_packagePath(std::move(packagePath)),
      m_untitledName(std::move(untitledName)),
      m_undo(
          clock, [this]() -> const Project& { return m_document.project; },
          [this](Project project) { replace(std::move(project), false); })
{
}

QString OpenProject::displayName() const
{
    return m_packagePath ? DocumentController::packageName(*m_packagePath) : m_untitledName;
}

void OpenProject::setProject(Project project)
{
    replace(std::move(project), true);
}

void OpenProject::setDocument(ProjectDocument document)
{
    // Undo restores the project only: the added files stay in the store, so
    // that a redo finds them again.
    m_document.media = std::move(document.media);
    replace(std::move(document.project), true);
}

void OpenProject::replace(Project project, bool isEdit)
{
    if (project == m_document.project) {
        return;
    }
    Project before = std::exchange(m_document.project, std::move(project));
    // The undo step first, so that whoever follows the change sees it named.
    if (isEdit) {
        m_undo.record(std::move(before), m_document.project);
    }
    Q_EMIT projectChanged(m_document.project);
    if (!m_isModified) {
        m_isModified = true;
        Q_EMIT modifiedChanged(true);
    }
}

void OpenProject::setSaved(const QString& packagePath, bool stillModified)
{
    const QString oldName = displayName();
    m_packagePath = packagePath;
    if (m_isModified != stillModified) {
        m_isModified = stillModified;
        Q_EMIT modifiedChanged(stillModified);
    }
    if (displayName() != oldName) {
        Q_EMIT displayNameChanged(displayName());
    }
}

DocumentController::DocumentController(QSettings& defaults, const Clock& clock, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_clock(clock)
{
}

DocumentController::~DocumentController()
{
    // Windows still open go first, so that none outlives its document.
    for (Entry& entry : m_entries) {
        if (entry.window) {
            entry.window->disconnect(this);
            delete entry.window;
        }
    }
}

std::vector<OpenProject*> DocumentController::documents() const
{
    std::vector<OpenProject*> projects;
    projects.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        projects.push_back(entry.project.get());
    }
    return projects;
}

QWidget* DocumentController::window(const OpenProject& project) const
{
    for (const Entry& entry : m_entries) {
        if (entry.project.get() == &project) {
            return entry.window;
        }
    }
    return nullptr;
}

OpenProject* DocumentController::document(const QWidget* window) const
{
    if (!window) {
        return nullptr;
    }
    const QWidget* topLevel = window->window();
    for (const Entry& entry : m_entries) {
        if (entry.window && entry.window == topLevel) {
            return entry.project.get();
        }
    }
    return nullptr;
}

OpenProject* DocumentController::open(const QString& path, bool showsErrors, QWidget* alertParent)
{
    try {
        return openPackage(path);
    } catch (const WorkCancelled&) {
        // The operator stopped the reading: nothing to report.
        return nullptr;
    } catch (const Error& error) {
        if (showsErrors && !m_isEnding) {
            showErrorAlert(alertParent,
                vtr("Das Projekt „%1“ konnte nicht geöffnet werden.").arg(QFileInfo(normalised(path)).fileName()),
                error.description());
        }
        return nullptr;
    }
}

OpenProject* DocumentController::openPackage(const QString& path)
{
    for (const Entry& entry : m_entries) {
        if (entry.project->packagePath() && isSamePackage(*entry.project->packagePath(), path)) {
            if (entry.window) {
                bringToFront(*entry.window);
            }
            noteRecent(*entry.project->packagePath());
            return entry.project.get();
        }
    }
    // A package reached through a symbolic link is kept under its real path:
    // saving replaces the folder, which must never replace the link itself.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString packagePath = canonical.isEmpty() ? normalised(path) : canonical;
    ProjectDocument document = takeOrOpen(packagePath);
    noteRecent(packagePath);
    return present(std::make_unique<OpenProject>(std::move(document), packagePath, QString(), m_clock));
}

ProjectDocument DocumentController::takeOrOpen(const QString& packagePath)
{
    if (m_preread) {
        // As opening would: an interrupted save is finished first. It never
        // touches a package that is there, so what was read ahead still holds
        // when the package is unchanged.
        FileReplacement::recover(packagePath);
        if (std::optional<ProjectDocument> early = m_preread->take(packagePath)) {
            return std::move(*early);
        }
    }
    // A project file can be large (up to its limit of 1 GiB): read on the
    // main thread, it would hold up every follow action of a running show.
    std::optional<ProjectDocument> document;
    const PackageReader read = m_readPackage;
    m_jobs.run(FileJobs::Kind::openProject, packagePath, QApplication::activeWindow(), [&document, &read, &packagePath](WorkProgress& progress) {
        document = read(packagePath);
        // Too late to stop the reading itself, not to drop what it read.
        progress.checkCancelled();
        progress.finish();
    });
    return std::move(*document);
}

OpenProject* DocumentController::newDocument()
{
    return present(std::make_unique<OpenProject>(ProjectDocument(), std::nullopt, nextUntitledName(), m_clock));
}

void DocumentController::showOpenDialog(QWidget* parent)
{
    PackageFileDialog dialog(PackageFileDialog::Purpose::open, parent, vtr("Projekt öffnen"), documentsFolder());
    const QString path = dialog.run();
    if (!path.isEmpty()) {
        open(path, true, parent);
    }
}

bool DocumentController::save(OpenProject& project, QWidget* parent)
{
    if (!project.packagePath()) {
        return saveAs(project, parent);
    }
    return saveTo(project, *project.packagePath(), parent);
}

bool DocumentController::saveAs(OpenProject& project, QWidget* parent)
{
    // Beside the package, never inside it: a name typed there would make a
    // package inside the package.
    const QString folder = project.packagePath() ? QFileInfo(*project.packagePath()).absolutePath() : documentsFolder();
    PackageFileDialog dialog(
        PackageFileDialog::Purpose::save, parent, vtr("Speichern unter …"), folder, project.displayName() + packageSuffix);
    const QString path = dialog.run();
    if (path.isEmpty()) {
        return false;
    }
    return saveAsTo(project, path, parent);
}

bool DocumentController::saveAsTo(OpenProject& project, const QString& path, QWidget* parent)
{
    const QString packagePath = normalised(path);
    const QString title = vtr("Das Projekt „%1“ konnte nicht gespeichert werden.").arg(QFileInfo(packagePath).fileName());
    // The places where saving would replace the document's own package or
    // hide a package inside another one, whose next save deletes it.
    std::optional<QString> refusal = PackageLocation::saveAsRefusal(packagePath, project.packagePath());
    for (const Entry& entry : m_entries) {
        const std::optional<QString>& other = entry.project->packagePath();
        if (!refusal && entry.project.get() != &project && other && isSamePackage(*other, packagePath)) {
            refusal = vtr("„%1“ ist in einem anderen Fenster geöffnet und wird nicht ersetzt.")
                          .arg(QFileInfo(packagePath).fileName());
        }
    }
    if (refusal) {
        showErrorAlert(parent, title, *refusal);
        return false;
    }
    if (PackageLocation::isPackage(packagePath) && !confirmReplace(packagePath, parent)) {
        return false;
    }
    return saveTo(project, packagePath, parent);
}

bool DocumentController::confirmReplace(const QString& packagePath, QWidget* parent)
{
    QMessageBox alert(QMessageBox::Warning, vtr("Projekt ersetzen?"),
        vtr("„%1“ ist bereits vorhanden. Soll es ersetzt werden?").arg(QFileInfo(packagePath).fileName()),
        QMessageBox::NoButton, parent);
    alert.setTextFormat(Qt::PlainText);
    alert.setInformativeText(vtr("Das vorhandene Projekt und seine Medien gehen dabei verloren."));
    QPushButton* replaceButton = alert.addButton(vtr("Ersetzen"), QMessageBox::DestructiveRole);
    QPushButton* cancelButton = alert.addButton(vtr("Abbrechen"), QMessageBox::RejectRole);
    alert.setDefaultButton(cancelButton);
    alert.setEscapeButton(cancelButton);
    alert.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    alert.exec();
    return alert.clickedButton() == replaceButton;
}

bool DocumentController::saveTo(OpenProject& project, const QString& path, QWidget* parent)
{
    const QString packagePath = normalised(path);
    const QString title = vtr("Das Projekt „%1“ konnte nicht gespeichert werden.").arg(QFileInfo(packagePath).fileName());
    // Saving replaces the folder at the path as a whole: only a project package
    // may be replaced, never another folder or file that happens to be there.
    const QFileInfo target(packagePath);
    if (target.exists() || target.isSymLink()) {
        const QFileInfo projectFile(QDir(packagePath).filePath(QString(ProjectPackage::projectFileName)));
        if (target.isSymLink() || !target.isDir() || !projectFile.isFile()) {
            showErrorAlert(parent, title,
                vtr("An diesem Ort liegt schon „%1“, das kein Vorlane-Projekt ist. Es wird nicht überschrieben.")
                    .arg(target.fileName()));
            return false;
        }
    }
    bool isComplete = false;
    try {
        isComplete = writePackage(project, packagePath, parent);
    } catch (const WorkCancelled&) {
        // The operator stopped it; the package is as it was.
        return false;
    } catch (const Error& error) {
        showErrorAlert(parent, title, error.description());
        return false;
    }
    project.setSaved(packagePath, !isComplete);
    noteRecent(packagePath);
    return true;
}

bool DocumentController::writePackage(OpenProject& project, const QString& packagePath, QWidget* parent)
{
    const auto busy = [&](const std::optional<QString>& path) { return path && m_jobs.isBusy(*path); };
    if (busy(packagePath) || busy(project.packagePath())) {
        throw FileJobBusy();
    }
    // The tree is made here from the document as it is now; only writing it
    // may run elsewhere. Its media nodes are shared with the open document,
    // which is why they are switched to their new copies back here.
    const PortableFileWrapper::Ptr tree = project.document().fileWrapper();
    if (tree->bytesToCopy(packagePath) == 0) {
        tree->write(packagePath, PortableFileWrapper::atomic, packagePath);
        tree->readFromWrittenCopy(packagePath);
        return true;
    }
    // The tablet can still edit the project while the window waits.
    const Project written = project.project();
    const QPointer<OpenProject> stillOpen(&project);
    m_jobs.run(FileJobs::Kind::copyMedia, packagePath, parent, [&tree, &packagePath](WorkProgress& progress) {
        tree->write(packagePath, PortableFileWrapper::atomic, packagePath, progress);
    });
    tree->readFromWrittenCopy(packagePath);
    if (!stillOpen) {
        // Its window was closed meanwhile (the application quits): nobody is left to tell.
        throw WorkCancelled();
    }
    return project.project() == written;
}

void DocumentController::saveChanges(const QString& packagePath)
{
    // A save may wait for a job, while documents open and close.
    std::vector<QPointer<OpenProject>> matching;
    for (const Entry& entry : m_entries) {
        OpenProject& project = *entry.project;
        if (project.packagePath() && isSamePackage(*project.packagePath(), packagePath) && project.isModified()) {
            matching.emplace_back(&project);
        }
    }
    for (const QPointer<OpenProject>& project : matching) {
        if (project && project->packagePath()) {
            const QString path = *project->packagePath();
            const bool isComplete = writePackage(*project, path, window(*project));
            project->setSaved(path, !isComplete);
        }
    }
}

bool DocumentController::confirmClose(OpenProject& project, QWidget* parent)
{
    if (!project.isModified()) {
        return true;
    }
    QMessageBox alert(QMessageBox::Warning, vtr("Änderungen speichern?"),
        vtr("Sollen die Änderungen in „%1“ gespeichert werden?").arg(project.displayName()), QMessageBox::NoButton,
        parent);
    alert.setTextFormat(Qt::PlainText);
    alert.setInformativeText(vtr("Ohne Speichern gehen sie verloren."));
    QPushButton* saveButton = alert.addButton(vtr("Speichern"), QMessageBox::AcceptRole);
    QPushButton* discardButton = alert.addButton(vtr("Nicht speichern"), QMessageBox::DestructiveRole);
    QPushButton* cancelButton = alert.addButton(vtr("Abbrechen"), QMessageBox::RejectRole);
    alert.setDefaultButton(saveButton);
    alert.setEscapeButton(cancelButton);
    alert.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    alert.exec();
    if (alert.clickedButton() == saveButton) {
        return save(project, parent);
    }
    return alert.clickedButton() == discardButton;
}

bool DocumentController::offerToSaveAll()
{
    for (OpenProject* project : documents()) {
        if (!project->isModified()) {
            continue;
        }
        QWidget* shownIn = window(*project);
        if (shownIn) {
            bringToFront(*shownIn);
        }
        if (!confirmClose(*project, shownIn)) {
            return false;
        }
    }
    return true;
}

QStringList DocumentController::recentPaths() const
{
    return m_defaults.value(QString::fromLatin1(recentKey)).toStringList();
}

void DocumentController::clearRecent()
{
    if (recentPaths().isEmpty()) {
        return;
    }
    m_defaults.remove(QString::fromLatin1(recentKey));
    Q_EMIT recentPathsChanged({});
}

QStringList DocumentController::withRecent(QStringList paths, const QString& path, int limit)
{
    paths.removeAll(path);
    paths.prepend(path);
    while (paths.size() > std::max(limit, 0)) {
        paths.removeLast();
    }
    return paths;
}

QString DocumentController::packageName(const QString& packagePath)
{
    QString name = QFileInfo(packagePath).fileName();
    if (name.endsWith(packageSuffix, Qt::CaseInsensitive)) {
        name.chop(packageSuffix.size());
    }
    return name;
}

OpenProject* DocumentController::present(std::unique_ptr<OpenProject> project)
{
    OpenProject* shown = project.get();
    QWidget* window = m_makeWindow ? m_makeWindow(*shown) : nullptr;
    m_entries.push_back(Entry{std::move(project), window});
    if (window) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        connect(window, &QObject::destroyed, this, [this, shown] { forget(shown); });
        bringToFront(*window);
    }
    Q_EMIT documentOpened(shown);
    return shown;
}

void DocumentController::forget(const OpenProject* project)
{
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
        [project](const Entry& candidate) { return candidate.project.get() == project; });
    if (entry == m_entries.end()) {
        return;
    }
    // Deleted later: the window that goes may still be tearing down its parts.
    entry->project.release()->deleteLater();
    m_entries.erase(entry);
    Q_EMIT documentClosed();
}

void DocumentController::noteRecent(const QString& path)
{
    const QStringList before = recentPaths();
    const QStringList after = withRecent(before, path);
    if (after == before) {
        return;
    }
    m_defaults.setValue(QString::fromLatin1(recentKey), after);
    Q_EMIT recentPathsChanged(after);
}

QString DocumentController::nextUntitledName()
{
    ++m_untitledCount;
    return m_untitledCount == 1 ? vtr("Unbenannt") : vtr("Unbenannt %1").arg(m_untitledCount);
}

} // namespace vorlane

#pragma once

#include "App/FileJobs.h"
#include "Features/Undo/ProjectUndo.h"
#include "Foundation/Clock.h"
#include "Storage/ProjectDocument.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSettings;
class QWidget;

namespace vorlane {
class PackagePreread;

// One open project package: its document, where it lives, whether it has
// changes that are not saved, and the undo history of its edits. Owned by the
// document controller; lives as long as its window.
class OpenProject final : public QObject {
    Q_OBJECT
public:
    // clock (which times the merging of quick edits into one undo step) must
    // outlive the project.
    OpenProject(ProjectDocument document, std::optional<QString> packagePath, QString untitledName,
        const Clock& clock, QObject* parent = nullptr);

    const ProjectDocument& document() const { return m_document; }
    const Project& project() const { return m_document.project; }
    // The package folder; none while the document was never saved.
    const std::optional<QString>& packagePath() const { return m_packagePath; }
    // The package's file name without ".vellamoor", else the untitled name.
    QString displayName() const;
    bool isModified() const { return m_isModified; }

    // An edit: stores the project, records it for undo and marks the document
    // as changed, unless the project is equal to the one held. Every change of
    // the project goes through here, except the writes of undo and redo.
    void setProject(Project project);
    // The same for an edit that also adds files to the media store (an
    // import or a drop of files): the store is taken over as it is, the
    // project recorded as by setProject.
    void setDocument(ProjectDocument document);

    // The edits' undo history; undoing and redoing write the project back
    // (and mark the document as changed).
    ProjectUndo& undo() { return m_undo; }

Q_SIGNALS:
    void projectChanged(const vorlane::Project& project);
    void modifiedChanged(bool isModified);
    // The package path or the untitled name changed (after "Speichern unter …").
    void displayNameChanged(const QString& name);

private:
    friend class DocumentController;
    // stillModified: the project changed while it was being written, so the
    // package lacks the latest edits.
    void setSaved(const QString& packagePath, bool stillModified = false);
    // Stores a project that differs from the one held; an edit is recorded
    // for undo, a write of undo or redo is not.
    void replace(Project project, bool isEdit);

    ProjectDocument m_document;
    std::optional<QString> m_packagePath;
    QString m_untitledName;
    bool m_isModified = false;
    ProjectUndo m_undo;
};

// The application's documents: opens project packages (from the command line,
// the open dialog and the recent list) and new projects, shows each in its own
// window, saves them, keeps the list of recently opened packages in the
// settings and offers to save changes before a window closes or the
// application quits. The application gives it the way to build a document's
// window. Main thread only.
class DocumentController final : public QObject {
    Q_OBJECT
public:
    // Builds the window of a document. The controller shows it and deletes it
    // (and the document) when it is closed.
    using WindowFactory = std::function<QWidget*(OpenProject& project)>;

    // How many packages the recent list keeps, most recent first.
    static constexpr int recentLimit = 10;
    static constexpr const char* recentKey = "recentDocuments";

    // defaults and clock (for the documents' undo histories) must outlive the
    // controller.
    DocumentController(QSettings& defaults, const Clock& clock, QObject* parent = nullptr);
    ~DocumentController() override;

    void setWindowFactory(WindowFactory factory) { m_makeWindow = std::move(factory); }
    // Reads a package into a document; runs on a worker thread. The program
    // uses ProjectDocument::open; tests slow it down.
    using PackageReader = std::function<ProjectDocument(const QString& packagePath)>;
    void setPackageReader(PackageReader reader) { m_readPackage = std::move(reader); }
    // The packages the program start read ahead; opening takes its documents
    // while they are current. Must outlive the controller.
    void setPreread(PackagePreread* preread) { m_preread = preread; }
    // Once the program ends, an opening still under way reports its failure
    // no more: its alert would come after every window was closed and hold
    // the program open.
    void stopAlerts() { m_isEnding = true; }

    // The open documents, in the order they were opened.
    std::vector<OpenProject*> documents() const;
    QWidget* window(const OpenProject& project) const;
    // The document shown in the window (or the window that holds the widget).
    OpenProject* document(const QWidget* window) const;

    // Opens the package folder at path and shows its window; a package that is
    // open already comes to the front. The package is read by a job (see
    // jobs()), so that a running show goes on meanwhile; "Abbrechen" in its
    // dialog opens nothing and shows no error. When it cannot be read, the error is
    // shown in an alert over alertParent if showsErrors, else nothing is shown;
    // either way nothing opens and the answer is null.
    OpenProject* open(const QString& path, bool showsErrors, QWidget* alertParent = nullptr);
    // The same, but a package that cannot be read throws vorlane::Error.
    OpenProject* openPackage(const QString& path);
    // A new project with one output, not saved, in its own window.
    OpenProject* newDocument();
    // Lets the operator pick a package folder and opens it, showing any error.
    void showOpenDialog(QWidget* parent);

    // Saves the document where it lives; a document that was never saved asks
    // for a place first. Failures are shown; false when nothing was saved.
    bool save(OpenProject& project, QWidget* parent);
    // Asks for a new place, beside the package (or in the documents folder for
    // a new project), and saves the document there (saveAsTo).
    bool saveAs(OpenProject& project, QWidget* parent);
    // Saves the document as the package at path, chosen for "Speichern unter":
    // refused with an alert when the place is the document's own package, a
    // folder that holds it, a place inside any package or the package of
    // another open document; an existing package there is replaced only after
    // asking. Nothing is written when refused. False when nothing was saved.
    bool saveAsTo(OpenProject& project, const QString& path, QWidget* parent);
    // Saves the document as the package at path, replacing a package that is
    // there, never anything else. Failures are shown over parent.
    bool saveTo(OpenProject& project, const QString& path, QWidget* parent);

    // Saves the changes of the open document of the package, if there is one,
    // where it lives. Throws vorlane::Error (WorkCancelled when the operator
    // cancelled copying media).
    void saveChanges(const QString& packagePath);

    // The long file work of the documents and the archive commands. A save
    // that has to copy media runs there as a job with its progress dialog;
    // saving a package that a job works on is refused.
    FileJobs& jobs() { return m_jobs; }

    // Before the document's window closes: asks whether to save its changes.
    // True when it may close (saved, changes dropped, or nothing to save).
    bool confirmClose(OpenProject& project, QWidget* parent);
    // Before quitting: offers every document with changes for saving, each in
    // front of its window. False as soon as one is cancelled or fails to save.
    bool offerToSaveAll();

    // Package paths, most recently opened or saved first.
    QStringList recentPaths() const;
    void clearRecent();

    // The recent list after path was opened or saved: path first, an earlier
    // entry of it dropped, at most limit entries.
    static QStringList withRecent(QStringList paths, const QString& path, int limit = recentLimit);

    // A package as the interface names it: its file name without ".vellamoor".
    static QString packageName(const QString& packagePath);

Q_SIGNALS:
    void documentOpened(vorlane::OpenProject* project);
    // After the document's window has gone.
    void documentClosed();
    void recentPathsChanged(const QStringList& paths);

private:
    // The package's document, read ahead where it still holds, else read now.
    ProjectDocument takeOrOpen(const QString& packagePath);

    struct Entry {
        std::unique_ptr<OpenProject> project;
        QPointer<QWidget> window;
    };

    OpenProject* openDocument(const QString& path);
    // Writes the document's package at path; media that must be copied are
    // copied by a job over parent, while the main thread goes on. True when
    // the project was not edited meanwhile. Throws vorlane::Error.
    bool writePackage(OpenProject& project, const QString& packagePath, QWidget* parent);
    bool confirmReplace(const QString& packagePath, QWidget* parent);
    OpenProject* present(std::unique_ptr<OpenProject> project);
    void forget(const OpenProject* project);
    void noteRecent(const QString& path);
    QString nextUntitledName();

    QSettings& m_defaults;
    const Clock& m_clock;
    WindowFactory m_makeWindow;
    PackagePreread* m_preread = nullptr;
    bool m_isEnding = false;
    PackageReader m_readPackage = [](const QString& packagePath) { return ProjectDocument::open(packagePath); };
    std::vector<Entry> m_entries;
    int m_untitledCount = 0;
    FileJobs m_jobs;
};

} // namespace vorlane

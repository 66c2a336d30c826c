#pragma once

#include "Archive/ProjectArchive.h"

#include <QLatin1StringView>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QFileDialog;
class QMessageBox;
class QWidget;

namespace vorlane {
class FileJobs;

// What the archive commands ask of the operator: a file to write or to read,
// and alerts. ArchiveDialogs shows the real panels; tests answer in their place.
class ArchivePrompts {
public:
    virtual ~ArchivePrompts() = default;
    // The save panel for an archive, proposing the path; none when cancelled.
    virtual std::optional<QString> archiveToWrite(const QString& proposedPath) = 0;
    // The open panel for one archive; none when cancelled.
    virtual std::optional<QString> archiveToRead() = 0;
    // A modal alert with one button, for an outcome worth knowing.
    virtual void inform(const QString& text) = 0;
    // The same for an error: the text is its description.
    virtual void warn(const QString& text) = 0;
};

// The panels and alerts of the archive commands, in front of the active window.
class ArchiveDialogs final : public ArchivePrompts {
public:
    std::optional<QString> archiveToWrite(const QString& proposedPath) override;
    std::optional<QString> archiveToRead() override;
    void inform(const QString& text) override;
    void warn(const QString& text) override;

    // The panels and alerts before they are shown.
    static std::unique_ptr<QFileDialog> saveDialog(const QString& proposedPath, QWidget* parent);
    static std::unique_ptr<QFileDialog> openDialog(QWidget* parent);
    static std::unique_ptr<QMessageBox> alert(bool isError, const QString& text, QWidget* parent);
};

// The File menu's two archive commands: "Projekt exportieren (.vorlane) …"
// writes the focused document's package into one archive file,
// "Projekt importieren (.vorlane) …" unpacks one into a new package beside it
// and opens that. Outcomes and errors are shown in alerts; a cancelled panel
// does nothing. With jobs, the export and the import run as jobs on a worker
// thread with their progress dialog, and one cancelled there shows nothing;
// without, they run on the calling thread.
class ArchiveCommands final : public QObject {
    Q_OBJECT
public:
    // The extension of project packages, given to imported packages.
    static constexpr QLatin1StringView packageExtension{"vellamoor"};

    // What the commands need of the document system.
    struct Documents {
        // Writes the unsaved changes of the open document of the package, if
        // there is one, into the package, so that an export contains them.
        // Throws vorlane::Error.
        std::function<void(const QString& packagePath)> saveChanges;
        // Opens the package as a document and shows its window. Throws
        // vorlane::Error.
        std::function<void(const QString& packagePath)> open;
        // Where the export and the import run; none runs them in place.
        FileJobs* jobs = nullptr;
    };

    ArchiveCommands(Documents documents, std::unique_ptr<ArchivePrompts> prompts, QObject* parent = nullptr);
    ~ArchiveCommands() override;

    // The package of the document window that has the focus; none without one
    // or while its document has never been saved. The export needs it.
    const std::optional<QString>& packagePath() const { return m_packagePath; }
    void setPackagePath(const std::optional<QString>& packagePath);

    // The two menu items in menu order, for the File menu after its import and
    // export group. The export is enabled only while there is a package path.
    QAction* exportAction() const { return m_exportAction; }
    QAction* importAction() const { return m_importAction; }

    void exportProject();
    void importProject();
    // The import without its open panel: an archive opened from the file
    // manager or handed over on the command line.
    void importArchive(const QString& archive);

private:
    ArchiveExport exportSavingChanges(const QString& packagePath, const QString& destination, QWidget* window);
    void importArchive(const QString& archive, QWidget* window);

    Documents m_documents;
    std::unique_ptr<ArchivePrompts> m_prompts;
    std::optional<QString> m_packagePath;
    QAction* m_exportAction;
    QAction* m_importAction;
};

} // namespace vorlane

#pragma once

#include "Archive/ZipWriter.h"
#include "Model/Medium.h"
#include "Model/Project.h"

#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

#include <vector>

namespace vorlane {
class WorkProgress;

// What an export did beyond writing the archive.
struct ArchiveExport {
    // Media whose file or folder was not in the package, in project order; the
    // archive holds them without their files.
    std::vector<Medium> missingMedia;
    // How many distinct media file names were changed into another portable name.
    qint64 renamedMedia = 0;
    friend bool operator==(const ArchiveExport&, const ArchiveExport&) = default;
};

// The result of an import.
struct ArchiveImport {
    QString packagePath; // the new package folder
    Project project;     // as decoded from the archive's "project.json"
    // Media with a file name whose file or folder the archive did not supply,
    // in project order.
    std::vector<Medium> missingMedia;
    friend bool operator==(const ArchiveImport&, const ArchiveImport&) = default;
};

// A whole project package as one file: a ZIP file of stored entries holding
// "vorlane.json" (the manifest), "project.json" (the project, its media under
// their portable names) and the media under "Media/". Web page folders are
// stored file by file as "Media/<folder>/<relative path>"; no directory entries.
//
// The export and the import apply the same rules to every entry name, so that
// no export makes an archive that the import refuses. Keeps no state; one
// caller per call, on any thread.
namespace ProjectArchive {

inline constexpr QLatin1StringView fileExtension{"vorlane"};
inline constexpr QLatin1StringView manifestEntryName{"vorlane.json"};
inline constexpr QLatin1StringView projectEntryName{"project.json"};

// Writes the package's project and media into an archive at destination. The
// archive is written beside it as ".<UUID>.vorlane-part" and moves into place
// only when complete, replacing a file there; after a failure the destination
// is as it was and the temporary file is gone. Every entry name is checked
// before anything is written. Media that are missing, or are no regular file or
// folder in the package (symbolic links included), are reported, not archived;
// inside a web folder only regular files are archived.
//
// A web folder's file whose name holds bytes that are no UTF-8 is archived
// with the replacement character in their place.
//
// Throws ProjectError::missingProjectFile, the project codec's errors,
// ArchiveError (unexportableName, duplicateExportName, projectTooLarge,
// sourceChanged) and FileError, a failure of the hidden file naming the
// archive at destination.
ArchiveExport exportArchive(const QString& packagePath, const QString& destination,
    quint64 zip64Threshold = ZipWriter::maxZip64Threshold);
// The same, reporting the bytes of the entries' data written of all of them,
// and checking for cancellation between entries and after every MiB inside
// one. A cancelled export throws WorkCancelled and leaves what a failed one
// leaves: the destination as it was and no temporary file.
ArchiveExport exportArchive(const QString& packagePath, const QString& destination, WorkProgress& progress,
    quint64 zip64Threshold = ZipWriter::maxZip64Threshold);

// Unpacks the archive into a new package "<name>.<packageExtension>" in
// targetFolder, named after the manifest (" 2", " 3" … when taken); nothing
// existing is ever overwritten. Entry names, the manifest and the project file
// are checked before anything is written; only the files that the project's
// media use are extracted. The package is built in a hidden
// ".vorlane-import-<UUID>" folder there and moved into place at the end; after
// a failure neither that folder nor a package is left.
//
// Throws ArchiveError, ProjectError, the project codec's errors and FileError.
ArchiveImport importArchive(const QString& archivePath, const QString& targetFolder, const QString& packageExtension);
// The same, reporting the bytes of the media extracted of all that the project
// uses, and checking for cancellation as the export does. A cancelled import
// throws WorkCancelled and leaves what a failed one leaves: no temporary
// folder and no package.
ArchiveImport importArchive(const QString& archivePath, const QString& targetFolder, const QString& packageExtension,
    WorkProgress& progress);

// Refuses (ArchiveError::unsafePath with the whole path) a path that is empty,
// begins with "/", holds "\", ":" or a control character, or has an empty, "."
// or ".." component; one final "/" is allowed.
void checkSafe(const QString& path);

} // namespace ProjectArchive
} // namespace vorlane

#pragma once

#include "Foundation/Error.h"
#include "Model/Medium.h"
#include "Model/Project.h"
#include "Storage/CueListDrop.h"
#include "Storage/MediaStore.h"
#include "Storage/PortableFileWrapper.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vorlane {
class WebArchiveUnpacker;

// The document value of one open project package. Edits replace it; the
// package on disk changes only when it is saved.
struct ProjectDocument {
    // The package type: a folder with the extension "vellamoor".
    static constexpr QLatin1StringView contentType{"de.ostravelk.vellamoor"};
    static QStringList readableContentTypes() { return {QString(contentType)}; }

    Project project;
    MediaStore media;
    // The format-1 project file to keep as "project.v1.json"; none for packages
    // that were never converted.
    std::optional<QByteArray> v1Backup;
    // "project.json" was format 1 when opened; saving converts it.
    bool isConvertedFromFormat1 = false;

    // A new, unsaved document: the default project and no files.
    ProjectDocument() = default;
    // Opens a package tree. Throws ProjectError, DecodingError.
    explicit ProjectDocument(const PortableFileWrapper& package);
    // The tree to save. Throws EncodingError.
    PortableFileWrapper::Ptr fileWrapper() const;

    // Reads the package folder at path, after finishing a save that was
    // interrupted there (see FileReplacement). Throws FileError, ProjectError,
    // DecodingError.
    static ProjectDocument open(const QString& packagePath);
    // Replaces the package folder at path as a whole; until the new package is
    // complete, the old one stays untouched. Media of the package at that same
    // path are hard-linked, not copied. Media added since opening keep
    // resolving to their sources, but their files are taken from the package's
    // copies at later saves, so the sources are needed only once. Throws
    // EncodingError, FileError.
    void save(const QString& packagePath) const;

    struct ImportResult {
        std::vector<Medium> media; // in the order of the paths that succeeded
        std::vector<std::shared_ptr<const Error>> failures; // one per failed path, in order
    };
    // Adds every file (see MediaStore::add) and inserts the new media as one
    // block at index, held to the media list. Never throws: each failing path
    // gives one failure, whose description is its line in the import alert.
    ImportResult importMedia(const QStringList& paths, qsizetype index, const WebArchiveUnpacker& unpacker);
    struct DroppedMedia {
        std::vector<QUuid> ids; // the referenced media in drop order, then the imported ones
        QStringList errors;     // one line per file that could not be imported
    };
    // Resolves dropped items to media ids: references are passed on unchecked,
    // files are imported and appended to the media list. Without files the
    // document stays unchanged. Never throws.
    DroppedMedia mediaFor(const std::vector<CueListDrop>& items, const WebArchiveUnpacker& unpacker);
    // Appends a live page for the address as typed. Throws
    // MediaError::unsupportedWebAddress quoting the text as typed.
    Medium addLivePage(const QString& typed);
};

} // namespace vorlane

#pragma once

#include "Model/Project.h"
#include "Storage/MediaStore.h"
#include "Storage/PortableFileWrapper.h"

#include <QByteArray>
#include <QLatin1StringView>

#include <optional>

namespace vorlane::ProjectPackage {

// A project package is a folder holding exactly these entries.
inline constexpr QLatin1StringView projectFileName("project.json");
inline constexpr QLatin1StringView mediaFolderName("Media");
// The untouched format-1 project file a package was converted from.
inline constexpr QLatin1StringView v1BackupFileName("project.v1.json");
// The largest project file read (1 GiB): far above any show saved here (about
// 200,000 cues), yet a hostile package cannot exhaust the memory with it.
inline constexpr qint64 projectFileSizeLimit = 0x40000000;

struct Contents {
    Project project;
    MediaStore media; // the stored files; the media's file names are kept names
    // The format-1 file to keep: "project.v1.json", else "project.json" while
    // that is still format 1, else none.
    std::optional<QByteArray> v1Backup;
    bool isFormat1 = false; // "project.json" holds format 1
};

// Reads a package tree; "project.json" is read and parsed once. A missing
// "Media" folder means no stored files. Throws
// ProjectError::missingProjectFile when "project.json" is missing or no regular
// file, ProjectError::projectFileTooLarge when it or "project.v1.json" is above
// the limit, FileError when either cannot be read (no permission), and
// whatever ProjectCodec::decode throws. `sizeLimit` lets tests use a small one.
Contents read(const PortableFileWrapper& package, qint64 sizeLimit = projectFileSizeLimit);

// The tree to save: "project.json", "Media" with the files the store keeps for
// the project and, when given, "project.v1.json". Nothing else of the package
// on disk is carried over. Throws EncodingError.
PortableFileWrapper::Ptr write(const Project& project, const MediaStore& media, const std::optional<QByteArray>& v1Backup);

} // namespace vorlane::ProjectPackage

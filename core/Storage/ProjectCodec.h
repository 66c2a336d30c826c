#pragma once

#include "Model/Project.h"

#include <QByteArray>

namespace vorlane::ProjectCodec {

// Reads a project file. The schema version is checked before anything else:
// 6 and above fail as ProjectError::newerSchema even when the rest would not
// decode, 0 and below as unsupportedSchema, 1 is converted from format 1 first.
// The project returned holds the current version whatever the file said.
// Throws DecodingError, ProjectError.
Project decode(const QByteArray& bytes);

struct Decoded {
    Project project; // holding the current version
    qint64 fileVersion = 0; // the version the file was written in, 1 to 5
};
// decode() for a caller that also needs the file's own version: the file is
// parsed once, which matters for a large project.
Decoded decodeWithVersion(const QByteArray& bytes);

// Writes a project file: pretty-printed, keys sorted, labelled with the lowest
// schema version that holds the project. Throws EncodingError.
QByteArray encode(const Project& project);

// The file's "schemaVersion" as it stands, without a range check. Throws
// DecodingError.
qint64 schemaVersion(const QByteArray& bytes);

} // namespace vorlane::ProjectCodec

#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

namespace vorlane {
class JsonReader;
class JsonWriter;

// The first entry of a project archive, "vorlane.json": it says that the file
// is a project archive, in which version of the archive layout, with which
// project file version, and under which name the project was exported.
struct ArchiveManifest {
    static constexpr QLatin1StringView formatIdentifier{"de.ostravelk.vorlane.archive"};
    static constexpr qint64 currentVersion = 1;

    QString format = QString(formatIdentifier);
    qint64 archiveVersion = currentVersion;
    qint64 schemaVersion = 0; // of the archive's "project.json"
    QString name;             // the package's file name without its extension

    ArchiveManifest() = default;
    ArchiveManifest(QString name, qint64 schemaVersion);

    friend bool operator==(const ArchiveManifest&, const ArchiveManifest&) = default;
};

void encode(JsonWriter& out, const ArchiveManifest& manifest);
// All four keys are required; others are ignored. Throws DecodingError.
ArchiveManifest decodeArchiveManifest(const JsonReader& in);

} // namespace vorlane

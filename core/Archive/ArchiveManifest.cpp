/*
 * Writes the manifest as four JSON keys and reads the same four back, so both functions have to
 * change together; decoding does not judge the values, and a foreign format or a newer version is
 * returned as read.
 */
#include "Archive/ArchiveManifest.h"

#include "Foundation/Json.h"

#include <utility>

namespace vorlane {

ArchiveManifest::ArchiveManifest(QString name, qint64 schemaVersion)
    : schemaVersion(schemaVersion)
    , name(std::move(name))
{
}

void encode(JsonWriter& out, const ArchiveManifest& manifest)
{
    out.set("format", manifest.format);
    out.set("archiveVersion", manifest.archiveVersion);
    out.set("schemaVersion", manifest.schemaVersion);
    out.set("name", manifest.name);
}

ArchiveManifest decodeArchiveManifest(const JsonReader& in)
{
    ArchiveManifest manifest;
    manifest.format = in.string("format");
    manifest.archiveVersion = in.integer("archiveVersion");
    manifest.schemaVersion = in.integer("schemaVersion");
    manifest.name = in.string("name");
    return manifest;
}

} // namespace vorlane

/*
 * Turns the bytes of a project file into a Project and back. Decoding reads the version first,
 * refuses it or converts the old format, and only then builds the model; encoding writes the model
 * and labels it last.
 */
#include "Storage/ProjectCodec.h"

#include "Foundation/Json.h"
#include "Storage/FormatOneConversion.h"
#include "Storage/ProjectError.h"

namespace vorlane::ProjectCodec {

namespace {

qint64 headerVersion(const JsonDocument& root)
{
    return JsonReader(root).integer("schemaVersion");
}

} // namespace

Decoded decodeWithVersion(const QByteArray& bytes)
{
    JsonDocument root = JsonReader::parse(bytes);
    const qint64 version = headerVersion(root);
    if (version >= 6) {
        throw ProjectError::newerSchema(version);
    }
    if (version < 1) {
        throw ProjectError::unsupportedSchema(version);
    }
    if (version == 1) {
        // The conversion starts from the raw bytes and its result is parsed anew. Only root is
        // replaced: version stays 1, which tells the caller that a conversion took place.
        root = JsonReader::parse(convertFormatOne(bytes));
    }
    Project project = decodeProject(JsonReader(root));
    project.schemaVersion = Project::currentSchemaVersion;
    return Decoded{std::move(project), version};
}

Project decode(const QByteArray& bytes)
{
    return decodeWithVersion(bytes).project;
}

QByteArray encode(const Project& project)
{
    // Straight into one buffer: a tree of the whole file first would hold
    // several times its size.
    QByteArray bytes;
    JsonWriter out(bytes);
    vorlane::encode(out, project);
    // Not project.schemaVersion, which decoding has set to the current version whatever the
    // content needs.
    out.set("schemaVersion", project.requiredSchemaVersion());
    out.finish();
    bytes.push_back('\n');
    return bytes;
}

qint64 schemaVersion(const QByteArray& bytes)
{
    return headerVersion(JsonReader::parse(bytes));
}

} // namespace vorlane::ProjectCodec

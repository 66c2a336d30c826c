/*
 * Translates between a package's file tree and the project, stored media and format-1 backup in
 * it. Reading finds entries by name, loads the project file under a size limit, decodes it and
 * then tells the store which file names the project uses. Writing builds a tree in memory and
 * leaves it to the caller to put it on disk.
 */
#include "Storage/ProjectPackage.h"

#include "Foundation/Json.h"
#include "Storage/ProjectCodec.h"
#include "Storage/ProjectError.h"

#include <functional>
#include <utility>

namespace vorlane::ProjectPackage {
namespace {

// Null both when the package is a plain file and when it has no such entry. The key must match
// exactly: "media" does not find "Media".
PortableFileWrapper::Ptr child(const PortableFileWrapper& package, QLatin1StringView name)
{
    const auto children = package.fileWrappers();
    if (!children) {
        return nullptr;
    }
    const auto found = children->find(QString(name));
    return found != children->end() ? found->second : nullptr;
}

std::optional<QByteArray> regularFile(const PortableFileWrapper& package, QLatin1StringView name, qint64 sizeLimit,
    const std::function<void(char)>& checkLead = {})
{
    const PortableFileWrapper::Ptr node = child(package, name);
    // A folder of that name counts as missing. It has to be sorted out here, since contents()
    // throws for a folder.
    if (!node || !node->isRegularFile()) {
        return std::nullopt;
    }
    std::optional<QByteArray> bytes = node->contents(sizeLimit, checkLead);
    // The node is a regular file and read errors throw, so an empty result can only mean more than
    // sizeLimit bytes.
    if (!bytes) {
        throw ProjectError::projectFileTooLarge();
    }
    return bytes;
}

// Every project file is a JSON object. Anything else (a file of zeros, of
// any size up to the limit) is refused as soon as its first byte is seen,
// with the error decoding it would give.
void checkProjectLead(char lead)
{
    if (lead != '{') {
        throw DecodingError(DecodingError::Kind::dataCorrupted, QString(),
            QStringLiteral("The given data was not valid JSON. (The top level is no object)"));
    }
}

QByteArray projectData(const PortableFileWrapper& package, qint64 sizeLimit)
{
    if (std::optional<QByteArray> bytes = regularFile(package, projectFileName, sizeLimit, checkProjectLead)) {
        return std::move(*bytes);
    }
    throw ProjectError::missingProjectFile();
}

} // namespace

Contents read(const PortableFileWrapper& package, qint64 sizeLimit)
{
    std::map<QString, PortableFileWrapper::Ptr> files;
    if (const PortableFileWrapper::Ptr media = child(package, mediaFolderName); media && media->isDirectory()) {
        // Only the nodes are taken over; this step reads no media bytes.
        files = *media->fileWrappers();
    }
    QByteArray projectBytes = projectData(package, sizeLimit);
    ProjectCodec::Decoded decoded = ProjectCodec::decodeWithVersion(projectBytes);
    Contents contents{std::move(decoded.project), MediaStore(std::move(files))};
    for (const Medium& medium : contents.project.media) {
        // Every name the project lists is entered, even when the media folder holds no file for
        // it.
        contents.media.sessionFiles.insert(medium.fileName);
    }
    contents.isFormat1 = decoded.fileVersion == 1;
    // Read without the lead check, because the backup is kept as bytes and never decoded here.
    contents.v1Backup = regularFile(package, v1BackupFileName, sizeLimit);
    if (!contents.v1Backup && contents.isFormat1) {
        // Decoding is finished with the bytes, so they can be moved. A "project.v1.json" already
        // present wins over them.
        contents.v1Backup = std::move(projectBytes);
    }
    return contents;
}

PortableFileWrapper::Ptr write(const Project& project, const MediaStore& media, const std::optional<QByteArray>& v1Backup)
{
    PortableFileWrapper::Children children{
        {QString(projectFileName), PortableFileWrapper::regularFile(ProjectCodec::encode(project))},
        {QString(mediaFolderName), media.folderWrapper(project.media)},
    };
    if (v1Backup) {
        children.emplace(QString(v1BackupFileName), PortableFileWrapper::regularFile(*v1Backup));
    }
    return PortableFileWrapper::directory(std::move(children));
}

} // namespace vorlane::ProjectPackage

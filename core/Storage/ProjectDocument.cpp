/*
 * Ties the project model to its media store while a package is opened, edited and saved. Opening
 * recovers the folder, reads its tree and moves the parts into the document; saving builds a new
 * tree from those parts and writes it over the old one. Imports go to the store first and to the
 * project's media list second, so a medium the store refuses is never listed.
 */
#include "Storage/ProjectDocument.h"

#include "Foundation/FileError.h"
#include "Storage/FileReplacement.h"
#include "Storage/MediaError.h"
#include "Storage/ProjectPackage.h"

#include <algorithm>

namespace vorlane {

ProjectDocument::ProjectDocument(const PortableFileWrapper& package)
{
    ProjectPackage::Contents contents = ProjectPackage::read(package);
    project = std::move(contents.project);
    media = std::move(contents.media);
    v1Backup = std::move(contents.v1Backup);
    isConvertedFromFormat1 = contents.isFormat1;
}

PortableFileWrapper::Ptr ProjectDocument::fileWrapper() const
{
    return ProjectPackage::write(project, media, v1Backup);
}

ProjectDocument ProjectDocument::open(const QString& packagePath)
{
    // Has to come before fromPath, which reads whatever is at the path and would otherwise meet
    // the state the interrupted save left.
    FileReplacement::recover(packagePath);
    return ProjectDocument(*PortableFileWrapper::fromPath(packagePath));
}

void ProjectDocument::save(const QString& packagePath) const
{
    // The tree is complete before the first write, so a project that cannot be encoded throws
    // while the package on disk is still untouched.
    const PortableFileWrapper::Ptr package = fileWrapper();
    package->write(packagePath, PortableFileWrapper::atomic, packagePath);
    // Media added since opening were just copied from wherever they came from
    // (a stick that may be pulled next). From now on their files are read from
    // the package: later saves link them like the others instead of copying
    // them again, and no longer need the sources.
    package->readFromWrittenCopy(packagePath);
}

ProjectDocument::ImportResult ProjectDocument::importMedia(const QStringList& paths, qsizetype index, const WebArchiveUnpacker& unpacker)
{
    ImportResult result;
    for (const QString& path : paths) {
        try {
            result.media.push_back(media.add(path, unpacker));
        } catch (const MediaError& error) {
            // Copied as its concrete type, because the result holds pointers to the base class and
            // a copy made through the base would lose the description.
            result.failures.push_back(std::make_shared<MediaError>(error));
        } catch (const FileError& error) {
            result.failures.push_back(std::make_shared<FileError>(error));
        }
    }
    const auto count = static_cast<qsizetype>(project.media.size());
    // Held to the list as it is now: with 3 media, index 9 becomes 3 and index -1 becomes 0, so
    // the iterator below stays in range.
    const qsizetype at = std::clamp<qsizetype>(index, 0, count);
    project.media.insert(project.media.begin() + at, result.media.begin(), result.media.end());
    return result;
}

ProjectDocument::DroppedMedia ProjectDocument::mediaFor(
    const std::vector<CueListDrop>& items, const WebArchiveUnpacker& unpacker)
{
    DroppedMedia result;
    QStringList files;
    for (const CueListDrop& drop : items) {
        if (const auto* medium = std::get_if<CueListDrop::Medium>(&drop.item)) {
            result.ids.push_back(medium->id);
        } else {
            // Whatever is no Medium is taken for a File; with a third alternative in the variant,
            // std::get would throw here.
            files.append(std::get<CueListDrop::File>(drop.item).path);
        }
    }
    if (files.isEmpty()) {
        return result;
    }
    const ImportResult imported = importMedia(files, qsizetype(project.media.size()), unpacker);
    for (const Medium& medium : imported.media) {
        result.ids.push_back(medium.id);
    }
    for (const std::shared_ptr<const Error>& failure : imported.failures) {
        result.errors.append(failure->description());
    }
    return result;
}

Medium ProjectDocument::addLivePage(const QString& typed)
{
    // Checked before the store or the list is touched, so a refused address leaves the document as
    // it was.
    const std::optional<QUrl> url = WebPage::liveURL(typed);
    if (!url) {
        throw MediaError::unsupportedWebAddress(typed);
    }
    Medium medium = media.addLivePage(*url);
    project.media.push_back(medium);
    return medium;
}

} // namespace vorlane

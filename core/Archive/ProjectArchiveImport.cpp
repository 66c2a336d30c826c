#include "Archive/ProjectArchive.h"

#include "Archive/ArchiveEntryNames.h"
#include "Archive/ArchiveError.h"
#include "Archive/ArchiveManifest.h"
#include "Archive/FileDescriptor.h"
#include "Archive/PortableName.h"
#include "Archive/ScratchItem.h"
#include "Archive/ZipReader.h"
#include "Foundation/FileError.h"
#include "Foundation/Json.h"
#include "Foundation/Uuid.h"
#include "Foundation/WorkProgress.h"
#include "Storage/FileReplacement.h"
#include "Storage/ProjectCodec.h"
#include "Storage/ProjectError.h"
#include "Storage/ProjectPackage.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace vorlane::ProjectArchive {
namespace {

struct Directory {
    std::vector<const ZipEntry*> files; // in directory order, without directory entries
    QHash<QString, const ZipEntry*> byName; // by the canonical form of the name
};

Directory validatedEntries(const QList<ZipEntry>& entries)
{
    Directory directory;
    ArchiveEntryNames check;
    for (const ZipEntry& entry : entries) {
        if (check.accept(entry.name)) {
            directory.files.push_back(&entry);
            directory.byName.insert(ArchiveEntryNames::canonical(entry.name), &entry);
        }
    }
    return directory;
}

const ZipEntry* find(const Directory& directory, const QString& name)
{
    return directory.byName.value(ArchiveEntryNames::canonical(name), nullptr);
}

ArchiveManifest readManifest(const Directory& directory, ZipReader& reader)
{
    const ZipEntry* entry = find(directory, manifestEntryName);
    if (entry == nullptr) {
        throw ArchiveError::notAVorlaneArchive();
    }
    const QByteArray bytes = reader.data(*entry, ZipReader::smallEntryLimit);
    ArchiveManifest manifest;
    try {
        manifest = decodeArchiveManifest(JsonReader(JsonReader::parse(bytes)));
    } catch (const DecodingError&) {
        throw ArchiveError::notAVorlaneArchive();
    }
    if (manifest.format != ArchiveManifest::formatIdentifier) {
        throw ArchiveError::notAVorlaneArchive();
    }
    if (manifest.archiveVersion > ArchiveManifest::currentVersion) {
        throw ArchiveError::newerArchiveVersion(manifest.archiveVersion);
    }
    if (manifest.archiveVersion < ArchiveManifest::currentVersion) {
        throw ArchiveError::notAVorlaneArchive();
    }
    return manifest;
}

// The path below base; the relative path has passed checkSafe, so this only
// guards against a mistake of ours.
QString contained(const QString& relative, const QString& base)
{
    const QString target = QDir::cleanPath(base + u'/' + relative);
    if (!target.startsWith(QDir::cleanPath(base) + u'/')) {
        throw ArchiveError::unsafePath(relative);
    }
    return target;
}

QString containedIn(const QString& name, const QString& folder)
{
    const QString target = QDir::cleanPath(folder + u'/' + name);
    if (QFileInfo(target).path() != QDir::cleanPath(folder)) {
        throw ArchiveError::unsafePath(name);
    }
    return target;
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    FileDescriptor file = FileDescriptor::create(path);
    file.write(bytes);
    file.sync();
    file.close();
}

// Written files, kept open until they are flushed to the disk together: the
// first flush of a batch commits the others' data with it on a journalling
// file system, where one flush per file as it is written would cost a commit
// each. Bounded, so that a web page of thousands of files never runs out of
// descriptors.
class UnsyncedFiles final {
public:
    static constexpr std::size_t capacity = 256;

    void add(FileDescriptor file)
    {
        // The disk writes this file while the next ones are extracted.
        file.startWriteback();
        m_files.push_back(std::move(file));
        if (m_files.size() >= capacity) {
            syncAll();
        }
    }
    void syncAll()
    {
        for (FileDescriptor& file : m_files) {
            file.sync();
        }
        for (FileDescriptor& file : m_files) {
            file.close();
        }
        m_files.clear();
    }

private:
    std::vector<FileDescriptor> m_files;
};

// Moves the finished package to "<base>.<extension>", else "<base> 2.<extension>"
// and so on, never over anything: a name taken in the meantime is skipped too.
QString moveToFreeName(const QString& from, const QString& folder, const QString& base, const QString& extension)
{
    for (qint64 n = 1;; ++n) {
        const QString name = n == 1 ? base : base + u' ' + QString::number(n);
        const QString path = folder + u'/' + name + u'.' + extension;
        if (FileReplacement::itemExists(path)) {
            continue;
        }
        try {
            FileReplacement::moveNoReplace(from, path);
            FileReplacement::syncFolder(folder);
            return path;
        } catch (const FileError& error) {
            if (error.systemError() != EEXIST && error.systemError() != ENOTEMPTY) {
                throw;
            }
        }
    }
}

// An archive can hold what this file system cannot: a file and a folder of one
// name, or a name longer than the file system allows. Writing it then fails
// below the hidden working folder; that is the archive's fault, and is said in
// the archive's terms rather than as a disk problem at a path nobody knows.
void throwArchiveFault(const FileError& error, const QString& folder)
{
    const QString below = folder + u'/';
    if (!error.path().startsWith(below)) {
        return;
    }
    const QStringList parts = error.path().sliced(below.size()).split(u'/');
    if (parts.size() < 3 || !ScratchItem::isNameOf(ScratchItem::Kind::importFolder, parts[0])
        || parts[1] != ProjectPackage::mediaFolderName) {
        return;
    }
    const QString name = ArchiveEntryNames::mediaPrefix + parts.sliced(2).join(u'/');
    switch (error.systemError()) {
    case EEXIST:
    case EISDIR:
    case ENOTDIR:
        throw ArchiveError::duplicateEntry(name);
    case ENAMETOOLONG:
        throw ArchiveError::unsafePath(name);
    default:
        return;
    }
}

// The hidden working folder means nothing to the user: a failure inside it
// is said of the package being made, as a save says it of the package saved.
void throwForPackage(const FileError& error, const QString& folder, const QString& package)
{
    const QString below = folder + u'/';
    if (package.isEmpty() || !error.path().startsWith(below)) {
        return;
    }
    const QString rest = error.path().sliced(below.size());
    const qsizetype slash = rest.indexOf(u'/');
    if (!ScratchItem::isNameOf(ScratchItem::Kind::importFolder, rest.left(slash < 0 ? rest.size() : slash))) {
        return;
    }
    throw FileError(error.kind(), slash < 0 ? package : package + rest.sliced(slash), error.systemError());
}

// package: set to the path the package is meant to have as soon as it is known.
ArchiveImport unpack(const QString& archivePath, const QString& folder, const QString& packageExtension,
    WorkProgress& progress, QString& package);

} // namespace

ArchiveImport importArchive(const QString& archivePath, const QString& targetFolder, const QString& packageExtension)
{
    WorkProgress unobserved;
    return importArchive(archivePath, targetFolder, packageExtension, unobserved);
}

ArchiveImport importArchive(const QString& archivePath, const QString& targetFolder, const QString& packageExtension,
    WorkProgress& progress)
{
    const QString folder = QDir::cleanPath(QFileInfo(targetFolder).absoluteFilePath());
    QString package;
    try {
        return unpack(archivePath, folder, packageExtension, progress, package);
    } catch (const FileError& error) {
        throwArchiveFault(error, folder);
        throwForPackage(error, folder, package);
        throw;
    }
}

namespace {

struct Extraction {
    const ZipEntry* entry = nullptr;
    QString target;
};

ArchiveImport unpack(const QString& archivePath, const QString& folder, const QString& packageExtension,
    WorkProgress& progress, QString& package)
{
    ZipReader reader(archivePath);
    const Directory directory = validatedEntries(reader.entries());
    const ArchiveManifest manifest = readManifest(directory, reader);

    const ZipEntry* projectEntry = find(directory, projectEntryName);
    if (projectEntry == nullptr) {
        throw ProjectError::missingProjectFile();
    }
    const Project project = ProjectCodec::decode(reader.data(*projectEntry, ZipReader::smallEntryLimit));

    const QString packageBase = PortableName::component(manifest.name);
    package = folder + u'/' + packageBase + u'.' + packageExtension;
    FileReplacement::makeFolder(folder);
    // What a killed import left here goes now; a running one's is locked.
    ScratchItem::removeAbandoned(folder, ScratchItem::Kind::importFolder);
    const ScratchItem building = ScratchItem::create(folder, ScratchItem::Kind::importFolder);
    const QString media = building.path() + u'/' + ProjectPackage::mediaFolderName;
    FileReplacement::makeFolder(media);
    writeFile(building.path() + u'/' + ProjectPackage::projectFileName, ProjectCodec::encode(project));

    // The project's own spelling of every stored name, by its canonical form.
    // An archive packed again elsewhere may spell a name in another
    // normalisation form; this file system tells the forms apart, so files are
    // written under the names the project looks for.
    QHash<QString, QString> fileNames; // of media that are no web pages
    QHash<QString, QString> webFolders;
    for (const Medium& medium : project.media) {
        if (!medium.fileName.isEmpty()) {
            QHash<QString, QString>& names = medium.kind == Medium::Kind::web ? webFolders : fileNames;
            names.insert(ArchiveEntryNames::canonical(medium.fileName), names.value(ArchiveEntryNames::canonical(medium.fileName), medium.fileName));
        }
    }

    // Every target is known, and checked, before the first file is written,
    // so that the progress has its total from the start.
    QSet<QString> extractedFiles;
    QSet<QString> extractedWebFolders;
    std::vector<Extraction> extractions;
    quint64 total = 0;
    for (const ZipEntry* entry : directory.files) {
        if (!entry->name.startsWith(ArchiveEntryNames::mediaPrefix)) {
            continue;
        }
        const QString rest = entry->name.mid(ArchiveEntryNames::mediaPrefix.size());
        if (const auto web = ArchiveEntryNames::webEntry(rest)) {
            const auto folderName = webFolders.constFind(ArchiveEntryNames::canonical(web->folder));
            if (folderName == webFolders.cend()) {
                continue;
            }
            extractedWebFolders.insert(ArchiveEntryNames::canonical(web->folder));
            extractions.push_back(Extraction{entry, contained(web->relative, containedIn(*folderName, media))});
        } else if (const auto fileName = fileNames.constFind(ArchiveEntryNames::canonical(rest)); fileName != fileNames.cend()) {
            extractions.push_back(Extraction{entry, containedIn(*fileName, media)});
            extractedFiles.insert(ArchiveEntryNames::canonical(rest));
        } else {
            continue;
        }
        total += entry->size;
    }
    progress.setTotal(total);

    QSet<QString> madeFolders;
    UnsyncedFiles unsynced;
    for (const Extraction& extraction : extractions) {
        const QString parent = QFileInfo(extraction.target).path();
        if (parent != media && !madeFolders.contains(parent)) {
            FileReplacement::makeFolder(parent);
            // A folder made here can be the parent of a folder made before.
            for (QString above = QFileInfo(parent).path(); above != media && above.startsWith(media);
                 above = QFileInfo(above).path()) {
                madeFolders.insert(above);
            }
            madeFolders.insert(parent);
        }
        unsynced.add(reader.extractOpen(*extraction.entry, extraction.target, &progress));
    }
    progress.checkCancelled();
    // Everything is on the disk before the package appears under its name: a
    // power cut must never leave a package of empty or missing files. Inner
    // folders go before the folders holding them.
    unsynced.syncAll();
    QStringList folders(madeFolders.cbegin(), madeFolders.cend());
    std::sort(folders.begin(), folders.end(),
        [](const QString& a, const QString& b) { return a.count(u'/') > b.count(u'/'); });
    for (const QString& made : std::as_const(folders)) {
        FileReplacement::syncFolder(made);
    }
    FileReplacement::syncFolder(media);
    FileReplacement::syncFolder(building.path());

    ArchiveImport result;
    result.project = project;
    for (const Medium& medium : project.media) {
        if (medium.fileName.isEmpty()) {
            continue;
        }
        const QSet<QString>& extracted = medium.kind == Medium::Kind::web ? extractedWebFolders : extractedFiles;
        if (!extracted.contains(ArchiveEntryNames::canonical(medium.fileName))) {
            result.missingMedia.push_back(medium);
        }
    }
    result.packagePath = moveToFreeName(building.path(), folder, packageBase, packageExtension);
    progress.finish();
    return result;
}

} // namespace
} // namespace vorlane::ProjectArchive

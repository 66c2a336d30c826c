#include "Archive/ProjectArchive.h"

#include "Archive/ArchiveEntryNames.h"
#include "Archive/ArchiveError.h"
#include "Archive/ArchiveManifest.h"
#include "Archive/FileDescriptor.h"
#include "Archive/PortableName.h"
#include "Archive/ScratchItem.h"
#include "Archive/ZipReader.h"
#include "Foundation/Clock.h"
#include "Foundation/FileError.h"
#include "Foundation/FileName.h"
#include "Foundation/Json.h"
#include "Foundation/Uuid.h"
#include "Foundation/WorkProgress.h"
#include "Storage/FileReplacement.h"
#include "Storage/ProjectCodec.h"
#include "Storage/ProjectError.h"
#include "Storage/ProjectPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace vorlane::ProjectArchive {
namespace {

QByteArray readProjectFile(const QString& path)
{
    try {
        FileDescriptor file = FileDescriptor::openRegularFile(path, FileDescriptor::Links::follow);
        QByteArray bytes;
        char chunk[64 * 1024];
        for (qsizetype got; (got = file.read(chunk, qsizetype(sizeof chunk))) > 0;) {
            bytes.append(chunk, got);
        }
        return bytes;
    } catch (const FileError&) {
        throw ProjectError::missingProjectFile();
    }
}

// The file name without its last extension; a leading dot starts no extension.
QString nameWithoutExtension(const QString& path)
{
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

enum class ItemKind { none, file, folder };

struct Item {
    ItemKind kind = ItemKind::none;
    quint64 size = 0; // of a file
};

// Only a regular file or a real folder is archived. A symbolic link would
// carry whatever it points at, anywhere on the machine, into the archive.
Item itemAt(const QString& mediaFolder, const QString& name)
{
    if (!isSinglePathComponent(name)) {
        return Item{};
    }
    struct stat status {};
    if (::lstat(nativeFileName(mediaFolder + u'/' + name).constData(), &status) != 0) {
        return Item{};
    }
    if (S_ISREG(status.st_mode)) {
        return Item{ItemKind::file, quint64(status.st_size)};
    }
    return Item{S_ISDIR(status.st_mode) ? ItemKind::folder : ItemKind::none, 0};
}

struct FolderFile {
    QByteArray native; // the relative path as the file system spells it
    QString relative;  // its text, bytes that are no UTF-8 kept as fileNameFromNative does
    quint64 size = 0;
};

// A name's bytes that are no UTF-8 cannot be written into an archive, whose
// names are UTF-8; they are written as the replacement character, as media
// names are made portable, and the file is read by its real name.
QString archivedRelativePath(const QString& relative)
{
    QString archived = relative;
    for (qsizetype i = 0; i < archived.size(); ++i) {
        if (archived[i].isHighSurrogate() && i + 1 < archived.size() && archived[i + 1].isLowSurrogate()) {
            ++i;
        } else if (archived[i].isSurrogate()) {
            archived[i] = QChar::ReplacementCharacter;
        }
    }
    return archived;
}

void collectFolderFiles(const QByteArray& root, const QByteArray& prefix, std::vector<FolderFile>& files)
{
    const QByteArray folder = prefix.isEmpty() ? root : root + '/' + prefix;
    DIR* directory = ::opendir(folder.constData());
    if (directory == nullptr) {
        throw FileError::fromErrno(errno, fileNameFromNative(folder), FileError::Access::reading);
    }
    struct Closer {
        DIR* directory;
        ~Closer() { ::closedir(directory); }
    } closer{directory};
    std::vector<QByteArray> subfolders;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) {
            if (errno != 0) {
                throw FileError::fromErrno(errno, fileNameFromNative(folder), FileError::Access::reading);
            }
            break;
        }
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") {
            continue;
        }
        unsigned char type = entry->d_type;
        struct stat status {};
        // A regular file's size counts towards the progress' total.
        if (type == DT_UNKNOWN || type == DT_REG) {
            if (::fstatat(::dirfd(directory), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                throw FileError::fromErrno(errno, fileNameFromNative(folder + '/' + name), FileError::Access::reading);
            }
            type = S_ISREG(status.st_mode) ? DT_REG : S_ISDIR(status.st_mode) ? DT_DIR : DT_UNKNOWN;
        }
        const QByteArray relative = prefix.isEmpty() ? name : prefix + '/' + name;
        if (type == DT_DIR) {
            subfolders.push_back(relative);
        } else if (type == DT_REG) {
            files.push_back(FolderFile{relative, fileNameFromNative(relative), quint64(status.st_size)});
        }
    }
    for (const QByteArray& subfolder : subfolders) {
        collectFolderFiles(root, subfolder, files);
    }
}

// Every regular file below the folder (hidden ones included, symbolic links
// left out, linked folders not entered), as relative paths in ascending order
// of their characters.
std::vector<FolderFile> webFolderFiles(const QString& folder)
{
    std::vector<FolderFile> files;
    collectFolderFiles(nativeFileName(folder), QByteArray(), files);
    // UTF-8 bytes sort like the characters they encode.
    std::sort(files.begin(), files.end(), [](const FolderFile& a, const FolderFile& b) { return a.native < b.native; });
    return files;
}

struct PlannedEntry {
    QString name;
    QString source; // the file to copy
    std::optional<quint64> listedSize; // of a web folder's file, as its folder listed it
};

} // namespace

void checkSafe(const QString& path)
{
    const auto refuse = [&] { throw ArchiveError::unsafePath(path); };
    if (path.isEmpty() || path.startsWith(u'/')) {
        refuse();
    }
    for (const QChar unit : path) {
        // The control characters are all single UTF-16 units.
        if (unit == u'\\' || unit == u':' || unit.unicode() < 0x20 || unit.unicode() == 0x7F) {
            refuse();
        }
    }
    const QStringView components = path.endsWith(u'/') ? QStringView(path).chopped(1) : QStringView(path);
    for (const QStringView component : components.split(u'/')) {
        if (component.isEmpty() || component == u"." || component == u"..") {
            refuse();
        }
    }
}

ArchiveExport exportArchive(const QString& packagePath, const QString& destination, quint64 zip64Threshold)
{
    WorkProgress unobserved;
    return exportArchive(packagePath, destination, unobserved, zip64Threshold);
}

ArchiveExport exportArchive(const QString& packagePath, const QString& destination, WorkProgress& progress, quint64 zip64Threshold)
{
    const QString package = QDir::cleanPath(QFileInfo(packagePath).absoluteFilePath());
    const Project project = ProjectCodec::decode(readProjectFile(package + u'/' + ProjectPackage::projectFileName));
    const QString mediaFolder = package + u'/' + ProjectPackage::mediaFolderName;

    // Every stored name once, by its first spelling; equivalent Unicode forms
    // name the same file.
    QStringList names;
    QStringList displayNames; // of the first medium of each name
    QHash<QString, qsizetype> nameIndex;
    for (const Medium& medium : project.media) {
        if (!medium.fileName.isEmpty() && !nameIndex.contains(ArchiveEntryNames::canonical(medium.fileName))) {
            nameIndex.insert(ArchiveEntryNames::canonical(medium.fileName), names.size());
            names.append(medium.fileName);
            displayNames.append(medium.displayName);
        }
    }
    const QStringList portableNames = PortableName::uniqueComponents(names);

    ArchiveExport result;
    QHash<QString, Item> items;
    const auto item = [&](const QString& name) {
        const auto known = items.constFind(name);
        return known != items.cend() ? *known : *items.insert(name, itemAt(mediaFolder, name));
    };
    Project archived = project;
    for (Medium& medium : archived.media) {
        if (medium.fileName.isEmpty()) {
            continue;
        }
        if (item(medium.fileName).kind == ItemKind::none) {
            result.missingMedia.push_back(medium);
        }
        medium = medium.renamed(portableNames[nameIndex.value(ArchiveEntryNames::canonical(medium.fileName))]);
    }
    for (qsizetype i = 0; i < names.size(); ++i) {
        result.renamedMedia += portableNames[i] != ArchiveEntryNames::canonical(names[i]) ? 1 : 0;
    }

    const QByteArray projectBytes = ProjectCodec::encode(archived);
    // The import reads the project file into memory only up to this size; an
    // archive with a larger one could be written but never opened again.
    if (quint64(projectBytes.size()) > ZipReader::smallEntryLimit) {
        throw ArchiveError::projectTooLarge(projectEntryName);
    }
    JsonWriter manifest;
    encode(manifest, ArchiveManifest(nameWithoutExtension(package), archived.requiredSchemaVersion()));
    const QByteArray manifestBytes = jsonBytesPretty(manifest);

    // Every name is checked before the first byte is written.
    ArchiveEntryNames check;
    check.accept(manifestEntryName);
    check.accept(projectEntryName);
    std::vector<PlannedEntry> planned;
    quint64 total = quint64(manifestBytes.size()) + quint64(projectBytes.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        progress.checkCancelled();
        const QString entry = ArchiveEntryNames::mediaPrefix + portableNames[i];
        const QString source = mediaFolder + u'/' + names[i];
        const Item found = item(names[i]);
        switch (found.kind) {
        case ItemKind::none:
            break;
        case ItemKind::file:
            check.accept(entry);
            planned.push_back(PlannedEntry{entry, source});
            total += found.size;
            break;
        case ItemKind::folder:
            for (const FolderFile& file : webFolderFiles(source)) {
                const QString relative = archivedRelativePath(file.relative);
                const QString name = entry + u'/' + relative;
                // Said in the export's terms, of the file as the operator
                // added it: the archive's rules mean nothing to them here.
                const QString known = cleanedDisplayName(displayNames.value(i) + u'/' + relative);
                try {
                    checkSafe(relative);
                } catch (const ArchiveError&) {
                    throw ArchiveError::unexportableName(known);
                }
                try {
                    check.accept(name);
                } catch (const ArchiveError& error) {
                    if (error.kind() == ArchiveError::Kind::duplicateEntry) {
                        throw ArchiveError::duplicateExportName(known);
                    }
                    // The relative path passed: the medium's stored folder
                    // name is what no archive takes (a package made by hand).
                    throw ArchiveError::unexportableName(cleanedDisplayName(displayNames.value(i)));
                }
                planned.push_back(PlannedEntry{name, source + u'/' + file.relative, file.size});
                total += file.size;
            }
            break;
        }
    }
    progress.setTotal(total);

    // What a killed export left beside its archive goes now; a running one's is locked.
    const QString destinationFolder = QFileInfo(destination).absolutePath();
    ScratchItem::removeAbandoned(destinationFolder, ScratchItem::Kind::archivePart);
    std::optional<ScratchItem> temporary;
    try {
        temporary.emplace(ScratchItem::create(destinationFolder, ScratchItem::Kind::archivePart));
        {
            ZipWriter writer(temporary->path(), SystemClock().now(), zip64Threshold);
            writer.setProgress(&progress);
            writer.addData(manifestEntryName, manifestBytes);
            writer.addData(projectEntryName, projectBytes);
            for (const PlannedEntry& entry : planned) {
                if (entry.listedSize) {
                    writer.addListedFile(entry.name, entry.source, *entry.listedSize);
                } else {
                    writer.addFile(entry.name, entry.source);
                }
            }
            writer.finish();
        }
        progress.checkCancelled();
        // A folder of the archive's name is never replaced by the archive.
        struct stat status {};
        if (::lstat(nativeFileName(destination).constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
            throw FileError(FileError::Kind::notRegularFile, destination);
        }
        FileReplacement::replace(destination, temporary->path());
    } catch (const FileError& error) {
        // The hidden file it is written as means nothing to the user: a
        // failure there is one of the archive being exported.
        const QFileInfo failed(error.path());
        if (failed.absolutePath() == QDir::cleanPath(destinationFolder)
            && ScratchItem::isNameOf(ScratchItem::Kind::archivePart, failed.fileName())) {
            throw FileError(error.kind(), destination, error.systemError());
        }
        throw;
    }
    progress.finish();
    return result;
}

} // namespace vorlane::ProjectArchive

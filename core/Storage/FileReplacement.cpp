#include "Storage/FileReplacement.h"

#include "Foundation/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane::FileReplacement {
namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

bool isDirectoryItem(const QString& path)
{
    struct stat status {};
    return ::lstat(native(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

void renameOrThrow(const QString& from, const QString& to)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0) {
        throw FileError::fromErrno(errno, to, FileError::Access::writing);
    }
}

// Makes the renames in a folder durable before the old copy is deleted.
void syncFolder(const QString& folder) noexcept
{
    const int descriptor = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

QString parentOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

QString asidePath(const QString& destination)
{
    const QFileInfo info(QDir::cleanPath(destination));
    return info.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + info.fileName() + QStringLiteral(".vorlane-old");
}

bool itemExists(const QString& path) noexcept
{
    struct stat status {};
    return ::lstat(native(path).constData(), &status) == 0;
}

bool isPresent(const QString& destination) noexcept
{
    return itemExists(destination) || itemExists(asidePath(destination));
}

void makeFolder(const QString& path)
{
    if (::mkdir(native(path).constData(), 0777) == 0) {
        return;
    }
    int error = errno;
    if (error == ENOENT) {
        const QString parent = QFileInfo(path).absolutePath();
        if (parent != path) {
            makeFolder(parent);
            if (::mkdir(native(path).constData(), 0777) == 0) {
                return;
            }
            error = errno;
        }
    }
    if (error == EEXIST) {
        struct stat status {};
        if (::stat(native(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
            return;
        }
    }
    throw FileError::fromErrno(error, path, FileError::Access::writing);
}

void removeItem(const QString& path) noexcept
{
    if (isDirectoryItem(path)) {
        QDir(path).removeRecursively();
    } else {
        ::unlink(native(path).constData());
    }
}

void moveNoReplace(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), RENAME_NOREPLACE) == 0) {
        return;
    }
    const int error = errno;
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP) {
        throw FileError::fromErrno(error, to, FileError::Access::writing);
    }
    // The file system knows no such rename: check, then rename.
    if (itemExists(to)) {
        throw FileError::fromErrno(EEXIST, to, FileError::Access::writing);
    }
    renameOrThrow(from, to);
}

void replace(const QString& destination, const QString& replacement, const std::function<void(Step)>& afterStep)
{
    // A left-over aside copy is either the only copy of the destination (moved
    // back first) or an old version whose replacement finished (it would block
    // the rename).
    recover(destination);
    if (!isDirectoryItem(destination) && !isDirectoryItem(replacement)) {
        renameOrThrow(replacement, destination);
        syncFolder(parentOf(destination));
        return;
    }
    const QString aside = asidePath(destination);
    renameOrThrow(destination, aside);
    if (afterStep) {
        afterStep(Step::movedAside);
    }
    try {
        moveNoReplace(replacement, destination);
    } catch (const FileError&) {
        ::rename(native(aside).constData(), native(destination).constData());
        throw;
    }
    syncFolder(parentOf(destination));
    if (afterStep) {
        afterStep(Step::movedIn);
    }
    removeItem(aside);
}

void recover(const QString& destination)
{
    const QString aside = asidePath(destination);
    if (!itemExists(aside)) {
        return;
    }
    if (itemExists(destination)) {
        removeItem(aside);
        return;
    }
    moveNoReplace(aside, destination);
}

} // namespace vorlane::FileReplacement

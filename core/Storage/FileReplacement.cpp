/*
 * Puts a new file or folder in the place of an old one, keeping the old folder under a hidden name
 * until the new one has arrived. replace() first lets recover() settle what an interrupted run
 * left behind, then renames directly or moves the old item aside, the new one in, and discards the
 * old. The hidden names are the only record of such a run, so recover() depends on their exact
 * form. All of this works by rename, so the replacement must lie on the file system of the
 * destination.
 */
#include "Storage/FileReplacement.h"

#include "Foundation/FileError.h"
#include "Foundation/FileName.h"
#include "Foundation/Uuid.h"
#include "Storage/StorageLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace vorlane::FileReplacement {
namespace {

std::function<void(const QString&, Synced)>& syncObserver()
{
    static std::function<void(const QString&, Synced)> observer;
    return observer;
}

QByteArray nativeReplacementPath(const QString& path)
{
    return nativeFileName(path);
}

// Does not follow links: a link to a folder counts as a plain item, which is also how rename
// treats it.
bool isDirectoryItem(const QString& path)
{
    struct stat status {};
    return ::lstat(nativeReplacementPath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

void renameOrThrow(const QString& from, const QString& to)
{
    if (::rename(nativeReplacementPath(from).constData(), nativeReplacementPath(to).constData()) != 0) {
        throw FileError::fromErrno(errno, to, FileError::Access::writing);
    }
}

QString parentOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

QString nameOf(const QString& destination)
{
    // cleanPath drops a trailing slash; without it "/p/show/" would have an empty file name.
    return QFileInfo(QDir::cleanPath(destination)).fileName();
}

// When the item's inode last changed, in nanoseconds; a rename sets it.
std::optional<qint64> changeTime(const QString& path)
{
    struct stat status {};
    if (::lstat(nativeReplacementPath(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
}

// For "/p/show" this gives "/p/.show.<UUID>" plus the suffix. It lies in the same folder, so the
// rename stays on one file system, and the fresh UUID keeps it apart from earlier copies.
QString hiddenPath(const QString& destination, const char* suffix)
{
    return parentOf(QDir::cleanPath(destination)) + QStringLiteral("/.") + nameOf(destination) + QLatin1Char('.')
        + uuidText(QUuid::createUuid()) + QLatin1String(suffix);
}

QString leftoverPath(const QString& destination)
{
    return hiddenPath(destination, ".vorlane-old");
}

// The aside name of a replace() while asidePath() is blocked by an old copy.
QString swapPath(const QString& destination)
{
    return hiddenPath(destination, ".vorlane-swap");
}

// The name is captured and compared instead of being built into the pattern, so special characters
// in it need no escaping. The UUID must be in upper case, as uuidText writes it.
bool isSwapName(const QString& fileName, const QString& destinationName)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.(.+)\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.vorlane-swap$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    return match.hasMatch() && match.captured(1) == destinationName;
}

// Every old copy of the destination beside it, the one an interrupted replace()
// left in its place first: a swap copy (the newest of them), the aside copy,
// then the leftovers of earlier saves.
QStringList oldCopies(const QString& destination)
{
    const QString name = nameOf(destination);
    const QString folder = parentOf(QDir::cleanPath(destination));
    QStringList swaps;
    QStringList leftovers;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& candidate : names) {
        if (isSwapName(candidate, name)) {
            swaps.append(folder + QLatin1Char('/') + candidate);
        } else if (isLeftoverName(candidate, name)) {
            leftovers.append(folder + QLatin1Char('/') + candidate);
        }
    }
    // Moving a copy aside sets its change time, so the latest one sorts first. An item whose time
    // cannot be read compares lowest and goes last.
    std::sort(swaps.begin(), swaps.end(), [](const QString& a, const QString& b) { return changeTime(a) > changeTime(b); });
    // Comes after the swaps: a swap name is used only while the aside name is taken, so a swap
    // copy is the later of the two.
    if (itemExists(asidePath(destination))) {
        swaps.append(asidePath(destination));
    }
    return swaps + leftovers;
}

// True when nothing is left at the path, including when nothing was there. Links are removed
// themselves, not followed.
bool removeTree(const QByteArray& path)
{
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(status.st_mode)) {
        return ::unlink(path.constData()) == 0 || errno == ENOENT;
    }
    // A folder lacking its owner's read, write or search right cannot be listed and emptied; the
    // owner may grant them again.
    if ((status.st_mode & S_IRWXU) != S_IRWXU && status.st_uid == ::geteuid()) {
        ::chmod(path.constData(), (status.st_mode & 07777) | S_IRWXU);
    }
    if (DIR* folder = ::opendir(path.constData())) {
        // The names are collected and the folder closed before descending, so deleting does not
        // disturb the listing and deep trees do not pile up open descriptors.
        std::vector<QByteArray> names;
        while (const dirent* entry = ::readdir(folder)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(folder);
        // Results of the children are not needed: if one stays, the folder is not empty and the
        // rmdir below fails.
        for (const QByteArray& name : names) {
            removeTree(path + '/' + name);
        }
    }
    return ::rmdir(path.constData()) == 0 || errno == ENOENT;
}

// Removes an old copy of the destination; what cannot be removed is kept under
// a leftover name, so that the aside name is free for the next save.
void discardOldCopy(const QString& copy, const QString& destination)
{
    if (removeItem(copy)) {
        return;
    }
    QString kept = copy;
    // A copy that already has a leftover name keeps it; only aside and swap copies need to give up
    // theirs.
    if (!isLeftoverName(QFileInfo(copy).fileName(), nameOf(destination))) {
        const QString leftover = leftoverPath(destination);
        if (::rename(nativeReplacementPath(copy).constData(), nativeReplacementPath(leftover).constData()) == 0) {
            kept = leftover;
        }
    }
    qCWarning(storageLog).noquote() << "An old copy of a package could not be removed and stays for a later save:"
                                    << kept;
}

} // namespace

// Carries no UUID, so the name can be worked out again after a restart: "/p/show" gives
// "/p/.show.vorlane-old".
QString asidePath(const QString& destination)
{
    const QFileInfo info(QDir::cleanPath(destination));
    return info.absolutePath() + QLatin1Char('/') + QLatin1Char('.') + info.fileName() + QStringLiteral(".vorlane-old");
}

// An empty destinationName accepts the leftovers of any destination. The plain aside name does not
// match, as it has no UUID.
bool isLeftoverName(const QString& fileName, const QString& destinationName)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\.(.+)\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.vorlane-old$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    return match.hasMatch() && (destinationName.isEmpty() || match.captured(1) == destinationName);
}

// A link counts as existing even when its target is gone.
bool itemExists(const QString& path) noexcept
{
    struct stat status {};
    return ::lstat(nativeReplacementPath(path).constData(), &status) == 0;
}

// Also true between the two renames of replace(), when the destination exists only as its old
// copy.
bool isPresent(const QString& destination) noexcept
{
    return itemExists(destination) || !oldCopies(destination).isEmpty();
}

// Tries the folder itself first and climbs only when a parent is missing: for "/a/b/c" with just
// "/a" present, it makes "b", then "c".
void makeFolder(const QString& path)
{
    if (::mkdir(nativeReplacementPath(path).constData(), 0777) == 0) {
        return;
    }
    int error = errno;
    if (error == ENOENT) {
        const QString parent = QFileInfo(path).absolutePath();
        // The root is its own parent; this ends the recursion there.
        if (parent != path) {
            makeFolder(parent);
            if (::mkdir(nativeReplacementPath(path).constData(), 0777) == 0) {
                return;
            }
            error = errno;
        }
    }
    // An existing folder is a success, also when someone else made it in the meantime. stat
    // follows links, so a link to a folder will do.
    if (error == EEXIST) {
        struct stat status {};
        if (::stat(nativeReplacementPath(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)) {
            return;
        }
    }
    throw FileError::fromErrno(error, path, FileError::Access::writing);
}

bool removeItem(const QString& path) noexcept
{
    return removeTree(nativeReplacementPath(path));
}

// A rename is recorded in the folder, not in the item, so the folder has to be synced for the new
// name to last through a power loss.
void syncFolder(const QString& folder) noexcept
{
    const int descriptor = ::open(nativeReplacementPath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
    if (const auto& observer = syncObserver()) {
        observer(QDir::cleanPath(folder), Synced::folder);
    }
}

void syncFile(int fd, const QString& path)
{
    int result;
    do {
        // An interrupted sync is simply repeated; other errors are thrown. The descriptor stays
        // open and remains the caller's.
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        throw FileError::fromErrno(errno, path, FileError::Access::writing);
    }
    if (const auto& observer = syncObserver()) {
        observer(QDir::cleanPath(path), Synced::file);
    }
}

void setSyncObserver(std::function<void(const QString& path, Synced what)> observer)
{
    syncObserver() = std::move(observer);
}

void moveNoReplace(const QString& from, const QString& to)
{
    if (::renameat2(AT_FDCWD, nativeReplacementPath(from).constData(), AT_FDCWD, nativeReplacementPath(to).constData(), RENAME_NOREPLACE) == 0) {
        return;
    }
    const int error = errno;
    // These three errors can mean that the flag is not supported. Others, such as EEXIST for a
    // taken name, are the real outcome and are thrown.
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
    // A rename replaces a file in one step, so no aside copy is needed. A folder with content
    // cannot be renamed over, so once either side is a folder, the longer way is taken.
    if (!isDirectoryItem(destination) && !isDirectoryItem(replacement)) {
        renameOrThrow(replacement, destination);
        syncFolder(parentOf(destination));
        return;
    }
    // The aside name stays blocked only when an old copy there can be neither
    // removed nor renamed; a fresh swap name serves this save then.
    const QString aside = itemExists(asidePath(destination)) ? swapPath(destination) : asidePath(destination);
    // From here until the replacement is in, nothing bears the destination's name; after a crash,
    // recover() finds the old item by its aside name.
    renameOrThrow(destination, aside);
    if (afterStep) {
        afterStep(Step::movedAside);
    }
    try {
        // Refuses when something has taken the name since the step before. On failure the old item
        // is renamed back before the error is passed on.
        moveNoReplace(replacement, destination);
    } catch (const FileError&) {
        ::rename(nativeReplacementPath(aside).constData(), nativeReplacementPath(destination).constData());
        throw;
    }
    // The new package must be on the disk under its name before the only other
    // complete copy goes.
    syncFolder(parentOf(destination));
    if (afterStep) {
        afterStep(Step::movedIn);
    }
    // The save is complete by now, so a copy that cannot be removed is only logged.
    discardOldCopy(aside, destination);
}

// With the destination in place, all copies are outdated and are discarded. Without it, the first
// goes back: from a swap and an aside copy, the swap is restored and the aside copy is discarded.
void recover(const QString& destination)
{
    QStringList copies = oldCopies(destination);
    if (copies.isEmpty()) {
        return;
    }
    if (!itemExists(destination)) {
        // Only an interrupted replace() leaves no destination; the copy it
        // moved aside comes first.
        moveNoReplace(copies.takeFirst(), destination);
        // The restored name should reach the disk before the other copies are removed.
        syncFolder(parentOf(destination));
    }
    for (const QString& copy : std::as_const(copies)) {
        discardOldCopy(copy, destination);
    }
}

} // namespace vorlane::FileReplacement

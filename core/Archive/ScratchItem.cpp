/*
 * Makes, recognises and clears away hidden temporary items, using a UUID name and an flock on the
 * open item to tell a running job's item from a leftover. A created item carries its open, locked
 * descriptor until its destructor removes what is still at the path and closes the descriptor. The
 * cleaner collects matching names first, then removes those whose lock it can take. Creation and
 * cleaning both open, lock and then compare the descriptor with the path, in that order, because
 * the item can vanish at any moment before the lock is held.
 */
#include "Archive/ScratchItem.h"

#include "Foundation/FileError.h"
#include "Foundation/FileName.h"
#include "Foundation/Uuid.h"
#include "Storage/FileReplacement.h"

#include <QFile>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vorlane {
namespace {

constexpr QLatin1StringView partSuffix(".vorlane-part");
constexpr QLatin1StringView importPrefix(".vorlane-import-");
constexpr qsizetype uuidLength = 36;

QString itemName(ScratchItem::Kind kind, const QUuid& id)
{
    switch (kind) {
    case ScratchItem::Kind::archivePart:
        return QLatin1Char('.') + uuidText(id) + partSuffix;
    case ScratchItem::Kind::importFolder:
        break;
    }
    return importPrefix + uuidText(id);
}

int openNoFollow(const QByteArray& path, ScratchItem::Kind kind)
{
    const int type = kind == ScratchItem::Kind::importFolder ? O_DIRECTORY : 0;
    int fd;
    do {
        // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps a FIFO with a
        // matching name from blocking it until a writer comes.
        fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | type);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool isOfType(const struct stat& status, ScratchItem::Kind kind)
{
    return kind == ScratchItem::Kind::importFolder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
}

// Whether the path still names the very item that fd has open: one that was
// removed, or replaced by another, in the meantime does not count.
bool isStillAt(int fd, const QByteArray& path)
{
    struct stat opened {};
    struct stat named {};
    // The open descriptor keeps the inode from being reused, so equal device and inode numbers
    // mean the same item.
    return ::fstat(fd, &opened) == 0 && ::lstat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

bool tryLock(int fd)
{
    int result;
    do {
        // The lock belongs to this one opening of the item, so a second open in the same process
        // is refused as well; LOCK_NB reports that at once instead of waiting.
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

ScratchItem::ScratchItem(QString path, int lock)
    : m_path(std::move(path))
    , m_lock(lock)
{
}

ScratchItem::ScratchItem(ScratchItem&& other) noexcept
    : m_path(std::move(other.m_path))
    , m_lock(std::exchange(other.m_lock, -1))
{
}

ScratchItem::~ScratchItem()
{
    if (m_lock < 0) {
        return;
    }
    // Removed while still locked, so that no cleaner takes it for a leftover.
    FileReplacement::removeItem(m_path);
    ::close(m_lock);
}

ScratchItem ScratchItem::create(const QString& folder, Kind kind)
{
    // Between making the item and locking it, another job's cleaner may take it
    // for a leftover and remove it; then the next name is tried. Each try
    // loses only to a cleaner that ran in that moment.
    for (int attempt = 0;; ++attempt) {
        const QString path = folder + u'/' + itemName(kind, QUuid::createUuid());
        const QByteArray native = nativeFileName(path);
        int fd;
        if (kind == Kind::importFolder) {
            if (::mkdir(native.constData(), 0777) != 0) {
                throw FileError::fromErrno(errno, path, FileError::Access::writing);
            }
            // mkdir gives no descriptor, so a cleaner can remove the folder before this open; a
            // failure here leads to another try.
            fd = openNoFollow(native, kind);
        } else {
            do {
                fd = ::open(native.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0 && errno != ENOENT) {
                throw FileError::fromErrno(errno, path, FileError::Access::writing);
            }
        }
        if (fd >= 0 && tryLock(fd) && isStillAt(fd, native)) {
            return ScratchItem(path, fd);
        }
        // Taken before close can change errno. EAGAIN stands for a lock that was lost or an item
        // no longer at its path.
        const int error = fd < 0 ? errno : EAGAIN;
        if (fd >= 0) {
            ::close(fd);
        }
        // Attempts count from 0, so the ninth failure throws.
        if (attempt >= 8) {
            throw FileError::fromErrno(error, path, FileError::Access::writing);
        }
    }
}

bool ScratchItem::isNameOf(Kind kind, QStringView name)
{
    QStringView id;
    switch (kind) {
    case Kind::archivePart:
        // The exact length, 1 + 36 + 13 = 50 characters here, also keeps the slice below within
        // the name.
        if (name.size() != 1 + uuidLength + partSuffix.size() || !name.startsWith(u'.') || !name.endsWith(partSuffix)) {
            return false;
        }
        id = name.sliced(1, uuidLength);
        break;
    case Kind::importFolder:
        if (name.size() != importPrefix.size() + uuidLength || !name.startsWith(importPrefix)) {
            return false;
        }
        id = name.sliced(importPrefix.size());
        break;
    }
    const std::optional<QUuid> parsed = parseUuid(id);
    // Writing the parsed UUID out again refuses other spellings, such as lower case letters.
    return parsed && uuidText(*parsed) == id;
}

int ScratchItem::removeAbandoned(const QString& folder, Kind kind) noexcept
{
    const QByteArray nativeFolder = nativeFileName(folder);
    DIR* directory = ::opendir(nativeFolder.constData());
    if (directory == nullptr) {
        return 0;
    }
    // Collected before anything is removed, so that the folder does not change while readdir walks
    // it.
    QList<QByteArray> candidates;
    while (const dirent* entry = ::readdir(directory)) {
        const QByteArray name(entry->d_name);
        if (isNameOf(kind, QString::fromLatin1(name))) {
            candidates.append(name);
        }
    }
    ::closedir(directory);

    int removed = 0;
    for (const QByteArray& name : std::as_const(candidates)) {
        const QByteArray path = nativeFolder + '/' + name;
        const int fd = openNoFollow(path, kind);
        if (fd < 0) {
            continue; // gone, a symbolic link, or of another type
        }
        struct stat status {};
        // Held by a running job: its lock is taken.
        if (::fstat(fd, &status) == 0 && isOfType(status, kind) && tryLock(fd) && isStillAt(fd, path)) {
            FileReplacement::removeItem(fileNameFromNative(path));
            // Counted by looking again, so an item that could not be removed adds nothing.
            removed += FileReplacement::itemExists(fileNameFromNative(path)) ? 0 : 1;
        }
        ::close(fd);
    }
    return removed;
}

} // namespace vorlane

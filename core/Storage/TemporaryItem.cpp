#include "Storage/TemporaryItem.h"

#include "Foundation/FileError.h"
#include "Foundation/FileName.h"
#include "Foundation/Uuid.h"
#include "Storage/FileReplacement.h"
#include "Storage/StorageLog.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace vorlane {
namespace {

QByteArray nativeItemPath(const QString& path)
{
    return nativeFileName(path);
}

bool isSameItem(int fd, const QString& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(nativeItemPath(path).constData(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// Locks without waiting. A file system without locks (some network shares)
// answers with an error other than "held": the item counts as unlocked for its
// writer, and as in use for the clean-up, which then leaves it alone.
enum class Lock { taken, held, unavailable };
Lock tryLock(int fd)
{
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return Lock::taken;
    }
    return errno == EWOULDBLOCK ? Lock::held : Lock::unavailable;
}

} // namespace

TemporaryItem TemporaryItem::create(const QString& folder, Kind kind)
{
    const QString base = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    int lastError = EEXIST;
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QString path = base + QLatin1Char('.') + uuidText(QUuid::createUuid()) + QStringLiteral(".part");
        int fd = -1;
        if (kind == Kind::folder) {
            if (::mkdir(nativeItemPath(path).constData(), 0777) != 0) {
                lastError = errno;
                if (lastError == EEXIST) {
                    continue;
                }
                break;
            }
            fd = ::open(nativeItemPath(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        } else {
            fd = ::open(nativeItemPath(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        }
        if (fd < 0) {
            lastError = errno;
            if (lastError == EEXIST || lastError == ENOENT) {
                continue;
            }
            break;
        }
        // Between its creation and the lock, another save's clean-up may have
        // taken the item for a stale one: then it is gone or locked, and a new
        // name is tried.
        if (tryLock(fd) == Lock::held || !isSameItem(fd, path)) {
            ::close(fd);
            lastError = EEXIST;
            continue;
        }
        return TemporaryItem(path, fd);
    }
    throw FileError::fromErrno(lastError, folder, FileError::Access::writing);
}

TemporaryItem::TemporaryItem(TemporaryItem&& other) noexcept
    : m_path(std::move(other.m_path)), m_fd(std::exchange(other.m_fd, -1))
{
}

TemporaryItem::~TemporaryItem()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool TemporaryItem::isTemporaryName(const QString& name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\.[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.part$"));
    return pattern.match(name).hasMatch();
}

int TemporaryItem::removeStale(const QString& folder) noexcept
{
    int removed = 0;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!isTemporaryName(name)) {
            continue;
        }
        const QString path = QDir(folder).filePath(name);
        // O_NOFOLLOW: a link of that name is nobody's temporary item; O_NONBLOCK:
        // opening a pipe must not wait.
        const int fd = ::open(nativeItemPath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat status {};
        const bool isOurKind = ::fstat(fd, &status) == 0 && (S_ISDIR(status.st_mode) || S_ISREG(status.st_mode));
        if (isOurKind && tryLock(fd) == Lock::taken && isSameItem(fd, path)) {
            if (FileReplacement::removeItem(path)) {
                ++removed;
            } else {
                qCWarning(storageLog).noquote() << "A temporary item of an interrupted save could not be removed:" << path;
            }
        }
        ::close(fd);
    }
    return removed;
}

} // namespace vorlane

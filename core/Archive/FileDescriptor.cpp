/*
 * Wraps the POSIX calls for opening, reading, writing and closing one file, and turns their
 * failures into exceptions that name its path. A factory opens the descriptor and hands it to an
 * object that owns it until close(), a move or the destructor; -1 marks an object that owns none.
 * The read and write methods loop, because the system may transfer less than asked for or be
 * interrupted by a signal.
 */
#include "Archive/FileDescriptor.h"

#include "Foundation/FileError.h"
#include "Foundation/FileName.h"
#include "Storage/FileReplacement.h"

#include <QFile>

#include <cerrno>
#include <limits>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

// The error number comes in as an argument, so it is copied before unwinding closes a descriptor
// and possibly changes errno.
[[noreturn]] void fail(int systemError, const QString& path, FileError::Access access)
{
    throw FileError::fromErrno(systemError, path, access);
}

// Non-blocking, so that a pipe put in the file's place cannot hang the open.
int openForReading(const QString& path, FileDescriptor::Links links)
{
    const QByteArray native = nativeFileName(path);
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == FileDescriptor::Links::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        fail(errno, path, FileError::Access::reading);
    }
    return fd;
}

} // namespace

FileDescriptor::FileDescriptor(int fd, QString path)
    : m_fd(fd)
    , m_path(std::move(path))
{
}

FileDescriptor FileDescriptor::openRegularFile(const QString& path, Links links)
{
    const int fd = openForReading(path, links);
    // Owned from here on, so that the exceptions below close the descriptor.
    FileDescriptor file(fd, path);
    struct stat info {};
    // Asks the open descriptor, not the path: type and size then belong to the file that will be
    // read, even if the path is replaced meanwhile.
    if (::fstat(fd, &info) != 0) {
        fail(errno, path, FileError::Access::reading);
    }
    if (!S_ISREG(info.st_mode)) {
        throw FileError(FileError::Kind::notRegularFile, path);
    }
    // O_NONBLOCK changes nothing for a regular file, whose reads never wait
    // for data; it stays set rather than cost two calls per file of a web
    // page of thousands.
    file.m_sizeWhenOpened = quint64(info.st_size);
    return file;
}

FileDescriptor FileDescriptor::openListedFile(const QString& path, Links links, quint64 listedSize)
{
    FileDescriptor file(openForReading(path, links), path);
    file.m_sizeWhenOpened = listedSize;
    return file;
}

FileDescriptor FileDescriptor::create(const QString& path)
{
    const QByteArray native = nativeFileName(path);
    int fd;
    do {
        // The umask takes bits away from 0666: 022 leaves 0644. Old content is gone once this
        // succeeds, even if nothing is written afterwards.
        fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        fail(errno, path, FileError::Access::writing);
    }
    return FileDescriptor(fd, path);
}

// The source is left with -1, so its destructor closes nothing.
FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1))
    , m_path(std::move(other.m_path))
    , m_sizeWhenOpened(other.m_sizeWhenOpened)
{
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Without this check, assigning an object to itself would close the descriptor it keeps.
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
        m_sizeWhenOpened = other.m_sizeWhenOpened;
    }
    return *this;
}

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

quint64 FileDescriptor::size() const
{
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
        fail(errno, m_path, FileError::Access::reading);
    }
    return quint64(status.st_size);
}

qsizetype FileDescriptor::read(char* into, qsizetype count)
{
    // With 60 bytes left and a count of 100, one round gets 60, the next gets 0 and ends the loop,
    // and 60 is returned. At the end of the file the result is 0, which callers can loop on.
    qsizetype done = 0;
    while (done < count) {
        const ssize_t got = ::read(m_fd, into + done, std::size_t(count - done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, m_path, FileError::Access::reading);
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

qsizetype FileDescriptor::readAt(quint64 offset, char* into, qsizetype count) const
{
    qsizetype done = 0;
    while (done < count) {
        const quint64 at = offset + quint64(done);
        // Checked before the cast, which would make such an offset negative and pread fail; here
        // it counts as the end of the file.
        if (at > quint64(std::numeric_limits<off_t>::max())) {
            break; // nothing can be stored there
        }
        const ssize_t got = ::pread(m_fd, into + done, std::size_t(count - done), off_t(at));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, m_path, FileError::Access::reading);
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

void FileDescriptor::write(QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(m_fd, bytes.data() + done, std::size_t(bytes.size() - done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, m_path, FileError::Access::writing);
        }
        // If 4 of 10 bytes were taken, the next round offers the remaining 6. After a failure the
        // bytes already taken stay in the file.
        done += put;
    }
}

void FileDescriptor::writeAt(quint64 offset, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(m_fd, bytes.data() + done, std::size_t(bytes.size() - done), off_t(offset + done));
        if (put < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno, m_path, FileError::Access::writing);
        }
        done += put;
    }
}

void FileDescriptor::sync()
{
    FileReplacement::syncFile(m_fd, m_path);
}

void FileDescriptor::startWriteback() noexcept
{
    // Offset 0 with length 0 covers the whole file. This only starts the writing, so it does not
    // replace sync().
    if (m_fd >= 0) {
        ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
}

void FileDescriptor::close()
{
    // A second call does nothing. The member is set to -1 before the result is examined, so the
    // destructor does not close again after an exception.
    if (m_fd < 0) {
        return;
    }
    // The descriptor is gone after close() whatever it returns; never retry it.
    const int result = ::close(std::exchange(m_fd, -1));
    if (result != 0 && errno != EINTR) {
        fail(errno, m_path, FileError::Access::writing);
    }
}

} // namespace vorlane

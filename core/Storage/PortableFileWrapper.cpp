/*
 * Holds a tree of files and folders and moves it between memory and disk, a node being bytes, a
 * folder's children or the path of a file whose contents are read when needed. fromPath builds
 * such a tree through PortableFileWrapperReader. Both write overloads end in writeNodes, which
 * writes in place or, for an atomic save, into a temporary item beside the destination that is
 * then swapped in. Files inside originalContents are hard-linked where possible instead of copied,
 * and readFromWrittenCopy points file nodes at the written copy afterwards. A null progress
 * pointer means that nothing is reported and no cancel is looked for.
 */
#include "Storage/PortableFileWrapper.h"

#include "Foundation/FileError.h"
#include "Foundation/FileName.h"
#include "Foundation/Uuid.h"
#include "Foundation/WorkProgress.h"
#include "Storage/FileReplacement.h"
#include "Storage/TemporaryItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace vorlane {
namespace {

QByteArray native(const QString& path)
{
    return nativeFileName(path);
}

// Does not resolve links; it gives paths one spelling, without "..", doubled or trailing slashes,
// which the prefix tests in isInsideOriginal and inDestination rely on.
QString absoluteClean(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString childPath(const QString& folder, const QString& name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Owns one file descriptor. The result of a failed open may be put in as well: callers test get()
// for a negative value before use, and the destructor then closes nothing.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }
    // Closes now and reports the error of close, which can be the first sign of
    // a full disk on some file systems.
    int close()
    {
        const int result = ::close(m_fd);
        // Forgotten even when close failed: the number may already belong to a file opened by
        // another thread, and the destructor must not close that one.
        m_fd = -1;
        return result;
    }

private:
    int m_fd;
};

void writeAll(int fd, const char* bytes, qint64 size, const QString& path)
{
    while (size > 0) {
        // One call takes at most 1 GiB and may write less than asked, so the loop goes on from
        // what was really written; 3 GiB need at least three rounds.
        const ssize_t written = ::write(fd, bytes, static_cast<size_t>(std::min<qint64>(size, 1 << 30)));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw FileError::fromErrno(errno, path, FileError::Access::writing);
        }
        bytes += written;
        size -= written;
    }
}

void finish(Descriptor& out, const QString& path)
{
    // The sync comes before close because it needs the open descriptor; a file counts as written
    // once both have succeeded.
    FileReplacement::syncFile(out.get(), path);
    if (out.close() != 0) {
        throw FileError::fromErrno(errno, path, FileError::Access::writing);
    }
}

void writeBytes(const QByteArray& bytes, const QString& path)
{
    Descriptor out(::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (out.get() < 0) {
        throw FileError::fromErrno(errno, path, FileError::Access::writing);
    }
    writeAll(out.get(), bytes.constData(), bytes.size(), path);
    finish(out, path);
}

quint64 wrapperFileSize(int fd)
{
    struct stat status {};
    // An unknown size counts as 0: it feeds the progress display and must not make a finished copy
    // fail.
    return ::fstat(fd, &status) == 0 && status.st_size > 0 ? quint64(status.st_size) : 0;
}

// A copy that is watched moves in pieces of this size, so that the progress
// moves and a cancel is seen; one that is not moves in as few calls as it can.
constexpr size_t wrapperWatchedPiece = 8 << 20;

void copyContents(int in, int out, const QString& source, const QString& destination, WorkProgress* progress)
{
    // A clone shares the data blocks of the source and is done in one step, so the whole size is
    // reported at once. If the file system cannot do it, the bytes are copied below.
    if (::ioctl(out, FICLONE, in) == 0) {
        if (progress != nullptr) {
            progress->advance(wrapperFileSize(in));
        }
        return;
    }
    bool inKernel = true;
    for (;;) {
        if (inKernel) {
            // The null offsets make the kernel use and move the positions of both descriptors.
            // That is why the read loop further down can take over without seeking.
            const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, progress ? wrapperWatchedPiece : 1 << 30, 0);
            if (copied > 0) {
                if (progress != nullptr) {
                    progress->advance(quint64(copied));
                }
                continue;
            }
            if (copied == 0) {
                return;
            }
            if (errno == EINTR) {
                continue;
            }
            // These errors mean that the kernel or the file systems cannot copy this way, for
            // example between two mounts, and lead to plain reading and writing. Others, such as a
            // full disk, would occur there too and end the copy.
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM) {
                throw FileError::fromErrno(errno, destination, FileError::Access::writing);
            }
            inKernel = false; // copies nothing before failing this way
        }
        std::vector<char> buffer(1 << 20);
        for (;;) {
            const ssize_t count = ::read(in, buffer.data(), buffer.size());
            if (count < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw FileError::fromErrno(errno, source, FileError::Access::reading);
            }
            if (count == 0) {
                return;
            }
            writeAll(out, buffer.data(), count, destination);
            if (progress != nullptr) {
                progress->advance(quint64(count));
            }
        }
    }
}

void copyFile(const QString& source, const QString& destination, WorkProgress* progress)
{
    Descriptor in(::open(native(source).constData(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0) {
        throw FileError::fromErrno(errno, source, FileError::Access::reading);
    }
    // O_EXCL makes the open fail if the name is taken. So the unlink after a failed copy removes a
    // file that this call made, not one that was there before.
    Descriptor out(::open(native(destination).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.get() < 0) {
        throw FileError::fromErrno(errno, destination, FileError::Access::writing);
    }
    try {
        copyContents(in.get(), out.get(), source, destination, progress);
        finish(out, destination);
    } catch (...) {
        ::unlink(native(destination).constData());
        throw;
    }
}

} // namespace

// Reads items from disk; a friend so that it can make lazy file nodes.
class PortableFileWrapperReader {
public:
    using Identity = std::pair<dev_t, ino_t>;

// Collects the names first and closes the folder before going down, so that a deep tree does not
// hold one open descriptor per level.
static PortableFileWrapper::Children readChildren(const QString& path, PortableFileWrapper::ReadingOptions options, std::set<Identity>& ancestors)
    {
        std::vector<QString> names;
        {
            DIR* folder = ::opendir(native(path).constData());
            if (folder == nullptr) {
                throw FileError::fromErrno(errno, path, FileError::Access::reading);
            }
            for (;;) {
                // readdir returns null both at the end and on an error; errno tells them apart
                // only if it was 0 before the call.
                errno = 0;
                const dirent* entry = ::readdir(folder);
                if (entry == nullptr) {
                    break;
                }
                const QString name = fileNameFromNative(entry->d_name);
                // "." would lead back to the folder being read, and readNode would report it as a
                // loop.
                if (name != QLatin1String(".") && name != QLatin1String("..")) {
                    names.push_back(name);
                }
            }
            // Kept before closedir, which may overwrite errno.
            const int error = errno;
            ::closedir(folder);
            if (error != 0) {
                throw FileError::fromErrno(error, path, FileError::Access::reading);
            }
        }
        PortableFileWrapper::Children children;
        for (const QString& name : names) {
            children.emplace(name, readNode(childPath(path, name), options, ancestors));
        }
        return children;
    }

    // Uses stat, not lstat, so a link becomes a node for what it points to, and a link that leads
    // nowhere makes the whole reading fail.
    static PortableFileWrapper::Ptr readNode(const QString& path, PortableFileWrapper::ReadingOptions options, std::set<Identity>& ancestors)
    {
        struct stat status {};
        if (::stat(native(path).constData(), &status) != 0) {
            throw FileError::fromErrno(errno, path, FileError::Access::reading);
        }
        PortableFileWrapper::Ptr node;
        if (S_ISREG(status.st_mode)) {
            // Only the path is stored. The contents are read when asked for or copied on saving,
            // so a large media file costs no memory here.
            node = std::make_shared<PortableFileWrapper>(PortableFileWrapper::Passkey{}, path);
        } else if (!S_ISDIR(status.st_mode)) {
            // Copying a pipe would block the save for good and a device would
            // never end: only files and folders make nodes.
            throw FileError(FileError::Kind::notRegularFile, path);
        } else {
            // Device and inode name a folder whatever path led to it. If /p/a is a link to /p, its
            // identity is already in the set when it is reached, and the reading ends with ELOOP
            // instead of going round for good.
            const Identity identity{status.st_dev, status.st_ino};
            if (!ancestors.insert(identity).second) {
                throw FileError(FileError::Kind::readFailed, path, ELOOP);
            }
            PortableFileWrapper::Children children = readChildren(path, options, ancestors);
            // The set holds just the folders between the root and this one. Taking this one out
            // again lets two links side by side lead to the same folder, which is no loop.
            ancestors.erase(identity);
            node = std::make_shared<PortableFileWrapper>(PortableFileWrapper::Passkey{}, std::move(children));
        }
        node->preferredFilename = QFileInfo(path).fileName();
        return node;
    }
};

PortableFileWrapper::PortableFileWrapper(Passkey, std::variant<QString, QByteArray, Children> content) : m_content(std::move(content)) {}

PortableFileWrapper::Ptr PortableFileWrapper::fromPath(const QString& path, ReadingOptions options)
{
    std::set<PortableFileWrapperReader::Identity> ancestors;
    return PortableFileWrapperReader::readNode(absoluteClean(path), options, ancestors);
}

PortableFileWrapper::Ptr PortableFileWrapper::regularFile(QByteArray contents)
{
    return std::make_shared<PortableFileWrapper>(Passkey{}, std::move(contents));
}

// Names are written into the nodes the caller passed, not into copies. A node that already has a
// preferred name keeps it, but on disk it still gets its key in the map as its name. Null children
// stay in the map and are skipped when counting and writing.
PortableFileWrapper::Ptr PortableFileWrapper::directory(Children children)
{
    for (auto& [name, child] : children) {
        if (child && !child->preferredFilename) {
            child->preferredFilename = name;
        }
    }
    return std::make_shared<PortableFileWrapper>(Passkey{}, std::move(children));
}

// An empty folder gives an empty map, a file gives none, so callers can tell the two apart.
std::optional<PortableFileWrapper::Children> PortableFileWrapper::fileWrappers() const
{
    if (const auto* children = std::get_if<Children>(&m_content)) {
        return *children;
    }
    return std::nullopt;
}

// Gives none for a folder as well as for a file that cannot be read; contents is the variant that
// throws and says why. A file node is read anew on each call, so a later change on disk shows.
std::optional<QByteArray> PortableFileWrapper::regularFileContents() const
{
    if (const auto* bytes = std::get_if<QByteArray>(&m_content)) {
        return *bytes;
    }
    if (const auto* path = std::get_if<QString>(&m_content)) {
        QFile file(*path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        QByteArray bytes = file.readAll();
        // readAll returns what it got before an error, so without this test a cut file would pass
        // as complete.
        if (file.error() != QFileDevice::NoError) {
            return std::nullopt;
        }
        return bytes;
    }
    return std::nullopt;
}

namespace {

// The first byte of bytes that is no JSON white space, after a UTF-8 byte
// order mark at the start; none while there are only such bytes.
std::optional<char> leadByte(QByteArrayView bytes, qsizetype from = 0)
{
    // The mark counts at the very start of the data alone; a later piece, with from above 0,
    // begins at from. For the mark followed by " {" the search starts at 3 and finds the brace at
    // 4.
    qsizetype at = from == 0 && bytes.startsWith("\xEF\xBB\xBF") ? 3 : from;
    for (; at < bytes.size(); ++at) {
        const char c = bytes[at];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            return c;
        }
    }
    return std::nullopt;
}

} // namespace

// Returns none when the contents exceed limit and throws when they cannot be read. checkLead gets
// the first byte that is not blank and can end the reading by throwing; for empty or blank
// contents it is not called.
std::optional<QByteArray> PortableFileWrapper::contents(qint64 limit, const std::function<void(char)>& checkLead) const
{
    if (const auto* bytes = std::get_if<QByteArray>(&m_content)) {
        if (checkLead) {
            if (const std::optional<char> lead = leadByte(*bytes)) {
                checkLead(*lead);
            }
        }
        return bytes->size() <= limit ? std::optional<QByteArray>(*bytes) : std::nullopt;
    }
    const auto* path = std::get_if<QString>(&m_content);
    if (path == nullptr) {
        throw FileError(FileError::Kind::notRegularFile, preferredFilename.value_or(QString()));
    }
    // The path may have been replaced since the node was made. O_NONBLOCK keeps the open from
    // hanging on a pipe without a writer, and the type is then checked on the opened file itself,
    // not on its path.
    Descriptor in(::open(native(*path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (in.get() < 0) {
        throw FileError::fromErrno(errno, *path, FileError::Access::reading);
    }
    struct stat status {};
    if (::fstat(in.get(), &status) != 0) {
        throw FileError::fromErrno(errno, *path, FileError::Access::reading);
    }
    if (!S_ISREG(status.st_mode)) {
        throw FileError(FileError::Kind::notRegularFile, *path);
    }
    // A file that is too large by its own account is refused before any byte is read; the later
    // limit tests cover one that grows meanwhile.
    if (status.st_size > limit) {
        return std::nullopt;
    }
    const auto readInto = [&](char* into, qsizetype count) {
        for (;;) {
            const ssize_t got = ::read(in.get(), into, size_t(count));
            if (got >= 0) {
                return qsizetype(got);
            }
            if (errno != EINTR) {
                throw FileError::fromErrno(errno, *path, FileError::Access::reading);
            }
        }
    };
    QByteArray bytes;
    qsizetype filled = 0;
    // Without checkLead there is nothing to look at first, and the loop for the start is skipped.
    bool isChecked = !checkLead;
    // The start alone is read first, so that a file that can be no project
    // (a gigabyte of zeros) is refused after a few KiB; the buffer for the
    // whole file is taken only once it has passed.
    constexpr qsizetype headSize = 64 << 10;
    // Normally runs once. It goes on while the pieces hold nothing but blanks, and stops at the
    // end of the file or beyond the limit.
    while (!isChecked) {
        bytes.resize(filled + headSize);
        const qsizetype got = readInto(bytes.data() + filled, headSize);
        if (got == 0) {
            break;
        }
        // A byte order mark cut by the end of a piece is no blank either way.
        const std::optional<char> lead = leadByte(QByteArrayView(bytes.constData(), filled + got), filled);
        // Counts the piece whatever was found in it: its bytes stay in the buffer and the main
        // loop continues behind them.
        filled += got;
        if (filled > limit) {
            return std::nullopt;
        }
        if (lead) {
            checkLead(*lead);
            isChecked = true;
        }
    }
    // The file may grow between the look at its size and the reading.
    bytes.resize(std::max<qsizetype>(filled, qsizetype(status.st_size)) + 1);
    // The one spare byte lets an unchanged file end without growing the buffer: for 1000 bytes it
    // has 1001, and once 1000 are filled the next read asks for 1 and gets 0.
    for (;;) {
        // A full buffer means that the file has grown. It must be enlarged before reading, since a
        // read into no room returns 0 and would look like the end.
        if (filled == bytes.size()) {
            if (filled > limit) {
                return std::nullopt;
            }
            // Growth stops at limit + 1, as one byte too many is enough to refuse. With a limit of
            // 10,000 a full buffer of 1001 grows to 6098, then to 10,001; if that fills up too,
            // the result is none.
            bytes.resize(qsizetype(std::min<qint64>(limit + 1, qint64(filled) * 2 + 4096)));
        }
        const qsizetype count = readInto(bytes.data() + filled, bytes.size() - filled);
        if (count == 0) {
            break;
        }
        filled += count;
    }
    if (filled > limit) {
        return std::nullopt;
    }
    bytes.truncate(filled);
    return bytes;
}

namespace {

bool isInsideOriginal(const QString& source, const QString& original)
{
    // An empty original stands for a save without an earlier version: nothing is inside it, so all
    // files are copied.
    return !original.isEmpty() && source.startsWith(original + QLatin1Char('/'));
}

quint64 wrapperItemSize(const QString& path)
{
    struct stat status {};
    return ::stat(native(path).constData(), &status) == 0 && status.st_size > 0 ? quint64(status.st_size) : 0;
}

} // namespace

// With onlyCopied, bytes in memory and files inside the original count 0; otherwise all count. For
// 10 bytes in memory, a 500-byte file in the original and a 2000-byte file elsewhere that gives
// 2000 or 2510. It is an estimate: writeNode copies a file of the original after all if it cannot
// be linked.
quint64 PortableFileWrapper::byteCount(const QString& originalContents, bool onlyCopied) const
{
    if (const auto* bytes = std::get_if<QByteArray>(&m_content)) {
        return onlyCopied ? 0 : quint64(bytes->size());
    }
    if (const auto* source = std::get_if<QString>(&m_content)) {
        return onlyCopied && isInsideOriginal(*source, originalContents) ? 0 : wrapperItemSize(*source);
    }
    quint64 sum = 0;
    for (const auto& [name, child] : std::get<Children>(m_content)) {
        if (child) {
            sum += child->byteCount(originalContents, onlyCopied);
        }
    }
    return sum;
}

quint64 PortableFileWrapper::bytesToCopy(const std::optional<QString>& originalContents) const
{
    return byteCount(originalContents ? absoluteClean(*originalContents) : QString(), true);
}

// Writes this node at path and its children below it, looking for a cancel before each node. A
// cancel leaves by exception, and what is already written is left for the caller to clear up.
void PortableFileWrapper::writeNode(const QString& path, const QString& original, WorkProgress* progress) const
{
    if (progress != nullptr) {
        progress->checkCancelled();
    }
    if (const auto* bytes = std::get_if<QByteArray>(&m_content)) {
        writeBytes(*bytes, path);
        if (progress != nullptr) {
            progress->advance(quint64(bytes->size()));
        }
    } else if (const auto* source = std::get_if<QString>(&m_content)) {
        if (isInsideOriginal(*source, original)
            && ::linkat(AT_FDCWD, native(*source).constData(), AT_FDCWD, native(path).constData(), AT_SYMLINK_FOLLOW) == 0) {
            if (progress != nullptr) {
                // A linked file counts with its full size, as it does in the total set by write;
                // otherwise the progress would stop short.
                progress->advance(wrapperItemSize(path));
            }
            return;
        }
        copyFile(*source, path, progress);
    } else {
        // For an atomic save the temporary folder is there already, so makeFolder has to accept an
        // existing one.
        FileReplacement::makeFolder(path);
        for (const auto& [name, child] : std::get<Children>(m_content)) {
            if (!child) {
                continue;
            }
            // The key is joined to the path as it stands, so one like "../x" would lead out of the
            // folder being written.
            if (!isSinglePathComponent(name)) {
                throw FileError::fromErrno(EINVAL, childPath(path, name), FileError::Access::writing);
            }
            child->writeNode(childPath(path, name), original, progress);
        }
        // The folder's entries must reach the disk with the files' contents,
        // or a power cut after the package is swapped in can lose them.
        FileReplacement::syncFolder(path);
    }
}

// Call it with the path the tree was written to: children are found under the same keys that
// writeNode used. Bytes held in memory stay there; file nodes are pointed at their new place, so
// that later reads do not depend on the old one.
void PortableFileWrapper::readFromWrittenCopy(const QString& path)
{
    if (std::holds_alternative<QString>(m_content)) {
        m_content = absoluteClean(path);
    } else if (const auto* children = std::get_if<Children>(&m_content)) {
        for (const auto& [name, child] : *children) {
            if (child) {
                child->readFromWrittenCopy(childPath(path, name));
            }
        }
    }
}

namespace {

// With temporary /d/.t and destination /d/P, a failure at /d/.t/media/a.png is reported as
// /d/P/media/a.png. Other paths, such as the source of a copy, stay as they are.
QString inDestination(const QString& failed, const QString& temporary, const QString& destination)
{
    if (failed == temporary) {
        return destination;
    }
    if (failed.startsWith(temporary + QLatin1Char('/'))) {
        return destination + failed.mid(temporary.size());
    }
    return failed;
}

} // namespace

// Fills a file that is already open, so a file of the original is cloned or copied here, not
// linked: its name is taken.
void PortableFileWrapper::writeFileInto(int fd, const QString& path, WorkProgress* progress) const
{
    // finish closes what it is given to learn of late errors. Working on a duplicate leaves the
    // caller's descriptor open.
    Descriptor out(::dup(fd));
    if (out.get() < 0) {
        throw FileError::fromErrno(errno, path, FileError::Access::writing);
    }
    if (const auto* bytes = std::get_if<QByteArray>(&m_content)) {
        writeAll(out.get(), bytes->constData(), bytes->size(), path);
        if (progress != nullptr) {
            progress->advance(quint64(bytes->size()));
        }
    } else if (const auto* source = std::get_if<QString>(&m_content)) {
        Descriptor in(::open(native(*source).constData(), O_RDONLY | O_CLOEXEC));
        if (in.get() < 0) {
            throw FileError::fromErrno(errno, *source, FileError::Access::reading);
        }
        copyContents(in.get(), out.get(), *source, path, progress);
    }
    finish(out, path);
}

void PortableFileWrapper::write(const QString& path, WritingOptions options, const std::optional<QString>& originalContents) const
{
    writeNodes(path, options, originalContents, nullptr);
}

void PortableFileWrapper::write(const QString& path, WritingOptions options, const std::optional<QString>& originalContents,
    WorkProgress& progress) const
{
    const QString original = originalContents ? absoluteClean(*originalContents) : QString();
    // The full count, not bytesToCopy: writeNode also advances for bytes from memory and for
    // linked files.
    progress.setTotal(byteCount(original, false));
    writeNodes(path, options, originalContents, &progress);
    // Reached only after success; a failure or cancel leaves by exception before it.
    progress.finish();
}

void PortableFileWrapper::writeNodes(const QString& path, WritingOptions options, const std::optional<QString>& originalContents,
    WorkProgress* progress) const
{
    const QString destination = absoluteClean(path);
    const QString original = originalContents ? absoluteClean(*originalContents) : QString();
    if (!options.contains(atomic)) {
        // Written straight to its place: a failure here leaves the parts already written.
        writeNode(destination, original, progress);
        return;
    }
    // The temporary item is made in the destination's own folder, so that it can be moved into
    // place by renaming instead of copying.
    const QString folder = QFileInfo(destination).absolutePath();
    // What interrupted saves into this folder left behind goes first; items
    // that a running save holds are left alone.
    TemporaryItem::removeStale(folder);
    const TemporaryItem temporary = [&] {
        try {
            // As a plain write does, the missing parents are made (a new
            // project in a documents folder that does not exist yet).
            FileReplacement::makeFolder(folder);
            return TemporaryItem::create(folder, isDirectory() ? TemporaryItem::Kind::folder : TemporaryItem::Kind::file);
        } catch (const FileError& error) {
            // The user saves the item, not a hidden one beside it.
            throw FileError(error.kind(), destination, error.systemError());
        }
    }();
    // Starts once the temporary item exists, so the outer catch can remove it on any failure, a
    // cancel included. Until the swap below, writing touches that item and not the one being
    // replaced.
    try {
        try {
            if (isDirectory()) {
                writeNode(temporary.path(), original, progress);
            } else {
                writeFileInto(temporary.descriptor(), temporary.path(), progress);
            }
        } catch (const FileError& error) {
            // The hidden temporary item means nothing to the user: name the item
            // being saved instead, where the failure lies inside it.
            throw FileError(error.kind(), inDestination(error.path(), temporary.path(), destination), error.systemError());
        }
        // Past this point the new item replaces the old one: a cancel comes too late.
        if (progress != nullptr) {
            progress->checkCancelled();
        }
        // Comes before the existence test, so that the choice between replacing and moving rests
        // on what recover leaves at the destination.
        FileReplacement::recover(destination);
        if (FileReplacement::itemExists(destination)) {
            FileReplacement::replace(destination, temporary.path());
        } else {
            FileReplacement::moveNoReplace(temporary.path(), destination);
            // The new name is an entry of the parent folder and has to reach the disk as well, or
            // a power cut could lose the finished item.
            FileReplacement::syncFolder(folder);
        }
    } catch (...) {
        FileReplacement::removeItem(temporary.path());
        throw;
    }
}

} // namespace vorlane

#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace vorlane {

// An open POSIX file and the path it was opened with; every failure is a
// FileError naming that path. Closed when released (errors ignored there; call
// close() on a written file to learn of them). Move-only.
class FileDescriptor {
public:
    // Whether a symbolic link as the path's last component is followed.
    enum class Links { follow, refuse };

    // A regular file for reading. A folder, a device or a pipe (and a symbolic
    // link, when refused) fails as FileError::Kind::notRegularFile, without
    // blocking on a pipe.
    static FileDescriptor openRegularFile(const QString& path, Links links);
    // A file for reading whose type and size the caller learnt from the
    // folder listing just before, without asking again: one system call less
    // per file of a web page of thousands. It is not checked to be a regular
    // file; the caller reads it expecting sizeWhenOpened() bytes and treats
    // any other count as a change (a folder fails to read, a pipe or a device
    // put in its place meanwhile never gives exactly that count and its end).
    static FileDescriptor openListedFile(const QString& path, Links links, quint64 listedSize);
    // A new empty file for writing, read-write for the owner and readable for
    // the others as far as the umask allows; an existing file is emptied. A
    // symbolic link in its place is not followed: that fails.
    static FileDescriptor create(const QString& path);

    FileDescriptor(FileDescriptor&& other) noexcept;
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    const QString& path() const { return m_path; }

    // The size of the open file now.
    quint64 size() const;
    // The size of a file of openRegularFile() as it was opened, without asking
    // again; 0 for other files.
    quint64 sizeWhenOpened() const { return m_sizeWhenOpened; }

    // Reads up to count bytes at the current position; fewer only at the end.
    qsizetype read(char* into, qsizetype count);
    // Reads up to count bytes at offset, leaving the position alone; fewer only
    // at the end.
    qsizetype readAt(quint64 offset, char* into, qsizetype count) const;
    // Writes everything at the current position.
    void write(QByteArrayView bytes);
    // Writes everything at offset, leaving the position alone.
    void writeAt(quint64 offset, QByteArrayView bytes);
    // Flushes what was written to the disk (see FileReplacement::syncFile).
    void sync();
    // Lets the system start writing what was written so far to the disk,
    // without waiting: a later sync() of many files then finds most of the
    // work done. A hint only; nothing is reported.
    void startWriteback() noexcept;
    // Closes and reports a failure, among them a delayed write error.
    void close();

private:
    FileDescriptor(int fd, QString path);

    int m_fd = -1;
    QString m_path;
    quint64 m_sizeWhenOpened = 0;
};

} // namespace vorlane

#pragma once

#include "Foundation/Error.h"

#include <QString>

namespace vorlane {

// A failure of the file system while opening, reading or writing a file: the
// disk, the permissions or the item itself, never the content. The path names the
// file the operation was working on.
class FileError final : public Error {
public:
    enum class Kind {
        notFound,       // the item or a folder on its path does not exist
        noPermission,   // refused by permissions
        readOnlyVolume, // the volume is mounted read-only: no permission helps
        outOfSpace,     // the volume or the user's quota is full
        notRegularFile, // a folder, a symbolic link or a device where a plain file is needed
        readFailed,     // any other failure while opening or reading
        writeFailed,    // any other failure while creating or writing
    };
    enum class Access { reading, writing };

    FileError(Kind kind, QString path, int systemError = 0);

    // The kind for an errno value: out of space and permission problems have their
    // own kinds, everything unknown falls to readFailed or writeFailed by access.
    static FileError fromErrno(int systemError, QString path, Access access);

    Kind kind() const { return m_kind; }
    const QString& path() const { return m_path; }
    int systemError() const { return m_systemError; } // errno, 0 when none
    QString description() const override;

    // The system error is a detail for logs; two errors are the same when kind and path are.
    friend bool operator==(const FileError& a, const FileError& b)
    {
        return a.m_kind == b.m_kind && a.m_path == b.m_path;
    }

private:
    Kind m_kind;
    QString m_path;
    int m_systemError;
};

} // namespace vorlane

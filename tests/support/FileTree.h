#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>

#include <sys/types.h>

namespace vorlane::test {

// Writes bytes to path, creating missing folders; fails the test on error.
void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

// The inode number of path (to tell a replaced file from one kept in place);
// fails the test when path cannot be examined.
ino_t inodeOf(const QString& path);

// Everything below folder as relative path -> contents; folders appear with a
// trailing "/" and empty contents, links as "-> target". Hidden entries count.
std::map<QString, QByteArray> snapshot(const QString& folder);

// The entries of folder (names only, hidden ones included), sorted.
QStringList entries(const QString& folder);

// Points the system's temporary folder (QDir::tempPath, through TMPDIR) at a
// fresh folder for the lifetime of the object, so that code that writes there
// can be checked and leaves nothing behind.
class RedirectedTempPath {
public:
    RedirectedTempPath();
    ~RedirectedTempPath();
    RedirectedTempPath(const RedirectedTempPath&) = delete;
    RedirectedTempPath& operator=(const RedirectedTempPath&) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};

} // namespace vorlane::test

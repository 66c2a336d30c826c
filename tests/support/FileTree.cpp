/*
 * Writes, reads and lists files for tests, and redirects the temporary folder for a while. Failed
 * file operations are reported to GoogleTest without stopping the helper, so an empty result from
 * readFile, also inside a snapshot, can mean a failed read.
 */
#include "support/FileTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorlane::test {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A short write counts as a failure too. A folder that could not be created shows up here,
    // when the file fails to open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << path.toStdString();
    }
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return {};
    }
    return file.readAll();
}

std::map<QString, QByteArray> snapshot(const QString& folder)
{
    std::map<QString, QByteArray> result;
    const QDir root(folder);
    // Without FollowSymlinks the iterator lists linked folders but does not enter them, so a link
    // back to a parent can't cause a loop.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = root.relativeFilePath(info.filePath());
        // Has to come before isDir(), which is also true for a link to a folder.
        if (info.isSymLink()) {
            result[relative] = "-> " + QFile::encodeName(info.symLinkTarget());
        } else if (info.isDir()) {
            result[relative + QLatin1Char('/')] = QByteArray();
        } else {
            result[relative] = readFile(info.filePath());
        }
    }
    return result;
}

QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

RedirectedTempPath::RedirectedTempPath()
    : m_previous(qgetenv("TMPDIR"))
    , m_hadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
{
    qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
}

RedirectedTempPath::~RedirectedTempPath()
{
    // qgetenv returns an empty array both for an unset and for an empty variable, so only the flag
    // tells which state to restore.
    if (m_hadPrevious) {
        qputenv("TMPDIR", m_previous);
    } else {
        qunsetenv("TMPDIR");
    }
}

ino_t inodeOf(const QString& path)
{
    struct stat status {};
    // stat follows links, so a link yields its target's inode.
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_ino;
}

} // namespace vorlane::test

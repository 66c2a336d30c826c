/*
 * Loads projects in the background and hands each result over at most once, guarded by comparing
 * file identity before and after. The constructor starts one std::async task per usable folder and
 * stores its future under the canonical path; take waits for the matching future, then compares
 * the stamp recorded before the read with a fresh one. The tasks touch no members, so m_entries
 * needs no lock.
 */
#include "Storage/PackagePreread.h"

#include "Foundation/FileName.h"
#include "Storage/ProjectPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <utility>

namespace vorlane {

PackagePreread::PackagePreread(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString canonical = info.canonicalFilePath();
        if (canonical.isEmpty() || !info.isDir()) {
            continue;
        }
        if (!QFileInfo(QDir(canonical).filePath(QString(ProjectPackage::projectFileName))).isFile()) {
            continue;
        }
        Entry entry{canonical, {}};
        // canonical is captured by value because the task may run on after this pass of the loop
        // has ended.
        entry.reading = std::async(std::launch::async,
            [canonical]() -> std::optional<std::pair<Stamp, ProjectDocument>> {
                // Taken before reading: a change while reading shows as a
                // different stamp when the document is taken.
                std::optional<Stamp> before = stamp(canonical);
                if (!before) {
                    return std::nullopt;
                }
                try {
                    return std::make_pair(std::move(*before),
                        ProjectDocument(*PortableFileWrapper::fromPath(canonical)));
                } catch (...) {
                    return std::nullopt; // the caller reads it again and says why
                }
            });
        m_entries.push_back(std::move(entry));
    }
}

PackagePreread::~PackagePreread()
{
    wait();
}

void PackagePreread::wait() const
{
    for (const Entry& entry : m_entries) {
        if (entry.reading.valid()) {
            entry.reading.wait();
        }
    }
}

std::optional<ProjectDocument> PackagePreread::take(const QString& packagePath)
{
    for (Entry& entry : m_entries) {
        if (entry.packagePath != packagePath || !entry.reading.valid()) {
            continue;
        }
        // get waits for the task and leaves the future invalid, so a second take for the same
        // package passes over this entry.
        std::optional<std::pair<Stamp, ProjectDocument>> read = entry.reading.get();
        if (!read || stamp(packagePath) != read->first) {
            return std::nullopt;
        }
        return std::move(read->second);
    }
    return std::nullopt;
}

std::optional<PackagePreread::Stamp> PackagePreread::stamp(const QString& packagePath)
{
    struct stat folder = {};
    struct stat file = {};
    const QByteArray folderPath = nativeFileName(packagePath);
    const QByteArray filePath = nativeFileName(QDir(packagePath).filePath(QString(ProjectPackage::projectFileName)));
    // Both must exist: a folder swapped as a whole shows in its inode even if the file's size and
    // time match.
    if (::stat(folderPath.constData(), &folder) != 0 || ::stat(filePath.constData(), &file) != 0) {
        return std::nullopt;
    }
    // The time is folded into one number: 2 s and 5 ns give 2,000,000,005.
    return Stamp{packagePath, qint64(folder.st_ino), qint64(file.st_ino), qint64(file.st_size),
        qint64(file.st_mtim.tv_sec) * 1'000'000'000 + file.st_mtim.tv_nsec};
}

} // namespace vorlane

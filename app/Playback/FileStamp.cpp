/*
 * Takes a file's identity from a single stat call; a failure of any kind, not just an absent file,
 * gives none.
 */
#include "Playback/FileStamp.h"

#include <QFile>

#include <sys/stat.h>

namespace vorlane {

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return FileStamp{qint64(status.st_size), qint64(status.st_mtim.tv_sec), qint64(status.st_mtim.tv_nsec),
        quint64(status.st_ino), quint64(status.st_dev)};
}

} // namespace vorlane

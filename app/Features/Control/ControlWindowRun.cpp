/*
 * Reduces a package path to one comparable spelling, falling back to the cleaned absolute path
 * because canonicalFilePath() is empty for a missing file.
 */
#include "Features/Control/ControlWindowRun.h"

#include <QDir>
#include <QFileInfo>

namespace vorlane {

QString ControlWindowRun::canonicalPackagePath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace vorlane

/*
 * Decides by comparing paths where a project may be saved and which folders count as projects.
 * saveAsRefusal first brings the target and the open package into the same resolved form, so that
 * two spellings of one place compare equal, then tests the target against the open package and
 * last climbs its parents through enclosingPackage. Nothing is kept between calls, so an answer
 * reflects the disk at that moment.
 */
#include "Storage/PackageLocation.h"

#include "Foundation/Tr.h"
#include "Storage/ProjectPackage.h"

#include <QDir>
#include <QFileInfo>

namespace vorlane::PackageLocation {
namespace {

// The path with every link in its existing part resolved; the rest, which does
// not exist yet, is kept as written.
QString resolved(const QString& path)
{
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString rest;
    // Parts are cut from the end until the remainder exists. With /a/link pointing to /b and
    // nothing below it, /a/link/new/x loses /x, then /new, and comes out as /b/new/x.
    while (!existing.isEmpty()) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty()) {
            return QDir::cleanPath(canonical + rest);
        }
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0) {
            break;
        }
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isInside(const QString& path, const QString& folder)
{
    // The added slash keeps /a/bc from counting as inside /a/b; the root already ends in one and
    // would become //, which no cleaned path here starts with.
    return folder == QStringLiteral("/") ? path != folder : path.startsWith(folder + QLatin1Char('/'));
}

QString displayName(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

bool isPackage(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        return false;
    }
    return info.fileName().endsWith(QLatin1Char('.') + extension, Qt::CaseInsensitive)
        || QFileInfo(QDir(path).filePath(QString(ProjectPackage::projectFileName))).isFile();
}

std::optional<QString> enclosingPackage(const QString& path)
{
    QString folder = resolved(path);
    for (;;) {
        const qsizetype slash = folder.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || folder == QStringLiteral("/")) {
            return std::nullopt;
        }
        // Cutting before testing leaves path itself out of the search; the root is tested once
        // before the loop ends.
        folder = slash == 0 ? QStringLiteral("/") : folder.left(slash);
        if (isPackage(folder)) {
            return folder;
        }
    }
}

std::optional<QString> saveAsRefusal(const QString& target, const std::optional<QString>& openPackage)
{
    const QString place = resolved(target);
    if (openPackage) {
        const QString open = resolved(*openPackage);
        if (place == open) {
            return vtr("„%1“ ist das geöffnete Projekt selbst. Um es an seinem Ort zu sichern, bitte „Speichern“ "
                       "wählen, sonst einen anderen Namen.")
                .arg(displayName(place));
        }
        if (isInside(open, place)) {
            return vtr("„%1“ enthält das geöffnete Projekt und kann nicht durch ein Projekt ersetzt werden.")
                .arg(displayName(place));
        }
    }
    if (const std::optional<QString> package = enclosingPackage(place)) {
        return vtr("„%1“ liegt im Projekt „%2“. Ein Projekt kann nicht in einem anderen gespeichert werden: bitte "
                   "einen Ort außerhalb von Projekten wählen.")
            .arg(displayName(place), displayName(*package));
    }
    return std::nullopt;
}

} // namespace vorlane::PackageLocation

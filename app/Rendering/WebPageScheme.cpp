/*
 * Translates between files in a folder and page addresses, in both directions. Going out,
 * canonical paths decide whether a file is inside; coming back, the address is first checked as
 * text, then servedFile resolves links and checks the result on disk.
 */
#include "Rendering/WebPageScheme.h"

#include <QDir>
#include <QFileInfo>

namespace vorlane::WebPageScheme {

namespace {

QString webSchemeCanonicalRoot(const QString& folder)
{
    // Empty when the folder does not exist, which callers must test, since every path starts with
    // an empty string.
    QString root = QFileInfo(folder).canonicalFilePath();
    if (!root.isEmpty() && !root.endsWith(QLatin1Char('/'))) {
        // The closing slash keeps a sibling out: "/a/pages/" is no prefix of "/a/pages2/x".
        root += QLatin1Char('/');
    }
    return root;
}

} // namespace

std::optional<QUrl> pageUrl(const QString& file, const QString& folder)
{
    const QString root = webSchemeCanonicalRoot(folder);
    const QString target = QFileInfo(file).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty() || !target.startsWith(root)) {
        return std::nullopt;
    }
    QUrl url;
    url.setScheme(QString::fromLatin1(name));
    url.setHost(host.toString());
    url.setPath(QLatin1Char('/') + target.mid(root.size()));
    return url;
}

std::optional<QString> filePath(const QUrl& url, const QString& folder)
{
    if (url.scheme().toLower() != QLatin1String(name) || url.host().toLower() != host) {
        return std::nullopt;
    }
    const QString path = url.path(QUrl::FullyDecoded);
    // Cleaning follows decoding, so encoded dots count too: "/sub/%2e%2e/%2e%2e/x" becomes "../x"
    // and is refused below.
    const QString relative = QDir::cleanPath(path.startsWith(QLatin1Char('/')) ? path.mid(1) : path);
    // An absolute rest, as from "//etc/x", would make QDir::filePath ignore the folder.
    if (relative.isEmpty() || relative == QLatin1String(".") || relative == QLatin1String("..")
        || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative)) {
        return std::nullopt;
    }
    return QDir(folder).filePath(relative);
}

std::optional<QString> servedFile(const QUrl& url, const QString& folder)
{
    const std::optional<QString> path = filePath(url, folder);
    if (!path) {
        return std::nullopt;
    }
    const QString root = webSchemeCanonicalRoot(folder);
    const QFileInfo info(*path);
    const QString target = info.canonicalFilePath();
    if (root.isEmpty() || target.isEmpty() || !target.startsWith(root) || !QFileInfo(target).isFile()
        || !QFileInfo(target).isReadable()) {
        return std::nullopt;
    }
    // The resolved path is returned, the one the checks were made on.
    return target;
}

} // namespace vorlane::WebPageScheme

#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace vorlane::WebPageScheme {

// Stored pages are served through this scheme, one host for every page:
// "vorlane-page://page/sub/index.html" is the file "sub/index.html" of the
// folder of the view that asks. Relative links of the page resolve inside it.
inline constexpr QByteArrayView name = "vorlane-page";
inline constexpr QStringView host = u"page";

// The scheme's address of a file inside folder; none when the file is not in
// it (by canonical paths, symbolic links resolved).
std::optional<QUrl> pageUrl(const QString& file, const QString& folder);
// The file a scheme address names inside folder; none when it names nothing
// inside it. The file need not exist.
std::optional<QString> filePath(const QUrl& url, const QString& folder);
// Like filePath, but only for a readable regular file whose canonical path is
// inside the folder's canonical path.
std::optional<QString> servedFile(const QUrl& url, const QString& folder);

} // namespace vorlane::WebPageScheme

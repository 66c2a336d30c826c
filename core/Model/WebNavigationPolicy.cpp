#include "Model/WebNavigationPolicy.h"

#include <QFileInfo>

namespace vorlane::WebNavigationPolicy {

bool allows(const QUrl& url, const WebPage::Source& source, const std::optional<QString>& folder)
{
    if (url.scheme().toLower() == QLatin1StringView("about")) {
        return true;
    }
    if (std::holds_alternative<WebPage::Live>(source)) {
        return WebPage::isAllowedLiveURL(url);
    }
    if (!url.isLocalFile() || !folder) {
        return false;
    }
    // canonicalFilePath is empty for anything that does not exist; an empty
    // folder path would make every path look inside.
    QString root = QFileInfo(*folder).canonicalFilePath();
    const QString target = QFileInfo(url.toLocalFile()).canonicalFilePath();
    if (root.isEmpty() || target.isEmpty()) {
        return false;
    }
    if (!root.endsWith(QLatin1Char('/'))) {
        root.append(QLatin1Char('/'));
    }
    return target.startsWith(root);
}

} // namespace vorlane::WebNavigationPolicy

#pragma once

#include "Model/WebPage.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace vorlane::WebNavigationPolicy {

// Whether a playing page may open url. about: pages always; a live page any
// http or https address; a packaged page only files inside its own folder,
// compared as canonical paths with symbolic links resolved. A path that cannot
// be resolved (it does not exist, or no folder is given) counts as outside.
bool allows(const QUrl& url, const WebPage::Source& source, const std::optional<QString>& folder);

} // namespace vorlane::WebNavigationPolicy

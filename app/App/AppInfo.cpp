/*
 * Turns three build macros into the facts the program shows about itself. The checking lies in
 * factText and websiteFrom, which take the raw text as a parameter, so their rules can be tried on
 * other input than this build's own.
 */
#include "App/AppInfo.h"

#include <QtGlobal>

// The build defines these for this file only (app/CMakeLists.txt).
#ifndef VORLANE_APP_VERSION
#define VORLANE_APP_VERSION ""
#endif
#ifndef VORLANE_APP_BUILD
#define VORLANE_APP_BUILD ""
#endif
#ifndef VORLANE_APP_WEBSITE
#define VORLANE_APP_WEBSITE ""
#endif

namespace vorlane::AppInfo {

QString factText(QStringView written)
{
    if (written.isEmpty()) {
        return QStringLiteral("–");
    }
    return written.toString();
}

QString version()
{
    return factText(QStringLiteral(VORLANE_APP_VERSION));
}

QString build()
{
    return factText(QStringLiteral(VORLANE_APP_BUILD));
}

bool isTestHost()
{
    return qEnvironmentVariableIsSet("VORLANE_TEST_HOST");
}

std::optional<QUrl> websiteFrom(QStringView setting)
{
    if (setting.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(setting.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme();
    // Strict parsing still accepts a bare path such as "help/start", which has neither scheme nor
    // host. QUrl keeps the scheme in lower case, so "HTTPS" passes too.
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https")) {
        return std::nullopt;
    }
    return url;
}

const std::optional<QUrl>& website()
{
    static const std::optional<QUrl> site = websiteFrom(QStringLiteral(VORLANE_APP_WEBSITE));
    return site;
}

} // namespace vorlane::AppInfo

#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace vorlane::AppInfo {

// The version and build texts that the build wrote into the program; an en dash
// ("–") when the build left one empty. Never fail.
QString version();
QString build();

// True when the process hosts the application tests: the environment holds
// VORLANE_TEST_HOST, with any value, even an empty one. Asked afresh each time.
bool isTestHost();

// The product's web site, a setting of the build; none when the build gives no
// http or https address. Computed once.
const std::optional<QUrl>& website();

// How a version fact written by the build is shown: as written, the en dash when
// there is none.
QString factText(QStringView written);

// The web site from the build's setting: an absolute http or https address with a
// host, else none.
std::optional<QUrl> websiteFrom(QStringView setting);

} // namespace vorlane::AppInfo

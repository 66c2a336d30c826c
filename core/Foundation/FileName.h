#pragma once

#include <QStringView>

namespace vorlane {

// A name read from a project or an archive may have been written anywhere. It
// names a file inside its folder only when it is exactly one path component:
// not empty, not "." or "..", without "/" and without NUL. Anything else names
// no file, so that no stored name can reach outside its folder.
bool isSinglePathComponent(QStringView name) noexcept;

} // namespace vorlane

#pragma once

#include <QLoggingCategory>

namespace vorlane {

// What the storage code did on its own that a support person may need to know,
// such as hidden copies it had to leave beside a package.
Q_DECLARE_LOGGING_CATEGORY(storageLog)

} // namespace vorlane

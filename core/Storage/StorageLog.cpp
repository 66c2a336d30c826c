/*
 * Defines the logging category for the storage code's own messages.
 */
#include "Storage/StorageLog.h"

namespace vorlane {

Q_LOGGING_CATEGORY(storageLog, "de.ostravelk.vorlane.Storage")

} // namespace vorlane

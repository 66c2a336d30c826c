/*
 * Feeds every field that equality compares into the hash, so equal displays hash alike.
 */
#include "System/Display.h"

#include <QHashFunctions>

namespace vorlane {

size_t qHash(const Display& display, size_t seed) noexcept
{
    return qHashMulti(seed, display.id, display.name, display.uuid.has_value(), display.uuid.value_or(QString()),
        display.isControlScreen);
}

} // namespace vorlane

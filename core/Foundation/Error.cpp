/*
 * Caches the UTF-8 description so that what() returns a lasting pointer.
 */
#include "Foundation/Error.h"

namespace vorlane {

const char* Error::what() const noexcept
{
    if (m_what.isEmpty()) {
        m_what = description().toUtf8();
    }
    return m_what.constData();
}

} // namespace vorlane

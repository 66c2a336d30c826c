#pragma once

#include <QString>

namespace vorlane::test {

// A text written in a test as a UTF-8 literal (umlauts, combining marks,
// format characters).
inline QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace vorlane::test

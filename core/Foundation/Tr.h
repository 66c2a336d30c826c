#pragma once

#include <QCoreApplication>
#include <QString>

namespace vorlane {

// Every user-visible text goes through the catalogue with the German text as key.
inline QString vtr(const char* german)
{
    return QCoreApplication::translate("Vorlane", german);
}

} // namespace vorlane

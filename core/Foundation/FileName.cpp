#include "Foundation/FileName.h"

namespace vorlane {

bool isSinglePathComponent(QStringView name) noexcept
{
    if (name.isEmpty() || name == u"." || name == u"..") {
        return false;
    }
    for (const QChar c : name) {
        if (c == u'/' || c == u'\0') {
            return false;
        }
    }
    return true;
}

} // namespace vorlane

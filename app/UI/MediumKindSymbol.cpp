/*
 * Maps each kind of medium to a symbol name.
 */
#include "UI/MediumKindSymbol.h"

namespace vorlane {

QString mediumKindSymbol(Medium::Kind kind)
{
    switch (kind) {
    case Medium::Kind::image:
        return QStringLiteral("photo");
    case Medium::Kind::video:
        return QStringLiteral("film");
    case Medium::Kind::audio:
        return QStringLiteral("waveform");
    case Medium::Kind::web:
        return QStringLiteral("globe");
    }
    // Reached only by a value outside the four kinds, which gets an empty name.
    return {};
}

} // namespace vorlane

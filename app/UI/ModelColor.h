#pragma once

#include "Model/RGBAColor.h"

#include <QColor>

namespace vorlane {

// Model colours in and out of the colour pickers: sRGB components with alpha
// as opacity.
QColor platformColor(const RGBAColor& color);
// White when the colour is not valid.
RGBAColor modelColor(const QColor& color);

} // namespace vorlane

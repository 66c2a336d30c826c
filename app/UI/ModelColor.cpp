#include "UI/ModelColor.h"

#include "Foundation/Clamped.h"

namespace vorlane {

namespace {

// QColor refuses components outside 0 … 1 and NaN; a model colour from a file
// may hold them.
float component(double value)
{
    return static_cast<float>(clampedTo(value, 0.0, 1.0));
}

} // namespace

QColor platformColor(const RGBAColor& color)
{
    return QColor::fromRgbF(component(color.red), component(color.green), component(color.blue),
                            component(color.alpha));
}

RGBAColor modelColor(const QColor& color)
{
    if (!color.isValid()) {
        return RGBAColor::white;
    }
    const QColor rgb = color.toRgb();
    return RGBAColor{rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF()};
}

} // namespace vorlane

/*
 * Wraps one render layer for the views and signals when a different version replaces it. The kind
 * is derived from the type of content the layer holds.
 */
#include "Rendering/LayerModel.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

LayerModel::LayerModel(RenderLayer layer, QObject* parent) : QObject(parent), m_layer(std::move(layer)) {}

bool LayerModel::setRenderLayer(RenderLayer layer)
{
    // An equal layer causes no signal, so the views do not redraw for it.
    if (layer == m_layer) {
        return false;
    }
    m_layer = std::move(layer);
    Q_EMIT changed();
    return true;
}

LayerModel::Kind LayerModel::kind() const
{
    return std::visit(
        [](const auto& content) {
            using T = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<T, Layer::Text>) {
                return Kind::Text;
            } else if constexpr (std::is_same_v<T, Layer::Image>) {
                return Kind::Image;
            } else if constexpr (std::is_same_v<T, Layer::Logo>) {
                return Kind::Logo;
            } else if constexpr (std::is_same_v<T, Layer::QRCode>) {
                return Kind::QRCode;
            } else {
                // Content without a branch above counts as a clock, so a new type needs its own
                // branch.
                return Kind::Clock;
            }
        },
        m_layer.layer->content);
}

// A component of 1.2 becomes 1, while NaN and infinity become 0, which for alpha means
// transparent.
QColor LayerModel::color(const RGBAColor& color)
{
    // Components outside 0…1 are held there: QColor refuses them.
    const auto unit = [](double value) { return float(std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0); };
    return QColor::fromRgbF(unit(color.red), unit(color.green), unit(color.blue), unit(color.alpha));
}

} // namespace vorlane

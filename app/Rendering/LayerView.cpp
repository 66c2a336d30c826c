/*
 * Works out where and how a layer appears from its model, the time and the canvas size. Setters
 * given a new value and the model's changed signal end in place(), which reads all of that state
 * afresh, so the order in which the properties are set does not matter.
 */
#include "Rendering/LayerView.h"

#include "Model/TextStyle.h"
#include "Rendering/LayerModel.h"

#include <cmath>

namespace vorlane {

LayerView::LayerView(QQuickItem* parent) : QQuickItem(parent)
{
    setTransformOrigin(TopLeft);
}

void LayerView::setLayer(LayerModel* layer)
{
    if (layer == m_layer) {
        return;
    }
    disconnect(m_layerChanges);
    m_layer = layer;
    if (m_layer) {
        m_layerChanges = connect(m_layer, &LayerModel::changed, this, &LayerView::place);
    }
    Q_EMIT layerChanged();
    place();
}

void LayerView::setTime(double time)
{
    // NaN never equals itself, so without the second test a layer at rest would signal and be
    // placed again on every call.
    if (time == m_time || (std::isnan(time) && std::isnan(m_time))) {
        return;
    }
    m_time = time;
    Q_EMIT timeChanged();
    place();
}

void LayerView::setCanvasWidth(double width)
{
    if (width != m_canvasWidth) {
        m_canvasWidth = width;
        Q_EMIT canvasChanged();
        place();
    }
}

void LayerView::setCanvasHeight(double height)
{
    if (height != m_canvasHeight) {
        m_canvasHeight = height;
        Q_EMIT canvasChanged();
        place();
    }
}

double LayerView::contentWidth() const
{
    const double w = m_layer ? m_layer->widthShare() * m_canvasWidth : 0.0;
    return std::isfinite(w) && w > 0 ? w : 0.0;
}

double LayerView::typeScale() const
{
    return m_canvasHeight / TextStyle::referenceHeight;
}

void LayerView::place()
{
    // This default frame stands when there is no layer or the time is NaN.
    LayerAnimation::Frame frame;
    if (m_layer && !std::isnan(m_time)) {
        frame = m_layer->layer().animation.frame(m_time);
    }
    // Offsets add to the position before scaling to pixels: x 0.25 with offset 0.1 on a 1920 wide
    // canvas gives 672.
    const double x = m_layer ? m_layer->x() : 0.5;
    const double y = m_layer ? m_layer->y() : 0.5;
    // A zero-size item scales about its own position, which is the centre.
    setPosition(QPointF(m_canvasWidth * (x + frame.offsetX), m_canvasHeight * (y + frame.offsetY)));
    setScale(frame.scale);
    setOpacity(frame.opacity);
    if (frame != m_frame) {
        m_frame = frame;
        Q_EMIT frameChanged();
    }
    // A live edit of the layer's width reaches the content only through here.
    if (const double width = contentWidth(); width != m_contentWidth) {
        m_contentWidth = width;
        Q_EMIT contentWidthChanged();
    }
}

} // namespace vorlane

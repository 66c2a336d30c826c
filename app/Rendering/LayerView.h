#pragma once

#include "Model/LayerAnimation.h"
#include "Rendering/LayerModel.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration>

#include <limits>

namespace vorlane {

// Places one layer on its canvas: an item without size at the layer's centre
// (its position in unit coordinates of the canvas), around which the layer's
// content is centred. The layer's animation frame at `time` (NaN: at rest)
// scales it about that centre, moves it by its offset in shares of the canvas
// and sets its opacity; `reveal` tells a text how much of it is typed out.
//
// Main thread only.
class LayerView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // Not `layer`: every Qt Quick item has a final property of that name, and
    // QML would refuse any view that sets ours.
    Q_PROPERTY(vorlane::LayerModel* layerModel READ layer WRITE setLayer NOTIFY layerChanged)
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(double canvasWidth READ canvasWidth WRITE setCanvasWidth NOTIFY canvasChanged)
    Q_PROPERTY(double canvasHeight READ canvasHeight WRITE setCanvasHeight NOTIFY canvasChanged)
    Q_PROPERTY(double reveal READ reveal NOTIFY frameChanged)
    // The layer's width in pixels and the scale of its type sizes (canvas height / 1080).
    // The width follows the canvas and the layer's own width share.
    Q_PROPERTY(double contentWidth READ contentWidth NOTIFY contentWidthChanged)
    Q_PROPERTY(double typeScale READ typeScale NOTIFY canvasChanged)
public:
    explicit LayerView(QQuickItem* parent = nullptr);

    LayerModel* layer() const { return m_layer; }
    void setLayer(LayerModel* layer);
    double time() const { return m_time; }
    void setTime(double time);
    double canvasWidth() const { return m_canvasWidth; }
    void setCanvasWidth(double width);
    double canvasHeight() const { return m_canvasHeight; }
    void setCanvasHeight(double height);
    double reveal() const { return m_frame.reveal; }
    double contentWidth() const;
    double typeScale() const;
    const LayerAnimation::Frame& frame() const { return m_frame; }

Q_SIGNALS:
    void layerChanged();
    void timeChanged();
    void canvasChanged();
    void frameChanged();
    void contentWidthChanged();

private:
    void place();

    QPointer<LayerModel> m_layer;
    QMetaObject::Connection m_layerChanges;
    double m_time = std::numeric_limits<double>::quiet_NaN();
    double m_canvasWidth = 0;
    double m_canvasHeight = 0;
    LayerAnimation::Frame m_frame;
    double m_contentWidth = 0;
};

} // namespace vorlane

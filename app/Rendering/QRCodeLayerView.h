#pragma once

#include "Rendering/LayerModel.h"
#include "Rendering/RenderServices.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration>

namespace vorlane {

// A QR-code layer `layerWidth` wide and as high: the code's modules in the
// foreground colour, scaled without interpolation so that module edges stay
// sharp; with a background colour the code is inset by 8 % of the width on
// every side as its quiet zone on that colour, without one it fills the width
// on a clear ground. Without content (or text that fits no code) it draws
// nothing, or with `showsPlaceholder` (the layer editor's canvas; never an
// output) the "qrcode" symbol in the secondary text colour at half opacity.
//
// Main thread only.
class QRCodeLayerView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vorlane::RenderServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(vorlane::LayerModel* layerModel READ layer WRITE setLayer NOTIFY layerChanged)
    Q_PROPERTY(double layerWidth READ layerWidth WRITE setLayerWidth NOTIFY layerWidthChanged)
    Q_PROPERTY(bool hasCode READ hasCode NOTIFY codeChanged)
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder WRITE setShowsPlaceholder NOTIFY showsPlaceholderChanged)
public:
    // The quiet zone's share of the layer width on each side, with a background.
    static constexpr double marginShare = 0.08;

    explicit QRCodeLayerView(QQuickItem* parent = nullptr);

    RenderServices* services() const { return m_services; }
    void setServices(RenderServices* services);
    LayerModel* layer() const { return m_layer; }
    void setLayer(LayerModel* layer);
    double layerWidth() const { return m_width; }
    void setLayerWidth(double width);
    bool hasCode() const { return !m_code.isNull(); }
    bool showsPlaceholder() const { return m_showsPlaceholder; }
    void setShowsPlaceholder(bool shows);

    // Where the code's modules lie inside the layer.
    QRectF codeRect() const;

Q_SIGNALS:
    void servicesChanged();
    void layerChanged();
    void layerWidthChanged();
    void codeChanged();
    void showsPlaceholderChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void takeStyle();

    QPointer<RenderServices> m_services;
    QPointer<LayerModel> m_layer;
    QMetaObject::Connection m_layerChanges;
    double m_width = 0;
    QImage m_code; // tinted in the foreground colour
    QColor m_background; // invalid: none
    bool m_needsTexture = false;
    bool m_showsPlaceholder = false;
};

} // namespace vorlane

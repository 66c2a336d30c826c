#pragma once

#include "Model/PlayableMedium.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QtQmlIntegration>

namespace vorlane {

// One overlay layer of a frame as the layer views read it. The frame keeps one
// per layer id and hands it each new version of the layer (a live edit of the
// show), so the views stay and only redraw.
//
// Main thread only.
class LayerModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A frame makes its layer models.")
    Q_PROPERTY(Kind kind READ kind NOTIFY changed)
    Q_PROPERTY(double x READ x NOTIFY changed)
    Q_PROPERTY(double y READ y NOTIFY changed)
    Q_PROPERTY(double widthShare READ widthShare NOTIFY changed)
    Q_PROPERTY(QUrl imageUrl READ imageUrl NOTIFY changed)
public:
    enum class Kind { Text, Image, Logo, QRCode, Clock };
    Q_ENUM(Kind)

    LayerModel(RenderLayer layer, QObject* parent);

    const RenderLayer& renderLayer() const { return m_layer; }
    const Layer& layer() const { return m_layer.layer; }
    // True when the layer differed and was taken.
    bool setRenderLayer(RenderLayer layer);

    Kind kind() const;
    double x() const { return m_layer.layer->position.x; }
    double y() const { return m_layer.layer->position.y; }
    double widthShare() const { return m_layer.layer->width; }
    QUrl imageUrl() const { return m_layer.imageURL.value_or(QUrl()); }

    static QColor color(const RGBAColor& color);

Q_SIGNALS:
    void changed();

private:
    RenderLayer m_layer;
};

} // namespace vorlane

#pragma once

#include "Model/TextStyle.h"
#include "Rendering/LayerModel.h"

#include <QFont>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQmlIntegration>

namespace vorlane {

// The text of a text layer, or the computed text of a clock layer in its
// appearance: plain text (never markup) in the style's font, size, weight,
// colour and alignment, wrapped inside `maxWidth`, with the optional rounded
// background and its padding, and the optional soft shadow. Sizes are pixels
// of a 1080-pixel-high output times `scaleFactor`.
//
// The typewriter reveal shows the first floor(count × reveal) user-perceived
// characters; the rest keep their place, drawn clear, so the text does not move
// while it is typed out. A clock keeps every digit in a cell of the widest
// digit's width, so its width does not jump from second to second.
//
// The item is the text's box plus a margin on every side for the shadow, so it
// stays centred where the box is centred. Main thread only.
class TextLayerView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vorlane::LayerModel* layerModel READ layer WRITE setLayer NOTIFY layerChanged)
    Q_PROPERTY(double scaleFactor READ scaleFactor WRITE setScaleFactor NOTIFY scaleFactorChanged)
    Q_PROPERTY(double maxWidth READ maxWidth WRITE setMaxWidth NOTIFY maxWidthChanged)
    Q_PROPERTY(double reveal READ reveal WRITE setReveal NOTIFY revealChanged)
    // For a clock layer: the text to show in place of the appearance's.
    Q_PROPERTY(QString clockText READ clockText WRITE setClockText NOTIFY clockTextChanged)
public:
    explicit TextLayerView(QQuickItem* parent = nullptr);

    LayerModel* layer() const { return m_layer; }
    void setLayer(LayerModel* layer);
    double scaleFactor() const { return m_scale; }
    void setScaleFactor(double scale);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);
    double reveal() const { return m_reveal; }
    void setReveal(double reveal);
    const QString& clockText() const { return m_clockText; }
    void setClockText(const QString& text);

    // The type size in pixels: the style's size times the scale factor.
    double pixelSize() const;
    QFont font() const;
    // The text shown, and how many code units of it are revealed.
    QString text() const;
    qsizetype revealedLength() const;
    // The box of background and text, without the shadow margin.
    QSizeF boxSize() const { return m_box; }
    double shadowMargin() const;
    bool isClock() const;

    // The code units of the first floor(count × reveal) user-perceived characters.
    static qsizetype revealedLength(const QString& text, double reveal);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void layerChanged();
    void scaleFactorChanged();
    void maxWidthChanged();
    void revealChanged();
    void clockTextChanged();

private:
    struct LineLayout;
    const TextStyle* style() const;
    void relayout();
    void drawContent(QPainter& painter) const;

    QPointer<LayerModel> m_layer;
    QMetaObject::Connection m_layerChanges;
    double m_scale = 1.0;
    double m_maxWidth = 0.0;
    double m_reveal = 1.0;
    QString m_clockText;
    QSizeF m_box;
};

} // namespace vorlane

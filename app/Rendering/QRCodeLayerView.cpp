/*
 * Draws a layer's QR code as scene graph nodes. Changes of services or layer run takeStyle, which
 * fetches the mask, tints it and stores code and background; width and placeholder changes only
 * ask for a repaint. updatePaintNode then builds the nodes from that stored state, so no encoding
 * happens while painting.
 */
#include "Rendering/QRCodeLayerView.h"

#include "Rendering/LayerModel.h"
#include "Rendering/QRCodeImage.h"
#include "Rendering/RenderServices.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>

#include <cmath>

namespace vorlane {

QRCodeLayerView::QRCodeLayerView(QQuickItem* parent) : QQuickItem(parent)
{
    // Without this flag Qt Quick does not call updatePaintNode for the item.
    setFlag(ItemHasContents);
}

void QRCodeLayerView::setServices(RenderServices* services)
{
    if (services != m_services) {
        m_services = services;
        Q_EMIT servicesChanged();
        takeStyle();
    }
}

void QRCodeLayerView::setLayer(LayerModel* layer)
{
    if (layer == m_layer) {
        return;
    }
    // Otherwise the former layer's changes would keep calling takeStyle here.
    disconnect(m_layerChanges);
    m_layer = layer;
    if (m_layer) {
        m_layerChanges = connect(m_layer, &LayerModel::changed, this, &QRCodeLayerView::takeStyle);
    }
    Q_EMIT layerChanged();
    takeStyle();
}

void QRCodeLayerView::setLayerWidth(double width)
{
    if (width == m_width) {
        return;
    }
    m_width = width;
    setImplicitSize(std::max(width, 0.0), std::max(width, 0.0));
    Q_EMIT layerWidthChanged();
    // The code image has one pixel per module whatever the width, so a resize needs new geometry
    // but no new style.
    update();
}

void QRCodeLayerView::setShowsPlaceholder(bool shows)
{
    if (shows == m_showsPlaceholder) {
        return;
    }
    m_showsPlaceholder = shows;
    Q_EMIT showsPlaceholderChanged();
    update();
}

void QRCodeLayerView::takeStyle()
{
    QImage code;
    QColor background;
    // Null for no layer and for a layer with other content; both end up clearing the stored code.
    const auto* qr = m_layer ? std::get_if<Layer::QRCode>(&m_layer->layer().content) : nullptr;
    if (qr && m_services) {
        const QImage mask = m_services->codes().image(qr->style);
        if (!mask.isNull()) {
            // The mask's modules take the foreground colour; the rest stays clear.
            code = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
            code.fill(Qt::transparent);
            QPainter painter(&code);
            painter.drawImage(0, 0, mask);
            // SourceIn keeps the fill colour only as far as the pixels already there are opaque:
            // module pixels take the colour, transparent ones stay transparent.
            painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
            painter.fillRect(code.rect(), LayerModel::color(qr->style.foreground));
        }
        if (qr->style.background) {
            background = LayerModel::color(*qr->style.background);
        }
    }
    const bool had = !m_code.isNull();
    m_code = code;
    // A background without a code is dropped, so it leaves no margin in codeRect().
    m_background = code.isNull() ? QColor() : background;
    m_needsTexture = true;
    update();
    // Also emitted when one code replaces another, but not when there was none before and is none
    // now.
    if (had || !m_code.isNull()) {
        Q_EMIT codeChanged();
    }
}

QRectF QRCodeLayerView::codeRect() const
{
    // With a background, a width of 200 gives a margin of 16 and a code rectangle of 168 by 168 at
    // (16, 16).
    const double margin = m_background.isValid() ? m_width * marginShare : 0.0;
    return QRectF(margin, margin, m_width - 2 * margin, m_width - 2 * margin);
}

QSGNode* QRCodeLayerView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    // The nodes are rebuilt on each update. Deleting the old one also frees its child nodes and
    // the textures they own, and returning null afterwards leaves the item empty.
    delete oldNode;
    // Written as a negation so that NaN is turned away along with zero and negative widths.
    if (!(m_width > 0)) {
        return nullptr;
    }
    if (m_code.isNull()) {
        if (!m_showsPlaceholder) {
            return nullptr;
        }
        // Drawn at the pixels it covers, so the symbol stays sharp at every width.
        const int pixels = int(std::ceil(std::min(m_width * window()->effectiveDevicePixelRatio(), 4096.0)));
        QColor tint = Theme::textSecondary();
        tint.setAlphaF(tint.alphaF() * 0.5f);
        const QImage symbol = systemSymbolImage(u"qrcode", pixels, tint);
        if (symbol.isNull()) {
            return nullptr;
        }
        QSGImageNode* placeholder = window()->createImageNode();
        placeholder->setTexture(window()->createTextureFromImage(symbol));
        placeholder->setOwnsTexture(true);
        placeholder->setRect(QRectF(0, 0, m_width, m_width));
        return placeholder;
    }
    auto* root = new QSGNode;
    // Added first, because child nodes are drawn in order and the code must lie on top.
    if (m_background.isValid()) {
        QSGRectangleNode* background = window()->createRectangleNode();
        background->setColor(m_background);
        background->setRect(QRectF(0, 0, m_width, m_width));
        root->appendChildNode(background);
    }
    QSGImageNode* code = window()->createImageNode();
    code->setTexture(window()->createTextureFromImage(m_code));
    // The node deletes the texture with itself, which is why nothing here keeps a pointer to it.
    code->setOwnsTexture(true);
    code->setFiltering(QSGTexture::Nearest);
    code->setRect(codeRect());
    root->appendChildNode(code);
    m_needsTexture = false;
    return root;
}

} // namespace vorlane

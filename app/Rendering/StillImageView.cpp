/*
 * Keeps one image of the shared cache on screen. A change of address or services goes through
 * reload(), which moves the cache hold, takes the image if the cache has it and otherwise requests
 * it; the cache's ready signal leads back into reload(). The picture reaches the scene graph in
 * updatePaintNode(), after setImage() or a new geometry has called update().
 */
#include "Rendering/StillImageView.h"

#include "Rendering/ImageCache.h"
#include "Rendering/ImageNode.h"
#include "Rendering/RenderServices.h"

#include <QQuickWindow>
#include <QSGImageNode>

namespace vorlane {

StillImageView::StillImageView(QQuickItem* parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

StillImageView::~StillImageView()
{
    hold(QUrl());
}

void StillImageView::setServices(RenderServices* services)
{
    if (services == m_services) {
        return;
    }
    // The hold goes back to the old cache, so this must come before m_services changes.
    hold(QUrl());
    disconnect(m_ready);
    disconnect(m_failed);
    m_services = services;
    if (m_services) {
        ImageCache* cache = &m_services->images();
        m_ready = connect(cache, &ImageCache::imageReady, this, [this](const QUrl& url) {
            if (url == m_url) {
                reload();
            }
        });
        m_failed = connect(cache, &ImageCache::imageFailed, this, [this](const QUrl& url) {
            if (url == m_url && m_image.isNull()) {
                setFailed(true);
            }
        });
    }
    Q_EMIT servicesChanged();
    reload();
}

void StillImageView::setUrl(const QUrl& url)
{
    if (url == m_url) {
        return;
    }
    m_url = url;
    setFailed(false);
    Q_EMIT urlChanged();
    reload();
}

void StillImageView::setFills(bool fills)
{
    if (fills == m_fills) {
        return;
    }
    m_fills = fills;
    Q_EMIT fillsChanged();
    update();
}

// m_held names the one address retained, and the old one is released before the new one is
// retained. If the services are already gone, it is simply cleared.
void StillImageView::hold(const QUrl& url)
{
    if (url == m_held) {
        return;
    }
    if (m_services && !m_held.isEmpty()) {
        m_services->images().release(m_held);
    }
    m_held = m_services ? url : QUrl();
    if (m_services && !m_held.isEmpty()) {
        m_services->images().retain(m_held);
    }
}

void StillImageView::reload()
{
    if (!m_services || m_url.isEmpty()) {
        hold(QUrl());
        setImage(QImage());
        return;
    }
    hold(m_url);
    ImageCache& cache = m_services->images();
    const QImage image = cache.image(m_url);
    setImage(image);
    // A failed address is not requested again until setUrl() clears the flag for a new one.
    if (image.isNull() && !m_hasFailed) {
        cache.request(m_url);
    }
}

void StillImageView::setImage(const QImage& image)
{
    const bool had = !m_image.isNull();
    // The same picture found again keeps its texture and causes no repaint; the cache key tells
    // this without comparing pixels.
    if (image.cacheKey() == m_image.cacheKey() && had == !image.isNull()) {
        return;
    }
    m_image = image;
    setImplicitSize(image.width(), image.height());
    m_needsTexture = true;
    update();
    if (had != !m_image.isNull()) {
        Q_EMIT hasImageChanged();
    }
}

void StillImageView::setFailed(bool failed)
{
    if (failed != m_hasFailed) {
        m_hasFailed = failed;
        Q_EMIT hasFailedChanged();
    }
}

// A 400×300 image in a 1600×900 view has scales 4 and 3. Fitting takes 3, giving 1200×900 at x =
// 200; filling takes 4, giving 1600×1200 at y = -150. An empty image or view gives an empty
// rectangle and avoids the division by zero.
QRectF StillImageView::fittedRect(QSizeF image, QSizeF view, bool fills)
{
    if (image.isEmpty() || view.isEmpty()) {
        return QRectF();
    }
    const double scaleX = view.width() / image.width();
    const double scaleY = view.height() / image.height();
    const double scale = fills ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
    const QSizeF size = image * scale;
    return QRectF(QPointF((view.width() - size.width()) / 2, (view.height() - size.height()) / 2), size);
}

void StillImageView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    update();
}

QSGNode* StillImageView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    const QRectF target = fittedRect(m_image.size(), size(), m_fills);
    if (m_image.isNull() || target.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    QSGImageNode* node = imageNode(*this, oldNode, m_image, m_needsTexture);
    // Filling crops the image to the view instead of drawing past it, so no
    // clipping is needed above.
    const QRectF visible = target.intersected(QRectF(QPointF(0, 0), size()));
    const double scale = target.width() / m_image.width();
    // Maps the visible part back to image pixels. In the filling case of 400×300 in 1600×900, the
    // source starts at y = 150 / 4 = 37.5 and is 400×225.
    node->setSourceRect(QRectF((visible.x() - target.x()) / scale, (visible.y() - target.y()) / scale,
        visible.width() / scale, visible.height() / scale));
    node->setRect(visible);
    return node;
}

} // namespace vorlane

#include "Rendering/WebPageView.h"

#include "Foundation/Uuid.h"
#include "Rendering/FrameContent.h"
#include "Rendering/ImageNode.h"
#include "Rendering/StillImageView.h"
#include "Rendering/WebPageSource.h"
#include "Rendering/WebPageSourcePool.h"

#include <QSGImageNode>

namespace vorlane {

WebPageView::WebPageView(QQuickItem* parent) : WebPageCanvas(parent)
{
    setFlag(ItemHasContents);
    // Pages are shown, never operated: every click reaches what lies behind.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

WebPageView::~WebPageView()
{
    unbind();
}

void WebPageView::setServices(RenderServices* services)
{
    if (services == m_services) {
        return;
    }
    // A source stays with the pool it came from; a new pool means new sources.
    unbind();
    m_services = services;
    Q_EMIT servicesChanged();
    refresh();
}

void WebPageView::setFrame(FrameContent* frame)
{
    if (frame == m_frame) {
        return;
    }
    if (m_frame) {
        disconnect(m_frame, nullptr, this, nullptr);
    }
    m_frame = frame;
    if (m_frame) {
        connect(m_frame, &FrameContent::changed, this, &WebPageView::refresh);
    }
    Q_EMIT frameChanged();
    refresh();
}

void WebPageView::setOutputID(const QString& id)
{
    if (id == m_outputID) {
        return;
    }
    m_outputID = id;
    Q_EMIT keyChanged();
    refresh();
}

void WebPageView::setContentID(const QString& id)
{
    if (id == m_contentID) {
        return;
    }
    m_contentID = id;
    Q_EMIT keyChanged();
    refresh();
}

void WebPageView::setFills(bool fills)
{
    if (fills == m_fills) {
        return;
    }
    m_fills = fills;
    Q_EMIT fillsChanged();
    refresh();
}

void WebPageView::setPool(WebPageSourcePool* pool)
{
    if (pool == m_pool) {
        return;
    }
    unbind();
    m_pool = pool;
    refresh();
}

void WebPageView::setItem(std::optional<PlayableMedium> item)
{
    m_item = std::move(item);
    refresh();
}

void WebPageView::classBegin()
{
    WebPageCanvas::classBegin();
    m_isComplete = false;
    // Made by a view description: it binds its page once complete, and until
    // then has nothing to show.
    m_isPictureReady = false;
}

void WebPageView::componentComplete()
{
    WebPageCanvas::componentComplete();
    m_isComplete = true;
    refresh();
}

WebPageSourcePool* WebPageView::pool() const
{
    if (m_pool) {
        return m_pool;
    }
    return m_services ? m_services->webPages() : nullptr;
}

std::optional<SharedVideoKey> WebPageView::wantedKey() const
{
    if (m_frame) {
        // A new start brings a new frame: its page and key change together,
        // so no page is loaded under the other one's key in between.
        const SharedVideoKey& key = m_frame->key();
        if (key.outputID.isNull() || key.contentID.isEmpty()) {
            return std::nullopt;
        }
        return key;
    }
    const std::optional<QUuid> output = parseUuid(m_outputID);
    if (!output || m_contentID.isEmpty()) {
        return std::nullopt;
    }
    return SharedVideoKey{*output, m_contentID};
}

std::optional<PlayableMedium> WebPageView::wantedItem() const
{
    if (m_frame) {
        return m_frame->frame().item;
    }
    return m_item;
}

void WebPageView::refresh()
{
    if (!m_isComplete) {
        return;
    }
    // A shown fallback image is fitted again by the new scaling; a live page
    // and its snapshots do not depend on it.
    if (m_source) {
        m_source->render(this);
    }
    const std::optional<PlayableMedium> item = wantedItem();
    if (!item || !pool()) {
        unbind();
        updatePictureReady();
        return;
    }
    WebPageSource* source = bind(wantedKey(), item);
    if (source) {
        // Loading the page shown already does nothing.
        source->load(*item);
    }
    updatePictureReady();
}

void WebPageView::updatePictureReady()
{
    // A loaded page waits for a view in a window to carry it, and then for
    // its picture there; the other views show its snapshots.
    const WebPageCanvas* host = m_source ? m_source->host() : nullptr;
    const bool waits = m_source && m_source->state() == WebPageLoadState::ready
        && (!host || (host == this && !m_source->isPictureShown()));
    if (m_source && !waits) {
        m_hasShownPicture = true;
    }
    const bool isReady = m_hasShownPicture || !waits;
    if (isReady != m_isPictureReady) {
        m_isPictureReady = isReady;
        Q_EMIT isPictureReadyChanged();
    }
}

WebPageSource* WebPageView::bind(const std::optional<SharedVideoKey>& key, const std::optional<PlayableMedium>& item)
{
    if (m_source && key == m_sharedKey) {
        return m_source;
    }
    unbind();
    WebPageSourcePool* from = pool();
    if (!from) {
        return nullptr;
    }
    if (key) {
        m_source = from->acquire(*key, item);
    } else {
        m_own = from->makeOwnSource();
        m_source = m_own.get();
    }
    m_sharedKey = key;
    m_boundPool = from;
    connect(m_source, &WebPageSource::stateChanged, this, &WebPageView::updatePictureReady);
    connect(m_source, &WebPageSource::pictureShownChanged, this, &WebPageView::updatePictureReady);
    m_source->attach(this);
    return m_source;
}

void WebPageView::unbind()
{
    if (!m_source) {
        m_own.reset();
        return;
    }
    disconnect(m_source, nullptr, this, nullptr);
    m_source->detach(this);
    if (m_sharedKey) {
        if (m_boundPool) {
            m_boundPool->release(*m_sharedKey);
        }
    } else if (m_own) {
        m_own->stop();
        m_own.reset();
    }
    m_source = nullptr;
    m_sharedKey.reset();
    m_boundPool = nullptr;
    setPicture(QImage(), false);
}

void WebPageView::followLayout()
{
    if (!m_source) {
        return;
    }
    m_source->chooseHost();
    if (m_source->host() == this) {
        m_source->applyZoom();
    }
    m_source->render(this);
    updatePictureReady();
}

void WebPageView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    WebPageCanvas::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        followLayout();
        update();
    }
}

void WebPageView::itemChange(ItemChange change, const ItemChangeData& value)
{
    WebPageCanvas::itemChange(change, value);
    if (change == ItemSceneChange) {
        followLayout();
    }
}

void WebPageView::setSnapshot(const QImage& image)
{
    setPicture(image, false);
}

void WebPageView::showFallback(const std::optional<QImage>& image)
{
    setPicture(image.value_or(QImage()), true);
}

void WebPageView::setPicture(const QImage& image, bool isFallback)
{
    if (image.cacheKey() == m_picture.cacheKey() && image.isNull() == m_picture.isNull()
        && isFallback == m_isFallback) {
        // The same picture again: only the way it is fitted may have changed.
        update();
        return;
    }
    m_picture = image;
    m_isFallback = isFallback;
    m_needsTexture = true;
    update();
}

QRectF WebPageView::pictureRect() const
{
    const QRectF bounds(QPointF(0, 0), size());
    if (m_picture.isNull() || bounds.isEmpty()) {
        return QRectF();
    }
    if (!m_isFallback) {
        return bounds; // snapshots are stretched: the host may be of another shape
    }
    return StillImageView::fittedRect(m_picture.size(), size(), m_fills).intersected(bounds);
}

QSGNode* WebPageView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    const QRectF visible = pictureRect();
    if (visible.isEmpty()) {
        delete oldNode;
        return nullptr;
    }
    QSGImageNode* node = imageNode(*this, oldNode, m_picture, m_needsTexture);
    if (m_isFallback) {
        const QRectF target = StillImageView::fittedRect(m_picture.size(), size(), m_fills);
        const double scale = target.width() / m_picture.width();
        node->setSourceRect(QRectF((visible.x() - target.x()) / scale, (visible.y() - target.y()) / scale,
            visible.width() / scale, visible.height() / scale));
    } else {
        node->setSourceRect(QRectF(QPointF(0, 0), m_picture.size()));
    }
    node->setRect(visible);
    return node;
}

} // namespace vorlane

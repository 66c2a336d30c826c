#pragma once

#include "Model/PlayableMedium.h"
#include "Rendering/FrameContent.h"
#include "Rendering/RenderServices.h"
#include "Rendering/SharedVideoKey.h"
#include "Rendering/WebPageCanvas.h"
#include "Rendering/WebPageSource.h"

#include <QImage>
#include <QPointer>
#include <QtQmlIntegration>

#include <memory>
#include <optional>

namespace vorlane {

class WebPageSourcePool;

// The picture of a web page cue on black: the live page when this is the
// largest view of the page's source, else snapshots of it stretched to the
// view, or the page's fallback image fitted or filling by the cue's scaling.
// Views with an output and content share one source through the pool; a view
// without them gets a source of its own. Clicks pass through to what lies
// behind: pages cannot be clicked or scrolled on an output.
//
// Main thread only.
class WebPageView : public WebPageCanvas {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vorlane::RenderServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(vorlane::FrameContent* frame READ frame WRITE setFrame NOTIFY frameChanged)
    Q_PROPERTY(QString outputID READ outputID WRITE setOutputID NOTIFY keyChanged)
    Q_PROPERTY(QString contentID READ contentID WRITE setContentID NOTIFY keyChanged)
    Q_PROPERTY(bool fills READ fills WRITE setFills NOTIFY fillsChanged)
    Q_PROPERTY(bool isPictureReady READ isPictureReady NOTIFY isPictureReadyChanged)
public:
    explicit WebPageView(QQuickItem* parent = nullptr);
    ~WebPageView() override;

    RenderServices* services() const { return m_services; }
    void setServices(RenderServices* services);
    FrameContent* frame() const { return m_frame; }
    void setFrame(FrameContent* frame);
    const QString& outputID() const { return m_outputID; }
    void setOutputID(const QString& id);
    const QString& contentID() const { return m_contentID; }
    void setContentID(const QString& id);
    bool fills() const { return m_fills; }
    void setFills(bool fills);
    // Whether what it shows is there to be seen: false while the live page,
    // just put into this view, has not yet drawn its picture here, and from
    // the first time it has, true for good. A page that comes up in a window
    // takes a moment to draw there; a picture that fades in meanwhile would
    // fade in black.
    bool isPictureReady() const { return m_isPictureReady; }

    // The frame names the page and, when it is on an output, the output and
    // content; without a frame, the item and the two ids below do.
    void setPool(WebPageSourcePool* pool);
    void setItem(std::optional<PlayableMedium> item);

    // The source under key (none: one of the view's own); the same source
    // again while the key stays.
    WebPageSource* bind(const std::optional<SharedVideoKey>& key, const std::optional<PlayableMedium>& item);
    void unbind();

    WebPageSource* source() const { return m_source; }
    const std::optional<SharedVideoKey>& sharedKey() const { return m_sharedKey; }
    // What the view draws now: a snapshot, a fallback image, or nothing.
    const QImage& picture() const { return m_picture; }
    bool showsFallback() const { return m_isFallback; }
    // Where picture() is drawn in the view (clipped to it).
    QRectF pictureRect() const;

    void setSnapshot(const QImage& image) override;
    void showFallback(const std::optional<QImage>& image) override;

protected:
    void classBegin() override;
    void componentComplete() override;

public:

Q_SIGNALS:
    void servicesChanged();
    void frameChanged();
    void keyChanged();
    void fillsChanged();
    void isPictureReadyChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    WebPageSourcePool* pool() const;
    std::optional<SharedVideoKey> wantedKey() const;
    std::optional<PlayableMedium> wantedItem() const;
    // Runs whenever the page, the key or the scaling may have changed.
    void refresh();
    void followLayout();
    void setPicture(const QImage& image, bool isFallback);
    void updatePictureReady();

    QPointer<RenderServices> m_services;
    QPointer<FrameContent> m_frame;
    WebPageSourcePool* m_pool = nullptr;
    WebPageSourcePool* m_boundPool = nullptr; // the one the shared source came from
    std::optional<PlayableMedium> m_item;
    QString m_outputID;
    QString m_contentID;
    bool m_fills = false;
    bool m_isComplete = true;

    QPointer<WebPageSource> m_source;
    std::unique_ptr<WebPageSource> m_own;
    std::optional<SharedVideoKey> m_sharedKey;

    QImage m_picture;
    bool m_isFallback = false;
    bool m_needsTexture = false;
    bool m_isPictureReady = true;
    bool m_hasShownPicture = false;
};

} // namespace vorlane

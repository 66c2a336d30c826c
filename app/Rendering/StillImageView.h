#pragma once

#include "Rendering/RenderServices.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQmlIntegration>

namespace vorlane {

// A still image file, fitted into the view (letterboxed on the black below)
// or filling it (cropped at the view's edges), centred. The image comes from
// the shared image cache, decoded off the main thread when it is not there
// yet; the view stays black until then, and stays black when the file cannot
// be read. The image is retained in the cache while the view shows it.
//
// Main thread only.
class StillImageView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vorlane::RenderServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool fills READ fills WRITE setFills NOTIFY fillsChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY hasImageChanged)
    Q_PROPERTY(bool hasFailed READ hasFailed NOTIFY hasFailedChanged)
public:
    explicit StillImageView(QQuickItem* parent = nullptr);
    ~StillImageView() override;

    RenderServices* services() const { return m_services; }
    void setServices(RenderServices* services);
    const QUrl& url() const { return m_url; }
    void setUrl(const QUrl& url);
    bool fills() const { return m_fills; }
    void setFills(bool fills);
    bool hasImage() const { return !m_image.isNull(); }
    bool hasFailed() const { return m_hasFailed; }

    // Where the image lies in the view (may reach past the view when filling)
    // and which part of the image is drawn.
    static QRectF fittedRect(QSizeF image, QSizeF view, bool fills);

Q_SIGNALS:
    void servicesChanged();
    void urlChanged();
    void fillsChanged();
    void hasImageChanged();
    void hasFailedChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void reload();
    void setImage(const QImage& image);
    void setFailed(bool failed);
    void hold(const QUrl& url);

    QPointer<RenderServices> m_services;
    QUrl m_url;
    QUrl m_held; // retained in the cache
    bool m_fills = false;
    bool m_hasFailed = false;
    QImage m_image;
    bool m_needsTexture = false;
    QMetaObject::Connection m_ready;
    QMetaObject::Connection m_failed;
};

} // namespace vorlane

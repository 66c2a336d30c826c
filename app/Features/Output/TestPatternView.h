#pragma once

#include "Features/Output/TestPatternInfo.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration>

#include <optional>

namespace vorlane {
class OutputPresentation;

// Paints the calibration test pattern of its presentation over its whole area
// (nothing while the presentation has no test pattern): the pattern is laid out
// for the view's size in device pixels and painted into an image of exactly
// that many pixels, which the scene graph shows one to one. The image is
// sampled linearly: exact while it lies on the window's pixels, and without
// broken lines when a corner pin warps it. It repaints when the size, the
// window's pixel ratio or the facts change, and only then.
//
// QML places it as TestPattern (TestPattern.qml), which names it "Testbild" for
// assistive technology. Takes no input. Main thread only.
class TestPatternView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vorlane::OutputPresentation* presentation READ presentation WRITE setPresentation NOTIFY presentationChanged)
    // The window's part of the pattern (unit coordinates of the view) when the
    // view holds a pattern laid out over a whole surface; the info line goes in
    // that part. Empty: the whole view.
    Q_PROPERTY(QRectF infoRegion READ infoRegion WRITE setInfoRegion NOTIFY infoRegionChanged)
public:
    explicit TestPatternView(QQuickItem* parent = nullptr);

    OutputPresentation* presentation() const { return m_presentation; }
    void setPresentation(OutputPresentation* presentation);
    const QRectF& infoRegion() const { return m_infoRegion; }
    void setInfoRegion(const QRectF& region);

    // The image shown last, for inspection: its size is the view's in device
    // pixels, rounded up.
    const QImage& image() const { return m_image; }

Q_SIGNALS:
    void presentationChanged();
    void infoRegionChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void takeInfo();
    void repaintLater();
    double pixelRatio() const;

    QPointer<OutputPresentation> m_presentation;
    QMetaObject::Connection m_infoChanges;
    std::optional<TestPatternInfo> m_info;
    QRectF m_infoRegion;
    QImage m_image;
    double m_imageRatio = 1.0; // device pixels per item unit of m_image
    bool m_needsPainting = true;
    bool m_needsTexture = true;
};

} // namespace vorlane

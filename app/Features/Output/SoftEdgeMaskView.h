#pragma once

#include "Model/SoftEdge.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQmlIntegration>

#include <optional>

namespace vorlane {
class OutputPresentation;

// Darkens the overlap bands of a projector blend over a segment window's
// picture, so that two overlapping projectors add up to an even brightness. It
// draws the soft-edge mask of its presentation (nothing while there is none):
// for every edge with an overlap share s above 0 a black ramp across s of the
// view's width (left, right) or height (top, bottom), opaque at the outer edge
// and clear at the inner end of the band, through the mask's ramp stops. Where
// two bands meet their darkening multiplies. Edges without overlap draw nothing.
//
// The ramps are vertex-coloured strips blended over the picture: the linear
// gradient between the stops costs no texture and no extra pass. Needs a
// scene graph with geometry nodes (the OpenGL one of the output windows).
//
// Placed by the output view's QML; takes no input. Main thread only.
class SoftEdgeMaskView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vorlane::OutputPresentation* presentation READ presentation WRITE setPresentation NOTIFY presentationChanged)
public:
    // The number of gradient stops per ramp.
    static constexpr int stopCount = 33;

    explicit SoftEdgeMaskView(QQuickItem* parent = nullptr);

    OutputPresentation* presentation() const { return m_presentation; }
    void setPresentation(OutputPresentation* presentation);

Q_SIGNALS:
    void presentationChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void takeMask();

    QPointer<OutputPresentation> m_presentation;
    QMetaObject::Connection m_maskChanges;
    std::optional<SoftEdgeMask> m_mask;
    bool m_needsGeometry = true;
};

} // namespace vorlane

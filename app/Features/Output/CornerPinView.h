#pragma once

#include "Model/CornerPin.h"

#include <QMatrix4x4>
#include <QPointer>
#include <QQuickItem>

namespace vorlane {
class CornerPinTransform;

// The root of a segment window: hosts the window's content and warps it by the
// corner pin of the window's device, so that a projector that is not square to
// its screen shows a rectangular picture. The pin maps the content's corners to
// the pin's corners, measured from the view's top-left corner; what lies outside
// the warped picture shows the view's black background. The view keeps its own
// frame and fills its parent item (the window's content item).
//
// A pin with a problem, the identity pin and a view without size leave the
// content unwarped. The transform is recomputed at once whenever the pin or the
// view's size changes; the correction is one transform of the content for the
// scene graph, not an extra rendering pass.
//
// Main thread only, like every Qt Quick item.
class CornerPinView final : public QQuickItem {
    Q_OBJECT
public:
    // The view takes content as its only child item for good, owns it and
    // keeps it at its own size.
    explicit CornerPinView(QQuickItem* content, QQuickItem* parent = nullptr);

    QQuickItem* content() const { return m_content; }

    const CornerPin& cornerPin() const { return m_cornerPin; }
    // True when the pin differs from the current one and was taken.
    bool setCornerPin(const CornerPin& pin);

    // The matrix applied to the content, in the content's pixels: identity while
    // the picture is unwarped.
    QMatrix4x4 contentTransform() const;

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    void followParent();
    void applyCornerPin();

    QPointer<QQuickItem> m_content;
    CornerPinTransform* m_transform = nullptr;
    CornerPin m_cornerPin = CornerPin::identity;
    QMetaObject::Connection m_parentWidth;
    QMetaObject::Connection m_parentHeight;
};

} // namespace vorlane

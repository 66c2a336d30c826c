/*
 * Keeps a content item at the size of its parent and warps it with one matrix derived from the
 * corner pin. A new parent or parent size arrives through followParent and geometryChange, a new
 * pin through setCornerPin, and both paths end in applyCornerPin. That method sizes the content
 * and sets the matrix together, because the matrix is computed for the current size in pixels. The
 * view itself paints the black rectangle behind the content.
 */
#include "Features/Output/CornerPinView.h"

#include "Model/Homography.h"

#include <QQuickWindow>
#include <QSGRectangleNode>

namespace vorlane {

// The content's transform. Qt Quick multiplies an item's transforms onto its
// placement in its parent, with the item's top-left corner as origin.
class CornerPinTransform final : public QQuickTransform {
public:
    using QQuickTransform::QQuickTransform;

    const QMatrix4x4& matrix() const { return m_matrix; }
    void setMatrix(const QMatrix4x4& matrix)
    {
        if (matrix != m_matrix) {
            m_matrix = matrix;
            update();
        }
    }

    // With the pin on the right of the product, a content point is warped first and placed in the
    // parent afterwards.
    void applyTo(QMatrix4x4* matrix) const override { *matrix *= m_matrix; }

private:
    QMatrix4x4 m_matrix;
};

CornerPinView::CornerPinView(QQuickItem* content, QQuickItem* parent)
    : QQuickItem(parent)
    , m_content(content)
{
    setFlag(ItemHasContents);
    // Must exist before followParent: filling the parent can change the size, and geometryChange
    // then reaches applyCornerPin, which uses the transform.
    m_transform = new CornerPinTransform(this);
    if (m_content) {
        m_content->setParent(this);
        m_content->setParentItem(this);
        m_content->setPosition(QPointF(0, 0));
        m_transform->appendToItem(m_content);
    }
    // The base constructor cannot dispatch to this class's itemChange, so the initial parent is
    // followed here.
    followParent();
    applyCornerPin();
}

bool CornerPinView::setCornerPin(const CornerPin& pin)
{
    if (pin == m_cornerPin) {
        return false;
    }
    m_cornerPin = pin;
    applyCornerPin();
    return true;
}

QMatrix4x4 CornerPinView::contentTransform() const
{
    return m_transform->matrix();
}

void CornerPinView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        applyCornerPin();
        update();
    }
}

void CornerPinView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemParentHasChanged) {
        followParent();
    }
}

void CornerPinView::followParent()
{
    // Dropped first, so that a former parent no longer resizes the view.
    disconnect(m_parentWidth);
    disconnect(m_parentHeight);
    QQuickItem* parent = parentItem();
    if (!parent) {
        return;
    }
    const auto fill = [this] {
        if (QQuickItem* parent = parentItem()) {
            setPosition(QPointF(0, 0));
            setSize(parent->size());
        }
    };
    m_parentWidth = connect(parent, &QQuickItem::widthChanged, this, fill);
    m_parentHeight = connect(parent, &QQuickItem::heightChanged, this, fill);
    fill();
}

void CornerPinView::applyCornerPin()
{
    if (m_content) {
        m_content->setSize(size());
    }
    const double w = width();
    const double h = height();
    // Stays identity unless pin, size and homography are all usable, which also clears an earlier
    // warp.
    QMatrix4x4 matrix;
    if (!m_cornerPin.isIdentity() && w > 0 && h > 0) {
        if (const std::optional<Homography> homography = m_cornerPin.homography()) {
            // The homography is row-major for column vectors, as QMatrix4x4's
            // constructor takes it; z passes through untouched.
            const auto& [a, b, c, d, e, f, g, hh, i] = homography->inPixels(w, h, false, Point{}).values;
            // Row and column three belong to z. A point's x becomes (a*x + b*y + c) / (g*x + hh*y
            // + i), the divisor being the resulting w.
            matrix = QMatrix4x4(float(a), float(b), 0, float(c),
                                float(d), float(e), 0, float(f),
                                0, 0, 1, 0,
                                float(g), float(hh), 0, float(i));
        }
    }
    m_transform->setMatrix(matrix);
}

QSGNode* CornerPinView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    auto* background = static_cast<QSGRectangleNode*>(oldNode);
    if (!background) {
        background = window()->createRectangleNode();
        background->setColor(Qt::black);
    }
    background->setRect(boundingRect());
    return background;
}

} // namespace vorlane

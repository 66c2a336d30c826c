/*
 * Turns the soft-edge mask of a presentation into scene graph geometry, one triangle strip for
 * each edge with overlap. A change of the mask or of the item's size sets m_needsGeometry and
 * calls update(); the next updatePaintNode() then rebuilds all strips, or keeps the existing nodes
 * if the flag is clear. Painting reads the copy in m_mask, not the presentation.
 */
#include "Features/Output/SoftEdgeMaskView.h"

#include "Features/Output/OutputPresentation.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// One ramp: its rectangle and the unit vector from the outer edge (stop
// location 0) inwards (location 1).
struct Ramp {
    QRectF rect;
    bool isHorizontal = true; // the ramp runs along x
    bool startsAtMinimum = true; // location 0 on the left or top side of rect
};

// Lays the bands along the sides of the item, in its own coordinates. For a 1920 by 1080 item with
// a right overlap of 0.1, the band starts at x = 1728, is 192 wide and has location 0 on its right
// side. Each band runs the full length of its side, so neighbouring bands cross in the corner.
std::vector<Ramp> ramps(const EdgeOverlap& overlap, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    std::vector<Ramp> result;
    for (const SegmentEdge edge : segmentEdges) {
        const double share = overlap[edge];
        // The negated comparison also drops NaN, which a plain share <= 0.0 would let through; the
        // second test drops infinity.
        if (!(share > 0.0) || !std::isfinite(share)) {
            continue;
        }
        switch (edge) {
        case SegmentEdge::left:
            result.push_back({QRectF(0, 0, share * w, h), true, true});
            break;
        case SegmentEdge::top:
            result.push_back({QRectF(0, 0, w, share * h), false, true});
            break;
        case SegmentEdge::right:
            result.push_back({QRectF(w - share * w, 0, share * w, h), true, false});
            break;
        case SegmentEdge::bottom:
            result.push_back({QRectF(0, h - share * h, w, share * h), false, false});
            break;
        }
    }
    return result;
}

// A strip of two vertices per stop across the ramp, each pair black with the
// opacity that leaves the stop's share of the picture. The colours are
// premultiplied, as the material expects; black stays black.
QSGGeometryNode* rampNode(const Ramp& ramp, const std::vector<RampStop>& stops)
{
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), int(stops.size()) * 2);
    geometry->setDrawingMode(QSGGeometry::DrawTriangleStrip);
    QSGGeometry::ColoredPoint2D* vertices = geometry->vertexDataAsColoredPoint2D();
    const QRectF& r = ramp.rect;
    for (size_t i = 0; i < stops.size(); ++i) {
        // Stop locations count from the outer edge, coordinates from the left or top. Right and
        // bottom bands are therefore mirrored: location 0.25 lands at 0.75 of the rectangle.
        const double t = ramp.startsAtMinimum ? stops[i].location : 1.0 - stops[i].location;
        // A stop that keeps 0.25 of the picture gets 0.75 * 255 = 191.25, rounded to alpha 191.
        // The clamp keeps values outside 0 to 1 from wrapping in the uchar.
        const auto alpha = uchar(std::lround(std::clamp(1.0 - stops[i].value, 0.0, 1.0) * 255.0));
        if (ramp.isHorizontal) {
            const auto x = float(r.x() + t * r.width());
            vertices[2 * i].set(x, float(r.top()), 0, 0, 0, alpha);
            vertices[2 * i + 1].set(x, float(r.bottom()), 0, 0, 0, alpha);
        } else {
            const auto y = float(r.y() + t * r.height());
            vertices[2 * i].set(float(r.left()), y, 0, 0, 0, alpha);
            vertices[2 * i + 1].set(float(r.right()), y, 0, 0, 0, alpha);
        }
    }
    auto* node = new QSGGeometryNode;
    node->setGeometry(geometry);
    // A geometry node does not own its geometry or material by default. With both flags set,
    // deleting the old root in updatePaintNode() frees them along with the strips.
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

} // namespace

SoftEdgeMaskView::SoftEdgeMaskView(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents);
}

void SoftEdgeMaskView::setPresentation(OutputPresentation* presentation)
{
    if (presentation == m_presentation) {
        return;
    }
    // Otherwise the former presentation would go on triggering takeMask().
    disconnect(m_maskChanges);
    m_presentation = presentation;
    if (m_presentation) {
        m_maskChanges = connect(m_presentation, &OutputPresentation::softEdgeMaskChanged, this, &SoftEdgeMaskView::takeMask);
    }
    // The signal reports only later changes, so the current mask is fetched here; without a
    // presentation this clears it.
    takeMask();
    Q_EMIT presentationChanged();
}

void SoftEdgeMaskView::takeMask()
{
    std::optional<SoftEdgeMask> mask = m_presentation ? m_presentation->softEdgeMask() : std::nullopt;
    if (mask != m_mask) {
        m_mask = std::move(mask);
        m_needsGeometry = true;
        update();
    }
}

void SoftEdgeMaskView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move needs no new strips, since their vertices are relative to the item.
    if (newGeometry.size() != oldGeometry.size()) {
        m_needsGeometry = true;
        update();
    }
}

QSGNode* SoftEdgeMaskView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (!m_needsGeometry) {
        return oldNode;
    }
    // Qt Quick calls this while the GUI thread is blocked, so the flag and the mask can be used
    // here without a lock.
    m_needsGeometry = false;
    delete oldNode;
    if (!m_mask || width() <= 0 || height() <= 0) {
        // The old node is already deleted, so null is returned to leave the item with nothing to
        // draw. The next change of mask or size sets the flag again.
        return nullptr;
    }
    const std::vector<Ramp> edges = ramps(m_mask->overlap, size());
    if (edges.empty()) {
        return nullptr;
    }
    const std::vector<RampStop> stops = m_mask->rampStops(stopCount);
    auto* root = new QSGNode;
    for (const Ramp& ramp : edges) {
        root->appendChildNode(rampNode(ramp, stops));
    }
    return root;
}

} // namespace vorlane

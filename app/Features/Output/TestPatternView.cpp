/*
 * Brings the pattern to the screen in three steps: a change calls repaintLater(), updatePolish()
 * paints the image, and updatePaintNode() puts it into the scene graph. m_needsPainting links the
 * first two steps, so several changes before one frame cost a single painting. m_needsTexture
 * tells the last step that the image is new.
 */
#include "Features/Output/TestPatternView.h"

#include "Features/Output/OutputPresentation.h"
#include "Features/Output/TestPatternPainter.h"
#include "Rendering/ImageNode.h"

#include <QQuickWindow>
#include <QSGImageNode>

namespace vorlane {

TestPatternView::TestPatternView(QQuickItem* parent)
    : QQuickItem(parent)
{
    // Without this flag Qt Quick does not call updatePaintNode() and the item stays invisible.
    setFlag(ItemHasContents);
}

void TestPatternView::setPresentation(OutputPresentation* presentation)
{
    if (presentation == m_presentation) {
        return;
    }
    // Otherwise the former presentation would go on triggering takeInfo(). On the first call the
    // connection is empty and nothing happens.
    disconnect(m_infoChanges);
    m_presentation = presentation;
    if (m_presentation) {
        m_infoChanges = connect(m_presentation, &OutputPresentation::testPatternChanged, this, &TestPatternView::takeInfo);
    }
    takeInfo();
    Q_EMIT presentationChanged();
}

void TestPatternView::setInfoRegion(const QRectF& region)
{
    if (region == m_infoRegion) {
        return;
    }
    m_infoRegion = region;
    Q_EMIT infoRegionChanged();
    repaintLater();
}

void TestPatternView::takeInfo()
{
    std::optional<TestPatternInfo> info = m_presentation ? m_presentation->testPattern() : std::nullopt;
    // Compared by value, so a signal that brings equal facts costs no painting.
    if (info != m_info) {
        m_info = std::move(info);
        repaintLater();
    }
}

void TestPatternView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        repaintLater();
    }
}

void TestPatternView::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemDevicePixelRatioHasChanged || change == ItemSceneChange) {
        repaintLater();
    }
}

double TestPatternView::pixelRatio() const
{
    return window() ? window()->effectiveDevicePixelRatio() : 1.0;
}

// Painting happens on the main thread before the frame is synchronised, so
// the render thread only uploads the finished image.
void TestPatternView::repaintLater()
{
    m_needsPainting = true;
    polish();
    update();
}

void TestPatternView::updatePolish()
{
    if (!m_needsPainting) {
        return;
    }
    m_needsPainting = false;
    const double ratio = pixelRatio();
    // Kept with the image, because the window's ratio may change before the next painting and the
    // node's size must match the pixels at hand.
    m_imageRatio = ratio;
    std::optional<Rect> infoArea;
    if (!m_infoRegion.isEmpty()) {
        const double w = width() * ratio;
        const double h = height() * ratio;
        // A region with x 0.5 and width 0.5 in a view 1920 device pixels wide starts at 960 and is
        // 960 wide.
        infoArea = Rect{m_infoRegion.x() * w, m_infoRegion.y() * h, m_infoRegion.width() * w, m_infoRegion.height() * h};
    }
    m_image = m_info ? TestPatternPainter::image(Size{width() * ratio, height() * ratio}, *m_info, infoArea) : QImage();
    m_needsTexture = true;
    update();
}

QSGNode* TestPatternView::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*)
{
    if (m_image.isNull()) {
        // The override owns the old node at this point, so it must delete it before returning
        // none.
        delete oldNode;
        return nullptr;
    }
    QSGImageNode* node = imageNode(*this, oldNode, m_image, m_needsTexture);
    // An image 1367 pixels wide at a ratio of 2 covers 683.5 units, one image pixel per device
    // pixel.
    node->setRect(QRectF(0, 0, m_image.width() / m_imageRatio, m_image.height() / m_imageRatio));
    return node;
}

} // namespace vorlane

/*
 * Builds an item's image node on the first call and on later calls swaps in a new texture on
 * demand.
 */
#include "Rendering/ImageNode.h"

#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGImageNode>

namespace vorlane {

QSGImageNode* imageNode(QQuickItem& item, QSGNode* oldNode, const QImage& image, bool& needsTexture)
{
    // The cast is unchecked: oldNode must be null or a node made here.
    auto* node = static_cast<QSGImageNode*>(oldNode);
    if (!node) {
        node = item.window()->createImageNode();
        node->setFiltering(QSGTexture::Linear);
        node->setOwnsTexture(true);
        needsTexture = true;
    }
    if (needsTexture) {
        node->setTexture(item.window()->createTextureFromImage(image));
        needsTexture = false;
    }
    return node;
}

} // namespace vorlane

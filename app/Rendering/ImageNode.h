#pragma once

class QImage;
class QQuickItem;
class QSGImageNode;
class QSGNode;

namespace vorlane {

// The scene-graph node that shows image in item: the old node when there is
// one, else a new one with linear filtering. The texture is uploaded again only
// while needsTexture is set (a new node always needs one), which this clears.
QSGImageNode* imageNode(QQuickItem& item, QSGNode* oldNode, const QImage& image, bool& needsTexture);

} // namespace vorlane

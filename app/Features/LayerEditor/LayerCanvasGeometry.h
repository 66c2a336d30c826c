#pragma once

#include "Model/RelativePoint.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

#include <optional>
#include <vector>

namespace vorlane {

// Where a layer is drawn on the canvas, in canvas points.
struct LayerFrame {
    QUuid id;
    QRectF drawn;
};

namespace LayerCanvasGeometry {

// Around every drawn layer, so that a thin line of text is still easy to grab.
inline constexpr double hitPadding = 4.0;
// A shorter movement on a layer is a click.
inline constexpr double dragMinimum = 10.0;

// The 16:9 picture fitted into the space and centred in it.
QRectF fittedPicture(QSizeF space);
// The layer that takes a click at the point: the last of the frames (drawn on
// top) whose padded rectangle holds it, transparent parts included.
std::optional<QUuid> layerAt(const std::vector<LayerFrame>& frames, QPointF point);
// A dragged layer's centre: where it started plus the movement as a share of
// the canvas, each coordinate held to 0…1. A canvas without size moves nothing.
RelativePoint draggedPosition(RelativePoint start, QPointF translation, QSizeF canvas);

} // namespace LayerCanvasGeometry
} // namespace vorlane

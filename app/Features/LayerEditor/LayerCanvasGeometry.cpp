/*
 * Plain arithmetic for the canvas, computed from the arguments alone: where the picture sits,
 * which layer a point hits and where a drag leads.
 */
#include "Features/LayerEditor/LayerCanvasGeometry.h"

#include <algorithm>

namespace vorlane::LayerCanvasGeometry {

QRectF fittedPicture(QSizeF space)
{
    // The tighter side decides: a space of 1000 by 450 gives min(1000, 800), so 800 by 450
    // starting at x 100.
    const double width = std::min(space.width(), space.height() * 16.0 / 9.0);
    const double height = width * 9.0 / 16.0;
    return {(space.width() - width) / 2.0, (space.height() - height) / 2.0, width, height};
}

std::optional<QUuid> layerAt(const std::vector<LayerFrame>& frames, QPointF point)
{
    for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame) {
        const QRectF padded = frame->drawn.adjusted(-hitPadding, -hitPadding, hitPadding, hitPadding);
        if (padded.contains(point)) {
            return frame->id;
        }
    }
    return std::nullopt;
}

RelativePoint draggedPosition(RelativePoint start, QPointF translation, QSizeF canvas)
{
    if (canvas.width() <= 0 || canvas.height() <= 0) {
        return start;
    }
    // On a canvas 640 wide, 96 points to the right move 0.5 to 0.65.
    const double x = start.x + translation.x() / canvas.width();
    const double y = start.y + translation.y() / canvas.height();
    return RelativePoint{std::clamp(x, 0.0, 1.0), std::clamp(y, 0.0, 1.0)};
}

} // namespace vorlane::LayerCanvasGeometry

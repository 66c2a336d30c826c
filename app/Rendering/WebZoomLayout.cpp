#include "Rendering/WebView.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

// Also built into the web engine's module, which links nothing of the program.
WebZoomLayout webZoomLayout(QSizeF viewSize, double zoom)
{
    WebZoomLayout layout;
    if (!(zoom > 0) || !std::isfinite(zoom)) {
        zoom = 1.0;
    }
    layout.engineZoom = std::clamp(zoom, WebZoomLayout::minimumZoom, WebZoomLayout::maximumZoom);
    layout.scale = zoom / layout.engineZoom;
    layout.itemSize = QSizeF(viewSize.width() / layout.scale, viewSize.height() / layout.scale);
    return layout;
}

} // namespace vorlane

/*
 * Maps each template to its label, its grid and its cells. The dimensions are set in grid() alone,
 * and regions() derives the rectangles from them. The order of the cells matters, because
 * OutputSurface assigns and recognises segments by their index in it.
 */
#include "Model/SurfaceTemplate.h"

#include "Foundation/Tr.h"

namespace vorlane {

QString title(SurfaceTemplate surfaceTemplate)
{
    switch (surfaceTemplate) {
    case SurfaceTemplate::twoByOne:
        return QStringLiteral("2 × 1");
    case SurfaceTemplate::threeByOne:
        return QStringLiteral("3 × 1");
    case SurfaceTemplate::twoByTwo:
        return QStringLiteral("2 × 2");
    case SurfaceTemplate::free:
        return vtr("Frei");
    }
    return {};
}

std::optional<SurfaceGrid> grid(SurfaceTemplate surfaceTemplate)
{
    switch (surfaceTemplate) {
    case SurfaceTemplate::twoByOne:
        return SurfaceGrid{2, 1};
    case SurfaceTemplate::threeByOne:
        return SurfaceGrid{3, 1};
    case SurfaceTemplate::twoByTwo:
        return SurfaceGrid{2, 2};
    case SurfaceTemplate::free:
        return std::nullopt;
    }
    return std::nullopt;
}

std::vector<Rect> regions(SurfaceTemplate surfaceTemplate)
{
    const std::optional<SurfaceGrid> cells = grid(surfaceTemplate);
    if (!cells) {
        return {};
    }
    // The 1.0 forces a floating-point division; 1 / 3 in integers would be 0.
    const double width = 1.0 / cells->columns;
    const double height = 1.0 / cells->rows;
    std::vector<Rect> result;
    for (int row = 0; row < cells->rows; ++row) {
        for (int column = 0; column < cells->columns; ++column) {
            // Multiplying by the index keeps rounding errors from adding up along a row. twoByTwo
            // starts its cells at (0, 0), (0.5, 0), (0, 0.5) and (0.5, 0.5).
            result.push_back(Rect{column * width, row * height, width, height});
        }
    }
    return result;
}

SurfaceTemplate surfaceTemplateProposal(qint64 deviceCount)
{
    if (deviceCount == 3) {
        return SurfaceTemplate::threeByOne;
    }
    return deviceCount >= 4 ? SurfaceTemplate::twoByTwo : SurfaceTemplate::twoByOne;
}

} // namespace vorlane

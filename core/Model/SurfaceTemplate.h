#pragma once

#include "Foundation/RawEnum.h"
#include "Model/Geometry.h"

#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace vorlane {

// The grid layouts the surface editor offers for walls and blends. Not stored:
// a surface keeps only its segments' regions, and the editor recognises the
// template back from them (OutputSurface::surfaceTemplate).
enum class SurfaceTemplate { twoByOne, threeByOne, twoByTwo, free };

inline constexpr RawName<SurfaceTemplate> surfaceTemplateNames[] = {
    {SurfaceTemplate::twoByOne, "twoByOne"},
    {SurfaceTemplate::threeByOne, "threeByOne"},
    {SurfaceTemplate::twoByTwo, "twoByTwo"},
    {SurfaceTemplate::free, "free"},
};
constexpr std::span<const RawName<SurfaceTemplate>> rawNames(SurfaceTemplate)
{
    return surfaceTemplateNames;
}

struct SurfaceGrid {
    int columns = 1;
    int rows = 1;
    friend bool operator==(const SurfaceGrid&, const SurfaceGrid&) = default;
};

// "2 × 1", "3 × 1", "2 × 2" (fixed, with the multiplication sign) and "Frei".
QString title(SurfaceTemplate surfaceTemplate);
// None for free.
std::optional<SurfaceGrid> grid(SurfaceTemplate surfaceTemplate);
// The grid's cells in unit coordinates, row by row from the top, each row left
// to right; empty for free.
std::vector<Rect> regions(SurfaceTemplate surfaceTemplate);
// The template proposed for that many external screens: three side by side for
// 3, a 2 × 2 wall from 4 on, otherwise two side by side (also for 0 or fewer).
SurfaceTemplate surfaceTemplateProposal(qint64 deviceCount);

} // namespace vorlane

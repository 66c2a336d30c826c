#include "Model/CueTrim.h"

#include "Foundation/Clamped.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {

std::optional<double> CueTrim::end() const
{
    if (outPoint) {
        return outPoint;
    }
    return mediaLength;
}

std::optional<double> CueTrim::duration() const
{
    const auto last = end();
    if (!last) {
        return std::nullopt;
    }
    return std::max(0.0, *last - inPoint);
}

void CueTrim::setIn(double seconds)
{
    double upper = std::numeric_limits<double>::max();
    // An end that is not a number gives no bound, as if it were absent.
    if (const auto last = end(); last && !std::isnan(*last)) {
        upper = std::max(0.0, *last - minimumLength);
    }
    inPoint = clampedTo(seconds, 0.0, upper);
}

void CueTrim::setOut(double seconds)
{
    if (mediaLength && seconds >= *mediaLength) {
        outPoint.reset();
        return;
    }
    const double lowest = inPoint + minimumLength;
    outPoint = std::isnan(seconds) ? lowest : std::max(seconds, lowest);
}

void CueTrim::setDuration(double seconds)
{
    setOut(inPoint + (std::isnan(seconds) ? 0.0 : std::max(seconds, 0.0)));
}

void CueTrim::reset()
{
    inPoint = 0.0;
    outPoint.reset();
}

} // namespace vorlane

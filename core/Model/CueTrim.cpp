/*
 * Keeps the in and out points of a cue consistent while they are edited. The setters measure
 * against end() or the medium's length, and setDuration is turned into an out point so that setOut
 * alone holds its rules.
 */
#include "Model/CueTrim.h"

#include "Foundation/Clamped.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vorlane {

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

} // namespace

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
        // An end at 10 s caps the in point at 9.9; an end below minimumLength would give a
        // negative cap, so it is held at 0.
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
    outPoint = clampedTo(seconds, inPoint + minimumLength, unbounded);
}

void CueTrim::setDuration(double seconds)
{
    // With the in point at 4, a duration of 3 asks for 7, and a negative one ends up at 4.1.
    setOut(inPoint + clampedTo(seconds, 0.0, unbounded));
}

void CueTrim::reset()
{
    inPoint = 0.0;
    outPoint.reset();
}

} // namespace vorlane

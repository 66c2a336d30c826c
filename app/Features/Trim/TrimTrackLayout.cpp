/*
 * Turns the track's values into pixel places and answers which part lies at a point. The
 * constructor puts each time through one TrimScale, which holds every stored x to the track, and
 * the shapes and partAt() build on those places.
 */
#include "Features/Trim/TrimTrackLayout.h"

#include <algorithm>

namespace vorlane {

TrimTrackLayout::TrimTrackLayout(const TrimTrackValues& values, double width, double height)
    : scale{values.length, width}, height(height)
{
    const CueTrim& trim = values.trim;
    end = trim.outPoint.value_or(trim.mediaLength.value_or(values.length));
    xIn = scale.x(trim.inPoint);
    xEnd = scale.x(end);
    // For 60 s on 600 pixels, an in point at 10 s with a 5 s fade gives xIn = 100 and xFadeIn =
    // 150.
    xFadeIn = scale.x(trim.inPoint + values.fades.in);
    xFadeOut = scale.x(end - values.fades.out);
    xHead = scale.x(values.head);
}

QRectF TrimTrackLayout::dimmedBefore() const
{
    return QRectF(0.0, 0.0, xIn, height);
}

QRectF TrimTrackLayout::dimmedAfter() const
{
    return QRectF(xEnd, 0.0, std::max(0.0, scale.width - xEnd), height);
}

QPolygonF TrimTrackLayout::fadeInTriangle() const
{
    return QPolygonF({QPointF(xIn, 0.0), QPointF(xIn, height), QPointF(xFadeIn, 0.0)});
}

QPolygonF TrimTrackLayout::fadeOutTriangle() const
{
    return QPolygonF({QPointF(xEnd, 0.0), QPointF(xEnd, height), QPointF(xFadeOut, 0.0)});
}

QRectF TrimTrackLayout::rangeFrame() const
{
    // An empty range, or an end before the in point, still gets a frame 1 pixel wide at xIn.
    return QRectF(xIn, 0.0, std::max(1.0, xEnd - xIn), height);
}

QRectF TrimTrackLayout::playhead() const
{
    return QRectF(xHead - headWidth / 2.0, 0.0, headWidth, height);
}

QRectF TrimTrackLayout::handle(double x) const
{
    return QRectF(x - handleWidth / 2.0, 0.0, handleWidth, height);
}

QRectF TrimTrackLayout::handleGrab(double x) const
{
    return QRectF(x - grabWidth / 2.0, 0.0, grabWidth, height);
}

QRectF TrimTrackLayout::knobGrab(double x) const
{
    return QRectF(x - grabWidth / 2.0, -grabWidth / 2.0, grabWidth, grabWidth);
}

TrimTrackPart TrimTrackLayout::partAt(double x, double y) const
{
    // QRectF::contains leaves out the right and bottom edges only loosely;
    // compare by hand so that a grab area is exactly its width.
    const auto inside = [x, y](const QRectF& area) {
        return x >= area.left() && x < area.right() && y >= area.top() && y < area.bottom();
    };
    if (inside(handleGrab(xEnd))) {
        return TrimTrackPart::outHandle;
    }
    if (inside(handleGrab(xIn))) {
        return TrimTrackPart::inHandle;
    }
    // Handle areas start at y = 0 but knob areas 14 pixels higher, so a knob lying on a handle can
    // still be grabbed above the top edge.
    if (inside(knobGrab(xFadeOut))) {
        return TrimTrackPart::fadeOutKnob;
    }
    if (inside(knobGrab(xFadeIn))) {
        return TrimTrackPart::fadeInKnob;
    }
    return TrimTrackPart::background;
}

} // namespace vorlane

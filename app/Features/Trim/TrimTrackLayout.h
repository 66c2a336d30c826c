#pragma once

#include "Features/Trim/TrimScale.h"
#include "Model/AudioLevel.h"
#include "Model/CueTrim.h"

#include <QPolygonF>
#include <QRectF>

#include <optional>

namespace vorlane {

// What the trim track shows, as plain numbers in seconds.
struct TrimTrackValues {
    double length = 0.0; // the medium's full length: the track's width stands for 0 … length
    CueTrim trim;
    AudioLevel::Fades fades; // the fades as they play, drawn as triangles
    double head = 0.0;       // the play head

    friend bool operator==(const TrimTrackValues&, const TrimTrackValues&) = default;
};

// The parts of the trim track that can be pressed, topmost first.
enum class TrimTrackPart { outHandle, inHandle, fadeOutKnob, fadeInKnob, background };

// Where every part of the trim track sits on a track of `width` × `height`
// pixels, measured from the track's top-left corner (y grows downward). Knobs
// sit centred on the top edge and handles centred on their point, so both
// reach past the track by half their size.
struct TrimTrackLayout {
    static constexpr double handleWidth = 8.0;
    static constexpr double grabWidth = 28.0; // the pressable width of a handle or knob
    static constexpr double knobSize = 10.0;  // the drawn triangle
    static constexpr double headWidth = 2.0;
    static constexpr double frameLine = 2.0;

    TrimTrackLayout(const TrimTrackValues& values, double width, double height);

    TrimScale scale;
    double height = 0.0;
    double end = 0.0; // the out point, else the trim's media length, else the track's length
    double xIn = 0.0;
    double xEnd = 0.0;
    double xFadeIn = 0.0;
    double xFadeOut = 0.0;
    double xHead = 0.0;

    QRectF dimmedBefore() const; // 0 … xIn
    QRectF dimmedAfter() const;  // xEnd … width
    QPolygonF fadeInTriangle() const;
    QPolygonF fadeOutTriangle() const;
    QRectF rangeFrame() const; // at least 1 pixel wide
    QRectF playhead() const;   // 2 pixels centred on the head
    QRectF handle(double x) const; // the drawn bar
    QRectF handleGrab(double x) const;
    QRectF knobGrab(double x) const; // centred on the top edge
    // The topmost part at a place; handles and knobs before the background.
    TrimTrackPart partAt(double x, double y) const;
};

} // namespace vorlane

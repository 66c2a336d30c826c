#pragma once

#include "Features/Trim/TrimScale.h"
#include "Playback/TimelineLayout.h"

#include <QColor>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

class QPainter;

namespace vorlane {

// One item of a timeline row, drawn with a painter: a cue's bar (its wait, its
// running time with the cue's label, the time its picture stays) or a loop
// group's band. Items are 18 pixels high and begin at the x of their start;
// every width comes from the chart's scale.
namespace TimelineItemView {

inline constexpr double height = 18.0;

// The widths of a bar's three segments, left to right.
struct BarShape {
    double x = 0.0; // where the bar begins in the chart
    double wait = 0.0; // dashed, before the cue came up
    double duration = 0.0; // filled, with the label
    double hold = 0.0; // the picture staying after the cue ended
    bool isOpen = false; // it ends beyond the dry run
    bool showsArrow = false; // open, or the cue holds at its end

    double width() const { return wait + duration + hold; }
    friend bool operator==(const BarShape&, const BarShape&) = default;
};

// A bar whose cue never came up is only its wait, up to its end (the end of
// the timeline when it has none), and never open.
BarShape barShape(const TimelineBar& bar, const TrimScale& scale);

struct LoopShape {
    double x = 0.0;
    double width = 0.0; // to the loop's end, or the end of the timeline
    bool showsArrow = false; // no end, or its last cue holds

    friend bool operator==(const LoopShape&, const LoopShape&) = default;
};
LoopShape loopShape(const TimelineLoop& loop, const TrimScale& scale);

// The item's clickable frame in the chart's time area, relative to the top of
// its row (22 pixels high: the item leaves 2 above and below).
double itemX(const TimelineItem& item, const TrimScale& scale);
double itemWidth(const TimelineItem& item, const TrimScale& scale);

// "Loop", "3 Durchläufe", and " · Zufall" behind either when shuffled.
QString loopTitle(const TimelineLoop& loop);
// "<label>: 0:05.00 – 0:08.00" ("…" for an open end) for a bar;
// "<loop title> ab 0:05.00" for a band.
QString helpText(const TimelineItem& item, const QString& cueLabel);

// The id a click selects: the bar's cue or the band's group.
QUuid selectionID(const TimelineItem& item);

struct Style {
    QColor color; // the lane's colour
    bool isSelected = false;
    bool isHighlighted = false; // a bar of the cue a dragged bar would start with
};

// Paints the item with its top left at `origin` (in painter coordinates).
// Only the part between `visibleLeft` and `visibleRight` (same coordinates)
// is drawn: a chart of hours is millions of pixels wide, and a rectangle that
// far out is beyond what a raster painter can hold.
void paint(QPainter& painter, const TimelineItem& item, const TrimScale& scale, const Style& style,
    const QString& cueLabel, QPointF origin, double visibleLeft, double visibleRight);

} // namespace TimelineItemView
} // namespace vorlane

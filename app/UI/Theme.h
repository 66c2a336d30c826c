#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

#include <array>

class QApplication;

namespace vorlane {

// The look of the application: the twelve named colours, the colours derived
// from them, one font table and the dark palette. Every value is made once, on
// first use, and lives for the process. Main thread only.
namespace Theme {

// The named colours.
const QColor& critical();      // failures, black, missing files
const QColor& highlight();     // playhead, editing canvases, links
const QColor& live();          // what is on air
const QColor& subtle();        // quiet backgrounds and tracks
const QColor& surfaceDark();   // the dark window surfaces
const QColor& textOnDark();    // text and lines on dark surfaces
const QColor& textSecondary(); // secondary texts and counts
const QColor& warning();

// Derived values.
const QColor& groupBracket();
const QColor& playhead();
const QColor& audioLane();
const std::array<QColor, 4>& outputColors(); // "Output1" … "Output4"
// The colour of the output with this index, counted from 0: the four colours
// repeat, and a negative index takes the first.
const QColor& outputColor(int index);
const QColor& testPatternMinorGrid();
const QColor& testPatternMajorGrid();
// Yellow, cyan, green, magenta, red, blue.
const std::array<QColor, 6>& testPatternBars();

// The text styles of the interface. Sizes are device-independent pixels, the
// unit of every layout measure.
enum class TextStyle { LargeTitle, Title, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote, Caption };
QFont font(TextStyle style);
// The interface font at a pixel size that may be fractional.
QFont font(double pixelSize, QFont::Weight weight);
// The same style in the fixed-pitch font.
QFont monospacedFont(TextStyle style);

// The dark palette of every window: window surfaces in SurfaceDark, text in
// TextOnDark, selections and links in Highlight.
const QPalette& darkPalette();

// Gives the application the Fusion style, the dark palette and, unless the
// desktop names one, the dark Breeze icon theme.
void applyTo(QApplication& application);

} // namespace Theme
} // namespace vorlane

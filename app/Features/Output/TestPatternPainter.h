#pragma once

#include "Features/Output/TestPatternInfo.h"
#include "Model/TestPatternLayout.h"

#include <QFont>
#include <QImage>

#include <optional>

class QColor;
class QPainter;
class QString;

namespace vorlane {

// One pass of painting the calibration test pattern: the geometry of the
// layout in the theme's colours, with the info line and the segment outlines of
// the facts, in the order in which later elements cover earlier ones. The
// painter's unit is one device pixel, y down, so the 1-pixel grid, cross and
// fine lines fall on whole pixels. Paints over whatever is there; the pattern's
// background is black.
class TestPatternPainter {
public:
    // infoArea: where the info line goes, in pixels of the pattern; none: the
    // whole pattern. A window that shows one part of a pattern laid out over a
    // whole surface names its own part, so that every window carries its own
    // line and none is cut at a seam.
    TestPatternPainter(QPainter& painter, Size pixelSize, const TestPatternInfo& info,
        std::optional<Rect> infoArea = std::nullopt);

    void paint() const;

    // The pattern on black in a new opaque image of pixelSize, rounded up to
    // whole pixels; a null image for a size without area.
    static QImage image(Size pixelSize, const TestPatternInfo& info, std::optional<Rect> infoArea = std::nullopt);

private:
    void paintGrid(const TestPatternLayout::GridLines& lines, const QColor& colour) const;
    void paintAspectFrames() const;
    void paintCentre() const;
    void paintCorners() const;
    void paintFineLines() const;
    void paintFontSamples() const;
    void paintSegments() const;
    void paintSiemensStar(Point center, double radius) const;
    // Text whose line box is centred on the point.
    void paintText(const QString& text, Point center, const QFont& font, const QColor& colour) const;
    // The system font at a size in device pixels.
    QFont font(double pixelSize, QFont::Weight weight) const;

    QPainter& m_painter;
    TestPatternLayout m_layout;
    const TestPatternInfo& m_info;
    std::optional<Rect> m_infoArea;
};

} // namespace vorlane

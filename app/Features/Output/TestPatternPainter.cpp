/*
 * Draws the pattern with a QPainter, from the grids at the back to the segment outlines in front.
 * image() makes a black image and runs paint() on it once; paint() can also be run directly on a
 * painter that a caller supplies. The geometry comes from the layout, and the parts share nothing
 * but the painter's state. As paintText() and paintSiemensStar() leave their own pen or brush
 * behind, a part sets what it needs before it draws, and a loop that calls them sets it again in
 * each round.
 */
#include "Features/Output/TestPatternPainter.h"

#include "Foundation/Tr.h"
#include "UI/AppIconImage.h"
#include "UI/Theme.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vorlane {

namespace {

QRectF toQt(const Rect& rect)
{
    return QRectF(rect.x, rect.y, rect.width, rect.height);
}

QPointF toQt(Point point)
{
    return QPointF(point.x, point.y);
}

// Strokes end flat and join in a point, so marks end where their geometry says.
QPen pen(const QColor& colour, double width)
{
    return QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// A 1-pixel line on the centre of the pixel column or row.
double onPixel(double value)
{
    // With antialiasing on, a 1-pixel line centred on a pixel's edge would spread over two columns
    // at half strength. Both 100.0 and 100.7 become 100.5 here, so the stroke covers column 100
    // alone.
    return std::floor(value) + 0.5;
}

} // namespace

// Keeps references to painter and info, so both must outlive this object; the size and the info
// area are copied.
TestPatternPainter::TestPatternPainter(
    QPainter& painter, Size pixelSize, const TestPatternInfo& info, std::optional<Rect> infoArea)
    : m_painter(painter)
    , m_layout{pixelSize}
    , m_info(info)
    , m_infoArea(infoArea)
{
}

QImage TestPatternPainter::image(Size pixelSize, const TestPatternInfo& info, std::optional<Rect> infoArea)
{
    // The comparisons are negated so that NaN fails them too; infinity passes them and is caught
    // by isfinite. A side below one pixel, such as 0.5, also gives the null image.
    if (!(pixelSize.width >= 1.0) || !(pixelSize.height >= 1.0) || !std::isfinite(pixelSize.width)
        || !std::isfinite(pixelSize.height)) {
        return QImage();
    }
    // A width of 1366.4 gives 1367 columns while the layout still works with 1366.4. The fill
    // gives the part of the last column beyond the pattern a defined colour, since a new QImage
    // starts with undefined pixels.
    QImage image(int(std::ceil(pixelSize.width)), int(std::ceil(pixelSize.height)), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    TestPatternPainter(painter, pixelSize, info, infoArea).paint();
    return image;
}

void TestPatternPainter::paint() const
{
    const Size size = m_layout.size;
    // The matching restore at the end undoes the hints, pens, brushes and fonts set in between, so
    // a caller's painter comes back as it was.
    m_painter.save();
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    paintGrid(m_layout.minorGrid(), Theme::testPatternMinorGrid());
    paintGrid(m_layout.majorGrid(), Theme::testPatternMajorGrid());
    paintAspectFrames();

    m_painter.setPen(pen(Theme::textOnDark(), 1));
    m_painter.setBrush(Qt::NoBrush);
    // At 1920 × 1080 the edges run along 0.5 and 1919.5 across, and 0.5 and 1079.5 down. The
    // stroke thus fills the outermost pixels, and a display that cuts off even one row or column
    // loses that side of the border.
    m_painter.drawRect(QRectF(0.5, 0.5, size.width - 1, size.height - 1));

    paintCentre();
    paintCorners();
    paintFineLines();
    paintFontSamples();

    // An area under one pixel in either direction counts as none. Otherwise a second layout of the
    // area's size gives the place and font size as if the area were a pattern of its own, and the
    // area's origin is added afterwards. The line names the area's size: a half of a 3840 × 1080
    // pattern reads 1920 × 1080.
    if (m_infoArea && m_infoArea->width >= 1.0 && m_infoArea->height >= 1.0) {
        const TestPatternLayout part{Size{m_infoArea->width, m_infoArea->height}};
        const QString line = m_info.line(std::llround(m_infoArea->width), std::llround(m_infoArea->height));
        const Point center = part.infoLineCenter();
        paintText(line, Point{m_infoArea->x + center.x, m_infoArea->y + center.y},
            font(part.fontSizes()[3], QFont::Medium), Theme::textOnDark());
    } else {
        const std::array<double, 6> sizes = m_layout.fontSizes();
        const QString line = m_info.line(std::llround(size.width), std::llround(size.height));
        paintText(line, m_layout.infoLineCenter(), font(sizes[3], QFont::Medium), Theme::textOnDark());
    }

    paintSegments();
    m_painter.restore();
}

void TestPatternPainter::paintGrid(const TestPatternLayout::GridLines& lines, const QColor& colour) const
{
    const Size size = m_layout.size;
    m_painter.setPen(pen(colour, 1));
    for (const double x : lines.x) {
        m_painter.drawLine(QLineF(onPixel(x), 0, onPixel(x), size.height));
    }
    for (const double y : lines.y) {
        m_painter.drawLine(QLineF(0, onPixel(y), size.width, onPixel(y)));
    }
}

void TestPatternPainter::paintAspectFrames() const
{
    const double inset = m_layout.cornerInset();
    const double labelSize = m_layout.fontSizes()[2];
    const QFont labelFont = font(labelSize, QFont::Normal);
    for (size_t i = 0; i < TestPatternLayout::aspectRatios.size(); ++i) {
        const auto& [name, ratio] = TestPatternLayout::aspectRatios[i];
        const QColor& colour = Theme::outputColor(int(i) + 1);
        // Half a pixel inwards on each side keeps the stroke inside the frame: a left edge at 240
        // is drawn from 240 to 241.
        const QRectF frame = toQt(m_layout.aspectFrame(ratio)).adjusted(0.5, 0.5, -0.5, -0.5);
        m_painter.setPen(pen(colour, 1));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawRect(frame);
        // Staggered below the top edge near the right side of each frame.
        const Point label{frame.right() - 3 * inset - double(i) * inset, frame.top() + labelSize};
        // With an inset of 40 the labels stand 120, 160, 200 and so on from the right edge of
        // their own frame, which keeps them apart where frames share a top and right edge.
        paintText(QString::fromLatin1(name), label, labelFont, colour);
    }
}

void TestPatternPainter::paintCentre() const
{
    const Point c = m_layout.center();
    const double r = m_layout.circleRadius();

    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(Theme::surfaceDark());
    m_painter.drawEllipse(toQt(c), r, r);
    // The ring is 2.5 pixels wide at a radius of 500; from 400 downwards the minimum of 2 holds,
    // so that it stays visible on a small pattern.
    m_painter.setPen(pen(Theme::textOnDark(), std::max(r / 200, 2.0)));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawEllipse(toQt(c), r, r);

    const QRectF logo = toQt(m_layout.logoRect());
    m_painter.drawImage(logo, AppIconImage::image(int(std::ceil(logo.width()))));

    paintSiemensStar(c, m_layout.centerSiemensRadius());

    // Drawn after the star and the logo, so that the cross runs unbroken through the centre. It
    // ends at the circle.
    m_painter.setPen(pen(Theme::highlight(), 1));
    m_painter.drawLine(QLineF(onPixel(c.x), c.y - r, onPixel(c.x), c.y + r));
    m_painter.drawLine(QLineF(c.x - r, onPixel(c.y), c.x + r, onPixel(c.y)));

    m_painter.setPen(Qt::NoPen);
    const std::array<QColor, 6>& bars = Theme::testPatternBars();
    const std::vector<Rect> barRects = TestPatternLayout::split(m_layout.colorBarsRect(), int(bars.size()));
    for (size_t k = 0; k < barRects.size(); ++k) {
        m_painter.fillRect(toQt(barRects[k]), bars[k]);
    }

    const std::vector<Rect> fields = m_layout.grayFields();
    for (size_t k = 0; k < fields.size(); ++k) {
        // The level is looked up by the field's index, so the layout must not give more fields
        // than there are levels.
        const double level = TestPatternLayout::grayLevels[k];
        m_painter.fillRect(toQt(fields[k]), QColor::fromRgbF(float(level), float(level), float(level)));
    }
    if (!fields.empty()) {
        // A field 100 wide gets an inset of 30 on each side, which leaves a patch 40 wide. The
        // same inset is used vertically, so the patch has a height only if the field is taller
        // than 0.6 of its width. The check above is needed because front() and back() are
        // undefined on an empty vector.
        const double d = 0.3 * fields.front().width;
        const auto grey = [](double level) { return QColor::fromRgbF(float(level), float(level), float(level)); };
        m_painter.fillRect(toQt(fields.front()).adjusted(d, d, -d, -d), grey(TestPatternLayout::nearBlack));
        m_painter.fillRect(toQt(fields.back()).adjusted(d, d, -d, -d), grey(TestPatternLayout::nearWhite));
    }
}

void TestPatternPainter::paintCorners() const
{
    const double inset = m_layout.cornerInset();
    const double arm = 1.6 * inset;
    const QFont digitFont = font(1.2 * inset, QFont::Bold);
    const std::array<Point, 4> corners = m_layout.corners();
    for (int i = 0; i < 4; ++i) {
        const Point direction = m_layout.inward(i);
        const Point vertex{corners[size_t(i)].x + direction.x * 0.4 * inset,
                           corners[size_t(i)].y + direction.y * 0.4 * inset};
        // With an inset of 50, a corner at (0, 0) and the inward direction (1, 1), the mark runs
        // from (100, 20) over (20, 20) to (20, 100). The signs of the direction turn it for the
        // other corners. It is one path because the pen joins strokes only within a path; two
        // single lines would leave a notch at the vertex.
        QPainterPath mark(QPointF(vertex.x + direction.x * arm, vertex.y));
        mark.lineTo(toQt(vertex));
        mark.lineTo(QPointF(vertex.x, vertex.y + direction.y * arm));
        m_painter.setPen(pen(Theme::highlight(), std::max(inset / 20, 2.0)));
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPath(mark);

        paintText(QString::number(i + 1), m_layout.digitCenter(i), digitFont, Theme::highlight());
        paintSiemensStar(m_layout.siemensCenter(i), m_layout.siemensRadius());
    }
}

void TestPatternPainter::paintFineLines() const
{
    const double labelSize = m_layout.fontSizes()[1];
    const QFont labelFont = font(labelSize, QFont::Normal);
    for (const TestPatternLayout::FineLineField& field : m_layout.fineLineFields()) {
        const Rect& rect = field.rect;
        const double lineWidth = field.lineWidth;
        // Clears the grid and frames drawn earlier, which would otherwise show in the gaps between
        // the stripes.
        m_painter.fillRect(toQt(rect), Qt::black);

        // Lines and gaps are each lineWidth wide, starting on a whole pixel.
        QPainterPath stripes;
        const double extent = field.isVertical ? rect.width : rect.height;
        // With a line width of 2 the stripes start at 0, 4, 8 and so on. The width must be above
        // zero, or the offset never grows and the loop does not end.
        for (double offset = 0; offset < extent; offset += 2 * lineWidth) {
            if (field.isVertical) {
                stripes.addRect(QRectF(std::round(rect.x) + offset, rect.y, lineWidth, rect.height));
            } else {
                stripes.addRect(QRectF(rect.x, std::round(rect.y) + offset, rect.width, lineWidth));
            }
        }
        m_painter.fillPath(stripes, Theme::textOnDark());

        const QString label = QString::number(std::llround(lineWidth)) + QStringLiteral(" px");
        paintText(label, Point{rect.x + rect.width / 2, rect.y + rect.height + labelSize}, labelFont,
                  Theme::textSecondary());
    }
}

// Works in two passes: the first measures the runs, because the start of the line depends on their
// total width, and the second draws them from left to right.
void TestPatternPainter::paintFontSamples() const
{
    // One line of runs in growing sizes on one baseline, centred as a whole.
    struct Run {
        QString text;
        QFont font;
        double width;
    };
    std::vector<Run> runs;
    double width = 0;
    double ascent = 0;
    double descent = 0;
    for (const double size : m_layout.fontSizes()) {
        const QFont runFont = font(size, QFont::Normal);
        // Measured for the painter's device, as the same font can have other widths at another
        // resolution and the runs would then overlap or drift apart.
        const QFontMetricsF metrics(runFont, m_painter.device());
        // The label rounds the size while the font keeps it exact: 18.4 is shown as 18.
        const QString text = vtr("Aa %1 ").arg(std::llround(size));
        runs.push_back({text, runFont, metrics.horizontalAdvance(text)});
        width += runs.back().width;
        ascent = std::max(ascent, metrics.ascent());
        descent = std::max(descent, metrics.descent());
    }
    const Point center = m_layout.fontSampleCenter();
    double x = center.x - width / 2;
    // Centres the box from the highest ascent to the lowest descent. With an ascent of 30, a
    // descent of 10 and the centre at 500, the box reaches from 480 to 520 and the baseline lies
    // at 510.
    const double baseline = center.y - (ascent + descent) / 2 + ascent;
    m_painter.setPen(Theme::textOnDark());
    for (const Run& run : runs) {
        m_painter.setFont(run.font);
        m_painter.drawText(QPointF(x, baseline), run.text);
        x += run.width;
    }
}

void TestPatternPainter::paintSegments() const
{
    if (m_info.segments.empty()) {
        return;
    }
    const double width = std::max(m_layout.cornerInset() / 20, 2.0);
    const double titleSize = m_layout.fontSizes()[3];
    const QFont titleFont = font(titleSize, QFont::Bold);
    for (const TestPatternSegment& segment : m_info.segments) {
        const QRectF frame = toQt(segment.frame(m_layout.size));
        // Segment number 1 takes colour 0.
        const QColor& colour = Theme::outputColor(segment.number - 1);
        m_painter.setPen(pen(colour, width));
        m_painter.setBrush(Qt::NoBrush);
        // Moves the outline in by half its width so that it lies wholly inside the segment. Two
        // segments that meet at a seam thus both keep their full outline instead of painting over
        // each other's.
        m_painter.drawRect(frame.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        paintText(segment.title(), Point{frame.center().x(), frame.top() + 2 * titleSize}, titleFont, colour);
    }
}

void TestPatternPainter::paintSiemensStar(Point center, double radius) const
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(Qt::black);
    m_painter.drawEllipse(toQt(center), radius, radius);
    QPainterPath wedges;
    // Under the default odd-even rule an area covered by two wedges would become a gap; with the
    // winding rule it stays filled as long as both turn the same way.
    wedges.setFillRule(Qt::WindingFill);
    for (const std::array<Point, 3>& wedge : TestPatternLayout::siemensWedges(center, radius)) {
        wedges.addPolygon(QPolygonF({toQt(wedge[0]), toQt(wedge[1]), toQt(wedge[2])}));
        wedges.closeSubpath();
    }
    m_painter.fillPath(wedges, Theme::textOnDark());
}

// Centres the advance width and the full line height, not the visible ink. TextDontClip keeps
// glyphs whole that reach outside this box. The font and pen stay set in the painter afterwards.
void TestPatternPainter::paintText(const QString& text, Point center, const QFont& font, const QColor& colour) const
{
    const QFontMetricsF metrics(font, m_painter.device());
    const double width = metrics.horizontalAdvance(text);
    const QRectF box(center.x - width / 2, center.y - metrics.height() / 2, width, metrics.height());
    m_painter.setFont(font);
    m_painter.setPen(colour);
    m_painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
}

QFont TestPatternPainter::font(double pixelSize, QFont::Weight weight) const
{
    // Point sizes turn into pixels at the device's resolution.
    QFont font = QGuiApplication::font();
    // At 96 dpi a size of 24 pixels becomes 18 points, which the device turns back into 24 pixels.
    // Without a device or a usable resolution 72 is taken, where a point equals a pixel.
    const int dpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 72;
    font.setPointSizeF(pixelSize * 72.0 / (dpi > 0 ? dpi : 72));
    font.setWeight(weight);
    return font;
}

} // namespace vorlane

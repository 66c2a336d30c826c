/*
 * Measures and draws styled text in two steps that must agree. A change of layer, scale, width or
 * clock text runs relayout(), which wraps the text, stores the box in m_box and sets the implicit
 * size; paint() then lays the text out again inside that box through drawContent(), once for the
 * shadow if there is one and once for the text itself. The reveal does not enter the measuring, so
 * changing it at most repaints. Clock lines are measured and drawn through the same digit
 * placement, which keeps their width and their glyphs in step.
 */
#include "Rendering/TextLayerView.h"

#include "Rendering/LayerModel.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRawFont>
#include <QScreen>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace vorlane {

namespace {

// Three box blurs come close to a Gaussian of the given radius; only alpha
// matters for a black shadow.
void blurAlpha(QImage& image, int radius)
{
    if (radius < 1) {
        return;
    }
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    // The window covers box pixels on either side of the centre: a radius of 6 gives box = 3 and a
    // window of 7 pixels. A radius of 1 still blurs, over 3 pixels.
    const int box = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const int count = horizontal ? h : w;
            const int length = horizontal ? w : h;
            for (int k = 0; k < count; ++k) {
                auto pixel = [&](int i) -> QRgb& {
                    return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(k))[i]
                                      : reinterpret_cast<QRgb*>(image.scanLine(i))[k];
                };
                // The alphas are copied out first because the pixels are overwritten while the
                // window still needs the old values behind it.
                for (int i = 0; i < length; ++i) {
                    line[size_t(i)] = qAlpha(pixel(i));
                }
                int sum = 0;
                // Indexes past either end repeat the edge pixel, so the window has 2 × box + 1
                // entries everywhere and the divisor stays right.
                for (int i = -box; i <= box; ++i) {
                    sum += line[size_t(std::clamp(i, 0, length - 1))];
                }
                for (int i = 0; i < length; ++i) {
                    const int a = sum / (2 * box + 1);
                    pixel(i) = qRgba(0, 0, 0, a);
                    // Slides the window one pixel on by adding the entry that comes in and taking
                    // off the one that leaves, so the cost per pixel does not grow with the
                    // radius.
                    sum += line[size_t(std::min(i + box + 1, length - 1))] - line[size_t(std::max(i - box, 0))];
                }
            }
        }
    }
}

// The glyph runs of a line with every digit centred in a cell of the widest
// digit; returns how much wider the line becomes.
double placeDigitsInCells(const QTextLine& line, std::vector<QGlyphRun>* placed)
{
    double extra = 0;
    for (QGlyphRun run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> digits = raw.glyphIndexesForString(QStringLiteral("0123456789"));
        double cell = 0;
        for (const QPointF& advance : raw.advancesForGlyphIndexes(digits)) {
            cell = std::max(cell, advance.x());
        }
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size() && i < advances.size(); ++i) {
            if (digits.contains(glyphs[i])) {
                const double room = std::max(cell - advances[i].x(), 0.0);
                positions[i].rx() += extra + room / 2;
                extra += room;
            } else {
                positions[i].rx() += extra;
            }
        }
        run.setPositions(positions);
        if (placed) {
            placed->push_back(run);
        }
    }
    return extra;
}

double screenDpi()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}

} // namespace

// The laid-out text: where each line starts and how much wider the digit
// cells make it.
struct TextLayerView::LineLayout {
    std::unique_ptr<QTextLayout> layout;
    std::vector<double> extra; // per line
    double width = 0; // of the widest line
    double height = 0;
};

TextLayerView::TextLayerView(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void TextLayerView::setLayer(LayerModel* layer)
{
    if (layer == m_layer) {
        return;
    }
    // The old layer must be cut off first, or its later changes would still trigger a layout here.
    disconnect(m_layerChanges);
    m_layer = layer;
    if (m_layer) {
        m_layerChanges = connect(m_layer, &LayerModel::changed, this, &TextLayerView::relayout);
    }
    Q_EMIT layerChanged();
    relayout();
}

void TextLayerView::setScaleFactor(double scale)
{
    if (scale != m_scale) {
        m_scale = scale;
        Q_EMIT scaleFactorChanged();
        relayout();
    }
}

void TextLayerView::setMaxWidth(double width)
{
    if (width != m_maxWidth) {
        m_maxWidth = width;
        Q_EMIT maxWidthChanged();
        relayout();
    }
}

void TextLayerView::setReveal(double reveal)
{
    if (reveal != m_reveal) {
        // Has to be read before m_reveal changes. For "Hello", going from 0.41 to 0.59 shows 2
        // characters both times, so nothing is repainted.
        const qsizetype before = revealedLength();
        m_reveal = reveal;
        Q_EMIT revealChanged();
        // Only a change of the characters shown needs a new picture.
        if (revealedLength() != before) {
            update();
        }
    }
}

void TextLayerView::setClockText(const QString& text)
{
    if (text != m_clockText) {
        m_clockText = text;
        Q_EMIT clockTextChanged();
        relayout();
    }
}

bool TextLayerView::isClock() const
{
    return m_layer && std::holds_alternative<Layer::Clock>(m_layer->layer().content);
}

// Null without a layer, or for a layer that is neither text nor clock; callers treat that as
// nothing to show. The pointer leads into the layer's own content, so fetch it anew in each method
// and do not store it.
const TextStyle* TextLayerView::style() const
{
    if (!m_layer) {
        return nullptr;
    }
    if (const auto* text = std::get_if<Layer::Text>(&m_layer->layer().content)) {
        return &text->style;
    }
    if (const auto* clock = std::get_if<Layer::Clock>(&m_layer->layer().content)) {
        return &clock->style.appearance;
    }
    return nullptr;
}

// A size that is negative, infinite or not a number becomes 0, which relayout() turns into an
// empty box.
double TextLayerView::pixelSize() const
{
    const TextStyle* textStyle = style();
    const double size = textStyle ? textStyle->size * m_scale : 0.0;
    return std::isfinite(size) && size > 0 ? size : 0.0;
}

// At 96 dots per inch a pixel size of 48 is set as 36 points. The lower limit of 0.01 is there
// because Qt accepts only point sizes above zero.
QFont TextLayerView::font() const
{
    const TextStyle* textStyle = style();
    QFont font = QGuiApplication::font();
    if (textStyle && textStyle->fontName && !textStyle->fontName->isEmpty()) {
        font = QFont(*textStyle->fontName);
    }
    // Point sizes turn into pixels at the screen's resolution, where the text
    // is laid out.
    font.setPointSizeF(std::max(pixelSize(), 0.01) * 72.0 / screenDpi());
    font.setWeight(textStyle && textStyle->isBold ? QFont::Bold : QFont::Normal);
    return font;
}

QString TextLayerView::text() const
{
    if (isClock()) {
        return m_clockText;
    }
    const TextStyle* textStyle = style();
    return textStyle ? textStyle->text : QString();
}

qsizetype TextLayerView::revealedLength(const QString& text, double reveal)
{
    // Written as a negation so that a reveal that is not a number also shows the whole text.
    if (!(reveal < 1.0)) {
        return text.size();
    }
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (clusters.toNextBoundary() > 0) {
        ++count;
    }
    // Counts in characters but answers in code units. In "né!" with the accent as a separate code
    // unit there are 3 characters in 4 units; a reveal of 0.7 gives floor(2.1) = 2 characters,
    // which end at unit 3. Cutting by units could part the accent from its letter. A negative
    // reveal shows nothing.
    const auto shown = qsizetype(std::floor(double(count) * std::max(reveal, 0.0)));
    clusters.toStart();
    qsizetype position = 0;
    for (qsizetype i = 0; i < shown; ++i) {
        position = clusters.toNextBoundary();
    }
    return position;
}

qsizetype TextLayerView::revealedLength() const
{
    return isClock() ? text().size() : revealedLength(text(), m_reveal);
}

// Leaves room for the blur and the drop. At a type size of 100 and a pixel ratio of 1 the margin
// is 20, while three passes of a box reaching 4 pixels spread by 12 and the drop adds 3.
double TextLayerView::shadowMargin() const
{
    const TextStyle* textStyle = style();
    return textStyle && textStyle->hasShadow ? std::ceil(0.2 * pixelSize()) : 0.0;
}

void TextLayerView::relayout()
{
    const TextStyle* textStyle = style();
    const double p = pixelSize();
    QSizeF box;
    if (textStyle && p > 0 && !text().isEmpty()) {
        const bool padded = textStyle->background.has_value();
        // The background's padding comes out of the maximum width: with a type size of 50 and a
        // maximum of 600, text wraps at 560, and the box is then 40 wider and 20 higher than the
        // text. drawContent() takes off the same fractions, so change them together.
        const double available = std::max(m_maxWidth - (padded ? 0.8 * p : 0.0), 1.0);
        QTextLayout layout(text(), font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        double width = 0;
        double height = 0;
        std::vector<QTextLine> lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(available);
            height += line.height();
            lines.push_back(line);
        }
        layout.endLayout();
        for (const QTextLine& line : lines) {
            width = std::max(width, line.naturalTextWidth() + (isClock() ? placeDigitsInCells(line, nullptr) : 0.0));
        }
        // Rounding up keeps the second layout from wrapping a line that just fitted, and the limit
        // stops the rounding from passing the width allowed. A clock is not limited, since its
        // digit cells may make the line wider than its natural width.
        const double textWidth = m_maxWidth > 0 && !isClock() ? std::min(std::ceil(width), available) : std::ceil(width);
        box = QSizeF(textWidth + (padded ? 0.8 * p : 0.0), std::ceil(height) + (padded ? 0.4 * p : 0.0));
    }
    m_box = box;
    const double margin = shadowMargin();
    // Empty text gives a size of zero without the shadow margin, so the item then takes no room.
    setImplicitSize(box.isEmpty() ? 0 : box.width() + 2 * margin, box.isEmpty() ? 0 : box.height() + 2 * margin);
    update();
}

// Draws with the box's corner at the origin; the caller moves the painter by the margin first. It
// leaves the pen and brush changed.
void TextLayerView::drawContent(QPainter& painter) const
{
    const TextStyle* textStyle = style();
    const double p = pixelSize();
    if (!textStyle || m_box.isEmpty()) {
        return;
    }
    const bool padded = textStyle->background.has_value();
    if (padded) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(LayerModel::color(*textStyle->background));
        painter.drawRoundedRect(QRectF(QPointF(0, 0), m_box), 0.2 * p, 0.2 * p);
    }
    const QRectF area(padded ? 0.4 * p : 0.0, padded ? 0.2 * p : 0.0, m_box.width() - (padded ? 0.8 * p : 0.0),
        m_box.height() - (padded ? 0.4 * p : 0.0));
    const QString shown = text();
    const QColor colour = LayerModel::color(textStyle->color);

    // Font, text and wrap mode must match those in relayout(), or the lines may break differently
    // and no longer fit m_box.
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qsizetype revealed = revealedLength();
    QTextCharFormat visible;
    visible.setForeground(colour);
    QTextCharFormat hidden;
    hidden.setForeground(Qt::transparent);
    // The whole text is laid out and only the colours differ: with 2 of "Hello" revealed, units 0
    // and 1 get the text colour and the other 3 are transparent. Leaving them out would change
    // wrapping and alignment as the text grows.
    QList<QTextLayout::FormatRange> formats{{0, int(revealed), visible}};
    if (revealed < shown.size()) {
        formats.append({int(revealed), int(shown.size() - revealed), hidden});
    }
    layout.setFormats(formats);
    layout.beginLayout();
    double y = 0;
    std::vector<QTextLine> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(area.width(), 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.push_back(line);
    }
    layout.endLayout();

    // For an area starting at 20 and 560 wide, a line of 200 starts at 20, at 200 when centred, or
    // at 380 when trailing.
    const auto lineStart = [&](double lineWidth) {
        switch (textStyle->alignment) {
        case TextStyle::Alignment::leading:
            return area.left();
        case TextStyle::Alignment::center:
            return area.left() + (area.width() - lineWidth) / 2;
        case TextStyle::Alignment::trailing:
            return area.right() - lineWidth;
        }
        return area.left();
    };

    if (!isClock()) {
        for (const QTextLine& line : lines) {
            // Drawing adds the line's own position, so x is taken off here, while y is left to
            // place the line below those before it.
            line.draw(&painter, QPointF(lineStart(line.naturalTextWidth()) - line.x(), area.top()));
        }
        return;
    }
    // Clock digits in cells of the widest digit.
    painter.setPen(colour);
    // Glyph runs are drawn in the painter's pen and do not use the layout's formats. The line is
    // aligned by its widened width, so the cells are part of the centring.
    for (const QTextLine& line : lines) {
        std::vector<QGlyphRun> runs;
        const double extra = placeDigitsInCells(line, &runs);
        const double start = lineStart(line.naturalTextWidth() + extra) - line.x();
        for (const QGlyphRun& run : runs) {
            painter.drawGlyphRun(QPointF(start, area.top()), run);
        }
    }
}

void TextLayerView::paint(QPainter* painter)
{
    const TextStyle* textStyle = style();
    if (!textStyle || m_box.isEmpty()) {
        return;
    }
    const double margin = shadowMargin();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (textStyle->hasShadow) {
        // The shadow of the whole box (text and background): black at 0.6,
        // blurred by 0.08 of the type size and dropped by 0.03 of it.
        const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
        const double p = pixelSize();
        // The image is made in device pixels so that the shadow has the sharpness of the screen.
        // The blur radius grows with the ratio too: a type size of 100 at ratio 2 gives 16 pixels.
        QImage shadow(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))),
            QImage::Format_ARGB32_Premultiplied);
        shadow.setDevicePixelRatio(ratio);
        shadow.fill(Qt::transparent);
        {
            // The inner scope ends this painter before blurAlpha() writes to the image directly.
            QPainter shadowPainter(&shadow);
            shadowPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            shadowPainter.translate(margin, margin + 0.03 * p);
            drawContent(shadowPainter);
        }
        // The blur also turns each pixel black, keeping only its alpha, so the shadow does not
        // take on the colour of the text or background.
        blurAlpha(shadow, int(std::lround(0.08 * p * ratio)));
        painter->setOpacity(0.6);
        painter->drawImage(QPointF(0, 0), shadow);
        painter->setOpacity(1.0);
    }
    // Comes after the shadow so that the text lies on top. The shadow image already includes the
    // margin and is therefore drawn at the item's corner, before this move.
    painter->translate(margin, margin);
    drawContent(*painter);
}

} // namespace vorlane

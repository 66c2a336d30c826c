/*
 * Paints one item of the timeline, a cue's bar or a group's loop band, and supplies its width, its
 * texts and the id that a click selects. The shape functions turn times into pixels, and both
 * painting and measuring go through them, so the two agree. paint() moves the painter to the
 * item's origin and shifts the visible limits with it; the drawing helpers then work in item
 * coordinates, with 0 at the item's left edge. Long shapes are cut to the visible span before they
 * are drawn. The font, its metrics and the symbol images are built once and shared by all items.
 */
#include "Features/Timeline/TimelineItemView.h"

#include "Foundation/Tr.h"
#include "Model/TimeFormat.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vorlane::TimelineItemView {

namespace {

constexpr double itemRadius = 2.0;
constexpr double titlePadding = 4.0;
constexpr int arrowPixels = 9;
constexpr double arrowInset = 2.0;
constexpr int loopSymbolPixels = 10;
// Room kept beyond the visible edges, so that a clipped shape's own edges and
// round corners stay out of sight.
constexpr double clipMargin = 8.0;

// Scales the alpha the colour already has instead of replacing it: a colour at 0.5 with an opacity
// of 0.6 ends at 0.3.
QColor withOpacity(const QColor& color, double opacity)
{
    QColor result = color;
    result.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return result;
}

const QFont& itemFont()
{
    static const QFont font = Theme::font(Theme::TextStyle::Caption);
    return font;
}

const QFontMetricsF& itemFontMetrics()
{
    static const QFontMetricsF metrics(itemFont());
    return metrics;
}

// Symbol images by name and colour: drawn for every visible bar on every frame.
const QImage& symbolImage(QStringView name, int pixels, const QColor& color)
{
    static QHash<QString, QImage> images;
    // Size and colour, alpha included, are part of the key, so one symbol in two colours gets two
    // images.
    const QString key = name.toString() + QLatin1Char('/') + QString::number(pixels) + QLatin1Char('/')
        + QString::number(color.rgba(), 16);
    auto found = images.find(key);
    if (found == images.end()) {
        found = images.insert(key, systemSymbolImage(name, pixels, color));
    }
    // The reference points into the hash, and a later insertion may move its entries, so the
    // caller has to finish with it before asking for another symbol.
    return *found;
}

// A horizontal span clipped to what is visible; `cut` is how much of its left
// side fell away, which a dashed border needs to keep its dashes in place.
struct Span {
    double left = 0.0;
    double right = 0.0;
    double cut = 0.0;
    bool isEmpty() const { return right <= left; }
};

// An item from 0 to 5000 seen between 1000 and 1800 becomes a span from 992 to 1808 with a cut of
// 992.
Span visibleSpan(double left, double right, double visibleLeft, double visibleRight)
{
    const double from = std::max(left, visibleLeft - clipMargin);
    const double to = std::min(right, visibleRight + clipMargin);
    // For an item wholly out of sight the right end falls before the left one. From 0 to 500, seen
    // from 1000 on, gives 992 and 500; the maximum turns that into an empty span at 992, which the
    // drawing helpers skip.
    return {from, std::max(from, to), from - left};
}

// A dashed outline drawn inside the edge of a rounded rectangle. The dash
// lengths are pixels; Qt counts them in pen widths.
void strokeInside(QPainter& painter, const Span& span, double lineWidth, const QColor& color,
    std::optional<std::pair<double, double>> dashes)
{
    if (span.isEmpty()) {
        return;
    }
    QPen pen(color, lineWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    if (dashes) {
        pen.setDashPattern({dashes->first / lineWidth, dashes->second / lineWidth});
        pen.setDashOffset(span.cut / lineWidth);
        // The pen's default square cap would lengthen every dash by half a line width at both
        // ends, which closes a gap of 2 pixels when the line is 2 wide.
        pen.setCapStyle(Qt::FlatCap);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path moves in by half a line width to keep the whole
    // stroke inside the item.
    const double inset = lineWidth / 2.0;
    const QRectF rect(span.left + inset, inset, span.right - span.left - lineWidth, height - lineWidth);
    if (rect.width() > 0.0) {
        painter.drawRoundedRect(rect, itemRadius, itemRadius);
    }
}

void fillRounded(QPainter& painter, const Span& span, const QColor& color)
{
    if (span.isEmpty()) {
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(span.left, 0.0, span.right - span.left, height), itemRadius, itemRadius);
}

// Draws text on one line from `left`, cut with an ellipsis at `right`.
void drawLine(QPainter& painter, const QString& text, double left, double right, const QColor& color)
{
    const double width = right - left;
    if (width <= 1.0 || text.isEmpty()) {
        return;
    }
    QString line = text;
    // Done before the text is measured, so that the ellipsis is placed for the text that is really
    // drawn.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = itemFontMetrics().elidedText(line, Qt::ElideRight, width);
    painter.setFont(itemFont());
    painter.setPen(color);
    painter.drawText(QRectF(left, 0.0, width, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void drawArrow(QPainter& painter, double trailing, double visibleLeft, double visibleRight)
{
    // `trailing` is the item's right end: for an item ending at 300 the arrow covers 289 to 298.
    const double left = trailing - arrowInset - arrowPixels;
    if (left > visibleRight || trailing < visibleLeft) {
        return;
    }
    const QImage& arrow = symbolImage(u"arrow.right", arrowPixels, Theme::textOnDark());
    if (!arrow.isNull()) {
        painter.drawImage(QPointF(left, (height - arrowPixels) / 2.0), arrow);
    }
}

void paintBar(QPainter& painter, const TimelineBar& bar, const TrimScale& scale, const Style& style,
    const QString& label, double visibleLeft, double visibleRight)
{
    // Wait, duration and hold lie end to end. Widths of 24, 120 and 36 put them at 0 to 24, 24 to
    // 144 and 144 to 180. The arrow and the outlines follow, on top of them.
    const BarShape shape = barShape(bar, scale);
    const double waitEnd = shape.wait;
    const double durationEnd = waitEnd + shape.duration;
    const double holdEnd = durationEnd + shape.hold;

    const Span wait = visibleSpan(0.0, waitEnd, visibleLeft, visibleRight);
    if (shape.wait > 0.0) {
        fillRounded(painter, wait, withOpacity(style.color, 0.15));
        strokeInside(painter, wait, 1.0, withOpacity(style.color, 0.6), std::pair{2.0, 2.0});
    }
    const Span duration = visibleSpan(waitEnd, durationEnd, visibleLeft, visibleRight);
    if (shape.duration > 0.0) {
        fillRounded(painter, duration, withOpacity(style.color, 0.85));
        // The label starts at the visible edge when the bar's beginning is scrolled away. The span
        // itself may reach 8 pixels beyond that edge, hence the maximum. The text is cut at the
        // end of the duration, so it never runs into the hold.
        drawLine(painter, label, std::max(duration.left, visibleLeft) + titlePadding, durationEnd - titlePadding,
            Theme::surfaceDark());
    }
    const Span hold = visibleSpan(durationEnd, holdEnd, visibleLeft, visibleRight);
    if (!hold.isEmpty()) {
        painter.fillRect(QRectF(hold.left, 0.0, hold.right - hold.left, height), withOpacity(style.color, 0.3));
    }
    if (shape.showsArrow) {
        drawArrow(painter, holdEnd, visibleLeft, visibleRight);
    }
    // Outlines enclose all three parts and are drawn last. The highlight comes after the
    // selection, so on a bar with both, the white line shows through the gaps between the dashes.
    const Span whole = visibleSpan(0.0, holdEnd, visibleLeft, visibleRight);
    if (style.isSelected) {
        strokeInside(painter, whole, 2.0, Qt::white, std::nullopt);
    }
    if (style.isHighlighted) {
        strokeInside(painter, whole, 2.0, Theme::highlight(), std::pair{4.0, 2.0});
    }
}

void paintLoop(QPainter& painter, const TimelineLoop& loop, const TrimScale& scale, const Style& style,
    double visibleLeft, double visibleRight)
{
    const LoopShape shape = loopShape(loop, scale);
    const Span band = visibleSpan(0.0, shape.width, visibleLeft, visibleRight);
    fillRounded(painter, band, withOpacity(style.color, 0.2));
    strokeInside(painter, band, 1.0, style.isSelected ? QColor(Qt::white) : style.color, std::pair{4.0, 3.0});

    const QString title = loopTitle(loop);
    // Like a bar's label, the symbol and title stay at the visible edge while the band's beginning
    // is out of sight.
    double left = std::max(band.left, visibleLeft) + titlePadding;
    const QImage& symbol = symbolImage(u"arrow.triangle.2.circlepath", loopSymbolPixels, Theme::textOnDark());
    // The symbol needs 10 pixels plus the padding on both sides. In a band 20 wide it ends at 14,
    // within the limit of 16; in one 17 wide the limit is 13 and it is left out. In the first case
    // the title would start at 17, past its own limit, so drawLine() draws nothing.
    if (!symbol.isNull() && left + loopSymbolPixels <= shape.width - titlePadding) {
        painter.drawImage(QPointF(left, (height - loopSymbolPixels) / 2.0), symbol);
        left += loopSymbolPixels + 3.0;
    }
    drawLine(painter, title, left, shape.width - titlePadding, Theme::textOnDark());
    if (shape.showsArrow) {
        drawArrow(painter, shape.width, visibleLeft, visibleRight);
    }
}

} // namespace

// Splits a bar into the wait before its cue comes up, the duration until its end and the hold
// while it stays visible. At 12 pixels a second, a start at 2, coming up at 4, an end at 14 and
// visibility until 17 give x 24 and widths of 24, 120 and 36.
BarShape barShape(const TimelineBar& bar, const TrimScale& scale)
{
    double comeUp = 0.0;
    double end = 0.0;
    double visibleEnd = 0.0;
    bool isOpen = false;
    if (!bar.appear) {
        // A cue that never came up is all wait: the three times coincide, so duration and hold are
        // 0. It does not count as open even without an end, and gets an arrow only if the bar
        // holds.
        comeUp = end = visibleEnd = bar.end.value_or(scale.length);
    } else {
        comeUp = *bar.appear;
        // A missing end reaches to the end of the scale, and so does missing visibility; either
        // one marks the bar as open.
        end = bar.end.value_or(scale.length);
        visibleEnd = bar.visibleUntil.value_or(scale.length);
        isOpen = !bar.end || !bar.visibleUntil;
    }
    BarShape shape;
    shape.x = scale.x(bar.start);
    // The widths are held at 0 or above, so times out of order shrink a part to nothing instead of
    // turning it inside out.
    shape.wait = std::max(0.0, scale.x(comeUp) - shape.x);
    shape.duration = std::max(0.0, scale.x(end) - scale.x(comeUp));
    shape.hold = std::max(0.0, scale.x(visibleEnd) - scale.x(end));
    shape.isOpen = isOpen;
    shape.showsArrow = isOpen || bar.holds;
    return shape;
}

LoopShape loopShape(const TimelineLoop& loop, const TrimScale& scale)
{
    LoopShape shape;
    shape.x = scale.x(loop.start);
    // A loop without an end runs to the end of the scale and gets the arrow.
    shape.width = std::max(0.0, scale.x(loop.end.value_or(scale.length)) - shape.x);
    shape.showsArrow = !loop.end || loop.holds;
    return shape;
}

double itemX(const TimelineItem& item, const TrimScale& scale)
{
    return scale.x(item.start());
}

double itemWidth(const TimelineItem& item, const TrimScale& scale)
{
    if (const TimelineBar* bar = item.asBar()) {
        return barShape(*bar, scale).width();
    }
    // What is not a bar is taken to be a loop; the pointer is used without a check here and in the
    // functions below.
    return loopShape(*item.asLoop(), scale).width;
}

QString loopTitle(const TimelineLoop& loop)
{
    QString title;
    // Only a repeat count is named with its number; any other mode reads as a plain loop.
    // Shuffling wraps whichever title came out, so 3 shuffled passes read "3 Durchläufe · Zufall".
    if (const auto* repeat = std::get_if<CueGroup::RepeatCount>(&loop.mode)) {
        title = vtr("%1 Durchläufe").arg(repeat->count);
    } else {
        title = vtr("Loop");
    }
    if (loop.isShuffled) {
        title = vtr("%1 · Zufall").arg(title);
    }
    return title;
}

QString helpText(const TimelineItem& item, const QString& cueLabel)
{
    if (const TimelineBar* bar = item.asBar()) {
        // A bar whose end is not known shows an ellipsis in its place.
        const QString end = bar->end ? TimeFormat::string(*bar->end) : QStringLiteral("…");
        return cueLabel + QStringLiteral(": ") + TimeFormat::string(bar->start) + QStringLiteral(" – ") + end;
    }
    const TimelineLoop& loop = *item.asLoop();
    return loopTitle(loop) + QStringLiteral(" ab ") + TimeFormat::string(loop.start);
}

QUuid selectionID(const TimelineItem& item)
{
    if (const TimelineBar* bar = item.asBar()) {
        // The cue's id and not the bar's own, so all bars of one cue select the same cue.
        return bar->cueID;
    }
    return item.asLoop()->groupID;
}

void paint(QPainter& painter, const TimelineItem& item, const TrimScale& scale, const Style& style,
    const QString& cueLabel, QPointF origin, double visibleLeft, double visibleRight)
{
    // Saving and restoring keeps the shift, pen, brush and font set here away from the next item.
    painter.save();
    painter.translate(origin);
    // The limits arrive in the same coordinates as the origin. With the origin at -400, a visible
    // edge at 0 lies at 400 within the item.
    const double left = visibleLeft - origin.x();
    const double right = visibleRight - origin.x();
    if (const TimelineBar* bar = item.asBar()) {
        paintBar(painter, *bar, scale, style, cueLabel, left, right);
    } else {
        paintLoop(painter, *item.asLoop(), scale, style, left, right);
    }
    painter.restore();
}

} // namespace vorlane::TimelineItemView

/*
 * Measures and draws the two text parts and the bar between them. The layout functions place three
 * boxes from the font metrics and the shares below, and paint() draws from that same layout. The
 * widget uses it for its size hint and again to centre the mark, so measuring and drawing agree as
 * long as both use the same font size, height and device metrics.
 */
#include "UI/VorlaneWordmark.h"

#include "Foundation/Tr.h"
#include "UI/Theme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// Both parts are cut from this string after its third letter, so the two cut positions have to
// change together.
const QString productName = QStringLiteral("Vorlane");

// Shares of the font size.
constexpr double spacingShare = 0.16;
// At font size 100 the bar is 11 wide and 86 high, reaching from 12 below the baseline to 74 above
// it.
constexpr double barWidthShare = 0.11;
constexpr double barHeightShare = 0.86;
constexpr double barBelowBaselineShare = 0.12;

} // namespace

QString VorlaneWordmark::firstPart()
{
    return productName.left(3).toLower();
}

QString VorlaneWordmark::secondPart()
{
    return productName.mid(3).toLower();
}

QFont VorlaneWordmark::firstFont(double fontSize)
{
    return Theme::font(fontSize, QFont::DemiBold);
}

QFont VorlaneWordmark::secondFont(double fontSize)
{
    return Theme::font(fontSize, QFont::Normal);
}

VorlaneWordmark::Layout VorlaneWordmark::layout(double fontSize, std::optional<double> height,
                                                const QFontMetricsF& first, const QFontMetricsF& second)
{
    // Built around the baseline at y = 0, then moved into the frame.
    Layout l;
    // y grows downwards, so the tops above the baseline are negative and the descents positive.
    l.spacing = spacingShare * fontSize;
    const double firstWidth = first.horizontalAdvance(firstPart());
    l.first = QRectF(0, -first.ascent(), firstWidth, first.ascent() + first.descent());
    const double barHeight = barHeightShare * fontSize;
    const double barBottom = barBelowBaselineShare * fontSize;
    l.bar = QRectF(l.first.right() + l.spacing, barBottom - barHeight, barWidthShare * fontSize, barHeight);
    const double secondWidth = second.horizontalAdvance(secondPart());
    l.second =
        QRectF(l.bar.right() + l.spacing, -second.ascent(), secondWidth, second.ascent() + second.descent());

    // The bar or either font may reach furthest up or down, so all three boxes decide the row's
    // extent.
    const double rowTop = std::min({l.first.top(), l.bar.top(), l.second.top()});
    const double rowBottom = std::max({l.first.bottom(), l.bar.bottom(), l.second.bottom()});
    const double rowHeight = rowBottom - rowTop;
    const double frameHeight = height.value_or(rowHeight);
    // With a row from -90 to 24 and a frame of 134, the margin is 10 and dy is 100: the row then
    // runs from 10 to 124 with the baseline at 100. A frame lower than the row gives a negative
    // margin, and the row sticks out equally at both ends.
    const double dy = (frameHeight - rowHeight) / 2 - rowTop;
    l.baseline = dy;
    l.first.translate(0, dy);
    l.bar.translate(0, dy);
    l.second.translate(0, dy);
    l.size = QSizeF(l.second.right(), frameHeight);
    return l;
}

VorlaneWordmark::Layout VorlaneWordmark::layout(double fontSize, std::optional<double> height, QPaintDevice* device)
{
    // Taking the metrics from the target device keeps the measured text widths in line with what
    // is drawn there.
    return layout(fontSize, height, QFontMetricsF(firstFont(fontSize), device),
                  QFontMetricsF(secondFont(fontSize), device));
}

void VorlaneWordmark::paint(QPainter& painter, const QPointF& origin, double fontSize, std::optional<double> height)
{
    const Layout l = layout(fontSize, height, painter.device());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(origin);
    painter.setPen(Theme::textOnDark());
    painter.setFont(firstFont(fontSize));
    // drawText with a point expects the baseline, not the top of the box, so both parts pass
    // l.baseline.
    painter.drawText(QPointF(l.first.left(), l.baseline), firstPart());
    painter.fillRect(l.bar, Theme::textOnDark());
    painter.setPen(Theme::textSecondary());
    painter.setFont(secondFont(fontSize));
    painter.drawText(QPointF(l.second.left(), l.baseline), secondPart());
    painter.restore();
}

VorlaneWordmark::VorlaneWordmark(double fontSize, std::optional<double> height, QWidget* parent)
    : QWidget(parent), m_fontSize(fontSize), m_height(height)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Read as one element, the product's name.
    setAccessibleName(vtr("Vorlane"));
}

QSize VorlaneWordmark::sizeHint() const
{
    // QFontMetricsF takes a non-const device, though it is only measured against here.
    const QSizeF size = layout(m_fontSize, m_height, const_cast<VorlaneWordmark*>(this)).size;
    // Rounded up so that a fraction of a pixel is not cut off: a width of 101.2 asks for 102.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void VorlaneWordmark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Centred in whatever room the layout gives the widget.
    const QSizeF size = layout(m_fontSize, m_height, this).size;
    paint(painter, QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), m_fontSize, m_height);
}

} // namespace vorlane

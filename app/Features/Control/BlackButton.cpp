/*
 * Draws a rounded button with a rectangle symbol and a title, and binds one such button to the
 * engine's black state. One static function turns the state (active, compact, pressed) into
 * colours, strokes and paddings, and both the size hint and the painting take their values from
 * it, so measured and drawn sizes agree. A click does not change the active look by itself: the
 * engine toggles, reports the change, and that report sets the button's state and repaints it.
 */
#include "Features/Control/BlackButton.h"

#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "UI/Theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

constexpr int blackSymbolGap = 6;
constexpr double blackCornerRadius = 6.0;

} // namespace

BlackButton::Look BlackButton::look(bool isActive, bool isCompact, bool isPressed)
{
    Look look;
    look.isFilled = isActive;
    look.label = isActive ? Theme::textOnDark() : Theme::critical();
    look.strokeWidth = isCompact ? 1.0 : 2.0;
    look.opacity = isPressed ? 0.8 : 1.0;
    look.symbol = isActive ? QStringLiteral("rectangle.fill") : QStringLiteral("rectangle");
    // The paddings depend on the form alone, not on active or pressed, so switching black needs a
    // repaint but no new layout.
    look.horizontalPadding = isCompact ? 8 : 12;
    look.verticalPadding = isCompact ? 4 : 0;
    return look;
}

BlackButton::BlackButton(const QString& title, bool isCompact, QWidget* parent)
    : QAbstractButton(parent), m_isCompact(isCompact)
{
    setText(title);
    setFont(labelFont());
    setCursor(Qt::PointingHandCursor);
    // Space belongs to GO, not to the button that last had focus.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void BlackButton::setActive(bool isActive)
{
    if (m_isActive == isActive) {
        return;
    }
    m_isActive = isActive;
    update();
}

QFont BlackButton::labelFont() const
{
    if (!m_isCompact) {
        return Theme::font(Theme::TextStyle::Headline);
    }
    QFont font = Theme::font(Theme::TextStyle::Caption);
    font.setWeight(QFont::DemiBold);
    return font;
}

QSize BlackButton::sizeHint() const
{
    const Look drawn = look(m_isActive, m_isCompact, false);
    const QFontMetrics metrics(font());
    const int symbol = metrics.height();
    const int width = drawn.horizontalPadding * 2 + symbol + blackSymbolGap + metrics.horizontalAdvance(text());
    const int height = metrics.height() + drawn.verticalPadding * 2 + (m_isCompact ? 0 : 4);
    if (m_isCompact) {
        return {width, height};
    }
    // With a font 20 high and a title 30 wide, 24 + 20 + 6 + 30 = 80 and 20 + 4 = 24, so the
    // normal form is held to 88 by 28. The compact form has no such floor.
    return {std::max(width, 88), std::max(height, 28)};
}

bool BlackButton::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void BlackButton::paintEvent(QPaintEvent*)
{
    const Look drawn = look(m_isActive, m_isCompact, isDown());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawn.opacity);

    const double inset = drawn.strokeWidth / 2.0;
    const QRectF shape = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(shape, blackCornerRadius, blackCornerRadius);
    if (drawn.isFilled) {
        painter.fillPath(path, Theme::critical());
    }
    painter.setPen(QPen(Theme::critical(), drawn.strokeWidth));
    painter.drawPath(path);

    const QFontMetrics metrics(font());
    const int symbolSize = metrics.height();
    const int contentWidth = symbolSize + blackSymbolGap + metrics.horizontalAdvance(text());
    const int left = std::max(drawn.horizontalPadding, (width() - contentWidth) / 2);
    // The rectangle symbol is drawn here: the icon themes have no plain
    // outlined and filled pair that reads as "black off" and "black on".
    const double side = std::round(symbolSize * 0.62);
    const QRectF symbol(left + (symbolSize - side) / 2.0, (height() - side) / 2.0, side, side);
    if (drawn.symbol == u"rectangle.fill") {
        painter.fillRect(symbol, drawn.label);
    } else {
        painter.setPen(QPen(drawn.label, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The 1.5 pen reaches 0.75 to each side of its line, so this inset gives the outline the
        // same outer size as the filled rectangle.
        painter.drawRect(symbol.adjusted(0.75, 0.75, -0.75, -0.75));
    }
    painter.setPen(drawn.label);
    painter.setFont(font());
    const QRect textRect(left + symbolSize + blackSymbolGap, 0, width() - left - symbolSize - blackSymbolGap, height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}

BlackAllButton::BlackAllButton(CueEngine& engine, QWidget* parent) : BlackButton(vtr("Black alle"), false, parent)
{
    setToolTip(vtr("Alle Ausgänge sofort schwarz schalten (Taste B)"));
    // The signal tells of later changes, so the state at the time of creation is read once here.
    setActive(engine.isBlack());
    connect(&engine, &CueEngine::blackChanged, this, [this](bool isBlack) { setActive(isBlack); });
    connect(this, &QAbstractButton::clicked, &engine, [&engine] { engine.toggleBlack(); });
}

} // namespace vorlane

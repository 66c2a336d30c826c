/*
 * Paints the word mark from the top left corner at the stored font size and takes the implicit
 * size from the layout of that same size.
 */
#include "Rendering/WordmarkView.h"

#include "UI/VorlaneWordmark.h"

#include <QPainter>

#include <cmath>

namespace vorlane {

WordmarkView::WordmarkView(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void WordmarkView::setFontSize(double fontSize)
{
    if (fontSize == m_fontSize) {
        return;
    }
    m_fontSize = fontSize;
    // A zero, negative or non-finite size is still stored, but gives an empty item; paint()
    // repeats this check.
    if (std::isfinite(fontSize) && fontSize > 0) {
        const QSizeF size = VorlaneWordmark::layout(fontSize, std::nullopt).size;
        setImplicitSize(size.width(), size.height());
    } else {
        setImplicitSize(0, 0);
    }
    Q_EMIT fontSizeChanged();
    update();
}

void WordmarkView::paint(QPainter* painter)
{
    if (std::isfinite(m_fontSize) && m_fontSize > 0) {
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        VorlaneWordmark::paint(*painter, QPointF(0, 0), m_fontSize, std::nullopt);
    }
}

} // namespace vorlane

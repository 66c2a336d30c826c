/*
 * Keeps three independent stores of ready-made pictures and fonts, each searched by a key built
 * from the inputs that vary. A hit returns the stored entry; a miss makes it, stores it and
 * returns it. The references point into the hashes, so a later call that inserts may move the
 * entry: use or copy one before asking for the next.
 */
#include "Features/CueList/SymbolCache.h"

#include "UI/SystemSymbol.h"

#include <QPainter>

namespace vorlane {

const QImage& SymbolCache::image(const QString& name, int pixels, const QColor& color)
{
    // Alpha is part of the key: opaque red at 16 pixels ends in "|16|ffff0000".
    const QString key = name + QLatin1Char('|') + QString::number(pixels) + QLatin1Char('|') +
                        QString::number(color.rgba(), 16);
    auto found = m_images.find(key);
    if (found == m_images.end()) {
        found = m_images.insert(key, systemSymbolImage(name, pixels, color));
    }
    return *found;
}

const QFont& SymbolCache::font(Theme::TextStyle style, bool isMonospaced)
{
    // The lowest bit holds the flag: style 3 gives 6 or 7.
    const int key = int(style) * 2 + (isMonospaced ? 1 : 0);
    auto found = m_fonts.find(key);
    if (found == m_fonts.end()) {
        found = m_fonts.insert(key, isMonospaced ? Theme::monospacedFont(style) : Theme::font(style));
    }
    return *found;
}

const QImage& SymbolCache::fieldFrame(const QSize& size, bool isEnabled)
{
    const QString key = QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) +
                        (isEnabled ? QLatin1Char('+') : QLatin1Char('-'));
    auto found = m_frames.find(key);
    if (found == m_frames.end()) {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = Theme::subtle();
        QColor fill = Theme::subtle();
        fill.setAlphaF(isEnabled ? 0.35 : 0.15);
        if (!isEnabled) {
            border.setAlphaF(0.5);
        }
        painter.setPen(border);
        painter.setBrush(fill);
        // Half a pixel of inset centres the 1-pixel border on pixels and keeps it inside the
        // image.
        painter.drawRoundedRect(QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.end();
        found = m_frames.insert(key, image);
    }
    return *found;
}

} // namespace vorlane

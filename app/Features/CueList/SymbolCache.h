#pragma once

#include "UI/Theme.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

namespace vorlane {

// Tinted symbol images, made once per name, size and colour, and fonts, made
// once per style: rendering a themed icon costs far more than drawing it, and
// a list draws the same few symbols and fonts in every row.
class SymbolCache {
public:
    // Null when the symbol has no icon.
    const QImage& image(const QString& name, int pixels, const QColor& color);
    // The theme's font of a text style; asking the platform for its fixed
    // font on every cell would cost more than drawing the cell.
    const QFont& font(Theme::TextStyle style, bool isMonospaced = false);
    // The rounded frame of a field or pop-up at rest; drawing a rounded,
    // translucent shape costs far more than copying its picture.
    const QImage& fieldFrame(const QSize& size, bool isEnabled);

private:
    QHash<QString, QImage> m_images;
    QHash<int, QFont> m_fonts;
    QHash<QString, QImage> m_frames;
};

} // namespace vorlane

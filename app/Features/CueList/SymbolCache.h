#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>

namespace vorlane {

// Tinted symbol images, made once per name, size and colour: rendering a
// themed icon costs far more than drawing it, and a list draws the same few
// symbols in every row.
class SymbolCache {
public:
    // Null when the symbol has no icon.
    const QImage& image(const QString& name, int pixels, const QColor& color);

private:
    QHash<QString, QImage> m_images;
};

} // namespace vorlane

#include "Features/CueList/SymbolCache.h"

#include "UI/SystemSymbol.h"

namespace vorlane {

const QImage& SymbolCache::image(const QString& name, int pixels, const QColor& color)
{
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
    const int key = int(style) * 2 + (isMonospaced ? 1 : 0);
    auto found = m_fonts.find(key);
    if (found == m_fonts.end()) {
        found = m_fonts.insert(key, isMonospaced ? Theme::monospacedFont(style) : Theme::font(style));
    }
    return *found;
}

} // namespace vorlane

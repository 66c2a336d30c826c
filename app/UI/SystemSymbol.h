#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QStringView>

namespace vorlane {

// The icon for a symbol name of the interface ("folder", "display.2"), from
// the desktop's icon theme. The one table from the interface's symbol names to
// the theme's icon names lives here; a name it does not know gives the empty
// icon.
QIcon systemSymbol(QStringView name);

// The theme's icon name for a symbol name; empty when the table lacks it.
QString systemSymbolIconName(QStringView name);

// The symbol `pixels` square in one colour, like a template image: every
// opaque part of the icon takes `color`. Null when the symbol has no icon.
QImage systemSymbolImage(QStringView name, int pixels, const QColor& color);

} // namespace vorlane

/*
 * Tests the mapping from symbol names to icons of the Breeze theme and the painting of a symbol in
 * a single colour. Both tests need the theme's icons installed under /usr/share/icons. They switch
 * Qt's icon theme, which is shared by the whole process, and put the earlier theme name and search
 * paths back at the end.
 */
#include "UI/SystemSymbol.h"

#include "support/QtPrinters.h"

#include <QIcon>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(SystemSymbolTest, EverySymbolOfTheInterfaceHasAnIconInTheBreezeTheme)
{
    // The offscreen platform knows no icon folders of its own.
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString before = QIcon::themeName();
    QIcon::setThemeSearchPaths(searchPaths + QStringList{QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("breeze-dark"));
    // A symbol newly used in the interface has to be added here by hand to be covered.
    for (const char16_t* symbol : {u"plus.rectangle", u"folder", u"sparkles", u"questionmark.circle",
             u"play.rectangle", u"doc", u"display", u"display.2", u"keyboard", u"waveform", u"globe",
             u"exclamationmark.triangle.fill", u"play.fill", u"pause.fill", u"stop.fill", u"play", u"hourglass",
             u"arrow.down.circle", u"speaker.wave.2.bubble", u"stop.circle", u"photo", u"film", u"clock", u"shuffle",
             u"arrow.turn.down.right", u"chevron.right", u"chevron.down", u"arrow.down.to.line",
             u"arrow.uturn.backward"}) {
        SCOPED_TRACE(QString::fromUtf16(symbol).toStdString());
        const QString icon = systemSymbolIconName(symbol);
        ASSERT_FALSE(icon.isEmpty());
        // Asks the theme for the name directly, apart from the icon built from it in the next
        // check.
        EXPECT_TRUE(QIcon::hasThemeIcon(icon)) << icon.toStdString();
        EXPECT_FALSE(systemSymbol(symbol).isNull());
    }
    EXPECT_TRUE(systemSymbol(u"no.such.symbol").isNull());
    QIcon::setThemeName(before);
    QIcon::setThemeSearchPaths(searchPaths);
}

TEST(SystemSymbolTest, PaintsASymbolInOneColour)
{
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString before = QIcon::themeName();
    QIcon::setThemeSearchPaths(searchPaths + QStringList{QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("breeze-dark"));
    const QColor colour(255, 90, 82);
    const QImage image = systemSymbolImage(u"exclamationmark.triangle.fill", 48, colour);
    ASSERT_EQ(image.size(), QSize(48, 48));
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Only fully opaque pixels are compared. The soft edges are partly transparent, where
            // rounding can shift the colour a little.
            if (pixel.alpha() == 255) {
                ++opaque;
                EXPECT_EQ(pixel.rgb(), colour.rgb());
            }
        }
    }
    // At least an eighth of the area, 288 of 2304 pixels, must be covered. Without this an empty
    // image would pass the colour check.
    EXPECT_GT(opaque, 48 * 48 / 8);
    EXPECT_TRUE(systemSymbolImage(u"no.such.symbol", 48, colour).isNull());
    QIcon::setThemeName(before);
    QIcon::setThemeSearchPaths(searchPaths);
}

} // namespace
} // namespace vorlane

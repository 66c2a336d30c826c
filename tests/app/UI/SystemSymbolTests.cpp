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
    for (const char16_t* symbol : {u"plus.rectangle", u"folder", u"sparkles", u"questionmark.circle",
             u"play.rectangle", u"doc", u"display", u"display.2", u"keyboard"}) {
        SCOPED_TRACE(QString::fromUtf16(symbol).toStdString());
        const QString icon = systemSymbolIconName(symbol);
        ASSERT_FALSE(icon.isEmpty());
        EXPECT_TRUE(QIcon::hasThemeIcon(icon)) << icon.toStdString();
        EXPECT_FALSE(systemSymbol(symbol).isNull());
    }
    EXPECT_TRUE(systemSymbol(u"no.such.symbol").isNull());
    QIcon::setThemeName(before);
    QIcon::setThemeSearchPaths(searchPaths);
}

} // namespace
} // namespace vorlane

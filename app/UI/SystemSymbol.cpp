#include "UI/SystemSymbol.h"

namespace vorlane {

namespace {

struct SymbolName {
    QStringView symbol;
    QStringView icon; // freedesktop naming, present in the Breeze theme
};

constexpr SymbolName symbolNames[] = {
    {u"plus.rectangle", u"document-new"},
    {u"folder", u"document-open"},
    {u"sparkles", u"tools-wizard"},
    {u"questionmark.circle", u"help-contents"},
    {u"play.rectangle", u"media-playback-start"},
    {u"doc", u"text-x-generic"},
    {u"display", u"video-display"},
    {u"display.2", u"preferences-desktop-display"},
    {u"keyboard", u"input-keyboard"},
};

} // namespace

QString systemSymbolIconName(QStringView name)
{
    for (const SymbolName& entry : symbolNames) {
        if (entry.symbol == name) {
            return entry.icon.toString();
        }
    }
    return {};
}

QIcon systemSymbol(QStringView name)
{
    const QString icon = systemSymbolIconName(name);
    return icon.isEmpty() ? QIcon() : QIcon::fromTheme(icon);
}

} // namespace vorlane

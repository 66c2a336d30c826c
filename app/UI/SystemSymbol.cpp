/*
 * Translates the interface's symbol names into freedesktop icon names, loads the icon from the
 * current theme and, on request, renders it in one colour. The three functions build on each
 * other: the image asks for the icon, and the icon asks for the name. A miss at one stage passes
 * on as an empty string, a null icon or a null image, so checking the final result is enough. The
 * table is constant and nothing is cached here, so each call asks the theme again.
 */
#include "UI/SystemSymbol.h"

#include <QPainter>
#include <QPixmap>

namespace vorlane {

namespace {

// Both views point at string literals, which live for the whole program; that lets the table be a
// compile-time constant without allocations.
struct SymbolName {
    QStringView symbol;
    QStringView icon; // freedesktop naming, present in the Breeze theme
};

// The search takes the first match, so a symbol entered twice would use its upper row. Several
// symbols may share one icon: "play.rectangle" and "play.fill" both give "media-playback-start".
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
    {u"waveform", u"music-note-16th"},
    {u"globe", u"globe"},
    {u"exclamationmark.triangle.fill", u"dialog-warning-symbolic"},
    {u"play.fill", u"media-playback-start"},
    {u"pause.fill", u"media-playback-pause"},
    {u"stop.fill", u"media-playback-stop"},
    {u"play", u"media-playback-playing"},
    {u"hourglass", u"chronometer"},
    {u"arrow.down.circle", u"download"},
    {u"speaker.wave.2.bubble", u"audio-volume-high"},
    {u"stop.circle", u"media-playback-stopped"},
    {u"photo", u"photo"},
    {u"film", u"videoclip-amarok"},
    {u"clock", u"clock"},
    {u"shuffle", u"media-playlist-shuffle"},
    {u"arrow.turn.down.right", u"key-enter"},
    {u"chevron.right", u"go-next"},
    {u"chevron.down", u"go-down"},
    {u"info.circle", u"help-about"},
    {u"speaker.wave.2", u"audio-volume-medium"},
    {u"scissors", u"edit-cut"},
    {u"textformat", u"draw-text"},
    {u"xmark.circle", u"edit-clear"},
    {u"photo.on.rectangle", u"insert-image"},
    {u"sidebar.right", u"view-right-new"},
    {u"rectangle.bottomthird.inset.filled", u"view-split-top-bottom"},
    {u"rectangle.righthalf.inset.filled", u"view-split-left-right"},
    {u"tablecells", u"insert-table"},
    {u"ellipsis.circle", u"overflow-menu"},
    {u"plus", u"list-add"},
    {u"slider.horizontal.below.square.filled.and.square", u"games-config-options"},
    {u"square.stack.3d.down.right", u"object-group"},
    {u"square.stack.3d.down.right.fill", u"object-ungroup"},
    {u"trash", u"edit-delete"},
    {u"list.number", u"format-list-ordered"},
    {u"arrow.down.to.line", u"go-bottom"},
    {u"arrow.uturn.backward", u"edit-undo"},
    {u"lock.fill", u"object-locked"},
    {u"lock.open", u"object-unlocked"},
    {u"sidebar.left", u"sidebar-expand-left"},
    {u"chart.bar.xaxis", u"office-chart-bar"},
    {u"rectangle.on.rectangle", u"window-duplicate"},
    {u"rectangle", u"draw-rectangle"},
    {u"rectangle.fill", u"paint-solid"},
    {u"exclamationmark.circle", u"dialog-information"},
    {u"clock.badge.exclamationmark", u"knotes_alarm"},
    {u"arrow.right", u"arrow-right"},
    {u"arrow.triangle.2.circlepath", u"media-playlist-repeat"},
    {u"chevron.left", u"go-previous"},
    {u"perspective", u"transform-shear-left"},
    {u"squareshape.split.2x2.dotted", u"view-grid"},
    {u"number.square", u"format-number-percent"},
    {u"rectangle.split.2x1", u"view-split-left-right"},
    {u"text.alignleft", u"format-justify-left"},
    {u"text.aligncenter", u"format-justify-center"},
    {u"text.alignright", u"format-justify-right"},
    {u"align.horizontal.center", u"align-horizontal-center"},
    {u"seal", u"emblem-favorite"},
    {u"qrcode", u"view-barcode-qr"},
    {u"arrow.counterclockwise", u"view-refresh"},
    {u"square.3.layers.3d", u"layer-visible-on"},
    {u"text.badge.plus", u"media-playlist-append"},
    {u"square.and.arrow.down", u"document-import"},
    {u"antenna.radiowaves.left.and.right", u"network-wireless-hotspot"},
    {u"antenna.radiowaves.left.and.right.slash", u"network-wireless-disconnected"},
    {u"arrow.clockwise", u"view-refresh"},
};

} // namespace

QString systemSymbolIconName(QStringView name)
{
    // The comparison is exact and case-sensitive: "play" does not stop at the row of "play.fill",
    // and "folder" gives "document-open".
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
    // The empty name is kept away from the theme lookup. A name from the table can still end
    // without an icon when the installed theme does not have it.
    return icon.isEmpty() ? QIcon() : QIcon::fromTheme(icon);
}

// Only the shape of the icon survives, as its alpha channel; its own colours are replaced. It goes
// through a QPixmap, so it belongs on the GUI thread.
QImage systemSymbolImage(QStringView name, int pixels, const QColor& color)
{
    const QIcon icon = systemSymbol(name);
    if (icon.isNull() || pixels <= 0) {
        return {};
    }
    // The ratio of 1.0 makes `pixels` count real image pixels, whatever the scaling of the screen.
    // The icon may come out smaller than asked, so users of the image should go by its actual
    // size. The format needs an alpha channel, because the tinting below uses it as a mask.
    QImage image = icon.pixmap(QSize(pixels, pixels), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // An icon that yields no pixmap ends here, before a painter is opened on an image without
    // pixels.
    if (image.isNull()) {
        return {};
    }
    QPainter painter(&image);
    // SourceIn multiplies the fill by the alpha already in the image: a pixel at half opacity
    // takes the colour at half opacity and a clear one stays clear, so smooth edges are kept. With
    // the default mode the fill would cover the whole square.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

} // namespace vorlane

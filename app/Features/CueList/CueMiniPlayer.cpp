/*
 * Lays out, paints and hit-tests the small player inside a row's cell. All geometry comes from
 * layout, which paint, commandAt and helpAt each call afresh, and nothing is remembered between
 * calls. A click therefore meets the button that was drawn only if the caller passes the same
 * cell, progress presence and state to all of them.
 */
#include "Features/CueList/CueMiniPlayer.h"

#include "Features/CueList/SymbolCache.h"
#include "Foundation/Tr.h"
#include "UI/StepProgressBar.h"
#include "UI/Theme.h"

#include <QPainter>

#include <algorithm>

namespace vorlane::CueMiniPlayer {

namespace {

constexpr int symbolPixels = 16;

QRect centredSquare(const QRect& cell, int x)
{
    // QRect::center rounds down for an even height: a cell from 0 with height 20 ends at 19 and
    // has its centre at 9. The added 1 moves the square to the true middle at 10.
    return QRect(x, cell.center().y() - buttonSize / 2 + (cell.height() % 2 == 0 ? 1 : 0), buttonSize, buttonSize);
}

void paintButton(QPainter& painter, const QRect& button, const QString& symbol, bool isEnabled, SymbolCache& symbols)
{
    QColor color = Theme::textOnDark();
    if (!isEnabled) {
        color.setAlphaF(0.35);
    }
    const QImage& image = symbols.image(symbol, symbolPixels, color);
    if (!image.isNull()) {
        // The offset is 7, not 8, because the centre of an even-sized button is rounded down as
        // well. In a button 20 wide starting at 0 the centre is 9, so the image covers 2 to 17 and
        // leaves 2 pixels on both sides.
        const QPoint at = button.center() - QPoint(symbolPixels / 2 - 1, symbolPixels / 2 - 1);
        painter.drawImage(at, image);
    }
}

} // namespace

// Places the parts from the right edge inwards, so the stop button keeps its place whether or not
// there is a pause button or progress. Parts that are not shown stay empty optionals.
Layout layout(const QRect& cell, bool hasProgress, const CuePlayerState& state)
{
    Layout result;
    // QRect::right is the last pixel inside the cell; from here on, right is the first one past
    // the free space.
    int right = cell.right() + 1;
    result.stopButton = centredSquare(cell, right - buttonSize);
    right -= buttonSize + spacing;
    if (state.showsPause) {
        result.pauseButton = centredSquare(cell, right - buttonSize);
        right -= buttonSize + spacing;
    }
    if (hasProgress) {
        const int left = cell.left();
        const int width = std::max(0, right - left);
        result.elapsed = QRect(left, cell.top(), std::min(timeWidth, width), cell.height());
        const int remainingLeft = std::max(left, right - timeWidth);
        result.remaining = QRect(remainingLeft, cell.top(), right - remainingLeft, cell.height());
        const int trackLeft = result.elapsed->right() + 1 + spacing;
        const int trackRight = remainingLeft - spacing;
        // The track gets what both times and a gap beside each leave over. In a cell too narrow
        // for that its width stops at 0, while the times keep their places.
        result.track = QRect(trackLeft, cell.center().y() - StepProgressBar::trackHeight / 2, std::max(0, trackRight - trackLeft),
            StepProgressBar::trackHeight);
    }
    return result;
}

// Title, symbol and help name what a click will do, not the present state: a paused cue offers
// Fortsetzen with the play symbol.
QString pauseTitle(bool isPaused)
{
    return isPaused ? vtr("Fortsetzen") : vtr("Pause");
}

QString pauseSymbol(bool isPaused)
{
    return isPaused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill");
}

QString pauseHelp(bool isPaused)
{
    return isPaused ? vtr("Nur diesen Cue fortsetzen") : vtr("Nur diesen Cue anhalten, alle anderen laufen weiter");
}

QString stopTitle()
{
    return vtr("Stopp");
}

QString stopHelp()
{
    return vtr("Nur diesen Cue beenden, ohne Folgeaktion");
}

std::optional<CuePlayerCommand> commandAt(
    const QRect& cell, bool hasProgress, const CuePlayerState& state, const QPoint& point)
{
    const Layout places = layout(cell, hasProgress, state);
    if (places.stopButton.contains(point)) {
        return CuePlayerCommand::stop;
    }
    // A pause button that is drawn but cannot be used yields no command here, while helpAt still
    // explains it.
    if (places.pauseButton && places.pauseButton->contains(point) && state.canTogglePause) {
        return CuePlayerCommand::togglePause;
    }
    return std::nullopt;
}

QString helpAt(const QRect& cell, bool hasProgress, const CuePlayerState& state, const QPoint& point)
{
    const Layout places = layout(cell, hasProgress, state);
    if (places.stopButton.contains(point)) {
        return stopHelp();
    }
    if (places.pauseButton && places.pauseButton->contains(point)) {
        return pauseHelp(state.isPaused);
    }
    if (places.elapsed && places.elapsed->contains(point)) {
        return vtr("Verstrichene Zeit");
    }
    if (places.remaining && places.remaining->contains(point)) {
        return vtr("Restzeit bis zum nächsten Eintrag");
    }
    return {};
}

void paint(QPainter& painter, const QRect& cell, const std::optional<StepProgress>& progress,
    const CuePlayerState& state, Instant now, SymbolCache& symbols)
{
    // Progress decides here whether the times and the track are laid out, which is why the block
    // below may dereference them unchecked.
    const Layout places = layout(cell, progress.has_value(), state);
    painter.save();
    if (progress) {
        // One reading for one instant supplies both times and the fraction, so the text and the
        // bar agree.
        const StepProgressBar::Reading reading = StepProgressBar::reading(*progress, now);
        painter.setFont(symbols.font(Theme::TextStyle::Caption));
        painter.setPen(Theme::textSecondary());
        painter.drawText(*places.elapsed, Qt::AlignLeft | Qt::AlignVCenter, reading.elapsed);
        painter.setPen(Theme::live());
        painter.drawText(*places.remaining, Qt::AlignRight | Qt::AlignVCenter, reading.remaining);

        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF track(*places.track);
        const double radius = track.height() / 2;
        QColor trackColor = Theme::subtle();
        trackColor.setAlphaF(0.5);
        painter.setBrush(trackColor);
        painter.drawRoundedRect(track, radius, radius);
        const QRectF filled(track.left(), track.top(), track.width() * reading.fraction, track.height());
        // At the very start there is nothing to fill. A short fill limits its horizontal radius to
        // half its width, so 3 pixels get at most 1.5 and the ends do not cross.
        if (filled.width() > 0) {
            painter.setBrush(Theme::live());
            painter.drawRoundedRect(filled, std::min(radius, filled.width() / 2), radius);
        }
    }
    if (places.pauseButton) {
        paintButton(painter, *places.pauseButton, pauseSymbol(state.isPaused), state.canTogglePause, symbols);
    }
    // Stop is drawn as enabled in every state, matching commandAt, which accepts it without a
    // condition.
    paintButton(painter, places.stopButton, QStringLiteral("stop.fill"), true, symbols);
    painter.restore();
}

} // namespace vorlane::CueMiniPlayer

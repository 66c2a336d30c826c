#pragma once

#include "Features/CueList/CueRowModel.h"
#include "Foundation/Clock.h"

#include <QRect>
#include <QString>

#include <optional>

class QPainter;

namespace vorlane {

class SymbolCache;

// The small player in the "Player" cell of a running cue: the progress of its
// timed step (elapsed time, a thin bar, remaining time), a button that pauses
// or continues this cue alone, and one that ends it without its follow action.
// Painted, not built of widgets, so that a long list stays fast.
namespace CueMiniPlayer {

constexpr int buttonSize = 28;
constexpr int spacing = 4;
constexpr int timeWidth = 40;

struct Layout {
    std::optional<QRect> elapsed; // none without a progress
    std::optional<QRect> track;
    std::optional<QRect> remaining;
    std::optional<QRect> pauseButton; // none while the pause button is not shown
    QRect stopButton;
};

// The buttons sit at the trailing end of the cell, the progress fills the rest.
Layout layout(const QRect& cell, bool hasProgress, const CuePlayerState& state);

// "Pause" / "Fortsetzen", "Stopp", with their symbols and help texts.
QString pauseTitle(bool isPaused);
QString pauseSymbol(bool isPaused);
QString pauseHelp(bool isPaused);
QString stopTitle();
QString stopHelp();

// The command a click at `point` gives; none outside the buttons and on a
// disabled pause button. The stop button always works.
std::optional<CuePlayerCommand> commandAt(
    const QRect& cell, bool hasProgress, const CuePlayerState& state, const QPoint& point);
// The help text of the button under `point`, else empty.
QString helpAt(const QRect& cell, bool hasProgress, const CuePlayerState& state, const QPoint& point);

// Draws the player as it stands at `now`; a paused step stands still.
void paint(QPainter& painter, const QRect& cell, const std::optional<StepProgress>& progress,
    const CuePlayerState& state, Instant now, SymbolCache& symbols);

} // namespace CueMiniPlayer
} // namespace vorlane

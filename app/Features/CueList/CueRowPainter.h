#pragma once

#include "Features/CueList/CueColumn.h"
#include "Features/CueList/CueRowModel.h"
#include "Foundation/Clock.h"

#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class QPainter;

namespace vorlane {

class SymbolCache;

// A cue row of the list, drawn at the column frames: the status symbol, the
// group bracket after it, the number, the name with its kind, schedule and
// warning symbols, the output, wait, duration, follow action and post-wait as
// the fields look at rest, and the player of a running cue. The delegate opens
// a real editor over a cell when it is clicked; the row itself is a picture.
namespace CueRowPainter {

constexpr int rowHeight = 30; // at least the 28 the controls need
constexpr int symbolPixels = 16;

// One thing drawn in a row: where it is and its help text (empty for none).
struct Part {
    enum class Kind {
        status,
        bracket,
        number,
        kindSymbol,
        schedule,
        targetWarning,
        name,
        output,
        wait,
        duration,
        followAction,
        postWait,
        player,
    };
    Kind kind = Kind::name;
    QRect rect;
    QString help;
    QString symbol; // the system symbol drawn, for the symbol parts
};

// The parts of the row in `row` (view coordinates), in drawing order. Columns
// that are hidden have no part; the bracket is drawn only with the status
// column, and the player only while the model has one. Help texts are left
// empty unless asked for.
std::vector<Part> parts(
    const CueRowModel& model, const CueColumnLayout& layout, const QRect& row, bool withHelp = true);

// The cell of a column in a row; empty for a hidden column.
QRect cellRect(const CueColumnLayout& layout, CueColumn column, const QRect& row);

// The width a pop-up field this wide leaves for its text, beside its arrow.
int popUpTextWidth(int fieldWidth);

// The symbol of the cue's kind: its action, else its medium's kind; empty
// when it has neither.
QString kindSymbol(const CueRowModel& model);

// The help text of whatever lies under `point`; empty for none.
QString helpAt(const CueRowModel& model, const CueColumnLayout& layout, const QRect& row, const QPoint& point);

void paint(QPainter& painter, const CueRowModel& model, const CueColumnLayout& layout, const QRect& row,
    Instant now, SymbolCache& symbols);

// The status symbol centred in `rect` in its colour; nothing without a status.
void paintStatus(QPainter& painter, const QRect& rect, const std::optional<CueStatus>& status, SymbolCache& symbols);
// The bracket beside a member row: a line through the row that reaches 8 past
// it at both ends, so that consecutive rows join; the last member's line ends
// halfway in a hook to the right.
void paintBracket(QPainter& painter, const QRect& rect, const std::optional<GroupBracket>& bracket);
// The top of a group's bracket on its header row: from the right edge to the
// middle, then down to 8 past the row's bottom.
void paintBracketTop(QPainter& painter, const QRect& rect);

} // namespace CueRowPainter
} // namespace vorlane

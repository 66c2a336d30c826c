/*
 * Describes the cue list's columns in one table and derives texts, width limits and positions from
 * it. A visibility set picks the columns and is stored as text that names only the differences
 * from the default. CueColumnLayout::of() turns that set and a line width into frames from left to
 * right, which frame() and columnAt() then search. The time columns take their widths from the
 * table or from their edit fields, whichever is larger.
 */
#include "Features/CueList/CueColumn.h"

#include "Features/CueList/CueFieldEditors.h"
#include "Foundation/Tr.h"

#include <QStringList>

#include <algorithm>

namespace vorlane {

namespace {

struct ColumnInfo {
    CueColumn column;
    // rawValue() writes these names and fromRawValue() looks them up, so renaming one makes text
    // written earlier lose its setting for that column.
    const char* raw;
    const char* title;
    const char* menuLabel;
    int minimum;
    // Without a maximum the column takes the line's spare width.
    std::optional<int> maximum;
    Qt::Alignment alignment;
};

// Rows must stand in the order of the enum's values, because info() uses the value as an index.
const ColumnInfo columnInfo[] = {
    {CueColumn::status, "status", "St", "Status", 22, 22, Qt::AlignLeft},
    {CueColumn::number, "number", "Nr.", "Nr.", 44, 44, Qt::AlignLeft},
    {CueColumn::name, "name", "Name", "Name", 120, std::nullopt, Qt::AlignLeft},
    {CueColumn::output, "output", "Ausgang", "Ausgang", 104, 104, Qt::AlignLeft},
    {CueColumn::wait, "wait", "Warten", "Warten", 72, 72, Qt::AlignRight},
    {CueColumn::duration, "duration", "Dauer", "Dauer", 72, 72, Qt::AlignRight},
    // Wide enough for "Mit nächstem starten" beside the pop-up's arrow in the
    // wider Linux fonts.
    {CueColumn::followAction, "followAction", "Danach", "Danach", 160, 160, Qt::AlignLeft},
    {CueColumn::postWait, "postWait", "Nachw.", "Nachwarten", 72, 72, Qt::AlignRight},
    {CueColumn::remaining, "remaining", "Player", "Player (Zeit, Pause, Stopp)", 220, 220, Qt::AlignLeft},
};

const ColumnInfo& info(CueColumn column)
{
    return columnInfo[static_cast<int>(column)];
}

} // namespace

QString toRaw(CueColumn column)
{
    return QString::fromLatin1(info(column).raw);
}

// The match is exact, including case; an unknown name gives nullopt.
std::optional<CueColumn> cueColumnFromRaw(QStringView text)
{
    for (const ColumnInfo& entry : columnInfo) {
        if (text == QLatin1StringView(entry.raw)) {
            return entry.column;
        }
    }
    return std::nullopt;
}

QString title(CueColumn column)
{
    return vtr(info(column).title);
}

QString menuLabel(CueColumn column)
{
    return vtr(info(column).menuLabel);
}

// The time columns are at least as wide as their fields, which fit the
// longest value of their range in the interface's font.
static int timeFieldWidth(CueColumn column)
{
    switch (column) {
    case CueColumn::wait:
    case CueColumn::postWait:
        return cueWaitFieldWidth();
    case CueColumn::duration:
        return cueDurationFieldWidestWidth();
    default:
        return 0;
    }
}

int minimumWidth(CueColumn column)
{
    return std::max(info(column).minimum, timeFieldWidth(column));
}

std::optional<int> maximumWidth(CueColumn column)
{
    const std::optional<int> maximum = info(column).maximum;
    // The maximum is raised along with the minimum: a field 80 wide lifts both from 72 to 80, so
    // the limits can't cross.
    return maximum ? std::optional(std::max(*maximum, timeFieldWidth(column))) : std::nullopt;
}

int alignment(CueColumn column)
{
    return int(info(column).alignment);
}

CueColumnVisibility CueColumnVisibility::hiddenByDefault()
{
    return CueColumnVisibility{{CueColumn::postWait}};
}

std::vector<CueColumn> CueColumnVisibility::visible() const
{
    std::vector<CueColumn> columns;
    for (CueColumn column : allCueColumns) {
        if (!hidden.contains(column)) {
            columns.push_back(column);
        }
    }
    return columns;
}

int CueColumnVisibility::minimumWidth() const
{
    // Counts the bracket even while status is hidden. With status shown, the sum is two insets
    // more than the fixed width in CueColumnLayout::of().
    int width = CueColumnLayout::bracketWidth + 4 * CueColumnLayout::inset;
    for (CueColumn column : visible()) {
        width += vorlane::minimumWidth(column) + CueColumnLayout::spacing;
    }
    return width;
}

// The default set gives an empty text. Showing postWait adds "+postWait", hiding wait adds "wait".
QString CueColumnVisibility::rawValue() const
{
    const QSet<CueColumn> defaults = hiddenByDefault().hidden;
    QStringList pieces;
    for (CueColumn column : allCueColumns) {
        if (defaults.contains(column) && !hidden.contains(column)) {
            pieces.append(QLatin1Char('+') + toRaw(column));
        } else if (!defaults.contains(column) && hidden.contains(column)) {
            pieces.append(toRaw(column));
        }
    }
    return pieces.join(QLatin1Char(','));
}

// Unknown names are skipped. "wait,+postWait" starts from postWait hidden, removes it and adds
// wait, so just wait ends up hidden.
CueColumnVisibility CueColumnVisibility::fromRawValue(QStringView text)
{
    QSet<CueColumn> named;
    QSet<CueColumn> shown;
    for (QStringView piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (const std::optional<CueColumn> column = cueColumnFromRaw(piece)) {
            named.insert(*column);
        } else if (piece.startsWith(QLatin1Char('+'))) {
            if (const std::optional<CueColumn> plus = cueColumnFromRaw(piece.mid(1))) {
                shown.insert(*plus);
            }
        }
    }
    CueColumnVisibility visibility = hiddenByDefault();
    visibility.hidden.subtract(shown);
    // Added last, so a column named both with and without a plus ends up hidden.
    visibility.hidden.unite(named);
    return visibility;
}

CueColumnLayout CueColumnLayout::of(const CueColumnVisibility& visibility, int lineWidth)
{
    CueColumnLayout layout;
    const std::vector<CueColumn> columns = visibility.visible();
    if (columns.empty()) {
        return layout;
    }
    const bool hasBracket = visibility.isVisible(CueColumn::status);
    int fixed = 2 * inset + spacing * int(columns.size() - 1) + (hasBracket ? bracketWidth + spacing : 0);
    for (CueColumn column : columns) {
        fixed += vorlane::minimumWidth(column);
    }
    // On a line narrower than the fixed width the columns keep their minimum and run past the
    // right edge.
    const int spare = std::max(0, lineWidth - fixed);
    int x = inset;
    for (CueColumn column : columns) {
        // Each column without a maximum gets the whole spare width, which fits as long as name is
        // the single one: 100 spare pixels make it 220 wide. A second such column would overflow
        // the line.
        const int width = vorlane::minimumWidth(column) + (maximumWidth(column) ? 0 : spare);
        layout.frames.push_back(CueColumnFrame{column, x, width});
        x += width + spacing;
        if (column == CueColumn::status) {
            // The bracket is kept out of the frames, so columnAt() finds no column there.
            layout.bracket = CueColumnFrame{column, x, bracketWidth};
            x += bracketWidth + spacing;
        }
    }
    return layout;
}

std::optional<CueColumnFrame> CueColumnLayout::frame(CueColumn column) const
{
    for (const CueColumnFrame& frame : frames) {
        if (frame.column == column) {
            return frame;
        }
    }
    return std::nullopt;
}

std::optional<CueColumn> CueColumnLayout::columnAt(int x) const
{
    for (const CueColumnFrame& frame : frames) {
        // The right edge is exclusive, and a position in the spacing between columns belongs to
        // none.
        if (x >= frame.x && x < frame.x + frame.width) {
            return frame.column;
        }
    }
    return std::nullopt;
}

} // namespace vorlane

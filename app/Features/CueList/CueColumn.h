#pragma once

#include <QSet>
#include <QString>

#include <array>
#include <limits>
#include <optional>
#include <vector>

namespace vorlane {

// The columns of the cue list, left to right. Cue rows, the status place of
// group headers and the header line all give a column the same frame, so the
// cells line up without a table control.
enum class CueColumn { status, number, name, output, wait, duration, followAction, postWait, remaining };

inline constexpr std::array<CueColumn, 9> allCueColumns = {CueColumn::status, CueColumn::number, CueColumn::name,
    CueColumn::output, CueColumn::wait, CueColumn::duration, CueColumn::followAction, CueColumn::postWait,
    CueColumn::remaining};

// The stored word of a column ("followAction"); a column from a word only when
// the text is exactly one of them.
QString toRaw(CueColumn column);
std::optional<CueColumn> cueColumnFromRaw(QStringView text);

QString title(CueColumn column);     // the header: "St", "Nr." …
QString menuLabel(CueColumn column); // the column menu: "Status" …
int minimumWidth(CueColumn column);  // device-independent pixels
// None for the name column, the only one that grows.
std::optional<int> maximumWidth(CueColumn column);
// Qt::AlignLeft or Qt::AlignRight.
int alignment(CueColumn column);

inline size_t qHash(CueColumn column, size_t seed = 0)
{
    return ::qHash(int(column), seed);
}

// The operator's choice of visible columns. Stored as its text form under
// "cueListColumns": only the differences from the default are written, so a
// column the operator never touched follows a later change of the default.
struct CueColumnVisibility {
    static constexpr const char* settingsKey = "cueListColumns";

    QSet<CueColumn> hidden;

    static CueColumnVisibility hiddenByDefault();

    // The columns not hidden, left to right.
    std::vector<CueColumn> visible() const;
    bool isVisible(CueColumn column) const { return !hidden.contains(column); }
    // The narrowest list that still shows every visible column at its minimum:
    // the columns, 8 between them, the 12 of the group bracket, 16 of inset on
    // either side of a line and 32 for the list's frame and scroll bar. The
    // time columns are as wide as their fields need for the longest time.
    int minimumWidth() const;

    // "number,+postWait": hidden defaults are marked "+" when shown, other
    // columns are named when hidden; pieces in column order.
    QString rawValue() const;
    // Never fails: pieces that name no column are ignored, a column named both
    // plainly and with "+" is hidden, an empty text is the default.
    static CueColumnVisibility fromRawValue(QStringView text);

    friend bool operator==(const CueColumnVisibility& a, const CueColumnVisibility& b)
    {
        return a.hidden == b.hidden;
    }
};

// Where each visible column's cell lies in a line of the list.
struct CueColumnFrame {
    CueColumn column = CueColumn::status;
    int x = 0;
    int width = 0;
    friend bool operator==(const CueColumnFrame&, const CueColumnFrame&) = default;
};

// The layout of one line (a cue row or the header line) `lineWidth` wide: 16 of
// inset on the left, the cells 8 apart, after the status cell a 12 wide place
// for the group bracket. The name column takes what the line has left over the
// minimums; a line narrower than the minimum keeps every column at its minimum
// and runs past the right edge.
struct CueColumnLayout {
    static constexpr int inset = 16;
    static constexpr int spacing = 8;
    static constexpr int bracketWidth = 12;

    std::vector<CueColumnFrame> frames;
    // The bracket place after the status cell; none while the status column is
    // hidden.
    std::optional<CueColumnFrame> bracket;

    static CueColumnLayout of(const CueColumnVisibility& visibility, int lineWidth);
    // The frame of a visible column, none for a hidden one.
    std::optional<CueColumnFrame> frame(CueColumn column) const;
    // The visible column whose cell holds x, none between cells.
    std::optional<CueColumn> columnAt(int x) const;
};

} // namespace vorlane

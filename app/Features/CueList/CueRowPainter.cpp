/*
 * Lays out a cue row as a list of rectangles and draws the row from that list. parts() decides
 * what is present and where; paint() draws each part by its kind, and helpAt() searches the same
 * list for the mouse position, so picture and tooltips cannot drift apart. Content that a part
 * does not carry, such as texts and times, is read from the model while painting. Fields and
 * pop-ups are imitated with a frame and text, and shared fonts, symbols and frames come from the
 * SymbolCache.
 */
#include "Features/CueList/CueRowPainter.h"

#include "Features/CueList/CueFieldEditors.h"
#include "Features/CueList/CueMiniPlayer.h"
#include "Features/CueList/SymbolCache.h"
#include "Foundation/Calendar.h"
#include "Foundation/Tr.h"
#include "Model/TimeFormat.h"
#include "UI/MediumKindSymbol.h"
#include "UI/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace vorlane::CueRowPainter {

namespace {

constexpr int nameSpacing = 4;
constexpr int fieldHeight = 22;
constexpr int fieldPadding = 4;
constexpr int popUpArrowWidth = 12;

using Kind = Part::Kind;

// QRect::center() rounds down for even heights, which the added 1 makes up for. In a row of height
// 30 at top 0 the centre is 14, so the symbol starts at 14 - 8 + 1 = 7 and leaves 7 pixels above
// and below.
QRect symbolRect(int x, const QRect& cell)
{
    return QRect(x, cell.center().y() - symbolPixels / 2 + 1, symbolPixels, symbolPixels);
}

// Centres a field of fixed height in the cell and never lets it grow wider than the cell.
// QRect::right() is the last pixel inside, hence the 1: a cell at 100 of width 80 has right() 179,
// so a right-aligned field of 60 starts at 120 and ends flush with the cell.
QRect fieldRect(const QRect& cell, int width, Qt::Alignment alignment)
{
    const int w = std::min(width, cell.width());
    const int x = alignment & Qt::AlignRight ? cell.right() + 1 - w : cell.left();
    return QRect(x, cell.center().y() - fieldHeight / 2 + 1, w, fieldHeight);
}

void paintSymbol(QPainter& painter, const QRect& rect, const QString& symbol, const QColor& color, SymbolCache& symbols)
{
    // The image is drawn at its own size from the top left corner, so `rect` should measure
    // symbolPixels each way, as symbolRect() makes it. A null image draws nothing.
    const QImage& image = symbols.image(symbol, symbolPixels, color);
    if (!image.isNull()) {
        painter.drawImage(rect.topLeft(), image);
    }
}

// The frame of a field or pop-up at rest; the real control opens on a click.
void paintFrame(QPainter& painter, const QRect& rect, bool isEnabled, SymbolCache& symbols)
{
    painter.drawImage(rect.topLeft(), symbols.fieldFrame(rect.size(), isEnabled));
}

void paintText(QPainter& painter, const QRect& rect, const QString& text, const QColor& color, Qt::Alignment alignment,
    const QFont& font, bool elides = true)
{
    painter.setFont(font);
    painter.setPen(color);
    // Times are never cut short: a cut time reads as another time.
    const QString shown = elides ? painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width()) : text;
    painter.drawText(rect, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

void paintPopUp(QPainter& painter, const QRect& rect, const QString& text, bool isEnabled, const QFont& font,
    SymbolCache& symbols)
{
    paintFrame(painter, rect, isEnabled, symbols);
    QColor color = Theme::textOnDark();
    if (!isEnabled) {
        color = Theme::textSecondary();
    }
    // The text ends before the arrow begins. In a field of width 100 at left 0 the text covers 4
    // to 84, and the arrow runs from 86 to 93, with its tip at 89.5.
    const QRect inner(rect.left() + fieldPadding, rect.top(), popUpTextWidth(rect.width()), rect.height());
    paintText(painter, inner, text, color, Qt::AlignLeft, font);
    // The pop-up's arrow.
    const QPointF tip(rect.right() - 9.5, rect.center().y() + 2.5);
    QPainterPath arrow;
    arrow.moveTo(tip + QPointF(-3.5, -4));
    arrow.lineTo(tip);
    arrow.lineTo(tip + QPointF(3.5, -4));
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(arrow);
}

// Without a field the time is plain secondary text flush with the edge of `rect`, and isEnabled
// has no effect. With a field it is inset by the padding and dimmed when disabled.
void paintDuration(QPainter& painter, const QRect& rect, const QString& text, bool isField, bool isEnabled,
    const QFont& font, SymbolCache& symbols)
{
    if (!isField) {
        paintText(painter, rect, text, Theme::textSecondary(), Qt::AlignRight, font, false);
        return;
    }
    paintFrame(painter, rect, isEnabled, symbols);
    paintText(painter, rect.adjusted(fieldPadding, 0, -fieldPadding, 0), text,
        isEnabled ? Theme::textOnDark() : Theme::textSecondary(), Qt::AlignRight, font, false);
}

} // namespace

int popUpTextWidth(int fieldWidth)
{
    // The padding counts on both sides: a width of 100 leaves 100 - 8 - 12 = 80. A field narrower
    // than 20 leaves 0 instead of a negative width.
    return std::max(0, fieldWidth - 2 * fieldPadding - popUpArrowWidth);
}

QRect cellRect(const CueColumnLayout& layout, CueColumn column, const QRect& row)
{
    const std::optional<CueColumnFrame> frame = layout.frame(column);
    if (!frame) {
        return {};
    }
    // Frames are relative to the row's left edge, so the row's own offset is added here; parts()
    // computes its cells in the same way and the two must stay alike.
    return QRect(row.left() + frame->x, row.top(), frame->width, row.height());
}

QString kindSymbol(const CueRowModel& model)
{
    if (model.cue.action) {
        // The action is asked before the medium, so a cue that has both shows its action. Every
        // action but a fade gets the stop symbol.
        return model.cue.action->fade() ? QStringLiteral("speaker.wave.2.bubble") : QStringLiteral("stop.circle");
    }
    if (!model.medium) {
        return {};
    }
    return mediumKindSymbol(model.medium->kind);
}

std::vector<Part> parts(const CueRowModel& model, const CueColumnLayout& layout, const QRect& row, bool withHelp)
{
    std::vector<Part> result;
    for (const CueColumnFrame& frame : layout.frames) {
        const QRect cell(row.left() + frame.x, row.top(), frame.width, row.height());
        switch (frame.column) {
        case CueColumn::status:
            // The status part is there even without a status, with an empty symbol and no help;
            // paintStatus() then draws nothing.
            result.push_back(Part{Kind::status, symbolRect(cell.left() + (cell.width() - symbolPixels) / 2, cell),
                model.status && withHelp ? help(*model.status) : QString(),
                model.status ? symbolName(*model.status) : QString()});
            // The bracket has its own place in the layout, measured from the row and not from the
            // status cell. It needs both that place and a model that belongs to a group.
            if (layout.bracket && model.bracket) {
                result.push_back(
                    Part{Kind::bracket, QRect(row.left() + layout.bracket->x, row.top(), layout.bracket->width,
                                            row.height()),
                        {}, {}});
            }
            break;
        case CueColumn::number:
            result.push_back(Part{Kind::number, cell, {}, {}});
            break;
        case CueColumn::name: {
            // `x` moves right past each symbol that is present, and the name takes what is left.
            // In a cell at 200 of width 150 with a kind symbol and a schedule, the symbols stand
            // at 200 and 220 and the name runs from 240 with a width of 110.
            int x = cell.left();
            if (const QString symbol = kindSymbol(model); !symbol.isEmpty()) {
                result.push_back(Part{Kind::kindSymbol, symbolRect(x, cell), {}, symbol});
                x += symbolPixels + nameSpacing;
            }
            if (model.cue.schedule) {
                result.push_back(Part{Kind::schedule, symbolRect(x, cell),
                    withHelp ? vtr("Startet um ") + model.cue.schedule->summary(Calendar::current()) : QString(),
                    QStringLiteral("clock")});
                x += symbolPixels + nameSpacing;
            }
            if (model.hasMissingTarget) {
                result.push_back(Part{Kind::targetWarning, symbolRect(x, cell),
                    withHelp ? vtr("Ziel fehlt – im Inspektor ein neues Ziel wählen") : QString(),
                    QStringLiteral("exclamationmark.triangle.fill")});
                x += symbolPixels + nameSpacing;
            }
            // Symbols can use up a narrow column; the name's width then stays at 0 instead of
            // turning negative.
            result.push_back(Part{Kind::name, QRect(x, cell.top(), std::max(0, cell.right() + 1 - x), cell.height()),
                {}, {}});
            break;
        }
        case CueColumn::output:
            result.push_back(Part{Kind::output, cell, {}, {}});
            break;
        case CueColumn::wait:
            result.push_back(Part{Kind::wait, cell, {}, {}});
            break;
        case CueColumn::duration:
            // The cell description is worked out here only for its help text; paint() asks for it
            // again when it needs the text and the kind.
            result.push_back(Part{Kind::duration, cell, withHelp ? durationCell(model).help : QString(), {}});
            break;
        case CueColumn::followAction:
            result.push_back(Part{Kind::followAction, cell, withHelp ? followCell(model).help : QString(), {}});
            break;
        case CueColumn::postWait:
            result.push_back(Part{Kind::postWait, cell, withHelp ? postWaitCell(model).help : QString(), {}});
            break;
        case CueColumn::remaining:
            // This condition is what lets paint() and helpAt() dereference model.player for a
            // player part without a test of their own.
            if (model.player) {
                result.push_back(Part{Kind::player, cell, {}, {}});
            }
            break;
        }
    }
    return result;
}

QString helpAt(const CueRowModel& model, const CueColumnLayout& layout, const QRect& row, const QPoint& point)
{
    // The first part that holds the point decides, even when its help is empty; later parts are
    // not tried. The player is asked separately because its help depends on where inside it the
    // point lies.
    for (const Part& part : parts(model, layout, row)) {
        if (!part.rect.contains(point)) {
            continue;
        }
        if (part.kind == Kind::player) {
            return CueMiniPlayer::helpAt(part.rect, model.progress.has_value(), *model.player, point);
        }
        return part.help;
    }
    return {};
}

void paintStatus(QPainter& painter, const QRect& rect, const std::optional<CueStatus>& status, SymbolCache& symbols)
{
    if (status) {
        paintSymbol(painter, rect, symbolName(*status), color(*status), symbols);
    }
}

void paintBracket(QPainter& painter, const QRect& rect, const std::optional<GroupBracket>& bracket)
{
    if (!bracket) {
        return;
    }
    const double x = rect.left() + rect.width() / 2.0;
    const double top = rect.top();
    const double h = rect.height();
    // For a row at top 60 of height 30 the line starts at 52. A middle member's line runs to 98,
    // while the last one's turns right at 75. The start above the row meets the line of the row
    // before, whether that is a member or the header.
    QPainterPath path(QPointF(x, top - 8));
    if (bracket->isLast()) {
        path.lineTo(x, top + h / 2);
        path.lineTo(rect.left() + rect.width(), top + h / 2);
    } else {
        path.lineTo(x, top + h + 8);
    }
    painter.save();
    // Flat caps end the line exactly at the path's ends, and the miter join keeps the hook's
    // corner square. paintBracketTop() uses the same pen so that the pieces look like one line.
    painter.setPen(QPen(Theme::groupBracket(), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void paintBracketTop(QPainter& painter, const QRect& rect)
{
    const double x = rect.left() + rect.width() / 2.0;
    const double h = rect.height();
    // Starts at the right edge at half height, the mirror image of the last member's hook, and
    // reaches down into the first member's row, where paintBracket() takes over.
    QPainterPath path(QPointF(rect.left() + rect.width(), rect.top() + h / 2));
    path.lineTo(x, rect.top() + h / 2);
    path.lineTo(x, rect.top() + h + 8);
    painter.save();
    painter.setPen(QPen(Theme::groupBracket(), 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

void paint(QPainter& painter, const CueRowModel& model, const CueColumnLayout& layout, const QRect& row,
    Instant now, SymbolCache& symbols)
{
    // The helpers for text and pop-ups change the font, pen and brush without restoring them, so
    // the caller's painter state is kept here once for the whole row.
    painter.save();
    const QFont& body = symbols.font(Theme::TextStyle::Body);
    const QFont& digits = symbols.font(Theme::TextStyle::Body, true);
    // Help texts are not drawn, so they are not built on each repaint.
    for (const Part& part : parts(model, layout, row, false)) {
        switch (part.kind) {
        case Kind::status:
            paintStatus(painter, part.rect, model.status, symbols);
            break;
        case Kind::bracket:
            paintBracket(painter, part.rect, model.bracket);
            break;
        case Kind::number: {
            // An empty number shows a dimmed placeholder, so the cell does not look blank.
            const bool isEmpty = model.cue.number.isEmpty();
            paintText(painter, part.rect, isEmpty ? vtr("Nr.") : model.cue.number,
                isEmpty ? Theme::textSecondary() : Theme::textOnDark(), Qt::AlignLeft,
                digits);
            break;
        }
        case Kind::kindSymbol:
            paintSymbol(painter, part.rect, part.symbol, Theme::textSecondary(), symbols);
            break;
        case Kind::schedule:
            paintSymbol(painter, part.rect, part.symbol, Theme::highlight(), symbols);
            break;
        case Kind::targetWarning:
            paintSymbol(painter, part.rect, part.symbol, Theme::critical(), symbols);
            break;
        case Kind::name: {
            const bool isPlaceholder = model.cue.name.isEmpty();
            // Missing outranks the placeholder colour: an unnamed cue whose medium is gone reads
            // "Medium fehlt" in the critical colour, and a named one keeps its name but turns
            // critical too.
            const QColor textColor = model.isMissing() ? Theme::critical()
                                     : isPlaceholder    ? Theme::textSecondary()
                                                        : Theme::textOnDark();
            paintText(painter, part.rect, isPlaceholder ? model.displayName() : model.cue.name, textColor,
                Qt::AlignLeft, body);
            break;
        }
        case Kind::output: {
            const OutputCell cell = outputCell(model);
            // An audio cue's output is plain text without a frame; other cues show a pop-up that
            // is always drawn enabled.
            if (cell.isAudio) {
                paintText(painter, part.rect, cell.text, Theme::textSecondary(), Qt::AlignLeft, body);
            } else {
                paintPopUp(painter, fieldRect(part.rect, part.rect.width(), Qt::AlignLeft), cell.text, true, body, symbols);
            }
            break;
        }
        case Kind::wait:
            paintDuration(painter, fieldRect(part.rect, cueWaitFieldWidth(), Qt::AlignRight), TimeFormat::string(model.cue.wait),
                true, true, digits, symbols);
            break;
        case Kind::duration: {
            const DurationCell cell = durationCell(model);
            const bool isField = cell.kind == DurationCell::Kind::editable;
            // Only an editable duration gets a field, as wide as its editor; other kinds are
            // right-aligned text over the full cell.
            paintDuration(painter, isField ? fieldRect(part.rect, cueDurationEditorWidth(cell), Qt::AlignRight) : part.rect, cell.text,
                isField, true, digits, symbols);
            break;
        }
        case Kind::followAction: {
            const FollowCell cell = followCell(model);
            paintPopUp(painter, fieldRect(part.rect, part.rect.width(), Qt::AlignLeft), followTitle(cell.chosen),
                cell.isEnabled, body, symbols);
            break;
        }
        case Kind::postWait:
            // A post-wait that does not apply is still shown with its value, but drawn disabled.
            paintDuration(painter, fieldRect(part.rect, cueWaitFieldWidth(), Qt::AlignRight),
                TimeFormat::string(model.cue.postWait), true, model.postWaitApplies, digits, symbols);
            break;
        case Kind::player:
            CueMiniPlayer::paint(painter, part.rect, model.progress, *model.player, now, symbols);
            break;
        }
    }
    painter.restore();
}

} // namespace vorlane::CueRowPainter

/*
 * Pins down the cue list's columns in three layers: the fixed facts of each column, the saved text
 * that says which ones are hidden, and the geometry that turns a visibility and a line width into
 * cell frames. The layers build on each other: the minimum width is summed from the visible
 * columns, and the layout tests derive their line width from that sum. Expected positions are
 * written as sums of edge, gap and cell widths, so changing one of these numbers moves several
 * expectations at once. The last test ties a column width to the font, using the row painter's own
 * measure.
 */
#include "Features/CueList/CueColumn.h"

#include "Features/CueList/CueFieldEditors.h"
#include "Features/CueList/CueRowPainter.h"
#include "UI/Theme.h"
#include "support/QtPrinters.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(CueColumnTest, EveryColumnHasItsTitleMenuLabelWidthsAndAlignment)
{
    // One row per column, in display order. The raw word is the saved form, while the title and
    // the menu label are shown to the user and may differ, as for postWait.
    struct Case {
        CueColumn column;
        const char* raw;
        const char* title;
        const char* menu;
        int minimum;
        // No value means that the column has no upper limit, which holds for the name alone.
        std::optional<int> maximum;
        int alignment;
    };
    const Case cases[] = {
        {CueColumn::status, "status", "St", "Status", 22, 22, Qt::AlignLeft},
        {CueColumn::number, "number", "Nr.", "Nr.", 44, 44, Qt::AlignLeft},
        {CueColumn::name, "name", "Name", "Name", 120, std::nullopt, Qt::AlignLeft},
        {CueColumn::output, "output", "Ausgang", "Ausgang", 104, 104, Qt::AlignLeft},
        {CueColumn::wait, "wait", "Warten", "Warten", 72, 72, Qt::AlignRight},
        {CueColumn::duration, "duration", "Dauer", "Dauer", 72, 72, Qt::AlignRight},
        {CueColumn::followAction, "followAction", "Danach", "Danach", 160, 160, Qt::AlignLeft},
        {CueColumn::postWait, "postWait", "Nachw.", "Nachwarten", 72, 72, Qt::AlignRight},
        {CueColumn::remaining, "remaining", "Player", "Player (Zeit, Pause, Stopp)", 220, 220, Qt::AlignLeft},
    };
    // An assertion rather than an expectation, because the loop indexes allCueColumns by the row
    // number and must not run past its end.
    ASSERT_EQ(std::size(cases), allCueColumns.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allCueColumns[i], c.column); // the table's order is the cells' order
        EXPECT_EQ(toRaw(c.column), QString::fromUtf8(c.raw));
        // The raw word must lead back to the same column, otherwise a saved visibility would lose
        // it.
        EXPECT_EQ(cueColumnFromRaw(QString::fromUtf8(c.raw)), c.column);
        EXPECT_EQ(title(c.column), QString::fromUtf8(c.title));
        EXPECT_EQ(menuLabel(c.column), QString::fromUtf8(c.menu));
        if (c.column == CueColumn::wait || c.column == CueColumn::duration || c.column == CueColumn::postWait) {
            // A time column also grows to the field that shows its longest time.
            EXPECT_GE(minimumWidth(c.column), c.minimum);
            // Equal limits keep a time column at a fixed width even when the font makes it wider
            // than the 72 in the table.
            EXPECT_EQ(maximumWidth(c.column), minimumWidth(c.column));
        } else {
            EXPECT_EQ(minimumWidth(c.column), c.minimum);
            EXPECT_EQ(maximumWidth(c.column), c.maximum);
        }
        EXPECT_EQ(alignment(c.column), c.alignment);
    }
    // Only the exact word names a column.
    EXPECT_EQ(cueColumnFromRaw(u"Status"), std::nullopt);
    // Spaces are not trimmed and case counts, so a near miss gives no column instead of a guess.
    EXPECT_EQ(cueColumnFromRaw(u" name"), std::nullopt);
    EXPECT_EQ(cueColumnFromRaw(u""), std::nullopt);
}

// A bare word hides a column and a plus shows one that is hidden by default, which is postWait
// here. The saved text holds differences from the default only, so hiding postWait is written as
// nothing and showing it as "+postWait".
TEST(CueColumnVisibilityTest, ReadsTheTextFormAndWritesItBackCanonical)
{
    using C = CueColumn;
    struct Case {
        const char* text;
        QSet<CueColumn> hidden;
        const char* canonical;
    };
    const Case cases[] = {
        {"", {C::postWait}, ""},
        {",,", {C::postWait}, ""},
        {"+postWait", {}, "+postWait"},
        {"number,+postWait", {C::number}, "number,+postWait"},
        {"+postWait,number", {C::number}, "number,+postWait"}, // pieces come back in column order
        {"+name", {C::postWait}, ""},                           // a plus on a shown column changes nothing
        {"bogus,,name", {C::postWait, C::name}, "name"},        // unknown words are ignored
        {"name,name,+postWait,+postWait", {C::name}, "name,+postWait"},
        {"postWait,+postWait", {C::postWait}, ""}, // named both ways: hidden
        {"+bogus,Number, number", {C::postWait}, ""},
        {"status,number,name,output,wait,duration,followAction,remaining",
            {C::status, C::number, C::name, C::output, C::wait, C::duration, C::followAction, C::postWait,
                C::remaining},
            "status,number,name,output,wait,duration,followAction,remaining"},
    };
    // Each text is read, compared as a set, written back, and read again. The last step proves
    // that the canonical form loses nothing, even where the input had duplicates or unknown words.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CueColumnVisibility read = CueColumnVisibility::fromRawValue(QString::fromUtf8(c.text));
        EXPECT_EQ(read.hidden, c.hidden);
        EXPECT_EQ(read.rawValue(), QString::fromUtf8(c.canonical));
        EXPECT_EQ(CueColumnVisibility::fromRawValue(read.rawValue()), read);
    }
    // The default visibility must write an empty text, the same text that reads back as the
    // default in the first row.
    EXPECT_EQ(CueColumnVisibility::hiddenByDefault().rawValue(), QString());
}

TEST(CueColumnVisibilityTest, MinimumWidthCountsTheVisibleColumns)
{
    // 954 with time columns of 72.
    const int timeGrowth = minimumWidth(CueColumn::wait) - 72 + minimumWidth(CueColumn::duration) - 72;
    // The sum is 76 fixed, plus 8 columns with 8 each, plus their widths: 22 + 44 + 120 + 104 + 72
    // + 72 + 160 + 220 = 814, and 76 + 64 + 814 = 954.
    EXPECT_EQ(CueColumnVisibility::hiddenByDefault().minimumWidth(), 954 + timeGrowth);
    // A visibility built with an empty set hides nothing, so postWait adds its own width and one
    // more gap of 8.
    EXPECT_EQ(CueColumnVisibility{}.minimumWidth(), 954 + timeGrowth + minimumWidth(CueColumn::postWait) + 8);
    const QSet<CueColumn> all(allCueColumns.begin(), allCueColumns.end());
    // With every column hidden the fixed part of 76 remains, so the minimum never drops to zero.
    EXPECT_EQ(CueColumnVisibility{all}.minimumWidth(), 76);
    EXPECT_TRUE(CueColumnVisibility{all}.visible().empty());
    // postWait is missing here as well as number, because the text has no "+postWait" to bring it
    // back.
    const std::vector<CueColumn> visible = CueColumnVisibility::fromRawValue(u"number").visible();
    EXPECT_EQ(visible, (std::vector<CueColumn>{CueColumn::status, CueColumn::name, CueColumn::output, CueColumn::wait,
                           CueColumn::duration, CueColumn::followAction, CueColumn::remaining}));
}

TEST(CueColumnLayoutTest, CellsLieAtTheirFramesWithTheBracketPlaceAfterTheStatus)
{
    const CueColumnVisibility defaults = CueColumnVisibility::hiddenByDefault();
    // A list at its minimum width leaves 32 for its frame and scroll bar; the
    // line in it gives every column its minimum.
    const int line = defaults.minimumWidth() - 32;
    const CueColumnLayout tight = CueColumnLayout::of(defaults, line);
    // Nine columns less the hidden postWait. The assertion guards the indexed reads that follow.
    ASSERT_EQ(tight.frames.size(), 8u);
    EXPECT_EQ(tight.frames[0], (CueColumnFrame{CueColumn::status, 16, 22}));
    ASSERT_TRUE(tight.bracket);
    // Left edge 16, status 22 and gap 8 put the bracket at 46. Its place is 12 wide with another
    // gap of 8, so the number starts at 66.
    EXPECT_EQ(tight.bracket->x, 16 + 22 + 8);
    EXPECT_EQ(tight.frames[1], (CueColumnFrame{CueColumn::number, 16 + 22 + 8 + 12 + 8, 44}));
    EXPECT_EQ(tight.frame(CueColumn::name)->width, 120);
    const CueColumnFrame last = tight.frames.back();
    EXPECT_EQ(last.column, CueColumn::remaining);
    // The cells and the right edge of 16 fill the line exactly. With time columns of 72 the last
    // cell runs from 686 to 906, and the line is 922.
    EXPECT_EQ(last.x + last.width + 16, line);

    // Only the name grows.
    const CueColumnLayout wide = CueColumnLayout::of(defaults, line + 300);
    EXPECT_EQ(wide.frame(CueColumn::name)->width, 120 + 300);
    EXPECT_EQ(wide.frame(CueColumn::output)->width, 104);
    EXPECT_EQ(wide.columnAt(wide.frame(CueColumn::wait)->x + 3), CueColumn::wait);
    // Three pixels left of the cell falls into the gap of 8, which belongs to no column.
    EXPECT_EQ(wide.columnAt(wide.frame(CueColumn::wait)->x - 3), std::nullopt); // between cells
    EXPECT_EQ(wide.frame(CueColumn::postWait), std::nullopt);

    // Without the status column there is no bracket place and the cells move left.
    const CueColumnLayout noStatus = CueColumnLayout::of(CueColumnVisibility::fromRawValue(u"status"), 1200);
    EXPECT_FALSE(noStatus.bracket);
    EXPECT_EQ(noStatus.frames.front(), (CueColumnFrame{CueColumn::number, 16, 44}));

    const QSet<CueColumn> all(allCueColumns.begin(), allCueColumns.end());
    // No visible column must give an empty layout, even when the line has room to spare.
    EXPECT_TRUE(CueColumnLayout::of(CueColumnVisibility{all}, 800).frames.empty());
}

TEST(CueColumnTest, TheFollowColumnShowsEveryChoiceWhole)
{
    const QFontMetrics metrics(Theme::font(Theme::TextStyle::Body));
    // The text has less room than the cell, because the pop-up's own parts take some of it. A
    // longer title or a larger body font can therefore break this test without any change to the
    // column.
    const int textWidth = CueRowPainter::popUpTextWidth(minimumWidth(CueColumn::followAction));
    for (FollowAction action : {FollowAction::hold, FollowAction::followOnEnd, FollowAction::continueWithNext}) {
        SCOPED_TRACE(followTitle(action).toStdString());
        EXPECT_LE(metrics.horizontalAdvance(followTitle(action)), textWidth);
    }
}

} // namespace
} // namespace vorlane

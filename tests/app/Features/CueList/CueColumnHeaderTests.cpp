/*
 * Checks the menu that switches cue columns on and off and the header that titles them, both
 * working on one stored text. They read and write the choice through a binding, so each switch
 * shows up in the text at once, and a changed text shows in the next layout asked for.
 */
#include "Features/CueList/CueColumnHeader.h"

#include "support/QtPrinters.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// The choice kept as the panel keeps it: in its stored text form.
struct StoredChoice {
    // Both functions hold a pointer to this object, so it has to stay in place for as long as a
    // menu or header uses the binding.
    Binding<CueColumnVisibility> binding()
    {
        return Binding<CueColumnVisibility>{[this] { return CueColumnVisibility::fromRawValue(text); },
            [this](const CueColumnVisibility& changed) { text = changed.rawValue(); }};
    }
    QString text;
};

TEST(CueColumnMenuTest, OneSwitchPerColumnWritesTheTextFormAtOnce)
{
    StoredChoice stored;
    QMenu menu;
    fillCueColumnMenu(menu, stored.binding());
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 9);
    for (std::size_t i = 0; i < allCueColumns.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actions[qsizetype(i)]->text(), menuLabel(allCueColumns[i]));
        EXPECT_TRUE(actions[qsizetype(i)]->isCheckable());
        // Post wait is the one column that is hidden by default.
        EXPECT_EQ(actions[qsizetype(i)]->isChecked(), allCueColumns[i] != CueColumn::postWait);
    }
    actions[1]->trigger(); // "Nr." off
    // The text holds only departures from the default: a plain name hides a column, and "+" shows
    // one that is hidden by default.
    EXPECT_EQ(stored.text, QStringLiteral("number"));
    actions[7]->trigger(); // "Nachwarten" on
    EXPECT_EQ(stored.text, QStringLiteral("number,+postWait"));
    // Back to its default, "number" drops out and only "+postWait" is left.
    actions[1]->trigger();
    EXPECT_EQ(stored.text, QStringLiteral("+postWait"));
    // The eight shown by default go off and add their names; postWait goes off too, which is its
    // default, so "+postWait" disappears.
    for (QAction* action : actions) {
        action->trigger(); // every column flips from shown to hidden
    }
    EXPECT_TRUE(CueColumnVisibility::fromRawValue(stored.text).visible().empty());
    EXPECT_EQ(stored.text, QStringLiteral("status,number,name,output,wait,duration,followAction,remaining"));
}

TEST(CueColumnHeaderTest, TitlesLieWhereTheRowsPutTheirCells)
{
    StoredChoice stored;
    CueColumnHeader header(stored.binding());
    header.resize(1200, header.sizeHint().height());
    EXPECT_EQ(header.sizeHint().width(), CueColumnVisibility::hiddenByDefault().minimumWidth());
    EXPECT_EQ(header.layout().frames, CueColumnLayout::of(CueColumnVisibility::hiddenByDefault(), 1200).frames);
    EXPECT_TRUE(header.layout().bracket);
    stored.text = QStringLiteral("status");
    // The text was changed behind the header's back, so layout() has to work from the binding and
    // not from a kept copy. With the status column hidden there is no bracket.
    EXPECT_FALSE(header.layout().bracket);
    stored.text = QStringLiteral("status,number,name,output,wait,duration,followAction,remaining");
    EXPECT_TRUE(header.layout().frames.empty());
    // With no column left, the header still asks for a width above zero.
    EXPECT_EQ(header.sizeHint().width(), 76);
}

} // namespace
} // namespace vorlane

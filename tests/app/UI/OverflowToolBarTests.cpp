/*
 * Tests a tool bar that hides the buttons its width cannot hold and offers them in the menu of a
 * "Mehr" button. A fixture fills the bar with buttons of fixed size, so the widths at which the
 * layout changes can be worked out by hand. One test resizes the bar and reads back which buttons
 * are in view. The other opens the menu and clicks an entry from a timer, as the opening click
 * does not return while the menu is up.
 */
#include "UI/OverflowToolBar.h"

#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace vorlane {
namespace {

// The button comes without a parent, for bar.addButton to take. Its fixed size keeps style and
// font out of the widths the tests count on.
QToolButton* actionButton(QAction* action)
{
    auto* button = new QToolButton;
    button->setDefaultAction(action);
    button->setFixedSize(30, 24);
    return button;
}

// Three buttons of 30 with 2 between them: 94 in all.
class OverflowToolBarTest : public ::testing::Test {
protected:
    OverflowToolBarTest()
    {
        for (QAction* action : {&first, &second}) {
            bar.addButton(actionButton(action));
        }
        // This button has no default action, only a text and a menu, so its entry behind "Mehr"
        // has to be made from those two.
        auto* withMenu = new QToolButton;
        withMenu->setText(QStringLiteral("Steuer-Cue"));
        withMenu->setFixedSize(30, 24);
        withMenu->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(withMenu);
        menu->addAction(&inner);
        withMenu->setMenu(menu);
        bar.addButton(withMenu);
    }

    // The buttons in view, from the left.
    QStringList shownTexts() const
    {
        QList<QToolButton*> shown;
        // Only direct children count, so buttons nested deeper in the bar are not mistaken for its
        // own.
        for (QToolButton* button : bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (!button->isHidden()) {
                shown.append(button);
            }
        }
        // findChildren does not sort by position, so the order from the left comes from x.
        std::sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        QStringList texts;
        for (QToolButton* button : shown) {
            texts.append(button->text());
        }
        return texts;
    }

    // The actions are declared before the bar and so outlive the buttons that show them.
    QAction first{QStringLiteral("Eins")};
    QAction second{QStringLiteral("Zwei")};
    QAction inner{QStringLiteral("Fade-Cue")};
    OverflowToolBar bar;
};

TEST_F(OverflowToolBarTest, ShowsWhatFitsAndGathersTheRestBehindMehr)
{
    bar.show();
    EXPECT_EQ(bar.sizeHint().width(), 94);
    EXPECT_EQ(bar.minimumSizeHint().width(), bar.moreButton()->sizeHint().width());
    // One pixel below 94 already needs "Mehr", which takes room itself. "Eins" and "Zwei" with
    // their gap fill 62 of the 93, and the rest is too little for "Mehr", so "Zwei" goes too.
    const struct {
        int width;
        QStringList shown;
    } cases[] = {
        {94, {QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Steuer-Cue")}},
        {93, {QStringLiteral("Eins"), QStringLiteral("Mehr")}},
        {bar.moreButton()->sizeHint().width(), {QStringLiteral("Mehr")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        bar.resize(c.width, 24);
        EXPECT_EQ(shownTexts(), c.shown);
        // Nothing reaches past the bar's end.
        for (QToolButton* button : bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            if (!button->isHidden()) {
                // QRect::right() is the last pixel inside, hence width - 1.
                EXPECT_LE(button->geometry().right(), bar.width() - 1) << button->text().toStdString();
            }
        }
    }
}

TEST_F(OverflowToolBarTest, AGatheredButtonActsFromTheMenuAndItsMenuBecomesASubmenu)
{
    bar.resize(bar.moreButton()->sizeHint().width(), 24);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    int triggered = 0;
    QObject::connect(&second, &QAction::triggered, [&] { ++triggered; });
    QStringList entries;
    // Queued before the click, because the click runs the menu's own event loop and only that loop
    // can fire the timer.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failure here leaves only the lambda; the empty entries then fail the comparison below.
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            entries.append(action->text() + (action->menu() ? QStringLiteral(" ›") : QString()));
        }
        // Entry 1 is "Zwei". Clicking it triggers the action and closes the menu, which lets the
        // click on "Mehr" return.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(menu->actions().at(1)).center());
    });
    QTest::mouseClick(bar.moreButton(), Qt::LeftButton);
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Steuer-Cue ›")}));
    EXPECT_EQ(triggered, 1);
}

} // namespace
} // namespace vorlane

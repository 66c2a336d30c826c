/*
 * Checks that a panel header lays out its title, count and action button from left to right and
 * shows the button as an icon alone.
 */
#include "UI/PanelHeader.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(PanelHeaderTest, ShowsTitleCountAndIconOnlyActionsAtTheEnd)
{
    PanelHeader header(QStringLiteral("Medien"));
    header.setCount(12);
    QAction add(QIcon::fromTheme(QStringLiteral("list-add")), QStringLiteral("Hinzufügen"));
    QToolButton* button = header.addActionButton(&add);
    // The fixed width makes the button's place predictable, and showing the header applies its
    // layout before positions are read.
    header.resize(400, header.sizeHint().height());
    header.show();

    const QList<QLabel*> labels = header.findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels.at(0)->text(), QStringLiteral("Medien"));
    EXPECT_EQ(labels.at(1)->text(), QStringLiteral("12"));
    EXPECT_LT(labels.at(0)->geometry().right(), labels.at(1)->geometry().left());
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_TRUE(button->autoRaise());
    // 400 wide with a margin of 12 puts the button's last pixel at 387, as right() is inclusive.
    EXPECT_EQ(button->geometry().right(), 400 - 1 - 12);
}

} // namespace
} // namespace vorlane

/*
 * Checks that a HorizontalOverflow stretches its content to the view while there is room, and
 * otherwise keeps it at the minimum width and scrolls.
 */
#include "UI/HorizontalOverflow.h"
#include "support/QtPrinters.h"

#include <QScrollBar>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(HorizontalOverflowTest, StretchesWideAndScrollsNarrow)
{
    auto* content = new QWidget;
    HorizontalOverflow overflow(900, content);
    overflow.resize(1200, 300);
    overflow.show();
    EXPECT_FALSE(overflow.scrolls());
    EXPECT_EQ(content->size(), QSize(1200, 300));
    EXPECT_EQ(overflow.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(overflow.horizontalScrollBar()->maximum(), 0);

    overflow.resize(600, 300);
    EXPECT_TRUE(overflow.scrolls());
    EXPECT_EQ(content->width(), 900);
    // The content keeps the full height left beside the scroll bar.
    EXPECT_EQ(content->height(), overflow.viewport()->height());
    // The scroll range is what does not fit: 900 - 600 = 300.
    EXPECT_EQ(overflow.horizontalScrollBar()->maximum(), 300);

    // The new minimum of 500 fits the 600 wide view, so the content stretches again without
    // another resize.
    overflow.setMinimumContentWidth(500);
    EXPECT_FALSE(overflow.scrolls());
    EXPECT_EQ(content->size(), QSize(600, 300));
}

} // namespace
} // namespace vorlane

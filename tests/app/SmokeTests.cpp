/*
 * Checks that a plain widget can be shown and that grabbing it gives its full size.
 */
#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(ApplicationTestHarness, ShowsAWidgetHeadless)
{
    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    EXPECT_TRUE(widget.isVisible());
    EXPECT_EQ(widget.grab().size(), QSize(200, 100));
}

} // namespace
} // namespace vorlane

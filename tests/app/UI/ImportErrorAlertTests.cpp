/*
 * Checks the one message box in which an ImportErrorAlert gathers failures. Messages go in through
 * append() or setMessages(), box() is null while there are none, and closing the box empties the
 * list, which messagesChanged reports.
 */
#include "UI/ImportErrorAlert.h"
#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// The box holds HTML, so it is turned back into the text a user sees. Markup in a file name that
// was not escaped would vanish here, which the "<b>c</b>" name relies on.
QString shownMessage(const QMessageBox& box)
{
    QTextDocument document;
    document.setHtml(box.informativeText());
    return document.toPlainText();
}

TEST(ImportErrorAlertTest, FailuresOfSeveralFilesShareOneAlertThatEmptiesWhenClosed)
{
    QWidget window;
    window.show();
    ImportErrorAlert alert(&window);
    QSignalSpy changes(&alert, &ImportErrorAlert::messagesChanged);

    alert.append({QStringLiteral("„a.mov“ ist kein Video."), QStringLiteral("„b.png“ fehlt.")});
    QMessageBox* box = alert.box();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), QStringLiteral("Nicht alle Dateien wurden übernommen"));
    EXPECT_EQ(shownMessage(*box), QStringLiteral("„a.mov“ ist kein Video.\n„b.png“ fehlt."));
    ASSERT_EQ(box->buttons().size(), 1);
    // Over its window like every alert, with a button like every other.
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_EQ(box->buttons().first()->text(), QStringLiteral("OK"));
    EXPECT_TRUE(box->buttons().first()->icon().isNull());

    // A later failure joins the open alert.
    alert.append({QStringLiteral("„<b>c</b>.txt“ wird nicht unterstützt.")});
    EXPECT_EQ(alert.box(), box);
    EXPECT_EQ(shownMessage(*box).split(QLatin1Char('\n')).last(),
              QStringLiteral("„<b>c</b>.txt“ wird nicht unterstützt."));

    box->buttons().first()->click();
    EXPECT_TRUE(alert.messages().isEmpty());
    EXPECT_EQ(alert.box(), nullptr);
    // Two appends and the closing make three signals, and the last one carries the empty list.
    ASSERT_EQ(changes.count(), 3);
    EXPECT_TRUE(changes.last().at(0).toStringList().isEmpty());

    // Escape closes it the same way.
    alert.append({QStringLiteral("x")});
    ASSERT_NE(alert.box(), nullptr);
    // Escape in a QDialog ends in reject(), so the test calls it directly and needs no keyboard
    // focus.
    alert.box()->reject();
    EXPECT_TRUE(alert.messages().isEmpty());
    // No event loop runs in this test, so deletions put off with deleteLater() are carried out
    // here, while the window still exists.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ImportErrorAlertTest, NothingToReportShowsNothing)
{
    QWidget window;
    ImportErrorAlert alert(&window);
    alert.append({});
    EXPECT_EQ(alert.box(), nullptr);
    alert.setMessages({QStringLiteral("x")});
    ASSERT_NE(alert.box(), nullptr);
    // An empty list set from outside takes an open box away too, without a click.
    alert.setMessages({});
    EXPECT_EQ(alert.box(), nullptr);
}

} // namespace
} // namespace vorlane

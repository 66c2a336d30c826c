/*
 * Checks the question asked before quitting: its wording, its buttons and what each answer
 * returns. Tests of confirm() set up AlertAnswers with a button text beforehand and read back the
 * alert it saw; the others take the alert from makeAlert and look at it directly.
 */
#include "System/QuitConfirmation.h"

#include "app/AlertAnswers.h"
#include "support/QtPrinters.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(QuitConfirmationTest, WordsTheQuestionByWhetherAnOutputShowsContent)
{
    struct Case {
        bool isOutputActive;
        QMessageBox::Icon icon;
        const char* informativeText;
    };
    const Case cases[] = {
        {true, QMessageBox::Critical,
            "Auf dem Ausgang läuft gerade Inhalt. Beim Beenden wird der Bildschirm sofort leer."},
        {false, QMessageBox::Warning, "Alle Ausgänge werden geschlossen."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isOutputActive);
        // Must exist before confirm() is called, because that call returns only once the question
        // is answered.
        test::AlertAnswers answers({QStringLiteral("Abbrechen")});
        EXPECT_FALSE(QuitConfirmation::confirm(c.isOutputActive));
        ASSERT_EQ(answers.seen().size(), 1u);
        const test::SeenAlert& alert = answers.seen().front();
        EXPECT_EQ(alert.text, QStringLiteral("Vorlane wirklich beenden?"));
        EXPECT_EQ(alert.informativeText, QString::fromUtf8(c.informativeText));
        EXPECT_EQ(alert.icon, c.icon);
        QStringList buttons = alert.buttons;
        // Qt orders message box buttons by platform style, so they are compared sorted.
        buttons.sort();
        EXPECT_EQ(buttons, QStringList({QStringLiteral("Abbrechen"), QStringLiteral("Beenden")}));
        EXPECT_EQ(alert.defaultButton, QStringLiteral("Beenden"));
    }
}

TEST(QuitConfirmationTest, OnlyBeendenQuits)
{
    {
        // The inner block ends this set of answers before the next one is made.
        test::AlertAnswers answers({QStringLiteral("Beenden")});
        EXPECT_TRUE(QuitConfirmation::confirm(false));
    }
    // No matching button: the alert is closed as by Escape.
    test::AlertAnswers answers({QString()});
    EXPECT_FALSE(QuitConfirmation::confirm(true));
}

TEST(QuitConfirmationTest, EscapeAndReturnMeanCancelAndQuit)
{
    const auto alert = QuitConfirmation::makeAlert(false);
    ASSERT_NE(alert->escapeButton(), nullptr);
    EXPECT_EQ(alert->escapeButton()->text(), QStringLiteral("Abbrechen"));
    EXPECT_EQ(alert->defaultButton()->text(), QStringLiteral("Beenden"));
}

// The informative text wrapped into many short lines under a narrow title.
TEST(QuitConfirmationTest, TheTextFitsInTwoLines)
{
    const auto alert = QuitConfirmation::makeAlert(true);
    // The label gets its real width only when the alert is laid out for showing.
    alert->show();
    // Qt names this label inside QMessageBox; if the name were to change, the lookup would give
    // null and the assertion below would stop the test.
    const QLabel* text = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    ASSERT_NE(text, nullptr);
    const QFontMetrics metrics(text->font());
    // The width is the label's own and the height is ample, so wrapping alone decides how tall the
    // text becomes.
    const QRect bounds = metrics.boundingRect(QRect(0, 0, text->width(), 10000), Qt::TextWordWrap, text->text());
    EXPECT_LE(bounds.height(), 2 * metrics.lineSpacing()) << text->width();
    alert->hide();
}

} // namespace
} // namespace vorlane

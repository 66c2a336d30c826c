/*
 * Checks a field that shows seconds as minutes, seconds and hundredths and is edited by typing or
 * by arrow steps. The tests drive the line edit and tool buttons found inside it, then compare the
 * text, seconds() and the secondsEdited signal. Two paths are kept apart throughout: setSeconds()
 * takes a value as it is and stays silent, while an edit is held to the range and emits the
 * signal. The last tests cover focus and whether the text fits its box.
 */
#include "UI/DurationField.h"
#include "support/QtPrinters.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace vorlane {
namespace {

// Selecting all first makes the keys replace the old text. With an empty string no key is pressed,
// so Return meets the old text unchanged.
void type(DurationField& field, const QString& text)
{
    QLineEdit* edit = field.findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(DurationFieldTest, TypedTextIsReadByTheTimeFormatAndHeldToTheRange)
{
    struct Case {
        const char* typed;
        std::optional<double> written; // none: nothing is written
        const char* shown;
    };
    // The field starts at 10 s with a range of 0.1 to 3600. "1:30" is 60 + 30 = 90, and "1,5"
    // takes the comma as a decimal sign. "1:02:03" is 3600 + 120 + 3 = 3723, which is held to
    // 3600.
    const Case cases[] = {
        {"1:30", 90.0, "1:30.00"},
        {"1,5", 1.5, "0:01.50"},
        {"1:02:03", 3600.0, "60:00.00"}, // above the range
        {"4000", 3600.0, "60:00.00"},
        {"0", 0.1, "0:00.10"}, // below the range
        // The value it has already is written too: with several cues
        // selected, that is how it reaches the others.
        {"0:10", 10.0, "0:10.00"},
        {"abc", std::nullopt, "0:10.00"},
        {"-5", std::nullopt, "0:10.00"},
        {"", std::nullopt, "0:10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DurationField field(0.1, 3600, std::nullopt, 64);
        field.setSeconds(10);
        QSignalSpy edits(&field, &DurationField::secondsEdited);
        type(field, QString::fromUtf8(c.typed));
        if (c.written) {
            ASSERT_EQ(edits.count(), 1);
            EXPECT_DOUBLE_EQ(edits.at(0).at(0).toDouble(), *c.written);
            EXPECT_DOUBLE_EQ(field.seconds(), *c.written);
        } else {
            EXPECT_EQ(edits.count(), 0);
            EXPECT_DOUBLE_EQ(field.seconds(), 10.0);
        }
        // The text is compared even where nothing is written: text that cannot be read must give
        // way to the value still held.
        EXPECT_EQ(field.findChild<QLineEdit*>()->text(), QString::fromUtf8(c.shown));
    }
}

TEST(DurationFieldTest, TheTimeUsesDigitsOfEqualWidth)
{
    DurationField field(0.0, 3600.0, std::nullopt, 80);
    const QFontMetricsF metrics(field.findChild<QLineEdit*>()->font());
    // The 1 is left out because it is the measure for the others. In many fonts it is narrower,
    // and the text would shift as the time changes.
    for (const char digit : QByteArray("023456789")) {
        EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char(digit)), metrics.horizontalAdvance(QLatin1Char('1'))) << digit;
    }
}

TEST(DurationFieldTest, AValueSetElsewhereIsShownUnchangedUntilEdited)
{
    DurationField field(0, 3600, 0.5, 64);
    QSignalSpy edits(&field, &DurationField::secondsEdited);
    // 4000 s is 66 full minutes (3960 s) and 40 s, above the upper bound of 3600.
    field.setSeconds(4000);
    EXPECT_EQ(field.findChild<QLineEdit*>()->text(), QStringLiteral("66:40.00"));
    EXPECT_DOUBLE_EQ(field.seconds(), 4000.0);
    EXPECT_EQ(edits.count(), 0);

    // The first step brings it back into the range.
    field.stepBy(1);
    // 4000 + 0.5 is still above the range, so the step lands on the bound and not on 4000.5.
    EXPECT_DOUBLE_EQ(field.seconds(), 3600.0);
    ASSERT_EQ(edits.count(), 1);
}

TEST(DurationFieldTest, ArrowsStepWithinTheRangeAndOnlyExistWithAStep)
{
    DurationField plain(0, 10, std::nullopt, 64);
    EXPECT_TRUE(plain.findChildren<QToolButton*>().isEmpty());
    // Without a step size stepBy() leaves the value alone, even when it is called directly and not
    // through an arrow.
    plain.stepBy(1);
    EXPECT_DOUBLE_EQ(plain.seconds(), 0.0);

    DurationField field(0, 10, 0.5, 64);
    const QList<QToolButton*> arrows = field.findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The arrows are told apart by their arrow type, so the test does not depend on the order in
    // which the field creates them.
    QToolButton* up = arrows.at(0)->arrowType() == Qt::UpArrow ? arrows.at(0) : arrows.at(1);
    QToolButton* down = up == arrows.at(0) ? arrows.at(1) : arrows.at(0);
    QSignalSpy edits(&field, &DurationField::secondsEdited);

    // The field starts at 0, its lower bound, where there is nothing to step down to.
    EXPECT_FALSE(down->isEnabled());
    up->click();
    EXPECT_DOUBLE_EQ(field.seconds(), 0.5);
    field.setSeconds(9.8);
    up->click();
    // 9.8 + 0.5 would be 10.3 and is held to 10. Below, 0.2 - 0.5 would be -0.3 and is held to 0.
    EXPECT_DOUBLE_EQ(field.seconds(), 10.0);
    EXPECT_FALSE(up->isEnabled());
    field.setSeconds(0.2);
    down->click();
    EXPECT_DOUBLE_EQ(field.seconds(), 0.0);
    // Three clicks make three edits; the two setSeconds() calls in between add none.
    EXPECT_EQ(edits.count(), 3);
    EXPECT_GE(field.findChild<QLineEdit*>()->width(), 64);

    // A step that is no number writes the lower bound, never NaN.
    DurationField broken(1, 10, std::numeric_limits<double>::quiet_NaN(), 64);
    // 5 + NaN is NaN, which compares false with both bounds, so a plain clamp would let it
    // through.
    broken.setSeconds(5);
    QSignalSpy brokenEdits(&broken, &DurationField::secondsEdited);
    broken.stepBy(1);
    ASSERT_EQ(brokenEdits.count(), 1);
    EXPECT_DOUBLE_EQ(brokenEdits.at(0).at(0).toDouble(), 1.0);
}

TEST(DurationFieldTest, EscapeThrowsTheTypedTextAwayAndLeavingWritesNothing)
{
    QWidget window;
    auto* field = new DurationField(0.0, 3600.0, 0.5, 64, &window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    window.activateWindow();
    // Focus moves between widgets only in an active window, and the test needs a real focus change
    // to see what leaving the field does.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setSeconds(8.0);
    QSignalSpy edits(field, &DurationField::secondsEdited);
    QLineEdit* text = field->findChild<QLineEdit*>();
    QTest::mouseClick(text, Qt::LeftButton);
    ASSERT_TRUE(text->hasFocus());
    // With everything selected "12" replaces the whole text. Were it committed on leaving, the
    // field would hold 12 instead of 8.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(text, QStringLiteral("12"));
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_EQ(text->text(), QStringLiteral("0:08.00"));
    // Moving on, as a user does, commits nothing.
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_TRUE(other->hasFocus());
    EXPECT_EQ(edits.count(), 0);
    EXPECT_DOUBLE_EQ(field->seconds(), 8.0);
    EXPECT_EQ(text->text(), QStringLiteral("0:08.00"));
}

// A time cut on the left reads as another time ("60:00.00" as "0:00.00").
TEST(DurationFieldTest, TheLongestTimeOfTheRangeIsShownWhole)
{
    const struct {
        double upper;
        double shown;
        const char* text;
    } cases[] = {
        {3600.0, 3600.0, "60:00.00"},
        {3600.0, 3599.99, "59:59.99"},
        {86400.0, 86400.0, "1440:00.00"},
        {10.0, 10.0, "0:10.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The width argument stays 64 in all cases, so the field itself must make room for its
        // range: 86400 s needs the ten characters of "1440:00.00".
        DurationField field(0.0, c.upper, std::nullopt, 64);
        field.setSeconds(c.shown);
        QLineEdit* text = field.findChild<QLineEdit*>();
        ASSERT_EQ(text->text(), QString::fromUtf8(c.text));
        // The place the line edit draws its text in, as it computes it.
        QStyleOptionFrame option;
        // QLineEdit fills in its own style option in a protected method, so the test builds an
        // equal one from outside.
        option.initFrom(text);
        option.rect = text->rect();
        option.lineWidth = text->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, text);
        const QRect contents = text->style()->subElementRect(QStyle::SE_LineEditContents, &option, text);
        // Two pixels go off on either side of the contents, and the check below wants one pixel
        // more than the text's advance.
        const int inner = contents.width() - 2 * 2;
        EXPECT_GE(inner, text->fontMetrics().horizontalAdvance(text->text()) + 1);
    }
}

} // namespace
} // namespace vorlane

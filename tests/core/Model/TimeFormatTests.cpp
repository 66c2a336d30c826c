/*
 * Pins down how TimeFormat writes seconds as text and reads them back. The three writers differ in
 * rounding: countdown goes up to the next second, elapsed goes down, and string rounds to
 * hundredths. The parser answers std::nullopt for refused text, while TimeParseStrategy turns the
 * same refusal into an exception. A round trip ties writer and parser together.
 */
#include "Model/TimeFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

TEST(TimeFormatTest, ThreeStyles)
{
    struct Case {
        double seconds;
        const char* countdown;
        const char* elapsed;
        const char* string;
    };
    // Minutes do not roll over into hours, so 3725.5 s is 62:05.50. Rounding carries into the
    // minutes, as 59.999 does in the last column. Negative values, NaN and minus infinity all read
    // as zero.
    const Case cases[] = {
        {59.01, "1:00", "0:59", "0:59.01"},
        {59.99, "1:00", "0:59", "0:59.99"},
        {59.999, "1:00", "0:59", "1:00.00"},
        {0.005, "0:01", "0:00", "0:00.01"},
        {3725.5, "62:06", "62:05", "62:05.50"},
        {-4.0, "0:00", "0:00", "0:00.00"},
        {0.0, "0:00", "0:00", "0:00.00"},
        {std::nan(""), "0:00", "0:00", "0:00.00"},
        {-std::numeric_limits<double>::infinity(), "0:00", "0:00", "0:00.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(TimeFormat::countdown(c.seconds), QString::fromLatin1(c.countdown));
        EXPECT_EQ(TimeFormat::elapsed(c.seconds), QString::fromLatin1(c.elapsed));
        EXPECT_EQ(TimeFormat::string(c.seconds), QString::fromLatin1(c.string));
    }
}

TEST(TimeFormatTest, HugeValuesSaturateInsteadOfOverflowing)
{
    // The values surround the range of a signed 64-bit integer, about 9.22e18: 9.3e18 no longer
    // fits as seconds, while 9.2e16 just fits once multiplied by 100. A wrapped conversion would
    // show up as a minus sign.
    for (double huge : {std::numeric_limits<double>::infinity(), 1e300, 9.3e18, 9.2e16}) {
        SCOPED_TRACE(huge);
        EXPECT_FALSE(TimeFormat::countdown(huge).isEmpty());
        EXPECT_FALSE(TimeFormat::elapsed(huge).isEmpty());
        EXPECT_FALSE(TimeFormat::string(huge).isEmpty());
        EXPECT_FALSE(TimeFormat::string(huge).startsWith(QLatin1Char('-')));
    }
    // 153722867280912930 × 60 + 7 is 9223372036854775807, the largest signed 64-bit integer.
    EXPECT_EQ(TimeFormat::elapsed(std::numeric_limits<double>::infinity()), QStringLiteral("153722867280912930:07"));
}

TEST(TimeFormatTest, ParsesAcceptedForms)
{
    struct Case {
        const char* text;
        double seconds;
    };
    // Only the first part may exceed 59, as in 75:00. A comma works as the decimal sign: 1:02:03,5
    // is 3600 + 120 + 3.5.
    const Case cases[] = {
        {"90", 90}, {"1,5", 1.5}, {"1:30", 90}, {"1:02:03,5", 3723.5}, {"75:00", 4500}, {"  2:00  ", 120},
        {"\t2:00\t", 120}, {"+1:00", 60}, {"0:59.99", 59.99}, {"1e2", 100}, {"100000", 100000}, {"10:00:00", 36000},
        {"+5", 5}, {"2.", 2}, {".5", 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = TimeFormat::seconds(QString::fromUtf8(c.text));
        // Needed before the dereference below; a refused text also ends the whole test, so later
        // cases do not run.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_DOUBLE_EQ(*parsed, c.seconds);
    }
}

TEST(TimeFormatTest, RefusesEverythingElse)
{
    // Blanks and tabs around the text are accepted above, but line breaks and blanks inside are
    // not. 1e400 is refused because it exceeds the range of a double.
    for (const char* text : {"1:60", "1:75:00", "-1:00", ":30", "1:", "1:2:3:4", "1: 30", "1:30\n", "\n1:30", "1.5:00", "",
             "  ", "abc", "-5", "inf", "nan", "1e400", "0x10", "1 :30", "1:-5", "++1:00", "99999999999999999999:00"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TimeFormat::seconds(QString::fromUtf8(text)), std::nullopt);
    }
}

TEST(TimeFormatTest, ParsedValuesSurviveAWriteAndReread)
{
    for (const char* text : {"1:02.37", "0,125", "59.994", "12:34:56.78"}) {
        SCOPED_TRACE(text);
        const double first = *TimeFormat::seconds(QString::fromUtf8(text));
        const QString written = TimeFormat::string(first);
        const double second = *TimeFormat::seconds(written);
        // Compared in hundredths, since string keeps no more: 59.994 is written as 0:59.99, and
        // both sides give 5999.
        EXPECT_EQ(std::llround(first * 100), std::llround(second * 100));
    }
}

TEST(TimeFormatTest, ParseStrategyThrowsOnRefusedText)
{
    EXPECT_EQ(TimeParseStrategy{}.parse(u"1:30"), 90.0);
    EXPECT_THROW(TimeParseStrategy{}.parse(u"1:60"), TimeFormatError);
    EXPECT_EQ(TimeFormatStyle{}.format(61.5), QStringLiteral("1:01.50"));
}

} // namespace
} // namespace vorlane

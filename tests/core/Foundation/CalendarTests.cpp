/*
 * Checks that Calendar turns instants, which are seconds since 1970 in UTC held as a double, into
 * the wall clock of a time zone and back. The helpers utc and utcText translate between ISO texts
 * and instants, so the expectations can be read as UTC times while the calendar under test works
 * in its own zone. Much of the weight lies on the days when clocks change, where a clock time may
 * be skipped or occur twice. The rest covers weekday numbers, week starts, day arithmetic and the
 * inputs for which no answer is given.
 */
#include "Foundation/Calendar.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

// Dividing by 1000.0 rather than 1000 keeps the milliseconds as a fraction, so a text ending in
// 10:00:00.250Z gives an instant ending in .25. A text that cannot be parsed is reported along
// with its content, but the test carries on.
Instant utc(const char* isoText)
{
    const QDateTime moment = QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODate);
    EXPECT_TRUE(moment.isValid()) << isoText;
    return static_cast<Instant>(moment.toMSecsSinceEpoch()) / 1000.0;
}

// An empty optional becomes the text "none", so a missing answer shows up as a readable mismatch
// instead of a dereferenced empty value. Rounding matters on the way back: a fraction of a second
// times 1000 can land just below the whole millisecond, and truncation would then print one too
// few.
QString utcText(std::optional<Instant> moment)
{
    if (!moment) {
        return QStringLiteral("none");
    }
    return QDateTime::fromMSecsSinceEpoch(std::llround(*moment * 1000.0), Qt::UTC).toString(Qt::ISODateWithMs);
}

// Zone and locale are fixed here so that results do not depend on the settings of the machine that
// runs the tests.
Calendar berlin()
{
    return Calendar(QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany));
}

TEST(CalendarTest, WeekdaysCountFromSunday)
{
    struct Case {
        QDate date;
        int weekday;
    };
    const Case cases[] = {
        {QDate(2024, 3, 31), 1}, // Sunday
        {QDate(2024, 4, 1), 2},
        {QDate(2024, 4, 3), 4},
        {QDate(2024, 4, 6), 7}, // Saturday
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(Calendar::weekday(c.date), c.weekday);
    }
    // Late on Saturday in UTC is already Sunday in Berlin.
    const auto parts = berlin().components(utc("2024-04-06T23:30:00Z"));
    // The checks below dereference the optional, so an empty one has to end the test here. The
    // expected day is 7 because 23:30 UTC is 01:30 on the next day at the summer offset of two
    // hours.
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->weekday, 1);
    EXPECT_EQ(parts->day, 7);
}

struct ClockTimeCase {
    const char* zone;
    QDate date;
    int hour;
    int minute;
    const char* expected; // UTC
    // GoogleTest finds this by argument-dependent lookup and uses it to name the parameter of a
    // failed case, in place of a dump of its bytes.
    friend void PrintTo(const ClockTimeCase& c, std::ostream* os)
    {
        *os << c.zone << " " << c.date.toString(Qt::ISODate).toStdString() << " " << c.hour << ":" << c.minute;
    }
};

class CalendarClockChangeTest : public testing::TestWithParam<ClockTimeCase> {};

// The two rules behind the table: a skipped clock time gives the instant at which the gap ends,
// and a repeated one gives its earlier occurrence.
TEST_P(CalendarClockChangeTest, ResolvesSkippedAndRepeatedClockTimes)
{
    const ClockTimeCase& c = GetParam();
    const Calendar calendar(QTimeZone(QByteArray(c.zone)), QLocale::c());
    EXPECT_EQ(utcText(calendar.instant(c.date, c.hour, c.minute)), QString::fromLatin1(c.expected));
}

// Lord Howe moves from 02:00 to 02:30 at 15:30 UTC, so 02:15 does not exist and becomes 15:30 UTC;
// in April 01:45 occurs at offsets +11:00 and +10:30, and the first is 14:45 UTC. Troll jumps from
// 01:00 to 03:00, so 02:00 lies in the middle of the gap and gives 01:00 UTC. Assuming a change of
// one hour would get these cases wrong.
INSTANTIATE_TEST_SUITE_P(Zones, CalendarClockChangeTest,
    testing::Values(
        // Berlin springs from 02:00 to 03:00: the skipped hour starts at 03:00.
        ClockTimeCase{"Europe/Berlin", QDate(2024, 3, 31), 1, 59, "2024-03-31T00:59:00.000Z"},
        ClockTimeCase{"Europe/Berlin", QDate(2024, 3, 31), 2, 0, "2024-03-31T01:00:00.000Z"},
        ClockTimeCase{"Europe/Berlin", QDate(2024, 3, 31), 2, 30, "2024-03-31T01:00:00.000Z"},
        ClockTimeCase{"Europe/Berlin", QDate(2024, 3, 31), 3, 0, "2024-03-31T01:00:00.000Z"},
        ClockTimeCase{"Europe/Berlin", QDate(2024, 3, 31), 3, 30, "2024-03-31T01:30:00.000Z"},
        // Berlin falls back from 03:00 to 02:00: the first of the two instants.
        ClockTimeCase{"Europe/Berlin", QDate(2024, 10, 27), 1, 59, "2024-10-26T23:59:00.000Z"},
        ClockTimeCase{"Europe/Berlin", QDate(2024, 10, 27), 2, 0, "2024-10-27T00:00:00.000Z"},
        ClockTimeCase{"Europe/Berlin", QDate(2024, 10, 27), 2, 30, "2024-10-27T00:30:00.000Z"},
        ClockTimeCase{"Europe/Berlin", QDate(2024, 10, 27), 3, 0, "2024-10-27T02:00:00.000Z"},
        ClockTimeCase{"Europe/Berlin", QDate(2024, 6, 1), 12, 0, "2024-06-01T10:00:00.000Z"},
        // West of Greenwich the same rules.
        ClockTimeCase{"America/New_York", QDate(2024, 3, 10), 2, 30, "2024-03-10T07:00:00.000Z"},
        ClockTimeCase{"America/New_York", QDate(2024, 11, 3), 1, 30, "2024-11-03T05:30:00.000Z"},
        // Summer time that began at midnight: the day started at 01:00.
        ClockTimeCase{"America/Sao_Paulo", QDate(2018, 11, 4), 0, 0, "2018-11-04T03:00:00.000Z"},
        ClockTimeCase{"America/Sao_Paulo", QDate(2018, 11, 4), 0, 30, "2018-11-04T03:00:00.000Z"},
        // Changes of half an hour and of two hours: the gap and the repeated
        // span are as long as the change, not one hour.
        ClockTimeCase{"Australia/Lord_Howe", QDate(2024, 10, 6), 2, 15, "2024-10-05T15:30:00.000Z"},
        ClockTimeCase{"Australia/Lord_Howe", QDate(2024, 4, 7), 1, 45, "2024-04-06T14:45:00.000Z"},
        ClockTimeCase{"Antarctica/Troll", QDate(2024, 3, 31), 2, 0, "2024-03-31T01:00:00.000Z"},
        ClockTimeCase{"Antarctica/Troll", QDate(2024, 10, 27), 2, 0, "2024-10-27T00:00:00.000Z"},
        // Zones without changes.
        ClockTimeCase{"UTC", QDate(2024, 3, 31), 2, 30, "2024-03-31T02:30:00.000Z"},
        ClockTimeCase{"Asia/Kolkata", QDate(2024, 3, 31), 2, 30, "2024-03-30T21:00:00.000Z"}));

TEST(CalendarTest, ComponentsShowTheWallClockOnBothSidesOfAChange)
{
    const Calendar calendar = berlin();
    struct Case {
        const char* moment;
        DateComponents parts;
    };
    // The first two moments are an hour apart yet show the same 02:30, so components cannot be
    // turned back into a unique instant on that day. Seconds are rounded down, not to the nearest:
    // 59.9 stays 59. Before 1970 down still means earlier: the last moment is -3600.5 seconds, and
    // cutting it towards zero would show midnight of the next day instead of 23:59:59.
    const Case cases[] = {
        {"2024-10-27T00:30:00Z", {2024, 10, 27, 2, 30, 0, 1}},
        {"2024-10-27T01:30:59.9Z", {2024, 10, 27, 2, 30, 59, 1}},
        {"2024-03-31T00:59:59Z", {2024, 3, 31, 1, 59, 59, 1}},
        {"2024-03-31T01:00:00Z", {2024, 3, 31, 3, 0, 0, 1}},
        {"1969-12-31T22:59:59.5Z", {1969, 12, 31, 23, 59, 59, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moment);
        EXPECT_EQ(calendar.components(utc(c.moment)), c.parts);
    }
    // One hour ahead of UTC this is exactly midnight, which already belongs to the new day and
    // here to the new year.
    EXPECT_EQ(calendar.date(utc("2024-12-31T23:00:00Z")), QDate(2025, 1, 1));
}

TEST(CalendarTest, StartOfDayAndDaysOfOtherLengths)
{
    const Calendar calendar = berlin();
    // The day of the fall-back change lasts 25 hours, that of the spring change 23.
    EXPECT_EQ(utcText(calendar.startOfDay(utc("2024-10-27T22:59:00Z"))), QStringLiteral("2024-10-26T22:00:00.000Z"));
    // Midnight is now one hour ahead of UTC instead of two, so this start lies 25 hours after the
    // one above.
    EXPECT_EQ(utcText(calendar.startOfDay(QDate(2024, 10, 28))), QStringLiteral("2024-10-27T23:00:00.000Z"));
    EXPECT_EQ(utcText(calendar.startOfDay(QDate(2024, 3, 31))), QStringLiteral("2024-03-30T23:00:00.000Z"));
    // From 23:00 UTC to 22:00 UTC on the following date are the 23 hours of the spring day.
    EXPECT_EQ(utcText(calendar.startOfDay(QDate(2024, 4, 1))), QStringLiteral("2024-03-31T22:00:00.000Z"));
}

TEST(CalendarTest, AddingDaysKeepsTheWallClockNotTheHours)
{
    const Calendar calendar = berlin();
    struct Case {
        const char* from;
        qint64 days;
        const char* expected;
    };
    // The first case starts at 10:00 in Berlin, two hours ahead of UTC. Eight days later 10:00 is
    // only one hour ahead, hence 09:00 UTC. The skipped case starts at 02:30 and ends by the same
    // gap rule as instant().
    const Case cases[] = {
        // Over the fall-back change eight days are 193 hours …
        {"2024-10-20T08:00:00Z", 8, "2024-10-28T09:00:00.000Z"},
        // … over the spring change 191 hours.
        {"2024-03-28T09:00:00Z", 8, "2024-04-05T08:00:00.000Z"},
        {"2024-04-05T08:00:00Z", -8, "2024-03-28T09:00:00.000Z"},
        // Fractions of a second stay.
        {"2024-06-01T10:00:00.250Z", 1, "2024-06-02T10:00:00.250Z"},
        // A wall-clock time that the target day skips becomes the end of the gap.
        {"2024-03-30T01:30:00Z", 1, "2024-03-31T01:00:00.000Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(utcText(calendar.addingDays(utc(c.from), c.days)), QString::fromLatin1(c.expected));
    }
    // Exact comparison is fine here, because whole seconds of this size have an exact double.
    EXPECT_EQ(*calendar.addingDays(utc("2024-10-20T08:00:00Z"), 8) - utc("2024-10-20T08:00:00Z"), 193 * 3600.0);
}

TEST(CalendarTest, AnswersNoneOutsideWhatItCanCompute)
{
    const Calendar calendar = berlin();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // Besides the values that are no finite number, 1e15 seconds stand for finite moments more
    // than thirty million years away, which must give no answer either.
    for (const double moment : {nan, infinity, -infinity, 1e15, -1e15}) {
        SCOPED_TRACE(moment);
        EXPECT_FALSE(calendar.date(moment));
        EXPECT_FALSE(calendar.components(moment));
        EXPECT_FALSE(calendar.startOfDay(moment));
        EXPECT_FALSE(calendar.addingDays(moment, 1));
    }
    // So many days must be refused rather than overflow the date arithmetic. The next line shows
    // the upper end: the day after the last of the year 9999 gets no answer.
    EXPECT_FALSE(calendar.addingDays(utc("2024-06-01T10:00:00Z"), std::numeric_limits<qint64>::max()));
    EXPECT_FALSE(calendar.addingDays(utc("9999-12-31T10:00:00Z"), 1));
    // Hours and minutes out of range are not carried over: 24:00 is not read as midnight of the
    // next day, nor 12:60 as 13:00. A null date gives no answer either.
    EXPECT_FALSE(calendar.instant(QDate(2024, 6, 1), 24, 0));
    EXPECT_FALSE(calendar.instant(QDate(2024, 6, 1), 12, 60));
    EXPECT_FALSE(calendar.instant(QDate(2024, 6, 1), 12, -1));
    EXPECT_FALSE(calendar.instant(QDate(), 12, 0));
}

TEST(CalendarTest, WeekStartAndShortNamesFollowTheLocale)
{
    const Calendar german = berlin();
    // Weekday 2 is Monday, yet the list of names still begins with Sunday. The name of a weekday
    // therefore stands at index weekday - 1, whatever day the week starts on.
    EXPECT_EQ(german.firstWeekday(), 2);
    EXPECT_EQ(german.shortWeekdaySymbols(),
        (QStringList{u"So"_qs, u"Mo"_qs, u"Di"_qs, u"Mi"_qs, u"Do"_qs, u"Fr"_qs, u"Sa"_qs}));

    const Calendar american(QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(american.firstWeekday(), 1);
    EXPECT_EQ(american.shortWeekdaySymbols().front(), u"Sun"_qs);

    // A third argument takes the place of the locale's week start. Numbers outside 1 to 7 come out
    // as if counted round the week: 9 gives 2 and 0 gives 7.
    EXPECT_EQ(Calendar(QTimeZone::utc(), QLocale::c(), 7).firstWeekday(), 7);
    EXPECT_EQ(Calendar(QTimeZone::utc(), QLocale::c(), 9).firstWeekday(), 2);
    EXPECT_EQ(Calendar(QTimeZone::utc(), QLocale::c(), 0).firstWeekday(), 7);
}

TEST(CalendarTest, AnInvalidZoneCountsAsUtc)
{
    // The clock time is one that Berlin skips on this date; that it comes back unchanged as 02:30
    // UTC shows a zone without offset or gap.
    const Calendar calendar(QTimeZone("No/Such_Zone"), QLocale::c());
    EXPECT_EQ(utcText(calendar.instant(QDate(2024, 3, 31), 2, 30)), QStringLiteral("2024-03-31T02:30:00.000Z"));
}

} // namespace
} // namespace vorlane

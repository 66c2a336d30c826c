/*
 * Checks a start time that repeats daily or on chosen weekdays: its limits, its JSON form, the
 * instants it yields in a calendar and its summary text. The helpers convert between ISO text and
 * instants, so expected times are written in UTC while the schedule works in the calendar's own
 * zone. Most of the calendar cases use Berlin, one or two hours ahead of UTC depending on the
 * season. Weekdays count from 1 for Sunday, and an empty set means every day.
 */
#include "Model/CueSchedule.h"

#include "Foundation/Calendar.h"

#include "support/JsonTestSupport.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

// Uses EXPECT_TRUE because the ASSERT macros need a function returning void. A mistyped text
// therefore fails the test but still returns a value.
Instant utcAt(const char* isoText)
{
    const QDateTime moment = QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODate);
    EXPECT_TRUE(moment.isValid()) << isoText;
    return static_cast<Instant>(moment.toSecsSinceEpoch());
}

// Turns instants into UTC text, so a failed comparison prints dates instead of counts of seconds.
// The cast drops any fraction of a second.
QStringList utcTexts(const std::vector<Instant>& moments)
{
    QStringList texts;
    for (const Instant moment : moments) {
        texts.append(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(moment), Qt::UTC).toString(Qt::ISODate));
    }
    return texts;
}

Calendar berlinCalendar()
{
    return Calendar(QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany));
}

TEST(CueScheduleTest, MinuteIsClampedByConstructionAndAssignmentButNotByReading)
{
    // The last minute of a day is 23 * 60 + 59 = 1439, so 1500 is held to that and -10 to 0.
    EXPECT_EQ(CueSchedule(1500).minuteOfDay.value(), 1439);
    EXPECT_EQ(CueSchedule(-10).minuteOfDay.value(), 0);
    // Weekdays are not limited in the same way: 9 is kept even though no day has that number.
    EXPECT_EQ(CueSchedule(510, {9, 2}).weekdays, (std::set<qint64>{2, 9}));

    CueSchedule schedule(600);
    schedule.minuteOfDay = 2000;
    EXPECT_EQ(schedule.minuteOfDay.value(), 1439);
    // Compound assignment clamps its result too: 1439 - 2000 = -561 becomes 0.
    schedule.minuteOfDay -= 2000;
    EXPECT_EQ(schedule.minuteOfDay.value(), 0);

    // Reading keeps what the JSON holds, even outside a day. 1500 / 60 then gives hour 25 and
    // minute 0, so callers cannot count on hour() staying below 24.
    const CueSchedule read = decodeCueSchedule(JsonReader(json(R"({"minuteOfDay": 1500, "weekdays": [9]})")));
    EXPECT_EQ(read.minuteOfDay.value(), 1500);
    EXPECT_EQ(read.hour(), 25);
    EXPECT_EQ(read.minute(), 0);
    EXPECT_EQ(decodeCueSchedule(JsonReader(json(R"({"minuteOfDay": -3, "weekdays": []})"))).minuteOfDay.value(), -3);
}

TEST(CueScheduleTest, HourAndMinuteOfTheDay)
{
    // 510 = 8 * 60 + 30.
    EXPECT_EQ(CueSchedule(510).hour(), 8);
    EXPECT_EQ(CueSchedule(510).minute(), 30);
    EXPECT_EQ(CueSchedule(1439).hour(), 23);
    EXPECT_EQ(CueSchedule(1439).minute(), 59);
}

TEST(CueScheduleTest, JsonFormMergesDuplicatesAndRequiresBothKeys)
{
    const CueSchedule schedule(510, {4, 2});
    const QJsonObject written = test::written(schedule).toObject();
    EXPECT_EQ(written.value(u"minuteOfDay"_qs), QJsonValue(510));
    EXPECT_EQ(written.size(), 2);
    EXPECT_EQ(decodeCueSchedule(JsonReader(written)), schedule);
    // A schedule without weekdays still writes an empty array, because the reader insists on the
    // key.
    EXPECT_EQ(test::written(CueSchedule(0)).toObject().value(u"weekdays"_qs), QJsonValue(QJsonArray()));

    // The weekdays are held in a set, so the repeated 4 disappears and the order in the JSON does
    // not matter.
    EXPECT_EQ(decodeCueSchedule(JsonReader(json(R"({"minuteOfDay": 510, "weekdays": [4, 2, 4]})"))), schedule);

    EXPECT_EQ(decodingFailure(json(R"({"minuteOfDay": 510})"), decodeCueSchedule), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(decodingFailure(json(R"({"weekdays": []})"), decodeCueSchedule), DecodingError::Kind::keyNotFound);
    // 8.5 is a number but not a whole one, which counts as corrupted data; a text in place of a
    // weekday number is a type mismatch.
    EXPECT_EQ(decodingFailure(json(R"({"minuteOfDay": 8.5, "weekdays": []})"), decodeCueSchedule),
        DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(json(R"({"minuteOfDay": 1, "weekdays": ["Mo"]})"), decodeCueSchedule),
        DecodingError::Kind::typeMismatch);
}

TEST(CueScheduleTest, OccurrencesLieInAHalfOpenSpan)
{
    const Calendar calendar = berlinCalendar();
    const CueSchedule schedule(600); // 10:00, 08:00 UTC in summer
    // Exactly the schedule's own start on that day, so the checks below can probe both ends of the
    // span.
    const Instant start = utcAt("2024-06-03T08:00:00Z");

    // A start equal to `after` is not included, one equal to `through` is.
    EXPECT_EQ(utcTexts(schedule.occurrences(start, start + 86'400, calendar)), QStringList{u"2024-06-04T08:00:00Z"_qs});
    EXPECT_EQ(utcTexts(schedule.occurrences(start - 1, start, calendar)), QStringList{u"2024-06-03T08:00:00Z"_qs});
    // An empty span and a reversed one give no occurrences.
    EXPECT_TRUE(schedule.occurrences(start, start, calendar).empty());
    EXPECT_TRUE(schedule.occurrences(start + 10, start, calendar).empty());

    // 21:59 UTC is 23:59 in Berlin, a minute before 3 June begins there. The end falls exactly on
    // the start of 5 June and is included, which makes three days.
    EXPECT_EQ(utcTexts(schedule.occurrences(utcAt("2024-06-02T21:59:00Z"), utcAt("2024-06-05T08:00:00Z"), calendar)),
        (QStringList{u"2024-06-03T08:00:00Z"_qs, u"2024-06-04T08:00:00Z"_qs, u"2024-06-05T08:00:00Z"_qs}));
}

TEST(CueScheduleTest, WeekdaysLimitTheDaysInTheCalendarsZone)
{
    const Calendar calendar = berlinCalendar();
    // Monday and Wednesday at 00:30: Sunday and Tuesday evening in UTC.
    const CueSchedule schedule(30, {2, 4});
    // 2 June 2024 is a Sunday. Berlin is two hours ahead, so Monday 00:30 is Sunday 22:30 UTC;
    // testing the weekday in UTC would pick the wrong days.
    EXPECT_EQ(utcTexts(schedule.occurrences(utcAt("2024-06-02T00:00:00Z"), utcAt("2024-06-09T00:00:00Z"), calendar)),
        (QStringList{u"2024-06-02T22:30:00Z"_qs, u"2024-06-04T22:30:00Z"_qs}));

    // One weekday is found up to seven days ahead.
    const CueSchedule sundays(600, {1});
    // The question is asked at the very moment of a Sunday start, which does not count, so the
    // search must reach the same weekday one week on.
    EXPECT_EQ(sundays.nextOccurrence(utcAt("2024-06-02T08:00:00Z"), calendar), utcAt("2024-06-09T08:00:00Z"));
}

TEST(CueScheduleTest, SchedulesThatNeverMatchHaveNoOccurrence)
{
    const Calendar calendar = berlinCalendar();
    const Instant now = utcAt("2024-06-03T08:00:00Z");
    // Only 1 to 7 match a day. A set with nothing but other numbers is not the same as an empty
    // one: it matches no day, and the result is an empty optional.
    EXPECT_FALSE(CueSchedule(600, {9}).nextOccurrence(now, calendar));
    EXPECT_FALSE(CueSchedule(600, {0, -1, 8}).nextOccurrence(now, calendar));
    // These minutes can only come from reading, as the constructor would clamp them. A start
    // outside the day is dropped, not carried over to a neighbouring day.
    for (const char* text : {R"({"minuteOfDay": 2000, "weekdays": []})", R"({"minuteOfDay": -5, "weekdays": []})"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(decodeCueSchedule(JsonReader(json(text))).nextOccurrence(now, calendar));
    }
}

TEST(CueScheduleTest, ClockChangesMoveOrKeepTheDailyStart)
{
    const Calendar calendar = berlinCalendar();
    // 150 = 2 * 60 + 30, a time inside the hour that both clock changes touch. In winter 02:30 is
    // 01:30 UTC, in summer 00:30 UTC, and 03:00 on the spring day is 01:00 UTC.
    const CueSchedule schedule(150); // 02:30
    // The spring-forward day skips 02:30: the start is 03:00, the first instant after the gap.
    EXPECT_EQ(utcTexts(schedule.occurrences(utcAt("2024-03-29T12:00:00Z"), utcAt("2024-04-01T12:00:00Z"), calendar)),
        (QStringList{u"2024-03-30T01:30:00Z"_qs, u"2024-03-31T01:00:00Z"_qs, u"2024-04-01T00:30:00Z"_qs}));
    // The fall-back day has 02:30 twice: the start is the first, and only once.
    EXPECT_EQ(utcTexts(schedule.occurrences(utcAt("2024-10-26T12:00:00Z"), utcAt("2024-10-28T12:00:00Z"), calendar)),
        (QStringList{u"2024-10-27T00:30:00Z"_qs, u"2024-10-28T01:30:00Z"_qs}));
    // Asked between the two 02:30s, the next start is the next day's.
    EXPECT_EQ(schedule.nextOccurrence(utcAt("2024-10-27T00:30:00Z"), calendar), utcAt("2024-10-28T01:30:00Z"));
}

TEST(CueScheduleTest, SummaryFollowsWeekStartAndLocale)
{
    const Calendar german = berlinCalendar();
    const Calendar american(QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const Calendar* calendar;
        CueSchedule schedule;
        const char16_t* summary;
    };
    // Days follow the calendar's first weekday, not their numbers: {1, 2} reads Monday first in
    // German and Sunday first in American English. The unknown day 9 is left out, and without
    // weekdays only the time remains.
    const Case cases[] = {
        {&german, CueSchedule(510), u"08:30"},
        {&german, CueSchedule(510, {2, 4}), u"08:30 Mo, Mi"},
        {&german, CueSchedule(0, {1, 2, 9}), u"00:00 Mo, So"},
        {&american, CueSchedule(1439, {1, 2}), u"23:59 Sun, Mon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.summary).toStdString());
        EXPECT_EQ(c.schedule.summary(*c.calendar), QString::fromUtf16(c.summary));
    }
}

} // namespace
} // namespace vorlane

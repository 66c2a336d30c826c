/*
 * Checks the text a ClockStyle shows for a given moment, list of scheduled entries and calendar,
 * and then its JSON form. Small helpers build moments, styles and entries, and expectTexts runs
 * tables of cases through ClockStyle::text. The moment is passed in and the main calendar has a
 * fixed offset, so results do not depend on the real clock or the machine's zone. The tests go
 * from the plain wall clock over the two countdowns to the name of the next entry, since these
 * share rounding, prefix and finish rules.
 */
#include "Model/ClockStyle.h"

#include "Foundation/Calendar.h"

#include "support/JsonTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace vorlane {
namespace {

using test::decodingFailure;
using test::json;

// One hour east of UTC all year, so that the zone's offset shows but no clock changes.
const Calendar fixed(QTimeZone(3600), QLocale(QLocale::German, QLocale::Germany));

// 2024-06-03 (a Monday) plus a number of days, at a wall-clock time of the fixed zone.
Instant at(int hour, int minute, double second = 0.0, int dayOffset = 0)
{
    // The calendar lookup takes whole minutes, so seconds are added afterwards and may be
    // fractional. The result can be dereferenced because a fixed offset skips no wall-clock time.
    // A day offset of 1 means Tuesday.
    return *fixed.instant(QDate(2024, 6, 3).addDays(dayOffset), hour, minute) + second;
}

ClockStyle style(ClockStyle::Mode mode, bool showsSeconds = true, ClockStyle::Finish finish = ClockStyle::Finish::hold,
    const QString& prefix = QString())
{
    // The target minute and both replacement texts keep their defaults; tests that need others set
    // them on the result.
    ClockStyle result(mode);
    result.showsSeconds = showsSeconds;
    result.finish = finish;
    // The text of the appearance serves as the prefix in front of the clock's own text.
    result.appearance.text = prefix;
    return result;
}

std::vector<ScheduledEntry> entries(std::initializer_list<std::pair<const char16_t*, qint64>> list)
{
    std::vector<ScheduledEntry> result;
    for (const auto& [name, minute] : list) {
        // The minute counts from midnight, so 14 * 60 is 14:00. Without weekdays the entry starts
        // every day.
        result.push_back(ScheduledEntry{QString::fromUtf16(name), CueSchedule(minute)});
    }
    return result;
}

struct TextCase {
    std::string name;
    ClockStyle style;
    Instant now;
    // No value means that nothing is shown, which is different from an empty text.
    std::optional<QString> text;
};

void expectTexts(const std::vector<TextCase>& cases, const std::vector<ScheduledEntry>& list,
    const Calendar& calendar = fixed)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.style.text(c.now, list, calendar), c.text);
    }
}

using Mode = ClockStyle::Mode;
using Finish = ClockStyle::Finish;

TEST(ClockStyleTest, TimeShowsTheWallClockOfTheCalendar)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Seconds are cut off here, so 3.99 still reads 03, while the countdowns below round up. A NaN
    // moment must give zeros rather than fail.
    expectTexts(
        {
            {"with seconds", style(Mode::time), at(9, 5, 3), u"09:05:03"_qs},
            {"seconds are not rounded up", style(Mode::time), at(9, 5, 3.99), u"09:05:03"_qs},
            {"without seconds", style(Mode::time, false), at(9, 5, 3), u"09:05"_qs},
            {"with a prefix", style(Mode::time, true, Finish::hold, u"Es ist "_qs), at(23, 59, 59),
                u"Es ist 23:59:59"_qs},
            {"a moment the calendar cannot place", style(Mode::time), nan, u"00:00:00"_qs},
        },
        {});
}

TEST(ClockStyleTest, CountdownToATimeOfDayKeepsItsTargetForTwelveHours)
{
    const auto ten = [](bool seconds, Finish finish = Finish::hold, const QString& prefix = QString()) {
        ClockStyle result = style(Mode::countdownToTime, seconds, finish, prefix);
        // Minute 600 is 10:00.
        result.targetMinute = 600;
        return result;
    };
    // At 09:58:30 there are 90 seconds left: 1:30, or 2 min because minutes round up. From 10:00
    // until just before 22:00 the target counts as finished. At 22:00 exactly the next day's
    // target takes over, twelve hours away. The finished text and the hidden state drop the
    // prefix, but a held zero keeps it.
    expectTexts(
        {
            {"before, with seconds", ten(true), at(9, 58, 30), u"1:30"_qs},
            {"before, in minutes", ten(false), at(9, 58, 30), u"2 min"_qs},
            {"before, with a prefix", ten(true, Finish::hold, u"Beginn in "_qs), at(9, 58, 30), u"Beginn in 1:30"_qs},
            {"target, hold", ten(true), at(10, 0), u"0:00"_qs},
            {"target, hold in minutes", ten(false), at(10, 0), u"0 min"_qs},
            {"target, hold with a prefix", ten(false, Finish::hold, u"Beginn in "_qs), at(10, 0), u"Beginn in 0 min"_qs},
            {"target, hide", ten(true, Finish::hide), at(10, 0), std::nullopt},
            {"target, text", ten(true, Finish::text, u"Beginn in "_qs), at(10, 0), u"Jetzt"_qs},
            {"last finished second", ten(true, Finish::text), at(21, 59, 59), u"Jetzt"_qs},
            {"last finished second, hold", ten(true), at(21, 59, 59.5), u"0:00"_qs},
            {"next day's target, with seconds", ten(true), at(22, 0), u"12:00:00"_qs},
            {"next day's target, in hours", ten(false), at(22, 0), u"12:00 h"_qs},
            {"over midnight", ten(true), at(0, 0, 0, 1), u"10:00:00"_qs},
        },
        {});
}

TEST(ClockStyleTest, CountdownToATimeOfDayAcrossMidnight)
{
    ClockStyle halfPastMidnight = style(Mode::countdownToTime);
    halfPastMidnight.targetMinute = 30;
    ClockStyle beforeMidnight = style(Mode::countdownToTime);
    beforeMidnight.targetMinute = 1439;
    // The nearest target can lie on another day. At 23:45 today's 00:30 passed more than twelve
    // hours ago, so tomorrow's counts, 45 minutes away. At midnight yesterday's 23:59 is just one
    // minute old and still finished; at 11:59 it is exactly twelve hours old and gives way to the
    // next.
    expectTexts(
        {
            {"late evening to 00:30", halfPastMidnight, at(23, 45), u"45:00"_qs},
            {"just before 00:30", halfPastMidnight, at(0, 29, 59.5, 1), u"0:01"_qs},
            {"noon to 23:59", beforeMidnight, at(12, 0), u"11:59:00"_qs},
            {"23:59 kept over midnight", beforeMidnight, at(0, 0, 0, 1), u"0:00"_qs},
            {"the next 23:59 once twelve hours have passed", beforeMidnight, at(11, 59, 0, 1), u"12:00:00"_qs},
        },
        {});
}

TEST(ClockStyleTest, TargetMinuteIsClampedByConstructionAndReadingOnly)
{
    // A day has 1440 minutes, so the valid range is 0 to 1439.
    EXPECT_EQ(ClockStyle(Mode::countdownToTime, 5000).targetMinute, 1439);
    EXPECT_EQ(ClockStyle(Mode::countdownToTime, -5).targetMinute, 0);

    ClockStyle late = style(Mode::countdownToTime);
    late.targetMinute = 2000;
    // Assigning the field directly bypasses the clamp, and the raw value stays readable.
    EXPECT_EQ(late.targetMinute, 2000);
    ClockStyle early = style(Mode::countdownToTime);
    early.targetMinute = -5;
    // The text holds a stored value to the day again.
    expectTexts(
        {
            {"2000 counts to 23:59", late, at(23, 0), u"59:00"_qs},
            {"-5 counts to 00:00", early, at(23, 0), u"1:00:00"_qs},
        },
        {});

    EXPECT_EQ(decodeClockStyle(JsonReader(json(R"({"targetMinute": 5000})"))).targetMinute, 1439);
    EXPECT_EQ(decodeClockStyle(JsonReader(json(R"({"targetMinute": -20})"))).targetMinute, 0);
}

TEST(ClockStyleTest, DurationTexts)
{
    struct Case {
        double remaining;
        const char16_t* withSeconds;
        const char16_t* inMinutes;
    };
    // Remaining time rounds up to whole seconds, and the short form then rounds up to whole
    // minutes: 60.5 becomes 61 seconds, so 1:01 or 2 min. The unit follows the rounded value: 3541
    // seconds are 59:01, but 60 minutes and therefore 1:00 h.
    const Case cases[] = {
        {0.2, u"0:01", u"1 min"},
        {5.0, u"0:05", u"1 min"},
        {59.5, u"1:00", u"1 min"},
        {60.5, u"1:01", u"2 min"},
        {570.0, u"9:30", u"10 min"},
        {3540.0, u"59:00", u"59 min"},
        {3541.0, u"59:01", u"1:00 h"},
        {3599.5, u"1:00:00", u"1:00 h"},
        {3600.0 * 10 + 1, u"10:00:01", u"10:01 h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remaining);
        for (const bool seconds : {true, false}) {
            ClockStyle noon = style(Mode::countdownToTime, seconds);
            // With the target at 12:30, the longest case starts at 02:29:59. That is over twelve
            // hours after the previous day's target, so the countdown is running, not finished.
            noon.targetMinute = 12 * 60 + 30;
            const Instant now = at(12, 30) - c.remaining;
            EXPECT_EQ(noon.text(now, {}, fixed), QString::fromUtf16(seconds ? c.withSeconds : c.inMinutes));
        }
    }
}

TEST(ClockStyleTest, CountdownToTheNextScheduledCue)
{
    const auto list = entries({{u"Vortrag", 14 * 60}});
    // A scheduled start counts as finished for one minute, not for twelve hours. At 14:01 the same
    // entry is already counted to its start on the next day, 23:59:00 away.
    expectTexts(
        {
            {"a minute before", style(Mode::countdownToNextCue), at(13, 59), u"1:00"_qs},
            {"started half a minute ago, hold", style(Mode::countdownToNextCue), at(14, 0, 30), u"0:00"_qs},
            {"started half a minute ago, text", style(Mode::countdownToNextCue, true, Finish::text), at(14, 0, 30),
                u"Jetzt"_qs},
            {"started half a minute ago, hide", style(Mode::countdownToNextCue, false, Finish::hide), at(14, 0, 30),
                std::nullopt},
            {"a minute after: the next day's", style(Mode::countdownToNextCue), at(14, 1), u"23:59:00"_qs},
        },
        list);

    // Another entry that starts sooner takes over once the first has finished.
    const auto two = entries({{u"Vortrag", 14 * 60}, {u"Pause", 16 * 60}});
    expectTexts({{"the sooner one", style(Mode::countdownToNextCue), at(14, 1), u"1:59:00"_qs}}, two);
}

TEST(ClockStyleTest, WithoutAScheduledCueTheFallbackStandsAlone)
{
    // The prefix is set on purpose: the fallback must appear without it, as "Als Nächstes: Ende"
    // would read as an entry.
    ClockStyle custom = style(Mode::nextCue, true, Finish::hold, u"Als Nächstes: "_qs);
    custom.fallbackText = u"Ende"_qs;
    // Neither 9 nor 0 stands for a weekday, so this schedule has no start to find.
    const std::vector<ScheduledEntry> never{ScheduledEntry{u"Nie"_qs, CueSchedule(600, {9, 0})}};
    expectTexts(
        {
            {"countdown", style(Mode::countdownToNextCue, true, Finish::hold, u"Beginn in "_qs), at(9, 0),
                u"Kein weiterer Programmpunkt"_qs},
            {"next cue", style(Mode::nextCue, true, Finish::hold, u"Als Nächstes: "_qs), at(9, 0),
                u"Kein weiterer Programmpunkt"_qs},
            {"own fallback", custom, at(9, 0), u"Ende"_qs},
        },
        {});
    // An entry whose weekdays never occur counts as no entry.
    expectTexts({{"never", custom, at(9, 0), u"Ende"_qs}}, never);
}

TEST(ClockStyleTest, NextCueNamesTheEarliestStartStrictlyAhead)
{
    const QString prefix = u"Als Nächstes: "_qs;
    // The later entry comes first in the list, so the result has to come from comparing starts,
    // not from list order.
    const auto list = entries({{u"Vortrag", 14 * 60}, {u"", 13 * 60 + 30}});
    // An entry without a name shows just its time, with no trailing space. Unlike the countdown,
    // this mode has no finished minute: at 13:30 sharp it moves on to 14:00.
    expectTexts(
        {
            {"unnamed entry first", style(Mode::nextCue, true, Finish::hold, prefix), at(13, 0),
                u"Als Nächstes: 13:30"_qs},
            {"a start equal to now is not ahead", style(Mode::nextCue, true, Finish::hold, prefix), at(13, 30),
                u"Als Nächstes: 14:00 Vortrag"_qs},
            {"after the last start: tomorrow's first", style(Mode::nextCue), at(14, 0), u"13:30"_qs},
        },
        list);

    // On a tie the entry earlier in the list is named.
    const auto tie = entries({{u"Erster", 600}, {u"Zweiter", 600}});
    expectTexts({{"tie", style(Mode::nextCue), at(9, 0), u"10:00 Erster"_qs}}, tie);
}

TEST(ClockStyleTest, AnEntryOnOneWeekdayIsFoundUpToSevenDaysAhead)
{
    // 2024-06-03 is a Monday; the entry starts on Mondays only.
    const std::vector<ScheduledEntry> mondays{ScheduledEntry{u"Wochenstart"_qs, CueSchedule(600, {2})}};
    // At 10:01 this Monday's start is a minute past, so the search has to reach the same weekday a
    // week later: 168 hours less one minute. A search that stopped after six days would show the
    // fallback.
    expectTexts(
        {
            {"a week less a minute", style(Mode::countdownToNextCue), at(10, 1), u"167:59:00"_qs},
            {"named a week ahead", style(Mode::nextCue), at(10, 1), u"10:00 Wochenstart"_qs},
        },
        mondays);
}

TEST(ClockStyleTest, ClockChangesMoveTheScheduledStart)
{
    // The list gets its own calendar here because the fixed zone has no clock changes.
    const Calendar berlin(QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany));
    const auto list = entries({{u"Nachtprogramm", 2 * 60 + 30}});
    // 01:59 CET on the spring-forward day; 02:30 does not exist and becomes 03:00 CEST.
    const Instant beforeGap = *berlin.instant(QDate(2024, 3, 31), 1, 59);
    // The countdown measures elapsed time: from 01:59 to 03:00 the wall clock moves 61 minutes,
    // but one real minute passes. The named start shows the shifted time, not the stored 02:30.
    expectTexts(
        {
            {"countdown to the end of the gap", style(Mode::countdownToNextCue), beforeGap, u"1:00"_qs},
            {"named at the end of the gap", style(Mode::nextCue), beforeGap, u"03:00 Nachtprogramm"_qs},
        },
        list, berlin);
}

TEST(ClockStyleTest, JsonFormWithDefaultsForEveryKey)
{
    // An empty object is valid, so a stored style may lack keys.
    EXPECT_EQ(decodeClockStyle(JsonReader(json("{}"))), ClockStyle());
    const ClockStyle defaults;
    EXPECT_EQ(defaults.mode, Mode::countdownToNextCue);
    // Minute 540 is 09:00.
    EXPECT_EQ(defaults.targetMinute, 540);
    EXPECT_TRUE(defaults.showsSeconds);
    EXPECT_EQ(defaults.finish, Finish::hold);
    EXPECT_EQ(defaults.finishedText, u"Jetzt"_qs);
    EXPECT_EQ(defaults.fallbackText, u"Kein weiterer Programmpunkt"_qs);
    EXPECT_EQ(defaults.appearance, TextStyle{});

    // Defaults are written out too. QJsonObject keeps its keys sorted, so the expected list is
    // alphabetical and not in field order.
    EXPECT_EQ(test::written(defaults).toObject().keys(),
        (QStringList{u"appearance"_qs, u"fallbackText"_qs, u"finish"_qs, u"finishedText"_qs, u"mode"_qs,
            u"showsSeconds"_qs, u"targetMinute"_qs}));

    TextStyle appearance{u"Beginn in "_qs};
    appearance.size = 64;
    // Each value differs from its default, so a key lost in writing or reading would show up as a
    // mismatch. The empty fallback text must also survive and not turn back into the default.
    const ClockStyle custom(Mode::countdownToTime, 75, false, Finish::text, u"Los"_qs, u""_qs, appearance);
    EXPECT_EQ(decodeClockStyle(JsonReader(test::written(custom))), custom);
    // Modes and finishes are stored by name, so renaming one would break the reading of saved
    // styles.
    EXPECT_EQ(test::written(custom).toObject().value(u"mode"_qs), QJsonValue(u"countdownToTime"_qs));
    EXPECT_EQ(test::written(custom).toObject().value(u"finish"_qs), QJsonValue(u"text"_qs));
}

TEST(ClockStyleTest, ReadingFailsOnWrongTypesAndUnknownNames)
{
    // A default stands in for a missing key, not for a bad value. Names are case-sensitive, so
    // "Hold" is refused, and neither 1 for a truth value nor "600" for a number is converted.
    EXPECT_EQ(decodingFailure(json(R"({"mode": "clock"})"), decodeClockStyle), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(json(R"({"finish": "Hold"})"), decodeClockStyle), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(json(R"({"showsSeconds": 1})"), decodeClockStyle), DecodingError::Kind::typeMismatch);
    EXPECT_EQ(decodingFailure(json(R"({"targetMinute": "600"})"), decodeClockStyle), DecodingError::Kind::typeMismatch);
    // An appearance that is present must be a whole text style.
    EXPECT_EQ(decodingFailure(json(R"({"appearance": {"text": ""}})"), decodeClockStyle),
        DecodingError::Kind::keyNotFound);
}

TEST(ClockStyleTest, ModesAndFinishesInOrderWithTitles)
{
    // The order is part of the check, so inserting or moving a mode or finish fails here until the
    // list is adapted.
    EXPECT_EQ(allCases<Mode>(), (std::vector{Mode::time, Mode::countdownToTime, Mode::countdownToNextCue, Mode::nextCue}));
    EXPECT_EQ(allCases<Finish>(), (std::vector{Finish::hold, Finish::hide, Finish::text}));
    EXPECT_EQ(title(Mode::time), u"Uhrzeit"_qs);
    EXPECT_EQ(title(Mode::countdownToTime), u"Countdown bis Uhrzeit"_qs);
    EXPECT_EQ(title(Mode::countdownToNextCue), u"Countdown bis nächster Cue"_qs);
    EXPECT_EQ(title(Mode::nextCue), u"Nächster Programmpunkt"_qs);
}

} // namespace
} // namespace vorlane

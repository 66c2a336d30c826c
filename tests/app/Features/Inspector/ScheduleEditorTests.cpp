/*
 * Checks how the schedule editor turns a CueSchedule into widgets and user input back into a
 * schedule, and how timeOfDay binds a minute of the day to a clock time. The fixture records the
 * schedules the editor sends and feeds each one straight back, as its owner would, so successive
 * clicks build on the applied state. A schedule is a minute counted from midnight plus a set of
 * weekdays from 1 for Sunday to 7 for Saturday; an empty set means daily. Time zone and clock are
 * fixed, so results do not depend on when or where the tests run.
 */
#include "Features/Inspector/ScheduleEditor.h"

#include "support/ManualClock.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

Calendar berlinCalendar(QLocale::Language language = QLocale::German, QLocale::Territory territory = QLocale::Germany)
{
    return Calendar(QTimeZone("Europe/Berlin"), QLocale(language, territory));
}

// Turns a wall-clock time in Berlin into seconds since the epoch, the unit the manual clock is set
// in.
Instant berlinMoment(QDate date, QTime time)
{
    return double(QDateTime(date, time, QTimeZone("Europe/Berlin")).toSecsSinceEpoch());
}

class ScheduleEditorTest : public ::testing::Test {
protected:
    // Shows the schedule and records what the editor sends.
    void show(const std::optional<CueSchedule>& schedule, const Calendar& calendar = berlinCalendar())
    {
        editor.setSchedule(schedule, calendar, [this](const std::optional<CueSchedule>& changed) {
            sent.push_back(changed);
            // The inspector shows the applied change at once.
            show(changed, berlinCalendar());
        });
    }

    // Gives null for a weekday without a button. The tests use the result unchecked, so they must
    // ask for 1 to 7.
    QToolButton* dayButton(int weekday) const
    {
        for (QToolButton* button : editor.dayButtons()) {
            if (ScheduleEditor::weekday(button) == weekday) {
                return button;
            }
        }
        return nullptr;
    }

    std::vector<int> shownDays() const
    {
        std::vector<int> days;
        for (QToolButton* button : editor.dayButtons()) {
            days.push_back(ScheduleEditor::weekday(button));
        }
        return days;
    }

    // Declared before the editor, which is constructed with this clock.
    test::ManualClock clock{berlinMoment(QDate(2026, 6, 10), QTime(9, 0))};
    ScheduleEditor editor{clock};
    std::vector<std::optional<CueSchedule>> sent;
};

TEST_F(ScheduleEditorTest, SwitchingOnStartsAtTwoDailyAndOffAndOnForgetsTheOldSchedule)
{
    show(std::nullopt);
    EXPECT_FALSE(editor.toggle()->isChecked());
    EXPECT_TRUE(editor.timeEdit()->isHidden());
    EXPECT_TRUE(editor.daysRow()->isHidden());

    editor.toggle()->click();
    ASSERT_EQ(sent.size(), 1u);
    // 840 is 14 * 60, two in the afternoon, and the empty set means every day.
    EXPECT_EQ(sent.back(), CueSchedule(840, {}));
    EXPECT_FALSE(editor.timeEdit()->isHidden());
    EXPECT_EQ(editor.timeEdit()->time(), QTime(14, 0));
    for (QToolButton* button : editor.dayButtons()) {
        EXPECT_FALSE(button->isChecked());
    }

    // 425 is 7 * 60 + 5, so 07:05, on Monday and Friday. Switching off sends nullopt, and
    // switching on again starts from 14:00 daily rather than from these values.
    show(CueSchedule(425, {2, 6}));
    editor.toggle()->click();
    EXPECT_EQ(sent.back(), std::nullopt);
    editor.toggle()->click();
    EXPECT_EQ(sent.back(), CueSchedule(840, {}));
    EXPECT_EQ(editor.timeEdit()->time(), QTime(14, 0));
    EXPECT_FALSE(dayButton(2)->isChecked());
}

TEST_F(ScheduleEditorTest, ATimeKeepsTheDaysAndADayKeepsTheMinute)
{
    show(CueSchedule(840, {4}));
    editor.timeEdit()->setTime(QTime(7, 5));
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), CueSchedule(425, {4}));

    sent.clear();
    show(CueSchedule(425, {}));
    // The second click yields {2, 6} because the first result was shown at once; an editor still
    // holding the old empty set would send {6}.
    dayButton(2)->click();
    dayButton(6)->click();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent.back(), CueSchedule(425, {2, 6}));
    EXPECT_TRUE(dayButton(2)->isChecked());
    EXPECT_TRUE(editor.dailyNote()->isHidden());

    dayButton(2)->click();
    dayButton(6)->click();
    EXPECT_EQ(sent.back(), CueSchedule(425, {}));
    // No day chosen still means every day.
    EXPECT_FALSE(editor.dailyNote()->isHidden());
    EXPECT_EQ(editor.dailyNote()->text(), QStringLiteral("täglich"));
}

TEST_F(ScheduleEditorTest, DayButtonsFollowTheCalendarsWeekWithNarrowNames)
{
    struct Case {
        const char* name;
        Calendar calendar;
        std::vector<int> days;
        QStringList labels;
    };
    // The third calendar overrides the first weekday of its locale with 7, Saturday. Narrow labels
    // repeat, as with M for Monday and Wednesday in German, so the weekday numbers are compared as
    // well.
    const Case cases[] = {
        {"German, Monday first", berlinCalendar(), {2, 3, 4, 5, 6, 7, 1}, {"M", "D", "M", "D", "F", "S", "S"}},
        {"American, Sunday first", berlinCalendar(QLocale::English, QLocale::UnitedStates), {1, 2, 3, 4, 5, 6, 7},
            {"S", "M", "T", "W", "T", "F", "S"}},
        {"Saturday first", Calendar(QTimeZone("Europe/Berlin"), QLocale(QLocale::German, QLocale::Germany), 7),
            {7, 1, 2, 3, 4, 5, 6}, {"S", "S", "M", "D", "M", "D", "F"}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        editor.setSchedule(CueSchedule(600, {2}), item.calendar, nullptr);
        EXPECT_EQ(shownDays(), item.days);
        QStringList labels;
        for (QToolButton* button : editor.dayButtons()) {
            labels << button->text();
        }
        EXPECT_EQ(labels, item.labels);
        // Monday is stored as 2 whatever the order.
        EXPECT_TRUE(dayButton(2)->isChecked());
    }
}

// Minute 150 is 02:30. On 29 March 2026 that time does not exist in Berlin, so the field shows
// 03:00. Nothing may be sent, or merely looking at a schedule on that day would change it for
// good.
TEST_F(ScheduleEditorTest, ATimeSkippedByTheClockChangeShowsTheNextTimeAndIsNotStored)
{
    struct Case {
        const char* name;
        QDate today;
        QTime shown;
    };
    const Case cases[] = {
        {"an ordinary day", QDate(2026, 6, 10), QTime(2, 30)},
        {"the clock jumps from 02:00 to 03:00", QDate(2026, 3, 29), QTime(3, 0)},
        {"the hour that comes twice", QDate(2026, 10, 25), QTime(2, 30)},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The clock is set before the schedule is shown, because the clock's day decides whether
        // the time exists.
        clock.set(berlinMoment(item.today, QTime(9, 0)));
        show(CueSchedule(150, {}));
        EXPECT_EQ(editor.timeEdit()->time(), item.shown);
        EXPECT_TRUE(sent.empty());
    }
}

TEST(TimeOfDayTest, AMinuteOutsideTheDayShowsTheTimeItIsNow)
{
    const test::ManualClock clock{berlinMoment(QDate(2026, 6, 10), QTime(9, 40))};
    // A day has the minutes 0 to 1439, so 1440 is the first value too large.
    for (const qint64 minute : {qint64(2000), qint64(-5), qint64(1440)}) {
        SCOPED_TRACE(minute);
        const Binding<qint64> minutes{[minute] { return minute; }, [](const qint64&) {}};
        EXPECT_EQ(timeOfDay(minutes, berlinCalendar(), clock).get(), QTime(9, 40));
    }
}

TEST(TimeOfDayTest, WritingATimeWritesItsMinuteOfTheDay)
{
    // The day of the clock change is chosen on purpose: writing 02:30 still gives 2 * 60 + 30 =
    // 150, since the minute comes from the time itself and not from the hours elapsed that day.
    const test::ManualClock clock{berlinMoment(QDate(2026, 3, 29), QTime(12, 0))};
    qint64 stored = -1;
    const Binding<qint64> minutes{[&stored] { return stored; }, [&stored](const qint64& minute) { stored = minute; }};
    const Binding<QTime> time = timeOfDay(minutes, berlinCalendar(), clock);
    // An invalid QTime writes 0. It follows 150, so the 0 cannot be left over from the case
    // before.
    const std::pair<QTime, qint64> cases[]
        = {{QTime(7, 5), 425}, {QTime(0, 0), 0}, {QTime(23, 59), 1439}, {QTime(2, 30), 150}, {QTime(), 0}};
    for (const auto& [written, minute] : cases) {
        SCOPED_TRACE(written.toString().toStdString());
        time.set(written);
        EXPECT_EQ(stored, minute);
    }
}

} // namespace
} // namespace vorlane

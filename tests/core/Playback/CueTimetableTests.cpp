/*
 * Checks when a CueTimetable starts scheduled cues and when it lets them pass. At each check the
 * timetable reads the wall clock, starts the cues whose time lies after the last check and at most
 * a minute back, and arms the next check on its scheduler. Clock and scheduler are separate here,
 * so a test sets the clock first and then advances the scheduler to make a check see that moment.
 * What was started is read from the engine's audio log.
 */
#include "Playback/CueTimetable.h"

#include "Playback/CueEngine.h"

#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

// Seconds since the epoch with the milliseconds kept as a fraction, so 07:59:59.990 stays 10 ms
// before the hour. The trailing Z makes the text UTC, independent of the machine's zone.
Instant at(const char* isoText)
{
    return static_cast<double>(QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODateWithMs).toMSecsSinceEpoch())
        / 1000.0;
}

// A show of sound cues "A" and "B" at 08:00 and "C" at 09:00 (UTC), played
// by an engine on its own virtual time. The timetable reads a wall clock
// that the test moves, and its checks run on a scheduler of their own, so a
// check can come late as after a sleep of the machine.
class CueTimetableTest : public ::testing::Test {
protected:
    CueTimetableTest()
    {
        // Schedules count minutes since midnight: 8 * 60 is 480, or 08:00.
        show.sound("A").schedule = CueSchedule(8 * 60);
        show.sound("B").schedule = CueSchedule(8 * 60);
        show.sound("unscheduled");
        show.sound("C").schedule = CueSchedule(9 * 60);
        engine.load(show.show(), std::nullopt);
    }

    // Moves the wall clock to the moment and runs the checks due by then.
    void runUntil(Instant moment)
    {
        // The clock is set before the checks run because a check reads it. All checks in the
        // advance therefore see the final moment, not the times between.
        const double seconds = moment - wall.now();
        wall.set(moment);
        checks.advance(seconds);
    }
    std::vector<std::string> started() const
    {
        std::vector<std::string> names;
        for (const QString& line : audio.log(show.names())) {
            // Takes the second word of each log line, the cue's name, whatever the first one is.
            // Tests clear the log so that stop lines are not counted as starts.
            names.push_back(line.section(QLatin1Char(' '), 1, 1).toStdString());
        }
        return names;
    }

    ShowBuilder show;
    ManualScheduler engineTime;
    RecordingAudioOutput audio;
    CueEngine engine{engineTime, engineTime, audio, GroupOrder::Shuffle()};
    ManualClock wall{at("2024-03-04T07:59:00Z")};
    ManualScheduler checks;
    bool enabled = true;
    int checkCount = 0; // every check asks whether it may fire
    // Declared last: it refers to the engine, scheduler and clock above, and its callback uses the
    // two fields before it, so all of them must exist first and outlive it.
    CueTimetable timetable{engine, checks, wall, Calendar(QTimeZone::utc(), QLocale(QLocale::German)), [this] {
                               ++checkCount;
                               return enabled;
                           }};
};

TEST_F(CueTimetableTest, StartsAtMostSixtySecondsLate)
{
    struct Case {
        const char* check;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"2024-03-04T08:00:30Z", {"A", "B"}},
        {"2024-03-04T08:01:00Z", {"A", "B"}},
        {"2024-03-04T08:01:01Z", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.check);
        wall.set(at("2024-03-04T07:59:58Z"));
        timetable.start();
        audio.clear();
        wall.set(at(c.check)); // the machine slept through 08:00
        // The check was set for two seconds ahead, at 08:00:00, but finds the later time: 30 and
        // 60 seconds late still start, 61 does not.
        checks.advance(2.0);
        EXPECT_EQ(started(), c.expected);
        runUntil(wall.now() + 10.0);
        EXPECT_EQ(started(), c.expected) << "never offered again";
        engine.stopAll();
    }
}

TEST_F(CueTimetableTest, TheCheckedSpanIsOpenAtItsStartAndClosedAtItsEnd)
{
    wall.set(at("2024-03-04T08:00:00Z"));
    timetable.start();
    EXPECT_TRUE(started().empty()) << "a start exactly at the last check";
    EXPECT_EQ(timetable.nextStart(), (ScheduledStart{testID("C"), at("2024-03-04T09:00:00Z")}));

    runUntil(at("2024-03-04T09:00:00Z"));
    EXPECT_EQ(started(), std::vector<std::string>{"C"}) << "a start exactly at the check time";
}

TEST_F(CueTimetableTest, CuesOfOneMinuteFireInListOrder)
{
    timetable.start();
    EXPECT_EQ(timetable.nextStart(), (ScheduledStart{testID("A"), at("2024-03-04T08:00:00Z")}));
    runUntil(at("2024-03-04T08:00:00Z"));
    EXPECT_EQ(audio.log(show.names()), (QStringList{"play A 1", "play B 2"}));
    EXPECT_EQ(timetable.nextStart(), (ScheduledStart{testID("C"), at("2024-03-04T09:00:00Z")}));
    runUntil(at("2024-03-04T10:00:00Z"));
    EXPECT_EQ(timetable.nextStart(), (ScheduledStart{testID("A"), at("2024-03-05T08:00:00Z")}))
        << "the earlier cue of the next pair";
}

TEST_F(CueTimetableTest, WhileDisabledNothingFiresAndPassedTimesNeverFireLater)
{
    enabled = false;
    timetable.start();
    runUntil(at("2024-03-04T08:00:20Z"));
    EXPECT_TRUE(started().empty());
    EXPECT_EQ(timetable.nextStart(), (ScheduledStart{testID("C"), at("2024-03-04T09:00:00Z")}))
        << "kept current while disabled";
    enabled = true;
    // At 08:00:40 the start would still be within the minute, but the checks made while disabled
    // have already moved past it.
    runUntil(at("2024-03-04T08:00:40Z"));
    EXPECT_TRUE(started().empty());
}

TEST_F(CueTimetableTest, WhilePausedAStartIsSkippedAndRecorded)
{
    engine.start(testID("unscheduled"));
    ASSERT_TRUE(engine.togglePause());
    audio.clear();
    timetable.start();
    runUntil(at("2024-03-04T08:00:00Z"));
    EXPECT_TRUE(started().empty());
    // Both A and B were skipped; the later one in the list is what remains recorded. The start of
    // C clears it below.
    EXPECT_EQ(timetable.skippedCueID(), testID("B"));

    engine.togglePause();
    audio.clear();
    runUntil(at("2024-03-04T09:00:00Z"));
    EXPECT_EQ(started(), std::vector<std::string>{"C"});
    EXPECT_EQ(timetable.skippedCueID(), std::nullopt);
}

TEST_F(CueTimetableTest, NextCheckComesWithinAFiftiethAndFiveSeconds)
{
    struct Case {
        const char* now;
        double delay;
    };
    // The delay is the time to the next start, at most 5 seconds and at least 0.05: an hour away
    // gives 5, two seconds give 2, and 10 ms are raised to 0.05.
    const Case cases[] = {
        {"2024-03-04T07:00:00Z", 5.0},
        {"2024-03-04T07:59:58Z", 2.0},
        {"2024-03-04T07:59:59.990Z", 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        wall.set(at(c.now));
        timetable.start();
        checkCount = 0;
        checks.advance(c.delay - 0.001);
        EXPECT_EQ(checkCount, 0);
        checks.advance(0.001);
        EXPECT_EQ(checkCount, 1);
        timetable.stop();
    }

    ShowBuilder unscheduled;
    unscheduled.sound("X");
    engine.load(unscheduled.show(), std::nullopt);
    timetable.start();
    EXPECT_EQ(timetable.nextStart(), std::nullopt);
    checkCount = 0;
    // With nothing scheduled the checks still go on every five seconds, which makes three in 15.
    checks.advance(15.0);
    EXPECT_EQ(checkCount, 3);
}

TEST_F(CueTimetableTest, StartingTwiceRunsOneLoopOfChecks)
{
    timetable.start();
    timetable.start();
    EXPECT_EQ(checks.pendingCount(), 1);
    timetable.stop();
    EXPECT_EQ(checks.pendingCount(), 0);
    checkCount = 0;
    checks.advance(60.0);
    EXPECT_EQ(checkCount, 0);
}

TEST_F(CueTimetableTest, AfterAClockJumpOfMonthsOnlyTheLatestStartsAreDue)
{
    timetable.start();
    // Over a hundred days have passed since the last check, yet A and B start once each, not once
    // per day.
    wall.set(at("2024-07-01T08:00:10Z"));
    checks.advance(5.0);
    EXPECT_EQ(started(), (std::vector<std::string>{"A", "B"}));
    wall.set(at("2023-01-01T08:00:10Z"));
    checks.advance(5.0);
    EXPECT_EQ(started().size(), 2u) << "a clock set back fires nothing at once";
}

TEST_F(CueTimetableTest, AfterAJumpOfMillenniaOnlyTheLastMinuteIsLookedAt)
{
    // Walking every day since the last check would take hours here (a
    // thousand cues over some 3.6 million days); only the last minute can
    // hold a start that may still fire.
    ShowBuilder many;
    for (int n = 0; n < 1000; ++n) {
        many.sound(QString::number(n)).schedule = CueSchedule(8 * 60);
    }
    engine.load(many.show(), std::nullopt);
    wall.set(at("0002-01-01T12:00:00Z"));
    timetable.start();
    wall.set(at("9999-12-30T08:00:10Z"));
    checks.advance(5.0);
    EXPECT_EQ(audio.calls().size(), 1000u);
}

TEST_F(CueTimetableTest, ACueDeletedBeforeItsTimeDoesNotStart)
{
    timetable.start();
    runUntil(at("2024-03-04T07:59:59Z"));
    CueShow edited = show.show();
    edited.cues.erase(edited.cues.begin());
    engine.update(edited);
    runUntil(at("2024-03-04T08:00:00Z"));
    EXPECT_EQ(started(), std::vector<std::string>{"B"});
}

} // namespace
} // namespace vorlane::test

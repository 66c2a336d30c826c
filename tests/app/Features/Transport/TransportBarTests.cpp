/*
 * Drives the transport bar's buttons and labels against a real engine and timetable whose time
 * moves only when a test advances it. Clicks go to the engine, and the labels are then read back
 * to see that they follow its playhead, pause, loops and problems. Trade fair mode, the schedule
 * switch and the dismissed key notice live in settings shared by the bars a test makes. Most
 * labels are checked with isVisibleTo, so that the bar itself need not be on screen.
 */
#include "Features/Transport/TransportBar.h"

#include "Features/Control/BlackButton.h"
#include "Foundation/Calendar.h"
#include "Playback/CueEngine.h"
#include "Playback/CueTimetable.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "support/QtPrinters.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// The moment is in seconds since the epoch, as a double. The texts end in Z and are therefore read
// as UTC, which matches the timetable's calendar.
Instant transportBarMoment(const char* isoText)
{
    return double(QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODateWithMs).toMSecsSinceEpoch()) / 1000.0;
}

// A show of sound cues, a loop group and a missing medium, played by an
// engine on virtual time; the bar names cues by their test names.
class TransportBarTest : public ::testing::Test {
protected:
    TransportBarTest()
    {
        // 8 * 60 is minutes after midnight, so Intro is due at 08:00, one minute after the wall
        // clock's start. As the first cue it is also where the playhead stands after loading.
        show.sound("Intro").schedule = CueSchedule(8 * 60);
        show.sound("Loop 1");
        show.sound("Loop 2");
        show.missing("Fehlt");
        show.control("Stopp Intro", CueAction{StopAction{StopAction::Cue{test::testID("Intro")}, 1.0}});
        show.group("Schleife", "Loop 1", "Loop 2");
        // Loaded once the show is complete, with cues, stop target and group in place.
        engine.load(show.show(), std::nullopt);
    }

    // Bars made here share the engine, settings, timetable and claim counter, which lets a test
    // compare several of them. An id without a name gives an empty label.
    std::unique_ptr<TransportBar> makeBar()
    {
        return std::make_unique<TransportBar>(TransportBar::Context{engine, settings, &timetable,
            [this](const QUuid& id) {
                const auto name = show.names().find(id);
                return name == show.names().end() ? QString() : QStringLiteral("„%1“").arg(name->second);
            },
            [this] { ++claims; }});
    }

    void runUntil(Instant moment)
    {
        // The distance must be taken before the clock is set, otherwise it would be zero. The
        // clock is set before the scheduler advances, so that a check that fires already reads the
        // new time.
        const double seconds = moment - wall.now();
        wall.set(moment);
        checks.advance(seconds);
    }

    // The order of the members counts: the store's path needs the folder, and the engine and
    // timetable take references to the schedulers, audio output and clock declared above them.
    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    test::ShowBuilder show;
    // Separate from the scheduler of the timetable's checks, so that running the wall clock
    // forward does not move the cues being played.
    test::ManualScheduler engineTime;
    test::RecordingAudioOutput audio;
    CueEngine engine{engineTime, engineTime, audio, {}};
    test::ManualClock wall{transportBarMoment("2024-03-04T07:59:00Z")};
    test::ManualScheduler checks;
    CueTimetable timetable{engine, checks, wall, Calendar(QTimeZone::utc(), QLocale(QLocale::German)), [] { return true; }};
    int claims = 0;
};

TEST_F(TransportBarTest, GoClaimsThenStartsAndIsDisabledAtTheEndOfTheList)
{
    std::unique_ptr<TransportBar> bar = makeBar();
    EXPECT_EQ(bar->nextCueLabel()->text(), QStringLiteral("„Intro“"));
    EXPECT_EQ(bar->goButton()->toolTip(), QStringLiteral("Cue am Abspielkopf starten (Leertaste)"));
    // One click makes exactly one claim, starts the cue at the playhead and moves the playhead to
    // the next cue.
    bar->goButton()->click();
    EXPECT_EQ(claims, 1);
    EXPECT_EQ(engine.running().count(test::testID("Intro")), 1u);
    EXPECT_EQ(bar->nextCueLabel()->text(), QStringLiteral("„Loop 1“"));

    // An empty playhead stands for the end of the list: there is nothing left to start.
    engine.setPlayhead(std::nullopt);
    EXPECT_FALSE(bar->goButton()->isEnabled());
    EXPECT_EQ(bar->nextCueLabel()->text(), QStringLiteral("Ende der Liste"));
}

TEST_F(TransportBarTest, ThePauseButtonFollowsTheEngineAndIsGoneInTradeFairMode)
{
    std::unique_ptr<TransportBar> bar = makeBar();
    // With nothing running there is nothing to pause.
    EXPECT_FALSE(bar->pauseButton()->isEnabled());
    EXPECT_EQ(bar->pauseButton()->text(), QStringLiteral("Pause"));
    engine.go();
    EXPECT_TRUE(bar->pauseButton()->isEnabled());
    bar->pauseButton()->click();
    EXPECT_TRUE(engine.isPaused());
    EXPECT_EQ(bar->pauseButton()->text(), QStringLiteral("Fortsetzen"));

    settings.setValue(QStringLiteral("isTradeShowMode"), true);
    // isVisibleTo tells whether the button would show if the bar did, so this works without
    // opening a window. Only the pause button goes; stop, black and GO stay.
    EXPECT_FALSE(bar->pauseButton()->isVisibleTo(bar.get()));
    EXPECT_TRUE(bar->stopButton()->isVisibleTo(bar.get()));
    EXPECT_TRUE(bar->blackButton()->isVisibleTo(bar.get()));
    EXPECT_TRUE(bar->goButton()->isVisibleTo(bar.get()));
    // Playback is still paused here, and stopping ends the running cues all the same.
    bar->stopButton()->click();
    EXPECT_TRUE(engine.running().empty());
    EXPECT_EQ(bar->stopButton()->toolTip(), QStringLiteral("Alle Cues beenden, der Abspielkopf bleibt (Strg+. Notfall-Stopp)"));
}

struct LoopClickCase {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    LoopEnding ending;
};

// Adds the click parameter to the same fixture, so these tests get the show, engine and bar
// builder too.
class TransportBarLoopTest : public TransportBarTest, public ::testing::WithParamInterface<LoopClickCase> {};

TEST_P(TransportBarLoopTest, TheLoopButtonEndsAfterThePassOrWithAltOrStrgAfterTheCue)
{
    std::unique_ptr<TransportBar> bar = makeBar();
    bar->resize(1200, 120);
    EXPECT_FALSE(bar->loopButton()->isVisibleTo(bar.get()));
    // Starting a cue inside the group is what gives the engine a loop to end, and with it the
    // button appears.
    engine.start(test::testID("Loop 1"));
    ASSERT_FALSE(engine.loopTargets().empty());
    ASSERT_TRUE(bar->loopButton()->isVisibleTo(bar.get()));
    bar->show();
    // A real mouse event is sent because click() could not carry the modifier keys that decide the
    // ending.
    QTest::mouseClick(bar->loopButton(), Qt::LeftButton, GetParam().modifiers);
    // The ending is asked for by the group's id, not by the id of the running cue.
    EXPECT_EQ(engine.loopEnding(test::testID("Schleife")), GetParam().ending);
}

INSTANTIATE_TEST_SUITE_P(Clicks, TransportBarLoopTest,
    ::testing::Values(LoopClickCase{"plain", Qt::NoModifier, LoopEnding::afterPass},
        LoopClickCase{"alt", Qt::AltModifier, LoopEnding::afterCue},
        LoopClickCase{"strg", Qt::ControlModifier, LoopEnding::afterCue}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TransportBarTest, ReportsAMissingMedium)
{
    std::unique_ptr<TransportBar> bar = makeBar();
    EXPECT_FALSE(bar->missingLabel()->isVisibleTo(bar.get()));
    // The playhead is put on the cue directly, so that a single GO reaches it without playing the
    // cues before it.
    engine.setPlayhead(test::testID("Fehlt"));
    engine.go();
    ASSERT_EQ(engine.missingCueID(), test::testID("Fehlt"));
    EXPECT_TRUE(bar->missingLabel()->isVisibleTo(bar.get()));
    EXPECT_EQ(bar->missingLabel()->text(), QStringLiteral("Cue „Fehlt“: Medium fehlt"));
}

TEST_F(TransportBarTest, ReportsAControlCueWhoseTargetIsNotRunning)
{
    std::unique_ptr<TransportBar> bar = makeBar();
    EXPECT_FALSE(bar->inactiveTargetLabel()->isVisibleTo(bar.get()));
    // Intro was never started, so the stop action finds no running target and the engine notes the
    // control cue instead.
    engine.setPlayhead(test::testID("Stopp Intro"));
    engine.go();
    ASSERT_EQ(engine.inactiveTargetCueID(), test::testID("Stopp Intro"));
    EXPECT_TRUE(bar->inactiveTargetLabel()->isVisibleTo(bar.get()));
    EXPECT_EQ(bar->inactiveTargetLabel()->text(), QStringLiteral("Cue „Stopp Intro“: Ziel läuft nicht, übersprungen"));
}

TEST_F(TransportBarTest, TheNextTimedStartShowsOnlyInTradeFairModeOrWithTheSchedule)
{
    std::unique_ptr<TransportBar> bar = makeBar();
    // The timetable has to be started before it knows a next start. Knowing one is not enough for
    // the label, which stays hidden while both settings are off.
    timetable.start();
    ASSERT_TRUE(timetable.nextStart().has_value());
    EXPECT_FALSE(bar->scheduleLabel()->isVisibleTo(bar.get()));

    // The expected time is written in the local zone and default locale of the machine running the
    // test. The start at 08:00 UTC reads 09:00 where local time is one hour ahead, so a fixed text
    // would fail there.
    const QString expected = QStringLiteral("%1 Cue „Intro“")
                                 .arg(QLocale().toString(
                                     QDateTime::fromMSecsSinceEpoch(qint64(timetable.nextStart()->date * 1000)).time(),
                                     QLocale::ShortFormat));
    settings.setValue(QStringLiteral("isScheduleActive"), true);
    EXPECT_TRUE(bar->scheduleLabel()->isVisibleTo(bar.get()));
    EXPECT_EQ(bar->scheduleLabel()->text(), expected);
    settings.setValue(QStringLiteral("isScheduleActive"), false);
    EXPECT_FALSE(bar->scheduleLabel()->isVisibleTo(bar.get()));
    // The schedule is switched off again just before, so trade fair mode alone has to bring the
    // label back.
    settings.setValue(QStringLiteral("isTradeShowMode"), true);
    EXPECT_TRUE(bar->scheduleLabel()->isVisibleTo(bar.get()));
}

TEST_F(TransportBarTest, AStartSkippedForThePauseIsReportedWhateverTheSettings)
{
    std::unique_ptr<TransportBar> bar = makeBar();
    // A cue is started first so that there is playback to pause. Intro itself is left alone, since
    // its timed start is the one to be skipped.
    engine.start(test::testID("Loop 1"));
    ASSERT_TRUE(engine.togglePause());
    timetable.start();
    // Moves both the clock and the checks by 60 s, exactly to the moment Intro is due.
    runUntil(transportBarMoment("2024-03-04T08:00:00Z"));
    ASSERT_EQ(timetable.skippedCueID(), test::testID("Intro"));
    EXPECT_TRUE(bar->skippedLabel()->isVisibleTo(bar.get()));
    EXPECT_EQ(bar->skippedLabel()->text(), QStringLiteral("Cue „Intro“: Start nach Uhrzeit wegen Pause ausgelassen"));
    // Both settings are still off: the report of a skipped start does not depend on them, the
    // announcement of the next one does.
    EXPECT_FALSE(bar->scheduleLabel()->isVisibleTo(bar.get()));
}

TEST_F(TransportBarTest, TheKeyNoticeShowsUntilItIsUnderstoodInEveryBar)
{
    std::unique_ptr<TransportBar> bar = makeBar();
    // Made before the click, to show that one confirmation also removes the notice from bars that
    // are already open.
    std::unique_ptr<TransportBar> other = makeBar();
    EXPECT_TRUE(bar->keyNotice()->isVisibleTo(bar.get()));
    EXPECT_TRUE(bar->keyNoticeText()->text().contains(QStringLiteral("Strg+.")));
    EXPECT_EQ(bar->acknowledgeButton()->text(), QStringLiteral("Verstanden"));
    bar->acknowledgeButton()->click();
    EXPECT_FALSE(bar->keyNotice()->isVisibleTo(bar.get()));
    EXPECT_FALSE(other->keyNotice()->isVisibleTo(other.get()));
    // A bar made afterwards never saw the click, so the confirmation has to come from the
    // settings.
    std::unique_ptr<TransportBar> later = makeBar();
    EXPECT_FALSE(later->keyNotice()->isVisibleTo(later.get()));
}

} // namespace
} // namespace vorlane

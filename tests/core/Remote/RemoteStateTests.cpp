/*
 * Checks the snapshot that RemoteState::of takes of a cue engine, and the JSON that RemoteAPI
 * makes of it. A test fills the show, hands it to the engine with load(), drives the engine by
 * calls, and compares a snapshot as a struct or as text. Engine time moves only through
 * scheduler.advance(), so start and pause instants can be compared exactly. A snapshot does not
 * follow the engine, so state() has to be called again to see a later change.
 */
#include "Remote/RemoteState.h"

#include "Foundation/Json.h"
#include "Foundation/Uuid.h"
#include "Playback/CueTimetable.h"
#include "Remote/RemoteAPI.h"

#include "core/Playback/CueEngineFixture.h"
#include "support/JsonTestSupport.h"
#include "support/ManualClock.h"
#include "support/QtPrinters.h"
#include "support/RemotePrinters.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace vorlane::test {
namespace {

// The moment the manual scheduler starts at, as the JSON writes it.
constexpr Instant kStart = 1'000'000.0;
// 1,000,000 seconds are 11 days (950,400 s) and 49,600 s, which is 13:46:40 on the twelfth day.
// Change both constants together.
constexpr const char* kStartText = "1970-01-12T13:46:40Z";

// A state that cannot be encoded becomes a placeholder that equals no expected JSON, so the
// comparison fails with readable text.
std::string text(const RemoteState& state)
{
    return RemoteAPI::encoded(state).value_or("<not encodable>").toStdString();
}

class RemoteStateTest : public EngineFixture {
protected:
    RemoteStateTest() : EngineFixture(2) {}

    // Passes no timetable, so nextScheduledStart stays empty in these states. The trade show flag
    // comes from the argument, not from the engine.
    RemoteState state(bool isTradeShowMode = false) const { return RemoteState::of(engine, nullptr, isTradeShowMode); }
    // The fixture's cues use their name as number and title too, so one name gives the whole
    // reference.
    RemoteState::CueRef ref(const char* name) const
    {
        return {id(name), QString::fromUtf8(name), QString::fromUtf8(name)};
    }
    static QString uuid(const QUuid& id) { return uuidText(id); }
};

// Without load() the engine knows none of the fixture's two outputs. Absent optional values such
// as playhead and notice are left out rather than written as null, while empty lists are still
// written.
TEST_F(RemoteStateTest, EmptyEngineWritesOnlyTheFieldsItHas)
{
    EXPECT_EQ(text(state()),
        R"({"apiVersion":1,"canEndLoop":false,"isBlack":false,"isPaused":false,"isTradeShowMode":false,)"
        R"("outputs":[],"running":[]})");
}

TEST_F(RemoteStateTest, WritesTheWholeStateWithSortedKeysAndIsoDates)
{
    show.image("A", 2.5);
    show.image("B").wait = 2.0;
    load();
    // Starts A and moves the playhead on to B, so B is expected as playhead but not yet among the
    // running cues.
    engine.go();
    // Blackens O2 alone: its own flag turns true while the top-level isBlack stays false.
    engine.toggleBlack(show.output(2));

    const QString expected =
        QStringLiteral(R"({"apiVersion":1,"canEndLoop":false,"isBlack":false,"isPaused":false,"isTradeShowMode":true,)"
                       R"("outputs":[{"id":"%1","isBlack":false,"name":"O1"},{"id":"%2","isBlack":true,"name":"O2"}],)"
                       R"("playhead":{"id":"%3","number":"B","title":"B"},)"
                       R"("running":[{"cue":{"id":"%4","number":"A","title":"A"},"duration":2.5,"phase":"running",)"
                       R"("startedAt":"%5"}]})")
            .arg(uuid(show.output(1)), uuid(show.output(2)), uuid(id("B")), uuid(id("A")),
                QLatin1StringView(kStartText));
    EXPECT_EQ(text(state(true)), expected.toStdString());
}

TEST_F(RemoteStateTest, ListsStartedCuesInCueOrderNotInStartingOrder)
{
    show.image("A");
    show.image("B");
    // C gets the second output so that it and A can run side by side.
    show.image("C").outputID = show.output(2);
    load();
    // C starts first, yet A has to come first in the list, because the order follows the show.
    engine.start(id("C"));
    engine.start(id("A"));

    const RemoteState current = state();
    ASSERT_EQ(current.running.size(), 2u);
    EXPECT_EQ(current.running[0].cue, ref("A"));
    EXPECT_EQ(current.running[1].cue, ref("C"));

    engine.setPlayhead(id("C"));
    EXPECT_EQ(state().playhead, ref("C"));
    engine.setPlayhead(std::nullopt);
    EXPECT_EQ(state().playhead, std::nullopt);
}

// Follows cues through wait, load and run on one time line, in seconds after kStart. Start and
// duration belong to the current step, not to the cue as a whole, so both change when a wait turns
// into playing.
TEST_F(RemoteStateTest, ReportsEachPhaseWithTheTimingOfItsStep)
{
    show.image("waits", 5.0).wait = 2.0;
    show.web("page", 4.0);
    show.video("unknown length", std::nullopt);
    load();
    using Cue = RemoteState::RunningCue;
    // Takes a new snapshot on each call and returns a copy of the entry. A cue that is not listed
    // fails the test and yields an empty entry, so that the comparison can still go on.
    const auto only = [this](const char* name) {
        const RemoteState current = state();
        for (const Cue& cue : current.running) {
            if (cue.cue.id == id(name)) {
                return cue;
            }
        }
        ADD_FAILURE() << name << " is not listed";
        return Cue{};
    };

    engine.start(id("waits"));
    EXPECT_EQ(only("waits"), (Cue{ref("waits"), QStringLiteral("waiting"), kStart, 2.0, std::nullopt}));
    scheduler.advance(0.5);
    // Pausing at 0.5 keeps the start at 0 and adds the pause instant; a reader can work out from
    // the two that 0.5 of the 2 seconds have passed.
    engine.togglePause();
    EXPECT_EQ(only("waits"), (Cue{ref("waits"), QStringLiteral("waiting"), kStart, 2.0, kStart + 0.5}));
    scheduler.advance(1.0);
    engine.togglePause();
    EXPECT_EQ(only("waits"), (Cue{ref("waits"), QStringLiteral("waiting"), kStart + 1.0, 2.0, std::nullopt}))
        << "the resume moves the start on by the pause";
    // The pause lasted from 0.5 to 1.5, so the wait of 2 seconds now counts from 1.0 and ends at
    // 3.0, which is exactly where this step arrives. The entry then carries the image's own 5
    // seconds.
    scheduler.advance(1.5);
    EXPECT_EQ(only("waits"), (Cue{ref("waits"), QStringLiteral("running"), kStart + 3.0, 5.0, std::nullopt}));

    engine.start(id("page"));
    ASSERT_EQ(entry("page")->phase, CuePhase::loading);
    ASSERT_TRUE(entry("page")->progress) << "the engine times the load";
    // Loading is reported as waiting, but without times: the engine's own timing of the load must
    // not look like a wait of known length.
    EXPECT_EQ(only("page"), (Cue{ref("page"), QStringLiteral("waiting"), {}, {}, {}}));
    scheduler.advance(0.25);
    // The step of the current entry goes along with the report. Playing counts from this moment,
    // 3.25, and not from the start of the load at 3.0.
    engine.mediaIsReady(id("page"), entry("page")->step);
    EXPECT_EQ(only("page"), (Cue{ref("page"), QStringLiteral("running"), kStart + 3.25, 4.0, std::nullopt}));

    // With no known duration the start is left out as well, so the entry holds only the cue and
    // its phase.
    engine.start(id("unknown length"));
    EXPECT_EQ(only("unknown length"), (Cue{ref("unknown length"), QStringLiteral("running"), {}, {}, {}}));
}

TEST_F(RemoteStateTest, PauseAndBlackStaySeparate)
{
    show.image("A");
    load();
    engine.go();
    engine.togglePause();
    engine.toggleBlack();

    RemoteState current = state();
    EXPECT_TRUE(current.isPaused);
    EXPECT_TRUE(current.isBlack);
    EXPECT_EQ(current.outputs,
        (std::vector<RemoteState::Output>{{show.output(1), QStringLiteral("O1"), false},
            {show.output(2), QStringLiteral("O2"), false}}))
        << "the global black is not folded into the outputs";

    // The first call lifts the global black, the second blackens one output; neither may change
    // the other's flag.
    engine.toggleBlack();
    engine.toggleBlack(show.output(2));
    current = state();
    EXPECT_FALSE(current.isBlack);
    EXPECT_FALSE(current.outputs[0].isBlack);
    EXPECT_TRUE(current.outputs[1].isBlack);
}

// The flag follows the playing group: false before the start although the show already has a
// group, true while it plays, false again after the stop.
TEST_F(RemoteStateTest, CanEndLoopWhileAGroupPlays)
{
    show.image("A");
    show.image("B");
    show.image("after");
    show.group("G", "A", "B");
    load();
    EXPECT_FALSE(state().canEndLoop);
    engine.go();
    EXPECT_TRUE(state().canEndLoop);
    engine.stopAll();
    EXPECT_FALSE(state().canEndLoop);
}

TEST_F(RemoteStateTest, MissingMediumNoticeWinsOverASkippedControlCue)
{
    show.missing("M").followAction = FollowAction::followOnEnd;
    show.control("fade nothing", CueAction{FadeAction{std::nullopt}});
    load();
    // M has no medium and hands on to the fade, which has no running target. One go therefore
    // leaves the engine with both problems, and the notice has room for one.
    engine.go();
    ASSERT_EQ(engine.missingCueID(), id("M"));
    ASSERT_EQ(engine.inactiveTargetCueID(), id("fade nothing"));
    EXPECT_EQ(state().notice, QStringLiteral("Cue M: Medium fehlt"));

    // M is the first cue, so erasing the first entry deletes it. The notice looks the cue up in
    // the show; when that fails, it falls back to the skipped cue.
    CueShow withoutMissing = engine.show();
    withoutMissing.cues.erase(withoutMissing.cues.begin());
    engine.update(withoutMissing);
    ASSERT_EQ(engine.missingCueID(), id("M")) << "the engine still names the deleted cue";
    EXPECT_EQ(state().notice, QStringLiteral("Cue fade nothing: Ziel läuft nicht, übersprungen"));

    // An empty show resolves neither cue, so no notice is left.
    engine.update(CueShow{});
    EXPECT_EQ(state().notice, std::nullopt);
    // The fade cue is back in the show before the stop, so the empty notice cannot be put down to
    // a cue that is not found.
    engine.update(withoutMissing);
    engine.stopAll();
    EXPECT_EQ(state().notice, std::nullopt);
}

TEST_F(RemoteStateTest, EqualityIsExactThoughTheTextShowsWholeSeconds)
{
    show.image("A");
    load();
    engine.go();
    const RemoteState first = state();
    EXPECT_EQ(state(), first);

    RemoteState later = first;
    // A quarter of a second makes the states unequal, but the ISO text drops it. Equal text
    // therefore does not prove equal states.
    later.running[0].startedAt = *later.running[0].startedAt + 0.25;
    EXPECT_NE(later, first);
    EXPECT_EQ(text(later), text(first));

    EXPECT_NE(state(true), first);
}

TEST_F(RemoteStateTest, ReadsBackWhatItWrites)
{
    show.image("A", 2.5).wait = 1.0;
    show.image("B");
    load();
    engine.go();
    engine.togglePause();
    engine.toggleBlack(show.output(1));
    RemoteState written = state(true);
    // Set by hand, since state() has no timetable and nothing here lacks its medium. The instant
    // is a whole second; a fraction would be lost in the text and break the comparison.
    written.nextScheduledStart = RemoteState::ScheduledStart{ref("B"), 1'709'539'200.0};
    written.notice = QStringLiteral("Cue B: Medium fehlt");

    EXPECT_EQ(decodeRemoteState(JsonReader(toJsonValue(written))), written);

    // Null counts as absent for the optional fields, and an unknown key is ignored. A required
    // field that is absent throws, as the last check shows.
    const RemoteState empty = decodeRemoteState(JsonReader(
        json(R"({"apiVersion":1,"canEndLoop":false,"isBlack":false,"isPaused":false,"isTradeShowMode":false,)"
             R"("outputs":[],"running":[],"playhead":null,"notice":null,"nextScheduledStart":null,"extra":3})")));
    EXPECT_EQ(empty, RemoteState{});
    EXPECT_THROW(decodeRemoteState(JsonReader(json(R"({"apiVersion":1})"))), DecodingError);
}

// JSON has no number for infinity, so encoding gives no value at all instead of a partial or
// altered body.
TEST_F(RemoteStateTest, AStateThatCannotBeWrittenGivesNoBody)
{
    RemoteState state;
    state.running.push_back({ref("A"), QStringLiteral("running"), kStart, std::numeric_limits<double>::infinity(), {}});
    EXPECT_EQ(RemoteAPI::encoded(state), std::nullopt);
}

// The Z in the text makes it UTC, so the result does not depend on the time zone of the machine.
Instant instantAt(const char* isoText)
{
    return static_cast<double>(QDateTime::fromString(QString::fromLatin1(isoText), Qt::ISODate).toSecsSinceEpoch());
}

TEST_F(RemoteStateTest, NextScheduledStartNeedsATimetableAndItsCue)
{
    // 8 * 60 is 480 minutes after midnight, so 08:00 in the calendar's UTC, one minute after the
    // wall clock's 07:59.
    show.sound("S").schedule = CueSchedule(8 * 60);
    show.image("A");
    load();
    ManualClock wall{instantAt("2024-03-04T07:59:00Z")};
    // This scheduler is never advanced, so the timetable makes no later check and goes on naming S
    // after the cue is deleted.
    ManualScheduler checks;
    CueTimetable timetable{engine, checks, wall, Calendar(QTimeZone::utc(), QLocale(QLocale::German)),
        [] { return true; }};
    timetable.start();
    ASSERT_TRUE(timetable.nextStart());

    EXPECT_EQ(RemoteState::of(engine, &timetable, false).nextScheduledStart,
        (RemoteState::ScheduledStart{ref("S"), instantAt("2024-03-04T08:00:00Z")}));
    EXPECT_EQ(state().nextScheduledStart, std::nullopt) << "without a timetable";

    CueShow withoutS = engine.show();
    withoutS.cues.erase(withoutS.cues.begin());
    engine.update(withoutS);
    ASSERT_EQ(timetable.nextStart()->cueID, id("S")) << "until its next check";
    // The timetable still has a next start, but its cue is no longer in the engine's show, so the
    // state leaves it out.
    EXPECT_EQ(RemoteState::of(engine, &timetable, false).nextScheduledStart, std::nullopt);
}

} // namespace
} // namespace vorlane::test

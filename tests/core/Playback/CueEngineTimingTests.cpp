// A show keeps its planned time although every timer fires a little late and
// every player reports its end a little after the last picture: the delays
// must not add up pass after pass.

#include "Playback/CueEngine.h"
#include "Playback/VirtualClock.h"

#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <memory>
#include <vector>

namespace vorlane::test {
namespace {

// Virtual time on which every step fires `lag` seconds after it was due, as
// steps do on a busy event loop.
class LateScheduler final : public StepScheduler, public Clock {
public:
    explicit LateScheduler(double lag) : m_lag(lag) {}

    Instant now() const override { return m_time.now(); }
    Cancellation schedule(double seconds, std::function<void()> action) override
    {
        return m_time.schedule(seconds + m_lag, std::move(action));
    }
    // Exactly when asked, for the players' reports.
    Cancellation scheduleExactly(double seconds, std::function<void()> action)
    {
        return m_time.schedule(seconds, std::move(action));
    }
    void advance(double seconds) { m_time.advance(seconds); }
    double lag() const { return m_lag; }

private:
    double m_lag;
    VirtualClock m_time{1'000'000.0};
};

// Plays a show and answers for the players: each video and sound reports its
// end `reportLag` seconds after its known length, counted from the moment it
// came up; a page reports ready `pageLoad` seconds after it started loading.
// Records when each cue came up.
class TimedShow {
public:
    TimedShow(ShowBuilder& built, double timerLag, double reportLag, double pageLoad)
        : m_show(built), m_time(timerLag), m_reportLag(reportLag), m_pageLoad(pageLoad)
    {
        m_engine.load(m_show.show(), std::nullopt);
        QObject::connect(&m_engine, &CueEngine::runningChanged, &m_engine,
            [this](const CueEngine::RunningCues& running) { onRunning(running); });
    }

    CueEngine& engine() { return m_engine; }
    LateScheduler& time() { return m_time; }
    // The moments the named cue came up, in order.
    std::vector<Instant> appearances(const QString& name) const
    {
        const auto found = m_appeared.find(testID(name));
        return found != m_appeared.end() ? found->second : std::vector<Instant>{};
    }

private:
    void onRunning(const CueEngine::RunningCues& running)
    {
        for (const auto& [cueID, entry] : running) {
            qint64& seen = m_seenSteps[cueID];
            if (entry.phase == CuePhase::loading && m_loadingSteps[cueID] != entry.step) {
                m_loadingSteps[cueID] = entry.step;
                const qint64 step = entry.step;
                m_time.scheduleExactly(m_pageLoad, [this, cueID, step] { m_engine.mediaIsReady(cueID, step); });
            }
            if (entry.phase != CuePhase::running || seen == entry.step) {
                continue;
            }
            seen = entry.step;
            m_appeared[cueID].push_back(m_time.now());
            const ShowCue* cue = findCue(cueID);
            if (cue && cue->endsWithMedia && cue->duration) {
                const qint64 step = entry.step;
                m_time.scheduleExactly(*cue->duration + m_reportLag,
                    [this, cueID, step] { m_engine.mediaDidFinish(cueID, step); });
            }
        }
    }
    const ShowCue* findCue(const QUuid& cueID) const
    {
        for (const ShowCue& cue : m_show.show().cues) {
            if (cue.id == cueID) {
                return &cue;
            }
        }
        return nullptr;
    }

    ShowBuilder& m_show;
    LateScheduler m_time;
    double m_reportLag;
    double m_pageLoad;
    RecordingAudioOutput m_audio;
    CueEngine m_engine{m_time, m_time, m_audio, [](std::vector<QUuid> ids) { return ids; }};
    std::map<QUuid, qint64> m_seenSteps;
    std::map<QUuid, qint64> m_loadingSteps;
    std::map<QUuid, std::vector<Instant>> m_appeared;
};

struct DriftCase {
    const char* name;
    double timerLag; // every timer fires this late
    double reportLag; // every end report comes this long after the known length
    double pageLoad; // a page reports ready this long after it started loading

    friend void PrintTo(const DriftCase& c, std::ostream* out) { *out << c.name; }
};

class LoopDriftTest : public ::testing::TestWithParam<DriftCase> {};

// The loop of the soak show: three videos, a stored page, a sound and a still,
// 13 s a pass.
TEST_P(LoopDriftTest, TheNthPassStartsAtNTimesThePeriod)
{
    const DriftCase& c = GetParam();
    ShowBuilder built;
    built.video(QStringLiteral("V1"), 2.0);
    built.video(QStringLiteral("V2"), 2.0);
    built.video(QStringLiteral("V3"), 2.0);
    built.web(QStringLiteral("Page"), 2.0);
    built.sound(QStringLiteral("Sound"), 2.0);
    built.image(QStringLiteral("Still"), 1.0);
    built.group(QStringLiteral("Loop"), QStringLiteral("V1"), QStringLiteral("Still"));
    const double period = 2.0 * 5 + 1.0;
    // A sound ends with its medium too; the recording output reports nothing,
    // so its known length ends it.
    TimedShow played(built, c.timerLag, c.reportLag, c.pageLoad);
    played.engine().go();
    played.time().advance(period * 200 + 1.0);

    const std::vector<Instant> starts = played.appearances(QStringLiteral("V1"));
    ASSERT_GE(starts.size(), 200u);
    // Each cue may come up as late as one timer's lag plus one report's lag,
    // never more, whichever pass it is.
    const double allowed = c.timerLag + c.reportLag + c.pageLoad + 1e-6;
    for (size_t n = 1; n < starts.size(); ++n) {
        SCOPED_TRACE(n);
        const double off = starts[n] - (starts.front() + double(n) * period);
        ASSERT_GE(off, -1e-6);
        ASSERT_LE(off, allowed);
    }
    for (const QString& name : {QStringLiteral("V2"), QStringLiteral("Still")}) {
        SCOPED_TRACE(name.toStdString());
        const std::vector<Instant> cue = played.appearances(name);
        ASSERT_GE(cue.size(), 199u);
        EXPECT_LE(cue.back() - (starts.front() + double(cue.size() - 1) * period), period);
    }
}

INSTANTIATE_TEST_SUITE_P(LateTimersAndReports, LoopDriftTest,
    ::testing::Values(DriftCase{"exact", 0.0, 0.0, 0.0}, DriftCase{"timersLate", 0.03, 0.0, 0.0},
        DriftCase{"reportsLate", 0.0, 0.2, 0.0}, DriftCase{"bothLate", 0.03, 0.08, 0.0},
        DriftCase{"pageLoadsSlowly", 0.01, 0.05, 0.3}),
    [](const ::testing::TestParamInfo<DriftCase>& info) { return std::string(info.param.name); });

TEST(CueEngineTimingTest, AMediumThatEndsEarlyIsFollowedAtOnce)
{
    ShowBuilder built;
    built.video(QStringLiteral("V"), 2.0).followAction = FollowAction::followOnEnd;
    built.image(QStringLiteral("Next"), 1.0);
    TimedShow played(built, 0.0, -0.5, 0.0);
    played.engine().go();
    played.time().advance(1.6);
    ASSERT_EQ(played.appearances(QStringLiteral("Next")).size(), 1u);
    EXPECT_DOUBLE_EQ(played.appearances(QStringLiteral("Next")).front() - played.appearances(QStringLiteral("V")).front(), 1.5);
}

TEST(CueEngineTimingTest, AFollowOnAfterALongStallGetsItsWholeLength)
{
    // The machine froze for 2 s: what follows is timed from when it could
    // start, so the still is not skipped to make up for it.
    ShowBuilder built;
    built.image(QStringLiteral("First"), 1.0).followAction = FollowAction::followOnEnd;
    built.image(QStringLiteral("Second"), 1.0).followAction = FollowAction::followOnEnd;
    built.image(QStringLiteral("Third"), 1.0);
    TimedShow played(built, 2.0, 0.0, 0.0);
    played.engine().go();
    played.time().advance(10.0);
    const std::vector<Instant> first = played.appearances(QStringLiteral("First"));
    const std::vector<Instant> second = played.appearances(QStringLiteral("Second"));
    const std::vector<Instant> third = played.appearances(QStringLiteral("Third"));
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_DOUBLE_EQ(second.front() - first.front(), 3.0);
    EXPECT_DOUBLE_EQ(third.front() - second.front(), 3.0);
}

TEST(CueEngineTimingTest, AMediumStillPlayingAtItsKnownLengthEndsSoonAfterAndTheShowKeepsItsTime)
{
    ShowBuilder built;
    built.video(QStringLiteral("V"), 2.0).followAction = FollowAction::followOnEnd;
    built.image(QStringLiteral("Next"), 1.0).followAction = FollowAction::followOnEnd;
    built.image(QStringLiteral("After"), 1.0);
    TimedShow played(built, 0.0, 5.0, 0.0);
    played.engine().go();
    played.time().advance(2.0 + CueEngine::mediaEndGrace - 0.01);
    EXPECT_TRUE(played.appearances(QStringLiteral("Next")).empty()) << "its medium may still be finishing";
    played.time().advance(1.5);
    ASSERT_EQ(played.appearances(QStringLiteral("Next")).size(), 1u);
    ASSERT_EQ(played.appearances(QStringLiteral("After")).size(), 1u);
    const Instant started = played.appearances(QStringLiteral("V")).front();
    EXPECT_DOUBLE_EQ(played.appearances(QStringLiteral("Next")).front() - started, 2.0 + CueEngine::mediaEndGrace);
    EXPECT_DOUBLE_EQ(played.appearances(QStringLiteral("After")).front() - started, 3.0) << "counted from the known length";
    // Its late report belongs to an ended start and changes nothing.
    played.time().advance(5.0);
    EXPECT_EQ(played.appearances(QStringLiteral("Next")).size(), 1u);
}

TEST(CueEngineTimingTest, APausedLoopKeepsItsTimeFromTheResume)
{
    ShowBuilder built;
    built.video(QStringLiteral("V1"), 2.0);
    built.image(QStringLiteral("Still"), 1.0);
    built.group(QStringLiteral("Loop"), QStringLiteral("V1"), QStringLiteral("Still"));
    // A paused player reports nothing; here its report comes long after.
    TimedShow played(built, 0.02, 50.0, 0.0);
    played.engine().go();
    played.time().advance(3.5); // V1 of the second pass, 0.5 s in
    ASSERT_TRUE(played.engine().togglePause());
    played.time().advance(10.0);
    ASSERT_TRUE(played.engine().togglePause());
    played.time().advance(3.0 * 20);
    const std::vector<Instant> starts = played.appearances(QStringLiteral("V1"));
    ASSERT_GE(starts.size(), 20u);
    for (size_t n = 2; n < starts.size(); ++n) {
        SCOPED_TRACE(n);
        const double off = starts[n] - (starts.front() + 10.0 + double(n) * 3.0);
        EXPECT_GE(off, -1e-6);
        EXPECT_LE(off, 0.02 + 1e-6);
    }
}

} // namespace
} // namespace vorlane::test

#include "Playback/ShowSimulation.h"

#include "Playback/AudioCueOutput.h"
#include "Playback/CueEngine.h"
#include "Playback/VirtualClock.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

namespace vorlane {
namespace {

// Where the virtual clock of a run starts; timeline times count from here.
constexpr Instant origin = 1000.0;

// The engine's sound output in a dry run: a sound ends after its play length
// on the virtual clock, and at once when stopped; one of unknown length never
// ends by itself.
class SimulatedAudioOutput final : public AudioCueOutput {
public:
    explicit SimulatedAudioOutput(VirtualClock& clock) : m_clock(clock) {}

    void play(const AudioCuePlayback& playback, std::function<void(MediaEnd)> onEnd) override
    {
        cancelFinish(playback.cueID);
        if (const auto length = playback.playback.playLength) {
            m_finishes.insert_or_assign(playback.cueID,
                m_clock.schedule(*length, [onEnd = std::move(onEnd)] { onEnd(MediaEnd::played); }));
        }
    }
    void update(const QUuid&, const PlaybackSettings&) override {}
    // The fade-out plays no part: the sound is over for the timeline at once.
    void stop(const QUuid& cueID, double) override { cancelFinish(cueID); }
    void setPaused(bool) override {}
    void setPaused(bool, const QUuid&) override {}

private:
    void cancelFinish(const QUuid& cueID)
    {
        if (const auto found = m_finishes.find(cueID); found != m_finishes.end()) {
            const Cancellation finish = found->second;
            m_finishes.erase(found);
            finish.cancel();
        }
    }

    VirtualClock& m_clock;
    std::map<QUuid, Cancellation> m_finishes; // each sound's pending end
};

// The bookkeeping of one run: turns what the engine holds after every
// iteration into bars, loop bands and their ends.
class Recorder {
public:
    explicit Recorder(const CueShow& show) : m_show(show)
    {
        // Backwards, so that the first of equal ids is the one kept.
        for (qsizetype i = static_cast<qsizetype>(show.cues.size()) - 1; i >= 0; --i) {
            m_cueIndex.insert(show.cues[static_cast<size_t>(i)].id, i);
        }
        for (size_t i = show.groups.size(); i-- > 0;) {
            m_groupByID.insert(show.groups[i].id, &show.groups[i]);
        }
    }

    // The first cue and the first group with the id, as the engine finds them.
    std::optional<qsizetype> cueIndex(const QUuid& cueID) const
    {
        const auto found = m_cueIndex.constFind(cueID);
        return found == m_cueIndex.cend() ? std::nullopt : std::optional(*found);
    }
    const ShowCue* cue(const QUuid& cueID) const
    {
        const auto index = cueIndex(cueID);
        return index ? &m_show.cues[static_cast<size_t>(*index)] : nullptr;
    }
    const ShowGroup* group(const QUuid& groupID) const { return m_groupByID.value(groupID, nullptr); }

    // True the first time a step is asked about: each step's video end is
    // considered once.
    bool takeVideoEnd(qint64 step) { return m_videoEndsScheduled.insert(step).second; }

    void recordGo(double t) { m_goTimes.push_back(t); }

    void record(const CueEngine& engine, double t)
    {
        for (const auto& [cueID, entry] : engine.running()) {
            if (entry.groupRun && entry.groupRun->pass > 1) {
                openLoopIfNeeded(*entry.groupRun, t);
            } else {
                trackBar(entry, t);
            }
        }
        closeEndedBars(engine, t);
        closeEndedLoops(engine, t);
        trackVisibility(engine, t);
    }

    ShowTimeline timeline() && { return ShowTimeline{std::move(m_bars), std::move(m_loops), std::move(m_goTimes)}; }

private:
    void trackBar(const RunningCue& entry, double t)
    {
        const auto index = cueIndex(entry.cueID);
        if (!index) {
            return;
        }
        size_t barIndex = 0;
        if (const auto open = m_barIndexByStep.find(entry.step); open != m_barIndexByStep.end()) {
            barIndex = open->second;
        } else {
            const auto lane = laneOf(m_show.cues[static_cast<size_t>(*index)]);
            if (!lane) {
                return;
            }
            barIndex = m_bars.size();
            m_bars.push_back(
                TimelineBar{entry.cueID, *lane, t, std::nullopt, std::nullopt, std::nullopt, holds(*index)});
            m_stepByBar.push_back(entry.step);
            m_barIndexByStep.emplace(entry.step, barIndex);
        }
        TimelineBar& bar = m_bars[barIndex];
        if (entry.phase == CuePhase::running && !bar.appear) {
            bar.appear = t;
            if (!bar.lane.isAudio()) {
                m_shownBars.push_back(barIndex);
            }
        }
    }

    void openLoopIfNeeded(const GroupRun& run, double t)
    {
        if (m_openLoopByGroup.contains(run.groupID)) {
            return;
        }
        const ShowGroup* found = group(run.groupID);
        if (!found) {
            return;
        }
        const auto count = static_cast<qsizetype>(m_show.cues.size());
        std::optional<TimelineLane> lane;
        for (qsizetype i = std::max<qsizetype>(found->range.lower, 0); !lane && i <= found->range.upper && i < count;
             ++i) {
            lane = laneOf(m_show.cues[static_cast<size_t>(i)]);
        }
        if (!lane) {
            return;
        }
        const bool isEndless = std::holds_alternative<CueGroup::Loop>(found->mode);
        const qsizetype last = found->range.upper;
        const bool lastHolds = last >= 0 && last < count
            && m_show.cues[static_cast<size_t>(last)].followAction == FollowAction::hold;
        m_openLoopByGroup.emplace(run.groupID, m_loops.size());
        m_loops.push_back(TimelineLoop{
            found->id, *lane, t, std::nullopt, found->mode, found->isShuffled, !isEndless && lastHolds});
    }

    void closeEndedBars(const CueEngine& engine, double t)
    {
        std::unordered_set<qint64> running;
        for (const auto& [cueID, entry] : engine.running()) {
            running.insert(entry.step);
        }
        std::erase_if(m_barIndexByStep, [&](const auto& open) {
            if (running.contains(open.first)) {
                return false;
            }
            TimelineBar& bar = m_bars[open.second];
            bar.end = t;
            if (bar.lane.isAudio() || !bar.appear) {
                bar.visibleUntil = t;
            }
            return true;
        });
    }

    void closeEndedLoops(const CueEngine& engine, double t)
    {
        if (m_openLoopByGroup.empty()) {
            return;
        }
        std::set<QUuid> playing;
        for (const auto& [cueID, entry] : engine.running()) {
            if (entry.groupRun) {
                playing.insert(entry.groupRun->groupID);
            }
        }
        std::erase_if(m_openLoopByGroup, [&](const auto& open) {
            if (playing.contains(open.first)) {
                return false;
            }
            m_loops[open.second].end = t;
            return true;
        });
    }

    // Walks only the pictures still up, not every bar: a long show has
    // thousands of bars and this runs after every iteration.
    void trackVisibility(const CueEngine& engine, double t)
    {
        std::erase_if(m_shownBars, [&](size_t barIndex) {
            TimelineBar& bar = m_bars[barIndex];
            const OutputState state = engine.state(bar.lane.outputID());
            const CueFrame* frame = state.content.frame();
            if (frame && frame->step == m_stepByBar[barIndex]) {
                return false;
            }
            bar.visibleUntil = t;
            return true;
        });
    }

    std::optional<TimelineLane> laneOf(const ShowCue& cue) const
    {
        if (cue.isAudio()) {
            return TimelineLane::audio();
        }
        if (cue.isVisual()) {
            if (const auto output = cue.outputID ? cue.outputID : m_show.primaryOutputID) {
                return TimelineLane::output(*output);
            }
        }
        return std::nullopt;
    }

    // Only the first pass of a group is drawn as bars; a member holds only
    // when that pass is the group's last and its last cue holds.
    bool holds(qsizetype index) const
    {
        if (m_show.cues[static_cast<size_t>(index)].followAction != FollowAction::hold) {
            return false;
        }
        const ShowGroup* inGroup = m_show.group(index);
        if (!inGroup) {
            return true;
        }
        const auto* repeat = std::get_if<CueGroup::RepeatCount>(&inGroup->mode);
        return index == inGroup->range.upper && repeat && repeat->count == 1;
    }

    const CueShow& m_show;
    QHash<QUuid, qsizetype> m_cueIndex;
    QHash<QUuid, const ShowGroup*> m_groupByID;

    std::vector<TimelineBar> m_bars; // in the order first recorded
    std::vector<TimelineLoop> m_loops; // in the order opened
    std::vector<double> m_goTimes;
    std::unordered_set<qint64> m_videoEndsScheduled;
    std::map<qint64, size_t> m_barIndexByStep; // bars whose step still runs
    std::vector<qint64> m_stepByBar; // the step of every bar, for the whole run
    std::map<QUuid, size_t> m_openLoopByGroup; // bands not yet closed
    std::vector<size_t> m_shownBars; // bars up on an output whose picture has not left
};

class Simulation {
public:
    explicit Simulation(CueShowPtr show)
        : m_engine(m_clock, m_clock, m_audio, [](std::vector<QUuid> ids) { return ids; })
    {
        m_engine.load(std::move(show), std::nullopt);
    }

    ShowTimeline run()
    {
        Recorder recorder(m_engine.show());
        for (int iteration = 0; iteration < ShowSimulation::stepLimit; ++iteration) {
            if (isSettled(recorder)) {
                if (!m_engine.playheadID()) {
                    break;
                }
                recorder.recordGo(elapsed());
                m_engine.go();
            } else if (!m_clock.runNext()) {
                break;
            }
            reportVideoEnds(recorder);
            recorder.record(m_engine, elapsed());
        }
        return std::move(recorder).timeline();
    }

private:
    double elapsed() const { return m_clock.now() - origin; }

    // Nothing but an operator's GO would move the show on: no post-wait runs,
    // and every started cue is up with no known end, or an endless loop from
    // its second pass.
    bool isSettled(const Recorder& recorder) const
    {
        if (m_engine.hasPendingStarts()) {
            return false;
        }
        return std::all_of(m_engine.running().begin(), m_engine.running().end(), [&](const auto& item) {
            const RunningCue& entry = item.second;
            if (entry.groupRun && entry.groupRun->pass >= 2) {
                const ShowGroup* group = recorder.group(entry.groupRun->groupID);
                if (group && std::holds_alternative<CueGroup::Loop>(group->mode)) {
                    return true;
                }
            }
            const ShowCue* cue = recorder.cue(entry.cueID);
            return !cue || (entry.phase == CuePhase::running && !cue->duration);
        });
    }

    // No video players here: a video that ends with its medium reports its
    // end after its known duration from coming up.
    void reportVideoEnds(Recorder& recorder)
    {
        for (const auto& [cueID, entry] : m_engine.running()) {
            if (entry.phase != CuePhase::running || !recorder.takeVideoEnd(entry.step)) {
                continue;
            }
            const ShowCue* cue = recorder.cue(cueID);
            if (cue && cue->isVideo() && cue->endsWithMedia && cue->duration) {
                m_clock.schedule(*cue->duration,
                    [this, cueID = cueID, step = entry.step] { m_engine.mediaDidFinish(cueID, step); });
            }
        }
    }

    // Declared in this order so that the engine goes first and the clock,
    // with the steps it never ran, last.
    VirtualClock m_clock{origin};
    SimulatedAudioOutput m_audio{m_clock};
    CueEngine m_engine;
};

} // namespace

ShowTimeline ShowSimulation::run(const CueShow& show)
{
    // The run ends before the caller's show can go: the engine refers to it
    // without owning or copying it.
    return Simulation(CueShowPtr(CueShowPtr(), &show)).run();
}

ShowTimeline ShowSimulation::run(CueShowPtr show)
{
    return Simulation(std::move(show)).run();
}

} // namespace vorlane

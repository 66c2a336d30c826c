#pragma once

#include "Foundation/Clock.h"
#include "Model/OutputState.h"
#include "Playback/AudioCueOutput.h"
#include "Playback/CueShow.h"
#include "Playback/GroupOrder.h"
#include "Playback/RunningCue.h"
#include "Playback/SessionSnapshot.h"
#include "Playback/StepScheduler.h"

#include <QHash>
#include <QObject>
#include <QUuid>
#include <QtGlobal>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vorlane {

// The playback engine: plays one compiled show on the main thread. Commands
// never throw; one that cannot apply changes nothing. Every start of a cue,
// every blank of an output and every level change takes the next number of
// one step counter that is never reset; reports from players carry the number
// of the start they belong to and are ignored when it is not current.
//
// Observed fields emit their xChanged signal when a new value differs from the
// old one; a change of an entry of running, levels or the channels always
// emits. Clock, scheduler, audio output and shuffle are injected, so the same
// engine runs on a virtual clock for the dry run and in tests.
class CueEngine final : public QObject {
    Q_OBJECT
public:
    using RunningCues = std::map<QUuid, RunningCue>;
    using LevelFades = std::map<QUuid, LevelFade>;

    // The sound fade-out of ordinary stops, loads, live deletions and restarts.
    static constexpr double audioStopFade = 0.2;
    // The longest a started web page waits for its readiness report.
    static constexpr double mediaLoadTimeout = 12.0;
    // The most a follow-on start may lag behind its planned moment and still
    // be timed from that moment. A longer stall (a machine that froze) times
    // what follows from the real moment instead, so no cue is skipped to
    // catch up.
    static constexpr double catchUpLimit = 0.5;
    // How long after its known length a cue that ends with its medium waits
    // for the medium's own end report before it is ended anyway. The medium
    // began a little after the cue came up (the sound server's first period,
    // a video's first picture) and must not lose its last moments; what
    // follows still counts from the known length, so the wait adds nothing
    // to the show's time.
    static constexpr double mediaEndGrace = 0.25;
    static_assert(mediaEndGrace < catchUpLimit, "what follows a late-ended cue must still count from its known length");

    // The services are used for the engine's whole life and must outlive it.
    CueEngine(StepScheduler& scheduler, const Clock& clock, AudioCueOutput& audio, GroupOrder::Shuffle shuffle,
        QObject* parent = nullptr);
    ~CueEngine() override;

    const CueShow& show() const { return *m_show; }
    const CueShowPtr& sharedShow() const { return m_show; }
    std::optional<QUuid> playheadID() const { return m_playheadID; }
    const RunningCues& running() const { return m_running; } // waiting, loading or running
    bool isBlack() const { return m_isBlack; } // all outputs
    const std::set<QUuid>& blackOutputIDs() const { return m_blackOutputIDs; }
    bool isPaused() const { return m_isPaused; }
    // The cue whose medium could not be played when it was last started by hand.
    std::optional<QUuid> missingCueID() const { return m_missingCueID; }
    // The control cue whose target was not active when it came up.
    std::optional<QUuid> inactiveTargetCueID() const { return m_inactiveTargetCueID; }
    const LevelFades& levels() const { return m_levels; } // keyed by the faded cue
    std::optional<QUuid> ownerID() const { return m_ownerID; } // the window whose show is loaded
    // The clock the engine times everything on; views that show remaining
    // times read the same one.
    const Clock& clock() const { return m_clock; }

    // Stops everything (sound fading over audioStopFade), installs the show and
    // puts the playhead on its first cue. Black and the step counter are kept.
    // The show is shared, never copied.
    void load(CueShowPtr show, std::optional<QUuid> owner);
    void load(CueShow show, std::optional<QUuid> owner);
    std::optional<qsizetype> playheadIndex() const;
    // An id that names no cue of the show removes the playhead.
    void setPlayhead(std::optional<QUuid> cueID);
    // By whole cues, held to the list; without a playhead from one past the end.
    void movePlayhead(qint64 offset);

    // Starts the chain at the playhead (at its group's first cue inside a group).
    void go();
    // Starts the chain at the cue; inside a group the pass begins with that cue.
    void start(const QUuid& cueID);
    // A web page prepared for a loading cue is ready.
    void mediaIsReady(const QUuid& cueID, qint64 step);
    // A player's medium of the start with that step played to its end.
    void mediaDidFinish(const QUuid& cueID, qint64 step);
    // A player's medium of the start with that step could not be played: the
    // cue ends as at its medium's end, but counts as not played for its loop
    // pass, so a pass of nothing but failures ends the loop.
    void mediaDidFail(const QUuid& cueID, qint64 step);
    // Started cues whose web page is still loading, earliest start first.
    std::vector<LoadingMedium> loadingMedia() const;
    // The medium expected next on an output, to prepare it ahead of time.
    std::optional<PlayableMedium> upcoming(const std::optional<QUuid>& outputID) const;

    // Cancels the cue's pending successor start and takes the cue off.
    void stop(const QUuid& cueID);
    void stopAll(); // sound fades over audioStopFade, pictures leave at once
    void emergencyStop(); // sound is cut at once
    // Black changes only the black flags; it stops, pauses and silences nothing.
    void toggleBlack();
    void toggleBlack(const QUuid& outputID);

    // What one output shows now; no id gives idle content. Black does not
    // change the content; drawing it is the output windows' work.
    OutputState state(const std::optional<QUuid>& outputID) const;
    OutputState state() const { return state(m_show->primaryOutputID); } // the primary output
    // The output of the picture under the playhead, else the primary output.
    std::optional<QUuid> playheadOutputID() const;
    int parallelVideoCount() const; // outputs showing a video
    bool isShowing(const QUuid& mediumID) const; // some output shows a picture of it
    std::vector<QUuid> visibleCueIDs() const; // cues on some output, in list order

    // Pauses everything that runs or resumes it; false, changing nothing, when
    // not paused while nothing runs and no post-wait is pending.
    bool togglePause();
    bool hasPendingStarts() const { return !m_pendingStarts.empty(); } // not observed
    bool isPaused(const QUuid& cueID) const;
    // Pauses or resumes one running cue; false while everything is paused or
    // when the cue is not running.
    bool togglePause(const QUuid& cueID);

    // The groups an end-loop request reaches now: the running group under the
    // playhead, or else every running group.
    std::set<QUuid> loopTargets() const;
    std::optional<LoopEnding> loopEnding(const QUuid& groupID) const; // none when not running
    bool endLoop(LoopEnding ending); // false when no group is reached

    // Installs an edited show without interrupting what is on air: deleted
    // cues are silenced and dropped (their pictures stay), pictures and sounds
    // on air take over their new layers and levels, and the playhead stays valid.
    void update(CueShowPtr show);
    void update(CueShow show);
    // Records a new owner for a show that plays on (its window went and a
    // window of the same project takes it over), installing the owner's show
    // as update does: nothing stops.
    void takeOver(CueShowPtr show, const QUuid& owner);

    SessionSnapshot snapshot(std::optional<QString> projectPath) const;
    // Starts the visible cues, then sets the playhead and the black state;
    // cues and outputs the show no longer has are skipped.
    void restore(const SessionSnapshot& snapshot);

    // The settings a start of the cue gives it: its own, without a level fade
    // (a start clears it). What a source opened ahead of the start waits with.
    static PlaybackSettings startSettings(const ShowCue& cue);

Q_SIGNALS:
    void showChanged(const vorlane::CueShow& show);
    void playheadIDChanged(std::optional<QUuid> playheadID);
    void runningChanged(const vorlane::CueEngine::RunningCues& running);
    void blackChanged(bool isBlack);
    void blackOutputIDsChanged(const std::set<QUuid>& blackOutputIDs);
    void pausedChanged(bool isPaused);
    void missingCueIDChanged(std::optional<QUuid> cueID);
    void inactiveTargetCueIDChanged(std::optional<QUuid> cueID);
    void levelsChanged(const vorlane::CueEngine::LevelFades& levels);
    void ownerIDChanged(std::optional<QUuid> ownerID);
    // What some output shows, or its transition, changed: ask state() again.
    void channelsChanged();

private:
    // What one output shows and the cross-fade into it.
    struct Channel {
        OutputContent content;
        double transition = 0.0;
        friend bool operator==(const Channel&, const Channel&) = default;
    };
    // The steps of one start or end that are still to run (see CueEngineWork.h).
    struct Work;

    // Observed fields.
    void setShow(CueShowPtr show);
    void setPlayheadID(std::optional<QUuid> id);
    void setRunning(const QUuid& cueID, RunningCue entry);
    bool removeRunning(const QUuid& cueID);
    void setBlack(bool black);
    void setPausedFlag(bool paused);
    void setMissingCueID(std::optional<QUuid> id);
    void setInactiveTargetCueID(std::optional<QUuid> id);
    void setLevel(const QUuid& cueID, LevelFade fade);
    bool removeLevel(const QUuid& cueID);
    void setOwnerID(std::optional<QUuid> id);
    void setChannel(const QUuid& outputID, Channel channel);

    // Lookups.
    std::optional<qsizetype> indexOf(const QUuid& cueID) const;
    const ShowCue* cue(const QUuid& cueID) const;
    std::optional<QUuid> effectiveOutput(const ShowCue& cue) const;
    const ShowGroup* groupWithID(const QUuid& groupID) const; // the first with the id
    std::vector<QUuid> cueIDs(const ShowGroup& group) const; // in list order
    PlaybackSettings playbackSettings(const ShowCue& cue) const;
    qint64 takeStep() { return ++m_step; }

    // Starting.
    void run(Work& work);
    // A whole appear or end with everything that follows from it, as a timer runs it.
    void runAppear(const QUuid& cueID);
    void runEnd(const QUuid& cueID);
    // The moment the work's starts count from: its planned moment when that is
    // at most catchUpLimit ago, else now.
    Instant dueTime(const Work& work) const;
    void startChain(Work& work, qsizetype index, bool manual, bool keepsFirstCue);
    void launchInChain(Work& work, qsizetype first, qsizetype e, bool manual, bool keepsFirstCue);
    void continueChain(Work& work, qsizetype first, qsizetype e, bool manual, bool keepsFirstCue);
    void launch(Work& work, qsizetype index, std::optional<GroupRun> groupRun, bool manual);
    void appear(Work& work, const QUuid& cueID);
    void display(const ShowCue& cue, qint64 step, const std::optional<GroupRun>& groupRun);
    void startAudio(const ShowCue& cue, qint64 step);

    // Ending.
    void end(Work& work, const QUuid& cueID);
    void blankEndedVideo(const std::optional<QUuid>& cueOutput, double blendOut, qint64 step);
    void finish(Work& work, qsizetype index, const std::optional<GroupRun>& groupRun);
    void finishInGroup(Work& work, const ShowGroup& group, const GroupRun& run);
    std::optional<std::pair<qsizetype, GroupRun>> nextInRun(GroupRun run, const ShowGroup& group) const;
    FollowAction effectiveFollowAction(qsizetype index) const;
    void advancePlayhead(qsizetype first, qsizetype last, bool manual);
    void schedule(const QUuid& cueID, double seconds, std::function<void(CueEngine&)> action);
    void schedulePendingStart(const QUuid& cueID, double delay, Instant from);
    void schedulePending(const QUuid& cueID, double seconds);
    void firePendingStart(const QUuid& cueID);
    bool perform(const CueAction& action);
    void cancel(const QUuid& cueID);
    // Withdraws the step kept under the id, if any, and forgets its handle.
    static void withdraw(std::map<QUuid, Cancellation>& handles, const QUuid& cueID);
    void dropPendingStart(const QUuid& cueID);

    // Stopping.
    bool isActive(const QUuid& cueID) const;
    void stopCue(const QUuid& cueID, double fadeOut);
    void stopAudio(const QUuid& cueID, double fadeOut);
    void stopEverything(double audioFade);
    void stopOutput(const QUuid& outputID, double fadeOut);
    void blank(const QUuid& outputID, double transition);

    // Pausing.
    void pause();
    void resume();
    void pauseCue(const QUuid& cueID, Instant at);
    void resumeCue(const QUuid& cueID, Instant at);
    void pausePendingStart(const QUuid& cueID, Instant at);
    void resumePendingStart(const QUuid& cueID, Instant at);
    void reschedule(const RunningCue& entry);
    // The timer that ends a running cue when remaining seconds of its length
    // are over; one that ends with its medium waits mediaEndGrace longer for
    // the medium's own end report.
    void scheduleEnd(const ShowCue& cue, double remaining);

    // Live changes of what is on air.
    void refreshVisibleFrames();
    void refreshAudio();
    void refreshUnknownDurations();

    StepScheduler& m_scheduler;
    const Clock& m_clock;
    AudioCueOutput& m_audio;
    GroupOrder::Shuffle m_shuffle;

    CueShowPtr m_show; // never null
    QHash<QUuid, qsizetype> m_cueIndex; // first index of each id in m_show
    std::optional<QUuid> m_playheadID;
    RunningCues m_running;
    bool m_isBlack = false;
    std::set<QUuid> m_blackOutputIDs;
    bool m_isPaused = false;
    std::optional<QUuid> m_missingCueID;
    std::optional<QUuid> m_inactiveTargetCueID;
    LevelFades m_levels;
    std::optional<QUuid> m_ownerID;
    std::map<QUuid, Channel> m_channels;

    // Ordered by id, so that operations over several entries take their step
    // numbers in a reproducible order.
    std::map<QUuid, qint64> m_audibleSteps; // sounds handed to the audio output
    std::map<QUuid, Cancellation> m_handles; // each cue's one pending timed step
    qint64 m_step = 0;
    std::set<QUuid> m_soloPausedAudio;
    std::map<QUuid, StepProgress> m_pendingStarts; // post-waits, keyed by the cue whose post-wait runs
    std::map<QUuid, Cancellation> m_pendingHandles;
};

} // namespace vorlane

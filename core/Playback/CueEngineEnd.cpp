// Ending cues: end reports and timers, follow actions, loop group passes,
// post-waits, the playhead behind a chain, and control cues.

#include "Playback/CueEngine.h"

#include "Foundation/Clamped.h"
#include "Playback/CueEngineWork.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace vorlane {

// Decides what happens when a cue is over: by its medium's report, its timer or a failure, the cue
// leaves the running map and the follow-on is worked out. Each step pushes work items instead of
// calling the next one, and the group run copied from the running entry carries pass, order and
// loop ending along. Reports name the step of the launch they belong to, so a late one cannot end
// a cue that was launched again. Cue timers and post-wait starts live in separate maps, because
// both can run for one cue at once.
void CueEngine::mediaDidFinish(const QUuid& cueID, qint64 step)
{
    const auto found = m_running.find(cueID);
    if (found == m_running.end() || found->second.step != step || found->second.phase != CuePhase::running) {
        return;
    }
    runEnd(cueID);
}

// A failed cue ends like a finished one, so the show moves on, but it takes back the mark it set
// on the pass. If every cue of a loop group fails, hasPlayed is false at the end of the pass and
// no further pass starts. A mark set by an earlier cue stays, since hasMarkedPass is false here.
void CueEngine::mediaDidFail(const QUuid& cueID, qint64 step)
{
    const auto found = m_running.find(cueID);
    if (found == m_running.end() || found->second.step != step || found->second.phase != CuePhase::running) {
        return;
    }
    // Unmarked in place: the end removes the entry right away and tells
    // observers then; the next cue of the pass takes the pass from here.
    if (found->second.hasMarkedPass && found->second.groupRun) {
        found->second.groupRun->hasPlayed = false;
        found->second.hasMarkedPass = false;
    }
    runEnd(cueID);
}

void CueEngine::end(Work& work, const QUuid& cueID)
{
    const auto found = m_running.find(cueID);
    if (found == m_running.end()) {
        return;
    }
    // Copied because cancel() removes the map entry, while its step and group run are still needed
    // for the work items.
    const RunningCue entry = found->second;
    const auto index = indexOf(cueID);
    if (!index) {
        return;
    }
    const ShowCue& cue = m_show->cues[static_cast<size_t>(*index)];
    const bool isVideo = cue.isVideo();
    const std::optional<QUuid> cueOutput = cue.outputID;
    const double blendOut = cue.blendOut;
    std::optional<QUuid> stoppedTarget;
    if (cue.action) {
        // A fade with stopsTarget stops its target only now, when the fade cue itself is over,
        // hence the zero fade-out below.
        if (const FadeAction* fade = cue.action->fade(); fade && fade->stopsTarget) {
            stoppedTarget = fade->targetCueID;
        }
    }

    stopAudio(cueID, 0.0);
    cancel(cueID);
    if (stoppedTarget) {
        stopCue(*stoppedTarget, 0.0);
    }
    // The follow-on starts before the picture is dealt with, so that a
    // successor on the same output replaces the video without a blank between.
    if (isVideo) {
        // The item pushed last runs first, so Finish and the launches it leads to come before this
        // one. Swapping the two pushes would blank the output ahead of the successor.
        work.push(Work::BlankEndedVideo{cueOutput, blendOut, entry.step});
    }
    work.push(Work::Finish{*index, entry.groupRun});
}

// A successor already on the output has a newer step, so the comparison fails and its picture
// stays. If the successor is still in its wait, the ended video is still there and is blanked.
// Live updates keep a frame's step and do not disturb this.
void CueEngine::blankEndedVideo(const std::optional<QUuid>& cueOutput, double blendOut, qint64 step)
{
    const std::optional<QUuid> output = cueOutput ? cueOutput : m_show->primaryOutputID;
    if (!output) {
        return;
    }
    const auto channel = m_channels.find(*output);
    if (channel == m_channels.end()) {
        return;
    }
    // Only while the video is still what the output shows.
    const CueFrame* frame = channel->second.content.frame();
    if (frame && frame->step == step) {
        setChannel(*output, Channel{OutputContent::blank(takeStep()), blendOut});
    }
}

void CueEngine::finish(Work& work, qsizetype index, const std::optional<GroupRun>& groupRun)
{
    // A group removed by a live edit, or one that no longer holds the cue,
    // leaves the cue ungrouped.
    const ShowGroup* group = groupRun ? groupWithID(groupRun->groupID) : nullptr;
    if (group && group->range.contains(index)) {
        finishInGroup(work, *group, *groupRun);
        return;
    }
    if (index < 0 || index + 1 >= static_cast<qsizetype>(m_show->cues.size())) {
        return;
    }
    // A cue with continueWithNext needs nothing here, since continueChain already dealt with its
    // successor at launch.
    if (m_show->cues[static_cast<size_t>(index)].followAction == FollowAction::followOnEnd) {
        work.push(Work::StartChain{index + 1, false, false});
    }
}

void CueEngine::finishInGroup(Work& work, const ShowGroup& group, const GroupRun& run)
{
    // The value afterCue skips the rest of the pass. Any other ending lets the pass play out and
    // then prevents the next one through the check on run.ending below.
    if (run.ending != LoopEnding::afterCue) {
        if (auto next = nextInRun(run, group)) {
            work.push(Work::Launch{next->first, std::move(next->second), false});
            return;
        }
    }

    const std::optional<qint64> repeatCount = std::holds_alternative<CueGroup::RepeatCount>(group.mode)
        ? std::optional(std::get<CueGroup::RepeatCount>(group.mode).count)
        : std::nullopt;
    // With a repeat count of 3, a run on pass 2 starts pass 3, and pass 3 is the last because 3 <
    // 3 fails. No count means no limit. Without hasPlayed, a group of missing files would launch
    // and finish its cues in an endless round.
    const bool anotherPass = !run.ending && run.hasPlayed && (!repeatCount || run.pass < *repeatCount);
    if (anotherPass) {
        const std::optional<QUuid> previousLast = run.order.isEmpty() ? std::nullopt : std::optional(run.order.last());
        const std::vector<QUuid> order =
            GroupOrder::pass(cueIDs(group), group.isShuffled, std::nullopt, previousLast, m_shuffle);
        GroupRun next;
        next.groupID = group.id;
        next.pass = run.pass + 1;
        next.order = QList<QUuid>(order.begin(), order.end());
        const std::optional<qsizetype> target = order.empty() ? std::nullopt : indexOf(order.front());
        work.push(Work::Launch{target.value_or(group.range.lower), std::move(next), false});
        return;
    }

    // The range includes its upper index: a group over 4 to 6 goes on at 7. Inside the group the
    // last cue's own follow action was overridden, so it takes effect here, and any value but hold
    // leads on.
    const qsizetype last = group.range.upper;
    if (last >= 0 && last + 1 < static_cast<qsizetype>(m_show->cues.size())
        && m_show->cues[static_cast<size_t>(last)].followAction != FollowAction::hold) {
        work.push(Work::StartChain{last + 1, false, false});
    }
}

// Works on its own copy of the run and returns it with the position moved. With the order A, B, C,
// position 0 and B deleted, it returns C at position 2.
std::optional<std::pair<qsizetype, GroupRun>> CueEngine::nextInRun(GroupRun run, const ShowGroup& group) const
{
    // Cues removed from the show or moved out of the group are skipped.
    for (qsizetype p = run.position + 1; p >= 0 && p < run.order.size(); ++p) {
        run.position = p;
        const auto index = indexOf(run.order.at(p));
        if (index && group.range.contains(*index)) {
            return std::pair(*index, std::move(run));
        }
    }
    return std::nullopt;
}

// Grouped cues follow one another at their end, whatever their own setting, which keeps
// continueChain from starting two of them together. The index must be valid.
FollowAction CueEngine::effectiveFollowAction(qsizetype index) const
{
    if (m_show->group(index)) {
        return FollowAction::followOnEnd;
    }
    return m_show->cues[static_cast<size_t>(index)].followAction;
}

// An automatic chain over cues 2 to 3 moves a playhead at 3 on to 4, but leaves one at 8 alone.
// Behind the last cue of the show the playhead is cleared.
void CueEngine::advancePlayhead(qsizetype first, qsizetype last, bool manual)
{
    if (const ShowGroup* group = m_show->group(last)) {
        last = group->range.upper;
    }
    if (!manual) {
        // An operator who put the playhead elsewhere keeps it there.
        const auto playhead = playheadIndex();
        if (!playhead || *playhead < first || *playhead > last) {
            return;
        }
    }
    const bool hasNext = last + 1 >= 0 && last + 1 < static_cast<qsizetype>(m_show->cues.size());
    setPlayheadID(hasNext ? std::optional(m_show->cues[static_cast<size_t>(last + 1)].id) : std::nullopt);
}

void CueEngine::schedule(const QUuid& cueID, double seconds, std::function<void(CueEngine&)> action)
{
    // Keeps one timer per cue. The old handle has to go first, since emplace does not replace an
    // existing key and the new timer could then not be cancelled.
    withdraw(m_handles, cueID);
    m_handles.emplace(cueID,
        m_scheduler.schedule(seconds, [engine = QPointer<CueEngine>(this), action = std::move(action)] {
            if (engine) {
                action(*engine);
            }
        }));
}

// The delay counts from the given instant, not from now: 3 seconds from 10.0, scheduled at 10.2,
// leave 2.8 on the timer.
void CueEngine::schedulePendingStart(const QUuid& cueID, double delay, Instant from)
{
    const StepProgress progress{from, delay, std::nullopt};
    m_pendingStarts.insert_or_assign(cueID, progress);
    schedulePending(cueID, progress.remaining(m_clock.now()));
}

void CueEngine::schedulePending(const QUuid& cueID, double seconds)
{
    withdraw(m_pendingHandles, cueID);
    m_pendingHandles.emplace(
        cueID, m_scheduler.schedule(seconds, [engine = QPointer<CueEngine>(this), cueID] {
            if (engine) {
                engine->firePendingStart(cueID);
            }
        }));
}

void CueEngine::firePendingStart(const QUuid& cueID)
{
    // Read before the entry is dropped. A start planned for 13.0 that fires at 13.04 hands on
    // 13.0, so timer delays do not add up along the chain.
    std::optional<Instant> plannedAt;
    if (const auto pending = m_pendingStarts.find(cueID); pending != m_pendingStarts.end() && !pending->second.pausedAt) {
        plannedAt = pending->second.startedAt + pending->second.duration;
    }
    dropPendingStart(cueID);
    const auto index = indexOf(cueID);
    if (!index || *index + 1 >= static_cast<qsizetype>(m_show->cues.size())) {
        return;
    }
    Work work;
    work.plannedAt = plannedAt;
    work.push(Work::StartChain{*index + 1, false, false});
    run(work);
}

void CueEngine::dropPendingStart(const QUuid& cueID)
{
    withdraw(m_pendingHandles, cueID);
    m_pendingStarts.erase(cueID);
}

void CueEngine::cancel(const QUuid& cueID)
{
    withdraw(m_handles, cueID);
    removeRunning(cueID);
}

void CueEngine::withdraw(std::map<QUuid, Cancellation>& handles, const QUuid& cueID)
{
    const auto handle = handles.find(cueID);
    if (handle == handles.end()) {
        return;
    }
    // Out of the map before it is cancelled, so that nothing the cancel sets
    // off finds it there.
    const Cancellation step = handle->second;
    handles.erase(handle);
    step.cancel();
}

// Returns false when there is nothing to act on; appear() then reports the cue as having an
// inactive target and finishes it at once. Stopping an output counts as done even if it shows
// nothing.
bool CueEngine::perform(const CueAction& action)
{
    if (const StopAction* stopAction = action.stop()) {
        if (!stopAction->target) {
            return false;
        }
        if (const auto* output = std::get_if<StopAction::Output>(&*stopAction->target)) {
            stopOutput(output->id, stopAction->fadeOut);
            return true;
        }
        const QUuid target = std::get<StopAction::Cue>(*stopAction->target).id;
        if (!isActive(target)) {
            return false;
        }
        stopCue(target, stopAction->fadeOut);
        return true;
    }

    const FadeAction& fade = *action.fade();
    if (!fade.targetCueID || !isActive(*fade.targetCueID)) {
        return false;
    }
    const QUuid target = *fade.targetCueID;
    const auto old = m_levels.find(target);
    // A file may carry any level; players are only ever handed 0…1.
    const auto level = [](std::optional<double> value) {
        return value ? std::optional(clampedTo(*value, 0.0, 1.0)) : std::nullopt;
    };
    LevelFade change;
    change.id = takeStep();
    // A level the fade does not set keeps its earlier value: after a fade to volume 0.4, one that
    // sets only opacity 0 still carries volume 0.4.
    change.volume = fade.volume ? level(fade.volume.value()) : (old != m_levels.end() ? old->second.volume : std::nullopt);
    change.opacity =
        fade.opacity ? level(fade.opacity.value()) : (old != m_levels.end() ? old->second.opacity : std::nullopt);
    change.duration = fade.duration;
    setLevel(target, change);
    refreshVisibleFrames();
    refreshAudio();
    return true;
}

} // namespace vorlane

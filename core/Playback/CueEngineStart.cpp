// Starting cues: GO, the chain of cues that start together, a cue's launch,
// its wait, the loading of a web page and the moment it comes up.

#include "Playback/CueEngine.h"

#include "Playback/CueEngineWork.h"

#include <QPointer>

#include <algorithm>

namespace vorlane {

void CueEngine::go()
{
    auto index = playheadIndex();
    if (!index) {
        return;
    }
    if (const ShowGroup* group = m_show->group(*index)) {
        index = group->range.lower;
    }
    Work work;
    work.push(Work::StartChain{*index, true, false});
    run(work);
}

void CueEngine::start(const QUuid& cueID)
{
    const auto index = indexOf(cueID);
    if (!index) {
        return;
    }
    Work work;
    work.push(Work::StartChain{*index, true, true});
    run(work);
}

void CueEngine::startChain(Work& work, qsizetype index, bool manual, bool keepsFirstCue)
{
    if (manual) {
        setMissingCueID(std::nullopt);
        setInactiveTargetCueID(std::nullopt);
        if (m_isPaused) {
            resume();
        }
    }
    work.push(Work::LaunchInChain{index, index, manual, keepsFirstCue});
}

void CueEngine::launchInChain(Work& work, qsizetype first, qsizetype e, bool manual, bool keepsFirstCue)
{
    if (e < 0 || e >= static_cast<qsizetype>(m_show->cues.size())) {
        return;
    }
    work.push(Work::ContinueChain{first, e, manual, keepsFirstCue});

    const ShowGroup* group = m_show->group(e);
    if (!group) {
        work.push(Work::Launch{e, std::nullopt, manual});
        return;
    }
    const std::optional<QUuid> firstCue =
        keepsFirstCue ? std::optional(m_show->cues[static_cast<size_t>(e)].id) : std::nullopt;
    const std::vector<QUuid> order =
        GroupOrder::pass(cueIDs(*group), group->isShuffled, firstCue, std::nullopt, m_shuffle);
    GroupRun run;
    run.groupID = group->id;
    run.order = QList<QUuid>(order.begin(), order.end());
    const std::optional<qsizetype> target = order.empty() ? std::nullopt : indexOf(order.front());
    work.push(Work::Launch{target.value_or(e), std::move(run), manual});
}

void CueEngine::continueChain(Work& work, qsizetype first, qsizetype e, bool manual, bool keepsFirstCue)
{
    const auto count = static_cast<qsizetype>(m_show->cues.size());
    if (e < count && e + 1 < count && effectiveFollowAction(e) == FollowAction::continueWithNext) {
        const ShowCue& cue = m_show->cues[static_cast<size_t>(e)];
        if (!(cue.postWait > 0.0)) {
            work.push(Work::LaunchInChain{first, e + 1, manual, keepsFirstCue});
            return;
        }
        // Counted from this launch, alongside the cue's own wait.
        schedulePendingStart(cue.id, cue.postWait, dueTime(work));
    }
    advancePlayhead(first, e, manual);
}

void CueEngine::launch(Work& work, qsizetype index, std::optional<GroupRun> groupRun, bool manual)
{
    if (index < 0 || index >= static_cast<qsizetype>(m_show->cues.size())) {
        return;
    }
    // Copied first: the signals below may reach receivers that change the show.
    const ShowCue& cue = m_show->cues[static_cast<size_t>(index)];
    const QUuid cueID = cue.id;
    const bool isMissing = cue.isMissing();
    const double wait = cue.wait;

    stopAudio(cueID, audioStopFade);
    cancel(cueID);
    dropPendingStart(cueID);
    removeLevel(cueID);

    if (isMissing) {
        if (manual) {
            setMissingCueID(cueID);
        }
        work.push(Work::Finish{index, std::move(groupRun)});
        return;
    }

    RunningCue entry;
    entry.cueID = cueID;
    entry.groupRun = std::move(groupRun);
    entry.step = takeStep();
    if (wait > 0.0) {
        entry.progress = StepProgress{dueTime(work), wait, std::nullopt};
        const double remaining = entry.progress->remaining(m_clock.now());
        setRunning(cueID, std::move(entry));
        schedule(cueID, remaining, [cueID](CueEngine& engine) { engine.runAppear(cueID); });
        return;
    }
    setRunning(cueID, std::move(entry));
    work.push(Work::Appear{cueID});
}

void CueEngine::appear(Work& work, const QUuid& cueID)
{
    const auto found = m_running.find(cueID);
    if (found == m_running.end()) {
        return;
    }
    RunningCue entry = found->second;
    const auto index = indexOf(cueID);
    if (!index) {
        return;
    }
    // Performing an action may emit signals whose receivers load another
    // show; holding this one keeps the cue alive without copying it.
    const CueShowPtr show = m_show;
    const ShowCue& cue = show->cues[static_cast<size_t>(*index)];

    if (cue.action && !perform(*cue.action)) {
        setInactiveTargetCueID(cueID);
        cancel(cueID);
        work.push(Work::Finish{*index, entry.groupRun});
        return;
    }

    if (cue.waitsForMedia() && !entry.isMediaReady) {
        entry.phase = CuePhase::loading;
        entry.progress = StepProgress{m_clock.now(), mediaLoadTimeout, std::nullopt};
        // Started by hand it shows its whole length once loaded; started by a
        // timed step it keeps that step's time.
        entry.dueAt = work.plannedAt ? std::optional(dueTime(work)) : std::nullopt;
        const qint64 step = entry.step;
        setRunning(cueID, std::move(entry));
        // A page that has not reported by then is treated as ready.
        schedule(cueID, entry.progress->remaining(m_clock.now()),
            [cueID, step](CueEngine& engine) { engine.mediaIsReady(cueID, step); });
        return;
    }

    // A cue that comes up a little late (the end report of the cue before
    // it, a page that reported ready) still ends when planned: the show keeps
    // its time instead of adding every such delay.
    const Instant due = dueTime(work);
    entry.phase = CuePhase::running;
    entry.dueAt.reset();
    entry.appearedAt = due;
    entry.progress = cue.duration ? std::optional(StepProgress{due, *cue.duration, std::nullopt}) : std::nullopt;
    if (entry.groupRun && !entry.groupRun->hasPlayed && (cue.endsWithMedia || (cue.duration && *cue.duration > 0.0))) {
        entry.groupRun->hasPlayed = true;
        entry.hasMarkedPass = true;
    }
    const qint64 step = entry.step;
    const std::optional<GroupRun> groupRun = entry.groupRun;
    setRunning(cueID, std::move(entry));
    display(cue, step, groupRun);

    const double duration = cue.duration.value_or(0.0);
    const double remaining = std::max(0.0, duration - (m_clock.now() - due));
    if (cue.endsWithMedia) {
        // Its medium's end report ends it; when that report is late (a player
        // reports its end some time after the last picture), the cue ends
        // shortly after its known length and what follows counts from that
        // length, so a loop does not fall behind pass after pass.
        if (duration > 0.0) {
            scheduleEnd(cue, remaining);
        }
        return;
    }
    if (duration > 0.0) {
        scheduleEnd(cue, remaining);
    } else {
        work.push(Work::End{cueID});
    }
}

void CueEngine::scheduleEnd(const ShowCue& cue, double remaining)
{
    const QUuid cueID = cue.id;
    schedule(cueID, remaining + (cue.endsWithMedia ? mediaEndGrace : 0.0),
        [cueID](CueEngine& engine) { engine.runEnd(cueID); });
}

void CueEngine::mediaIsReady(const QUuid& cueID, qint64 step)
{
    const auto found = m_running.find(cueID);
    if (found == m_running.end()) {
        return;
    }
    RunningCue entry = found->second;
    if (entry.step != step || entry.phase != CuePhase::loading || entry.isMediaReady) {
        return;
    }
    entry.isMediaReady = true;
    const bool isPaused = entry.pausedAt.has_value();
    setRunning(cueID, std::move(entry));
    if (isPaused) {
        return; // resuming brings it up
    }
    withdraw(m_handles, cueID); // the load time-out
    runAppear(cueID);
}

void CueEngine::display(const ShowCue& cue, qint64 step, const std::optional<GroupRun>& groupRun)
{
    if (cue.isAudio()) {
        startAudio(cue, step);
        return;
    }
    const ShowCue::Media* media = cue.media();
    if (!cue.isVisual() || !media) {
        return;
    }
    const std::optional<QUuid> output = effectiveOutput(cue);
    if (!output) {
        return;
    }

    // Replaced on its output: such a cue neither ends nor applies its follow
    // action. Cues still waiting or loading for the output stay.
    std::vector<QUuid> replaced;
    for (const auto& [otherID, other] : m_running) {
        if (otherID == cue.id || other.phase != CuePhase::running) {
            continue;
        }
        const ShowCue* otherCue = this->cue(otherID);
        if (otherCue && otherCue->isVisual() && effectiveOutput(*otherCue) == output) {
            replaced.push_back(otherID);
        }
    }
    for (const QUuid& otherID : replaced) {
        cancel(otherID);
    }

    double transition = cue.blendIn;
    if (const ShowGroup* group = groupRun ? groupWithID(groupRun->groupID) : nullptr) {
        transition = group->crossfade;
    }
    CueFrame frame{cue.id, media->item, media->layers, step, playbackSettings(cue)};
    setChannel(*output, Channel{OutputContent::cue(std::move(frame)), transition});
}

void CueEngine::startAudio(const ShowCue& cue, qint64 step)
{
    const ShowCue::Media* media = cue.media();
    if (!media) {
        return;
    }
    m_audibleSteps.insert_or_assign(cue.id, step);
    m_audio.play(AudioCuePlayback{cue.id, media->item, step, playbackSettings(cue)},
        [engine = QPointer<CueEngine>(this), cueID = cue.id, step](MediaEnd end) {
            if (!engine) {
                return;
            }
            if (end == MediaEnd::failed) {
                engine->mediaDidFail(cueID, step);
            } else {
                engine->mediaDidFinish(cueID, step);
            }
        });
}

std::vector<LoadingMedium> CueEngine::loadingMedia() const
{
    std::vector<LoadingMedium> result;
    for (const auto& [id, entry] : m_running) {
        if (entry.phase != CuePhase::loading || entry.isMediaReady) {
            continue;
        }
        const ShowCue* started = cue(id);
        if (const PlayableMedium* item = started ? started->item() : nullptr) {
            result.push_back(LoadingMedium{entry.cueID, entry.step, *item});
        }
    }
    std::stable_sort(result.begin(), result.end(),
        [](const LoadingMedium& a, const LoadingMedium& b) { return a.step < b.step; });
    return result;
}

std::optional<PlayableMedium> CueEngine::upcoming(const std::optional<QUuid>& outputID) const
{
    const OutputState shown = state(outputID);
    const CueFrame* frame = shown.content.frame();
    if (!frame) {
        return std::nullopt;
    }
    const auto index = indexOf(frame->cueID);
    if (!index) {
        return std::nullopt;
    }
    std::optional<qsizetype> candidate;
    if (const auto entry = m_running.find(frame->cueID); entry != m_running.end() && entry->second.groupRun) {
        if (const auto next = entry->second.groupRun->nextCueID()) {
            candidate = indexOf(*next);
        }
    }
    if (!candidate) {
        const ShowGroup* group = m_show->group(*index);
        candidate = group && group->range.upper == *index ? group->range.lower : *index + 1;
    }
    if (*candidate < 0 || *candidate >= static_cast<qsizetype>(m_show->cues.size())) {
        return std::nullopt;
    }
    const PlayableMedium* item = m_show->cues[static_cast<size_t>(*candidate)].item();
    return item ? std::optional(*item) : std::nullopt;
}

} // namespace vorlane

/*
 * Holds the engine's observed state, its lookups and playhead moves, and the loop that carries out
 * starts and ends. The setters store a new value before they emit, so a slot that asks the engine
 * already sees it. A timed appear or end enters through runAppear or runEnd, which note when it
 * was due and push a first step; run() then takes steps off the stack until none is left, while
 * handlers may add more. dueTime turns the noted moment into the one that following starts count
 * from.
 */
#include "Playback/CueEngine.h"

#include "Playback/CueEngineWork.h"

#include <algorithm>
#include <utility>

namespace vorlane {

namespace {

// Joins the lambdas given to it into one overload set, so that std::visit in run() picks the
// handler by the type of the step. A step type that no lambda accepts is a compile error.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

} // namespace

CueEngine::CueEngine(
    StepScheduler& scheduler, const Clock& clock, AudioCueOutput& audio, GroupOrder::Shuffle shuffle, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_clock(clock), m_audio(audio), m_shuffle(std::move(shuffle)),
      m_show(std::make_shared<const CueShow>())
{
}

CueEngine::~CueEngine()
{
    // The actions would do nothing anyway (they hold the engine weakly); this
    // frees their timers now.
    for (const auto& [id, handle] : m_handles) {
        handle.cancel();
    }
    for (const auto& [id, handle] : m_pendingHandles) {
        handle.cancel();
    }
}

// --- Observed fields ---

void CueEngine::setShow(CueShowPtr show)
{
    // Keeps m_show from ever being null, which show() and the lookups rely on when they
    // dereference it unchecked.
    if (!show) {
        show = std::make_shared<const CueShow>();
    }
    // The cheap pointer test comes first; comparing the contents of two shows is needed just for
    // different objects.
    if (show == m_show) {
        return;
    }
    if (*show == *m_show) {
        // The same show compiled again: nothing changes, but the old copy can go.
        m_show = std::move(show);
        return;
    }
    m_show = std::move(show);
    m_cueIndex.clear();
    m_cueIndex.reserve(static_cast<qsizetype>(m_show->cues.size()));
    for (qsizetype i = 0; i < static_cast<qsizetype>(m_show->cues.size()); ++i) {
        const QUuid& id = m_show->cues[static_cast<size_t>(i)].id;
        // QHash::insert would overwrite, so the test keeps the first position of a repeated id:
        // for cues A, B, A the index holds A at 0. The index is complete before showChanged goes
        // out, so slots can look up cues of the new show.
        if (!m_cueIndex.contains(id)) {
            m_cueIndex.insert(id, i);
        }
    }
    Q_EMIT showChanged(*m_show);
}

void CueEngine::setPlayheadID(std::optional<QUuid> id)
{
    if (id == m_playheadID) {
        return;
    }
    m_playheadID = id;
    Q_EMIT playheadIDChanged(m_playheadID);
}

void CueEngine::setRunning(const QUuid& cueID, RunningCue entry)
{
    m_running.insert_or_assign(cueID, std::move(entry));
    Q_EMIT runningChanged(m_running);
}

bool CueEngine::removeRunning(const QUuid& cueID)
{
    // A cue that was not running emits nothing, so callers can remove without checking first.
    if (m_running.erase(cueID) == 0) {
        return false;
    }
    Q_EMIT runningChanged(m_running);
    return true;
}

void CueEngine::setBlack(bool black)
{
    if (black == m_isBlack) {
        return;
    }
    m_isBlack = black;
    Q_EMIT blackChanged(m_isBlack);
}

void CueEngine::setPausedFlag(bool paused)
{
    if (paused == m_isPaused) {
        return;
    }
    m_isPaused = paused;
    Q_EMIT pausedChanged(m_isPaused);
}

void CueEngine::setMissingCueID(std::optional<QUuid> id)
{
    if (id == m_missingCueID) {
        return;
    }
    m_missingCueID = id;
    Q_EMIT missingCueIDChanged(m_missingCueID);
}

void CueEngine::setInactiveTargetCueID(std::optional<QUuid> id)
{
    if (id == m_inactiveTargetCueID) {
        return;
    }
    m_inactiveTargetCueID = id;
    Q_EMIT inactiveTargetCueIDChanged(m_inactiveTargetCueID);
}

void CueEngine::setLevel(const QUuid& cueID, LevelFade fade)
{
    m_levels.insert_or_assign(cueID, fade);
    Q_EMIT levelsChanged(m_levels);
}

bool CueEngine::removeLevel(const QUuid& cueID)
{
    if (m_levels.erase(cueID) == 0) {
        return false;
    }
    Q_EMIT levelsChanged(m_levels);
    return true;
}

void CueEngine::setOwnerID(std::optional<QUuid> id)
{
    if (id == m_ownerID) {
        return;
    }
    m_ownerID = id;
    Q_EMIT ownerIDChanged(m_ownerID);
}

void CueEngine::setChannel(const QUuid& outputID, Channel channel)
{
    m_channels.insert_or_assign(outputID, std::move(channel));
    Q_EMIT channelsChanged();
}

// --- Lookups ---

std::optional<qsizetype> CueEngine::indexOf(const QUuid& cueID) const
{
    const auto found = m_cueIndex.constFind(cueID);
    if (found == m_cueIndex.cend()) {
        return std::nullopt;
    }
    return *found;
}

const ShowCue* CueEngine::cue(const QUuid& cueID) const
{
    const auto index = indexOf(cueID);
    // The pointer leads into the current show and may dangle once setShow has replaced it, so it
    // must not be kept across a change of show.
    return index ? &m_show->cues[static_cast<size_t>(*index)] : nullptr;
}

std::optional<QUuid> CueEngine::effectiveOutput(const ShowCue& cue) const
{
    return cue.outputID ? cue.outputID : m_show->primaryOutputID;
}

const ShowGroup* CueEngine::groupWithID(const QUuid& groupID) const
{
    const auto found = std::find_if(
        m_show->groups.begin(), m_show->groups.end(), [&](const ShowGroup& group) { return group.id == groupID; });
    return found != m_show->groups.end() ? &*found : nullptr;
}

std::vector<QUuid> CueEngine::cueIDs(const ShowGroup& group) const
{
    std::vector<QUuid> ids;
    // The group's upper bound is inclusive, hence the + 1. Both ends are held to the list: a range
    // of 2 to 9 in a show of five cues gives the cues at 2, 3 and 4.
    const qsizetype end = std::min(group.range.upper + 1, static_cast<qsizetype>(m_show->cues.size()));
    for (qsizetype i = std::max<qsizetype>(group.range.lower, 0); i < end; ++i) {
        ids.push_back(m_show->cues[static_cast<size_t>(i)].id);
    }
    return ids;
}

PlaybackSettings CueEngine::startSettings(const ShowCue& cue)
{
    PlaybackSettings settings;
    settings.scaling = cue.scaling;
    settings.audio = cue.audio;
    settings.playLength = cue.duration;
    settings.startTime = cue.inPoint;
    settings.endTime = cue.outPoint;
    return settings;
}

PlaybackSettings CueEngine::playbackSettings(const ShowCue& cue) const
{
    PlaybackSettings settings = startSettings(cue);
    // A running or finished level change lives in m_levels, not in the show, so it has to be laid
    // over the cue's own settings here.
    if (const auto level = m_levels.find(cue.id); level != m_levels.end()) {
        settings.levelFade = level->second;
    }
    return settings;
}

// --- Loading and the playhead ---

void CueEngine::load(CueShow show, std::optional<QUuid> owner)
{
    load(std::make_shared<const CueShow>(std::move(show)), owner);
}

void CueEngine::load(CueShowPtr show, std::optional<QUuid> owner)
{
    // Stopping comes before setShow so that it still works with the show the sounding cues belong
    // to. The playhead is set last because it takes the first cue of the new show; until then it
    // may hold an id the new show lacks, for which playheadIndex gives none.
    stopEverything(audioStopFade);
    setShow(std::move(show));
    setOwnerID(owner);
    setPlayheadID(m_show->cues.empty() ? std::nullopt : std::optional(m_show->cues.front().id));
}

std::optional<qsizetype> CueEngine::playheadIndex() const
{
    return m_playheadID ? indexOf(*m_playheadID) : std::nullopt;
}

void CueEngine::setPlayhead(std::optional<QUuid> cueID)
{
    setPlayheadID(cueID && indexOf(*cueID) ? cueID : std::nullopt);
}

void CueEngine::movePlayhead(qint64 offset)
{
    const auto count = static_cast<qint64>(m_show->cues.size());
    if (count == 0) {
        return;
    }
    // Without a playhead the base is one past the end: in a show of five cues, -1 gives 5 - 1 = 4,
    // the last cue, and +1 gives 6, which the clamp brings back to 4.
    const qint64 base = playheadIndex().value_or(count);
    qint64 target = 0;
    // On overflow target holds a wrapped value that the clamp would send to the wrong end, so it
    // is replaced by the end the offset points to.
    if (__builtin_add_overflow(base, offset, &target)) {
        target = offset < 0 ? 0 : count - 1;
    }
    target = std::clamp<qint64>(target, 0, count - 1);
    setPlayheadID(m_show->cues[static_cast<size_t>(target)].id);
}

// --- The published state of an output ---

OutputState CueEngine::state(const std::optional<QUuid>& outputID) const
{
    // A default channel stands for an output without an entry or without an id. A found one is
    // copied, so moving its content out below leaves m_channels untouched.
    Channel channel;
    if (outputID) {
        if (const auto found = m_channels.find(*outputID); found != m_channels.end()) {
            channel = found->second;
        }
    }
    OutputState result;
    result.isBlack = m_isBlack || (outputID && m_blackOutputIDs.contains(*outputID));
    // A general pause marks each output as paused, even an idle one. Otherwise the cue shown
    // decides, and a picture that stays up after its cue left m_running does not count as paused.
    if (m_isPaused) {
        result.isPaused = true;
    } else if (const CueFrame* frame = channel.content.frame()) {
        const auto entry = m_running.find(frame->cueID);
        result.isPaused = entry != m_running.end() && entry->second.pausedAt.has_value();
    }
    // Must stay after the pause test, because frame points into the content moved away here.
    result.content = std::move(channel.content);
    result.transition = channel.transition;
    return result;
}

// --- The cycle of starts and ends ---

void CueEngine::runAppear(const QUuid& cueID)
{
    Work work;
    if (const auto found = m_running.find(cueID); found != m_running.end()) {
        const RunningCue& entry = found->second;
        if (entry.progress && !entry.pausedAt) {
            // A wait was due to run out at its end; a page that loaded was due
            // to come up when its loading began.
            work.plannedAt = entry.phase == CuePhase::loading
                ? entry.dueAt
                : std::optional(entry.progress->startedAt + entry.progress->duration);
        }
    }
    work.push(Work::Appear{cueID});
    run(work);
}

void CueEngine::runEnd(const QUuid& cueID)
{
    Work work;
    if (const auto found = m_running.find(cueID); found != m_running.end()) {
        const RunningCue& entry = found->second;
        // The end timer may fire mediaEndGrace after the known length: a cue started at 10 with a
        // length of 5 can end at 15.25, yet what follows is planned from 15. A paused cue gets no
        // planned moment, as its progress no longer tells when it was due.
        if (entry.phase == CuePhase::running && entry.progress && !entry.pausedAt) {
            work.plannedAt = entry.progress->startedAt + entry.progress->duration;
        }
    }
    work.push(Work::End{cueID});
    run(work);
}

Instant CueEngine::dueTime(const Work& work) const
{
    const Instant now = m_clock.now();
    if (!work.plannedAt) {
        return now;
    }
    // Never ahead of now: a medium that ended early is not made up for, and
    // a clock set back must not start anything in the future.
    const double late = now - *work.plannedAt;
    // A step planned for 103 that runs at 103.02 counts from 103, so small timer delays do not add
    // up along a chain. At 103.8 it is more than catchUpLimit late and counts from 103.8.
    return late >= 0.0 && late <= catchUpLimit ? *work.plannedAt : now;
}

void CueEngine::run(Work& work)
{
    while (!work.pending.empty()) {
        // Moved out and popped before the visit, because handlers push onto the same stack and
        // could otherwise invalidate the step they are working on. The step pushed last runs
        // first, so a handler must push what should happen later before what should happen next.
        // Looping here instead of calling onward keeps the call depth flat in a long chain of
        // cues.
        Work::Step step = std::move(work.pending.back());
        work.pending.pop_back();
        std::visit(Overloaded{
                       [&](Work::StartChain& s) { startChain(work, s.index, s.manual, s.keepsFirstCue); },
                       [&](Work::LaunchInChain& s) { launchInChain(work, s.first, s.e, s.manual, s.keepsFirstCue); },
                       [&](Work::ContinueChain& s) { continueChain(work, s.first, s.e, s.manual, s.keepsFirstCue); },
                       [&](Work::Launch& s) { launch(work, s.index, std::move(s.groupRun), s.manual); },
                       [&](Work::Appear& s) { appear(work, s.cueID); },
                       [&](Work::End& s) { end(work, s.cueID); },
                       [&](Work::BlankEndedVideo& s) { blankEndedVideo(s.outputID, s.blendOut, s.step); },
                       [&](Work::Finish& s) { finish(work, s.index, s.groupRun); },
                   },
            step);
    }
}

} // namespace vorlane

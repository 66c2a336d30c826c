/*
 * Keeps the video sources in step with the cue engine: m_entries holds those on show or still in
 * use, m_waiting at most one prerolled source per output. Engine signals only mark the state
 * dirty; sync() then compares it with both maps, moves a fitting waiting source into m_entries and
 * prepares the next cue. New sources stay paused until startHeld() releases them. Views borrow a
 * source with acquire() and give it back with release(); an entry goes once it is neither shown
 * nor used.
 */
#include "Playback/VideoPlayback.h"

#include "Playback/CueEngine.h"
#include "Rendering/VideoSource.h"

#include <QPointer>

#include <set>
#include <utility>

namespace vorlane {

// Asks the engine for the upcoming medium first and looks at the playhead only when there is none.
// The result points into the show's cue list, so it must not be kept beyond a change of the show.
const ShowCue* VideoPlayback::nextCue(const CueEngine& engine, const QUuid& outputID)
{
    const std::vector<ShowCue>& cues = engine.show().cues;
    const auto isVideoHere = [&outputID](const ShowCue& cue) { return cue.isVideo() && cue.outputID == outputID; };
    if (const std::optional<PlayableMedium> next = engine.upcoming(outputID)) {
        if (next->medium.kind != Medium::Kind::video) {
            return nullptr;
        }
        const OutputState shown = engine.state(outputID);
        // The search starts behind the cue on show and wraps round, so that of several cues with
        // the same medium the next one is found. With five cues and index 3 on show the order is
        // 4, 0, 1, 2, 3. Without a shown cue it starts at 0.
        size_t from = 0;
        if (const CueFrame* frame = shown.content.frame()) {
            for (size_t n = 0; n < cues.size(); ++n) {
                if (cues[n].id == frame->cueID) {
                    from = n + 1;
                }
            }
        }
        for (size_t k = 0; k < cues.size(); ++k) {
            const ShowCue& cue = cues[(from + k) % cues.size()];
            if (isVideoHere(cue) && cue.item() && *cue.item() == *next) {
                return &cue;
            }
        }
        return nullptr;
    }
    if (const std::optional<QUuid> playhead = engine.playheadID()) {
        for (const ShowCue& cue : cues) {
            if (cue.id == *playhead) {
                return isVideoHere(cue) ? &cue : nullptr;
            }
        }
    }
    return nullptr;
}

VideoPlayback::VideoPlayback(CueEngine& engine, QObject* parent) : QObject(parent), m_engine(engine)
{
    connect(&engine, &CueEngine::channelsChanged, this, &VideoPlayback::markDirty);
    connect(&engine, &CueEngine::pausedChanged, this, &VideoPlayback::markDirty);
    connect(&engine, &CueEngine::runningChanged, this, &VideoPlayback::markDirty);
    connect(&engine, &CueEngine::levelsChanged, this, &VideoPlayback::markDirty);
    connect(&engine, &CueEngine::showChanged, this, &VideoPlayback::markDirty);
    connect(&engine, &CueEngine::playheadIDChanged, this, &VideoPlayback::markDirty);
    // Picks up what the engine already shows, without waiting for its first signal.
    markDirty();
}

VideoPlayback::~VideoPlayback() = default;

void VideoPlayback::markDirty()
{
    m_syncNextTurn.request();
}

void VideoPlayback::sync()
{
    m_syncNextTurn.done();
    bool hasChanged = false;
    std::vector<SharedVideoKey> shown;
    std::set<QUuid> outputs;
    for (const OutputDefinition& output : m_engine.show().outputs) {
        outputs.insert(output.id);
        const OutputState state = m_engine.state(output.id);
        const CueFrame* frame = state.content.frame();
        if (frame && frame->item.medium.kind == Medium::Kind::video) {
            // The transition is part of the key, so a new transition gets its own entry even when
            // the URL is the same.
            SharedVideoKey key{output.id, state.content.transitionID()};
            auto entry = m_entries.find(key);
            if (entry == m_entries.end()) {
                std::unique_ptr<VideoSource> source;
                if (auto waiting = m_waiting.find(output.id);
                    waiting != m_waiting.end() && waiting->second->currentURL() == frame->item.url) {
                    source = std::move(waiting->second);
                    // The emptied slot must go at once: the lookup above dereferences the pointer
                    // of any slot it finds.
                    m_waiting.erase(waiting);
                } else {
                    source = std::make_unique<VideoSource>();
                }
                source->apply(frame->playback);
                // Held at its in point until the views of this turn are built
                // (see startHeld): a clock started now would run on while the
                // output windows make the views, and the in point and the
                // pictures after it would never be seen.
                source->setPaused(true);
                source->play(frame->item.url,
                    [engine = QPointer<CueEngine>(&m_engine), cueID = frame->cueID, step = frame->step](
                        VideoSource::Outcome outcome) {
                        // The engine drops a report of a start that is no longer current.
                        if (!engine) {
                            return;
                        }
                        if (outcome == VideoSource::Outcome::failed) {
                            engine->mediaDidFail(cueID, step);
                        } else {
                            engine->mediaDidFinish(cueID, step);
                        }
                    });
                entry = m_entries.emplace(key, Entry{std::move(source), 0, true, true}).first;
                m_startHeldNextTurn.request();
                hasChanged = true;
            }
            entry->second.isShown = true;
            entry->second.source->apply(frame->playback);
            // isHeld outweighs the engine's state, so another sync() before startHeld() does not
            // start the clock early.
            entry->second.source->setPaused(state.isPaused || entry->second.isHeld);
            shown.push_back(key);
        }
        if (const ShowCue* next = nextCue(m_engine, output.id)) {
            prepare(output.id, *next);
        } else {
            m_waiting.erase(output.id);
        }
    }
    for (auto waiting = m_waiting.begin(); waiting != m_waiting.end();) {
        // Outputs that left the show lose their prepared source; the loop above visits only
        // outputs that still exist.
        waiting = outputs.count(waiting->first) ? std::next(waiting) : m_waiting.erase(waiting);
    }
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        if (std::find(shown.begin(), shown.end(), entry->first) != shown.end()) {
            ++entry;
            continue;
        }
        entry->second.isShown = false;
        // A source that is off the output but still borrowed stays alive, and the last release()
        // drops it.
        if (entry->second.users > 0) {
            ++entry;
            continue;
        }
        entry = m_entries.erase(entry);
        hasChanged = true;
    }
    // Signalled once, after both maps are settled, so that receivers do not meet a half-updated
    // state.
    if (hasChanged) {
        Q_EMIT sourcesChanged();
    }
}

void VideoPlayback::startHeld()
{
    m_startHeldNextTurn.done();
    for (auto& [key, entry] : m_entries) {
        // The exchange makes each entry start only once. The pause state is read afresh, so a
        // pause set since sync() still holds.
        if (std::exchange(entry.isHeld, false)) {
            entry.source->setPaused(m_engine.state(key.outputID).isPaused);
        }
    }
}

void VideoPlayback::prepare(const QUuid& outputID, const ShowCue& cue)
{
    const QUrl& url = cue.item()->url;
    std::unique_ptr<VideoSource>& waiting = m_waiting[outputID];
    // Runs on every sync(), so an unchanged URL and in point keep the source already prerolled; a
    // change of either starts over with a new one. The first use of an output finds the null slot
    // that operator[] has just made.
    if (!waiting || waiting->currentURL() != url || waiting->playback().startTime != cue.inPoint) {
        waiting = std::make_unique<VideoSource>();
    }
    // The source waits at its in point with the level its start gives it.
    waiting->apply(CueEngine::startSettings(cue));
    waiting->preroll(url);
}

VideoSource* VideoPlayback::acquire(const SharedVideoKey& key)
{
    auto entry = m_entries.find(key);
    // A view may ask for a source before the pending sync has run; doing it now lets the view find
    // its entry.
    if (entry == m_entries.end() && m_syncNextTurn.isPending()) {
        sync();
        entry = m_entries.find(key);
    }
    if (entry == m_entries.end()) {
        return nullptr;
    }
    // Each non-null result must be matched by one release(). The map keeps ownership.
    ++entry->second.users;
    return entry->second.source.get();
}

void VideoPlayback::release(const SharedVideoKey& key)
{
    const auto entry = m_entries.find(key);
    if (entry == m_entries.end()) {
        return;
    }
    // An entry still on show stays even with no users; sync() removes it once it is off the
    // output.
    if (--entry->second.users <= 0 && !entry->second.isShown) {
        drop(key);
    }
}

void VideoPlayback::drop(const SharedVideoKey& key)
{
    m_entries.erase(key);
    Q_EMIT sourcesChanged();
}

// Does not count as a use, so the pointer may dangle after the next sync() or release().
VideoSource* VideoPlayback::source(const SharedVideoKey& key) const
{
    const auto entry = m_entries.find(key);
    return entry == m_entries.end() ? nullptr : entry->second.source.get();
}

int VideoPlayback::users(const SharedVideoKey& key) const
{
    const auto entry = m_entries.find(key);
    return entry == m_entries.end() ? 0 : entry->second.users;
}

VideoSource* VideoPlayback::waiting(const QUuid& outputID) const
{
    const auto found = m_waiting.find(outputID);
    return found == m_waiting.end() ? nullptr : found->second.get();
}

} // namespace vorlane

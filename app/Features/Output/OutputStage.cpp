/*
 * Turns the engine's state of one output into a stack of contents that replace each other with a
 * fade. Engine signals request an apply, which runs show for the visible change, then buildAhead
 * for the next video's hidden picture, then preload for the next still image. The contents belong
 * to the shared list in m_contents; m_removals holds the timers that take leaving contents out of
 * it. A content is recognised by its transition id, so the same id means an update in place and a
 * new id means a change of picture.
 */
#include "Features/Output/OutputStage.h"

#include "Features/Output/OutputPresentation.h"
#include "Features/Output/StageContent.h"
#include "Model/OutputSurface.h"
#include "Playback/CueEngine.h"
#include "Playback/VideoPlayback.h"
#include "Rendering/FrameContent.h"
#include "Rendering/ImageCache.h"
#include "Rendering/RenderServices.h"
#include "UI/Theme.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <utility>

namespace vorlane {

OutputStage::OutputStage(CueEngine& engine, const QUuid& outputID, OutputPresentation* presentation,
    RenderServices& services, StepScheduler& scheduler, QObject* parent)
    : QObject(parent), m_engine(engine), m_outputID(outputID), m_presentation(presentation), m_services(&services),
      m_scheduler(scheduler), m_contents(new StageContents(this))
{
    connect(&engine, &CueEngine::channelsChanged, this, &OutputStage::markDirty);
    connect(&engine, &CueEngine::blackChanged, this, &OutputStage::markDirty);
    connect(&engine, &CueEngine::blackOutputIDsChanged, this, &OutputStage::markDirty);
    connect(&engine, &CueEngine::pausedChanged, this, &OutputStage::markDirty);
    connect(&engine, &CueEngine::runningChanged, this, &OutputStage::markDirty);
    connect(&engine, &CueEngine::showChanged, this, &OutputStage::markDirty);
    connect(&engine, &CueEngine::playheadIDChanged, this, &OutputStage::markDirty);
    connect(&engine, &CueEngine::levelsChanged, this, &OutputStage::markDirty);
    // Fills the stage at once; with no previous content, the first one appears without a fade.
    apply();
}

OutputStage::~OutputStage()
{
    // The timers sit in the scheduler, which outlives the stage, so they are cancelled here. The
    // image retained by preload is released below to keep retain and release in balance.
    for (auto& [content, removal] : m_removals) {
        removal.cancel();
    }
    if (!m_upcoming.isEmpty()) {
        m_services->images().release(m_upcoming);
    }
}

StageContent* OutputStage::current() const
{
    return m_contents->current();
}

void OutputStage::markDirty()
{
    m_applyNextTurn.request();
}

// The order matters: show may take over m_ahead or append a content above it, and buildAhead then
// restores the rule that the content built ahead is the last item.
void OutputStage::apply()
{
    m_applyNextTurn.done();
    const OutputState state = m_engine.state(m_outputID);
    show(state);
    buildAhead();
    if (state.isBlack != m_isBlack) {
        m_isBlack = state.isBlack;
        Q_EMIT isBlackChanged();
    }
    preload();
}

// Brings the stack in line with the state: updates the current content, or puts a new one on top
// and sends the others away. With a transition of 2 the old content is removed after 2 seconds at
// the earliest; with 0, a negative or a non-finite transition it is removed at once.
void OutputStage::show(const OutputState& state)
{
    const QString id = state.content.transitionID();
    StageContent* previous = current();
    if (previous && previous->contentID() == id) {
        if (const CueFrame* frame = state.content.frame(); frame && previous->frame()) {
            previous->frame()->update(*frame, state.isPaused);
        }
        return;
    }
    // The very first content of a view is simply there.
    const double fade = previous && std::isfinite(state.transition) && state.transition > 0 ? state.transition : 0.0;
    const CueFrame* frame = state.content.frame();
    const double headStart = frame ? fadeHeadStart(*frame, fade) : 0.0;
    StageContent* content = nullptr;
    if (frame && m_ahead && m_ahead->frame()->frame().cueID == frame->cueID
        && m_ahead->frame()->url() == frame->item.url) {
        // Built ahead for this cue: it only binds to the start and fades in.
        content = std::exchange(m_ahead, nullptr);
        content->frame()->takeStart(*frame, state.isPaused, m_services->clock().now(), SharedVideoKey{m_outputID, id});
        content->setFadeHeadStart(headStart);
        content->become(id, fade);
    } else {
        FrameContent* frameContent = nullptr;
        StageContent::Kind kind = StageContent::Kind::Idle;
        if (frame) {
            kind = StageContent::Kind::Cue;
            // The video playback service plays a video and reports its end.
            frameContent = new FrameContent(*frame, state.isPaused, m_services->clock().now(),
                SharedVideoKey{m_outputID, id}, nullptr);
        } else if (std::holds_alternative<OutputContent::Blank>(state.content.value)) {
            kind = StageContent::Kind::Blank;
        }
        content = new StageContent(kind, id, frameContent, fade, nullptr);
        content->setFadeHeadStart(headStart);
        m_contents->append(content);
    }
    // Collected first, because the loop below removes items from the list that is being walked
    // here. The content built ahead is neither shown nor leaving, so it stays.
    std::vector<StageContent*> leaving;
    for (StageContent* item : m_contents->items()) {
        if (item != content && item != m_ahead) {
            leaving.push_back(item);
        }
    }
    for (StageContent* item : leaving) {
        if (fade <= 0) {
            // An earlier change may still have a timer for this item; it must not fire for a
            // content that is already gone.
            if (const auto removal = m_removals.find(item); removal != m_removals.end()) {
                removal->second.cancel();
                m_removals.erase(removal);
            }
            m_contents->remove(item);
            continue;
        }
        if (!item->isCurrent()) {
            continue; // already fading out on its own time
        }
        // Beneath a picture fading in, the old one stays whole: the two blend
        // (a fade-out under a fade-in would darken the middle of the change).
        item->leave(fade, content->isOpaque());
        QPointer<OutputStage> self(this);
        // The entry goes before finishLeaving runs, since its timer is spent; a wait for the cover
        // from there on rests on signals, not on m_removals.
        m_removals[item] = m_scheduler.schedule(fade, [self, item, cover = QPointer<StageContent>(content)] {
            if (self) {
                self->m_removals.erase(item);
                self->finishLeaving(item, cover);
            }
        });
    }
}

// Returns how far into its fade a cue already is, from 0 to the whole fade. With a fade of 2, a
// cue that appeared at 10.0 and is shown at 10.05 starts 0.05 in; shown at 13.0 it starts at 2,
// fully faded in.
double OutputStage::fadeHeadStart(const CueFrame& frame, double fade) const
{
    // The engine's timer fires a little late, and the change reaches this
    // view a turn after that: the fade takes up where the show's time has it,
    // as the cue's end keeps its planned time, so that the picture comes in
    // on time pass after pass.
    const auto found = m_engine.running().find(frame.cueID);
    if (found == m_engine.running().end()) {
        return 0.0;
    }
    const RunningCue& entry = found->second;
    // An entry at another step, not yet appeared or paused gives no usable elapsed time, so the
    // fade starts from its beginning.
    if (entry.step != frame.step || !entry.appearedAt || entry.pausedAt) {
        return 0.0;
    }
    return std::clamp(m_engine.clock().now() - *entry.appearedAt, 0.0, fade);
}

// Runs when the fade time is over. The item goes at once unless it lies beneath a cover that is
// still the current content and still fading in; then removal waits for the cover.
void OutputStage::finishLeaving(StageContent* item, StageContent* cover)
{
    if (!cover || !item->staysBeneath() || !cover->isCurrent() || !cover->isFadingIn()) {
        m_contents->remove(item);
        return;
    }
    // The picture coming in is not at full strength on the screen yet: the
    // one beneath goes once it is, or once it is no longer the current one.
    const QPointer<StageContent> leaving(item);
    const QPointer<StageContent> covering(cover);
    // Shared by the three connections, so that whichever signal settles the wait can disconnect
    // them all, its own included.
    auto waits = std::make_shared<std::vector<QMetaObject::Connection>>();
    const auto settle = [this, leaving, covering, waits] {
        if (covering && covering->isCurrent() && covering->isFadingIn()) {
            return;
        }
        for (const QMetaObject::Connection& wait : *waits) {
            disconnect(wait);
        }
        if (leaving) {
            m_contents->remove(leaving);
        }
    };
    waits->push_back(connect(cover, &StageContent::isFadingInChanged, this, settle));
    waits->push_back(connect(cover, &StageContent::isCurrentChanged, this, settle));
    // A destroyed cover already reads as null in the QPointer, so settle goes on to remove the
    // item.
    waits->push_back(connect(cover, &QObject::destroyed, this, settle));
}

// Keeps the prepared picture only while it matches the next cue and its file and is still the last
// item. Otherwise it is discarded and, if a video is expected, built again on top. Without a video
// service nothing is built ahead.
void OutputStage::buildAhead()
{
    const ShowCue* next = m_services->videos() ? VideoPlayback::nextCue(m_engine, m_outputID) : nullptr;
    const ShowCue::Media* media = next ? next->media() : nullptr;
    const std::vector<StageContent*>& items = m_contents->items();
    if (m_ahead && media && m_ahead->frame()->frame().cueID == next->id && m_ahead->frame()->url() == media->item->url
        && items.back() == m_ahead) {
        return;
    }
    if (m_ahead) {
        m_contents->remove(std::exchange(m_ahead, nullptr));
    }
    if (!media) {
        return;
    }
    PlaybackSettings settings;
    settings.scaling = next->scaling;
    settings.audio = next->audio;
    settings.playLength = next->duration;
    settings.startTime = next->inPoint;
    settings.endTime = next->outPoint;
    // No step yet: nothing plays under this key, so the view waits unbound.
    auto* frame = new FrameContent(CueFrame{next->id, media->item, media->layers, 0, settings}, false,
        m_services->clock().now(), SharedVideoKey{m_outputID, QStringLiteral("ahead")}, nullptr);
    m_ahead = StageContent::ahead(frame, nullptr);
    m_contents->append(m_ahead);
}

// Keeps at most one upcoming image retained. If image A was next and a video follows instead, the
// URL becomes empty and A is released with nothing retained in its place.
void OutputStage::preload()
{
    const std::optional<PlayableMedium> upcoming = m_engine.upcoming(m_outputID);
    const QUrl next = upcoming && upcoming->medium.kind == Medium::Kind::image ? upcoming->url : QUrl();
    // Also keeps an unchanged image from being released and requested again on every apply.
    if (next == m_upcoming) {
        return;
    }
    ImageCache& images = m_services->images();
    if (!m_upcoming.isEmpty()) {
        images.release(m_upcoming);
    }
    m_upcoming = next;
    if (!m_upcoming.isEmpty()) {
        images.retain(m_upcoming);
        images.request(m_upcoming);
    }
}

QColor OutputStage::surfaceDark() const
{
    return Theme::surfaceDark();
}

QColor OutputStage::textOnDark() const
{
    return Theme::textOnDark();
}

QColor OutputStage::outputColor(int index) const
{
    return Theme::outputColor(index);
}

// For the right half of the surface (0.5, 0, 0.5, 1) in a view of 800 by 600, the surface is 1600
// by 600 and starts at x = -800.
QRectF OutputStage::surfaceFrame(const QRectF& region, double width, double height) const
{
    const Rect unit{region.x(), region.y(), region.width(), region.height()};
    if (unit == OutputSegment::fullRegion) {
        return QRectF(0, 0, width, height);
    }
    // A temporary segment, made only to use the model's own calculation.
    OutputSegment segment{m_outputID, QString(), unit, {}, std::nullopt};
    const Rect frame = segment.surfaceFrame(Size{width, height});
    return QRectF(frame.x, frame.y, frame.width, frame.height);
}

} // namespace vorlane

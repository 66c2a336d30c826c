#include "Features/Output/OutputStage.h"

#include "Features/Output/OutputPresentation.h"
#include "Features/Output/StageContent.h"
#include "Model/OutputSurface.h"
#include "Playback/CueEngine.h"
#include "Rendering/FrameContent.h"
#include "Rendering/ImageCache.h"
#include "Rendering/RenderServices.h"
#include "UI/Theme.h"

#include <cmath>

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
    apply();
}

OutputStage::~OutputStage()
{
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

void OutputStage::apply()
{
    m_applyNextTurn.done();
    const OutputState state = m_engine.state(m_outputID);
    show(state);
    if (state.isBlack != m_isBlack) {
        m_isBlack = state.isBlack;
        Q_EMIT isBlackChanged();
    }
    preload();
}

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
    FrameContent* frameContent = nullptr;
    StageContent::Kind kind = StageContent::Kind::Idle;
    if (const CueFrame* frame = state.content.frame()) {
        kind = StageContent::Kind::Cue;
        // The video playback service plays a video and reports its end.
        frameContent = new FrameContent(*frame, state.isPaused, m_services->clock().now(),
            SharedVideoKey{m_outputID, id}, nullptr);
    } else if (std::holds_alternative<OutputContent::Blank>(state.content.value)) {
        kind = StageContent::Kind::Blank;
    }
    auto* content = new StageContent(kind, id, frameContent, fade, nullptr);
    std::vector<StageContent*> leaving;
    for (StageContent* item : m_contents->items()) {
        leaving.push_back(item);
    }
    m_contents->append(content);
    for (StageContent* item : leaving) {
        if (fade <= 0) {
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
        m_removals[item] = m_scheduler.schedule(fade, [self, item] {
            if (self) {
                self->m_removals.erase(item);
                self->m_contents->remove(item);
            }
        });
    }
}

void OutputStage::preload()
{
    const std::optional<PlayableMedium> upcoming = m_engine.upcoming(m_outputID);
    const QUrl next = upcoming && upcoming->medium.kind == Medium::Kind::image ? upcoming->url : QUrl();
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

QRectF OutputStage::surfaceFrame(const QRectF& region, double width, double height) const
{
    const Rect unit{region.x(), region.y(), region.width(), region.height()};
    if (unit == OutputSegment::fullRegion) {
        return QRectF(0, 0, width, height);
    }
    OutputSegment segment{m_outputID, QString(), unit, {}, std::nullopt};
    const Rect frame = segment.surfaceFrame(Size{width, height});
    return QRectF(frame.x, frame.y, frame.width, frame.height);
}

} // namespace vorlane

/*
 * Holds the state of one picture and tells bound views which parts of it changed. Both update()
 * and takeStart() replace the stored frame, while syncLayers() matches the layer models to its
 * layers by id. The animation and fade values are computed from that frame on each read, so a
 * signal is all a view needs to fetch them again.
 */
#include "Rendering/FrameContent.h"

#include "Foundation/Uuid.h"
#include "Rendering/LayerModel.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

FrameContent::FrameContent(CueFrame frame, bool isPaused, Instant startedAt, SharedVideoKey key, QObject* parent)
    : QObject(parent), m_frame(std::move(frame)), m_isPaused(isPaused), m_startedAt(startedAt), m_key(std::move(key))
{
    syncLayers();
}

void FrameContent::update(const CueFrame& frame, bool isPaused)
{
    const bool layersDiffer = frame.layers != m_frame.layers;
    const bool otherDiffers = frame.playback != m_frame.playback || isPaused != m_isPaused;
    // The fade values derive from m_frame, so the old ones are read before it is replaced.
    const double opacity = levelOpacity();
    const double seconds = levelFadeSeconds();
    m_frame = frame;
    m_isPaused = isPaused;
    if (layersDiffer) {
        syncLayers();
    }
    if (otherDiffers) {
        Q_EMIT changed();
    }
    if (levelFadeSeconds() != seconds) {
        Q_EMIT levelFadeSecondsChanged();
    }
    if (levelOpacity() != opacity) {
        Q_EMIT levelOpacityChanged();
    }
}

// The start is stored before update(), so whoever reads animationStart on a signal from there
// already gets the new moment.
void FrameContent::takeStart(const CueFrame& frame, bool isPaused, Instant startedAt, SharedVideoKey key)
{
    m_startedAt = startedAt;
    update(frame, isPaused);
    // The layers' animations count from the new start.
    Q_EMIT layersChanged();
    if (key != m_key) {
        m_key = std::move(key);
        Q_EMIT keyChanged();
    }
}

// Models are reused by id and put in the new frame's order: going from layers A, B to B, C keeps
// B's model, makes one for C and drops A's.
void FrameContent::syncLayers()
{
    std::vector<LayerModel*> models;
    for (size_t i = 0; i < m_frame.layers.size(); ++i) {
        const RenderLayer& layer = m_frame.layers[i];
        const auto found = std::find_if(m_layers.begin(), m_layers.end(), [&](LayerModel* model) {
            return model && model->layer().id == layer.id();
        });
        if (found != m_layers.end()) {
            (*found)->setRenderLayer(layer);
            models.push_back(*found);
            *found = nullptr;
        } else {
            models.push_back(new LayerModel(layer, this));
        }
    }
    for (LayerModel* gone : m_layers) {
        if (gone) {
            // Views may hold the model until layersChanged below gives them the new list, so it is
            // not deleted at once.
            gone->deleteLater();
        }
    }
    m_layers = std::move(models);
    // The animation times may change with any layer.
    Q_EMIT layersChanged();
}

FrameContent::MediumKind FrameContent::mediumKind() const
{
    switch (m_frame.item.medium.kind) {
    case Medium::Kind::image:
        return MediumKind::Image;
    case Medium::Kind::video:
        return MediumKind::Video;
    case Medium::Kind::audio:
        return MediumKind::Audio;
    case Medium::Kind::web:
        return MediumKind::Web;
    }
    return MediumKind::Audio;
}

QList<QObject*> FrameContent::layers() const
{
    return QList<QObject*>(m_layers.begin(), m_layers.end());
}

double FrameContent::animationStart() const
{
    const bool moves = std::any_of(m_frame.layers.begin(), m_frame.layers.end(), [](const RenderLayer& layer) {
        return !layer.layer->animation.isStatic();
    });
    return moves ? m_startedAt : none;
}

double FrameContent::settleTime() const
{
    std::vector<LayerAnimation> animations;
    animations.reserve(m_frame.layers.size());
    for (const RenderLayer& layer : m_frame.layers) {
        animations.push_back(layer.layer->animation);
    }
    const std::optional<double> settle = LayerAnimation::settlesAfter(animations);
    return settle ? *settle : none;
}

double FrameContent::levelOpacity() const
{
    const auto& fade = m_frame.playback.levelFade;
    const double opacity = fade && fade->opacity ? *fade->opacity : 1.0;
    // An opacity of 1.5 becomes 1, and a missing, NaN or infinite one counts as fully opaque.
    return std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
}

double FrameContent::levelFadeSeconds() const
{
    const auto& fade = m_frame.playback.levelFade;
    const double seconds = fade ? fade->duration : 0.0;
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
}

QString FrameContent::outputIDText() const
{
    return uuidText(m_key.outputID);
}

} // namespace vorlane

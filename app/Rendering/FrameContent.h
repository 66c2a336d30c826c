#pragma once

#include "Foundation/Clock.h"
#include "Model/OutputState.h"
#include "Rendering/SharedVideoKey.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QtQmlIntegration>

#include <functional>
#include <limits>

namespace vorlane {
class LayerModel;

// One cue's picture on an output as the frame view draws it: the medium, its
// scaling and pause, the overlay layers, the level fade and the moment the
// picture came up. A live update of the same start (new layers, a fade control
// cue) changes it in place, so nothing on screen is made anew.
//
// Main thread only.
class FrameContent final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An output view makes its frames.")
    Q_PROPERTY(MediumKind mediumKind READ mediumKind CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(bool fills READ fills NOTIFY changed)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY changed)
    Q_PROPERTY(QList<QObject*> layers READ layers NOTIFY layersChanged)
    Q_PROPERTY(double animationStart READ animationStart NOTIFY layersChanged)
    Q_PROPERTY(double settleTime READ settleTime NOTIFY layersChanged)
    // The fade's duration is told before its opacity, so that an animation of
    // the opacity change runs over the new duration.
    Q_PROPERTY(double levelOpacity READ levelOpacity NOTIFY levelOpacityChanged)
    Q_PROPERTY(double levelFadeSeconds READ levelFadeSeconds NOTIFY levelFadeSecondsChanged)
    Q_PROPERTY(QString outputID READ outputIDText CONSTANT)
    Q_PROPERTY(QString contentID READ contentID NOTIFY keyChanged)
public:
    enum class MediumKind { Image, Video, Audio, Web };
    Q_ENUM(MediumKind)

    static constexpr double none = std::numeric_limits<double>::quiet_NaN();

    FrameContent(CueFrame frame, bool isPaused, Instant startedAt, SharedVideoKey key, QObject* parent);

    const CueFrame& frame() const { return m_frame; }
    const SharedVideoKey& key() const { return m_key; }
    // A new version of the same start: layers, level and pause are taken over.
    void update(const CueFrame& frame, bool isPaused);
    // A picture made ahead for a cue becomes the picture of its start: the
    // views built for it stay and only bind to what the start shows.
    void takeStart(const CueFrame& frame, bool isPaused, Instant startedAt, SharedVideoKey key);

    MediumKind mediumKind() const;
    QUrl url() const { return m_frame.item.url; }
    bool fills() const { return m_frame.playback.scaling == ContentScaling::fill; }
    bool isPaused() const { return m_isPaused; }
    QList<QObject*> layers() const;
    // The moment the animations start from, when any layer moves; NaN otherwise.
    double animationStart() const;
    // Seconds after the start when every animation rests; NaN while one repeats.
    double settleTime() const;
    double levelOpacity() const;
    double levelFadeSeconds() const;
    QString outputIDText() const;
    const QString& contentID() const { return m_key.contentID; }
    Instant startedAt() const { return m_startedAt; }

Q_SIGNALS:
    void changed();
    void layersChanged();
    void levelFadeSecondsChanged();
    void levelOpacityChanged();
    void keyChanged();

private:
    void syncLayers();

    CueFrame m_frame;
    bool m_isPaused;
    Instant m_startedAt;
    SharedVideoKey m_key;
    std::vector<LayerModel*> m_layers;
};

} // namespace vorlane

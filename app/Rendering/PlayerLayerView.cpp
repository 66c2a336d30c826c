/*
 * Connects a video sink to one of two sources: one shared through VideoPlayback under an output
 * and content id, or one the view owns and plays from its address. A usable key wins over the
 * address. Changes to services, ids or address go through bind(), which keeps a source that still
 * fits or else calls unbind() and picks anew; mute and pause reach an owned source through
 * driveOwn().
 */
#include "Rendering/PlayerLayerView.h"

#include "Foundation/Uuid.h"
#include "Playback/VideoPlayback.h"
#include "Rendering/RenderServices.h"
#include "Rendering/VideoSource.h"

namespace vorlane {

PlayerLayerView::PlayerLayerView(QObject* parent) : QObject(parent) {}

PlayerLayerView::~PlayerLayerView()
{
    unbind();
}

void PlayerLayerView::setServices(RenderServices* services)
{
    if (services != m_services) {
        // Unbinding comes first because a shared key must be released to the services it was
        // acquired from.
        unbind();
        m_services = services;
        Q_EMIT servicesChanged();
        bind();
    }
}

void PlayerLayerView::setVideoSink(QVideoSink* sink)
{
    if (sink == m_sink) {
        return;
    }
    if (m_source && m_sink) {
        m_source->detach(m_sink);
    }
    m_sink = sink;
    if (m_source && m_sink) {
        m_source->attach(m_sink);
    }
    Q_EMIT videoSinkChanged();
}

void PlayerLayerView::setUrl(const QUrl& url)
{
    if (url != m_url) {
        m_url = url;
        Q_EMIT urlChanged();
        bind();
    }
}

void PlayerLayerView::setOutputID(const QString& id)
{
    if (id != m_outputID) {
        m_outputID = id;
        Q_EMIT keyChanged();
        bind();
    }
}

void PlayerLayerView::setContentID(const QString& id)
{
    if (id != m_contentID) {
        m_contentID = id;
        Q_EMIT keyChanged();
        bind();
    }
}

void PlayerLayerView::setMuted(bool isMuted)
{
    if (isMuted != m_isMuted) {
        m_isMuted = isMuted;
        Q_EMIT isMutedChanged();
        driveOwn();
    }
}

void PlayerLayerView::setPaused(bool isPaused)
{
    if (isPaused != m_isPaused) {
        m_isPaused = isPaused;
        Q_EMIT isPausedChanged();
        driveOwn();
    }
}

std::optional<SharedVideoKey> PlayerLayerView::wantedKey() const
{
    const std::optional<QUuid> output = parseUuid(m_outputID);
    if (!output || m_contentID.isEmpty()) {
        return std::nullopt;
    }
    return SharedVideoKey{*output, m_contentID};
}

void PlayerLayerView::componentComplete()
{
    // Until this is set bind() returns at once, so properties assigned one by one during creation
    // do not each pick a source.
    m_isComplete = true;
    bind();
}

void PlayerLayerView::bind()
{
    if (!m_isComplete) {
        return;
    }
    const std::optional<SharedVideoKey> key = wantedKey();
    // A shared source stays while its key is unchanged. An owned one stays while there is still no
    // key, and driveOwn() then hands it the current address.
    if (m_source && key == m_key && (key || m_own)) {
        driveOwn();
        return;
    }
    unbind();
    if (key) {
        VideoPlayback* videos = m_services ? m_services->videos() : nullptr;
        if (!videos) {
            return; // nothing plays it: the picture stays black
        }
        m_source = videos->acquire(*key);
        if (!m_source) {
            // The engine may come to show it a moment later.
            m_retry = connect(videos, &VideoPlayback::sourcesChanged, this, [this] {
                if (!m_source) {
                    bind();
                }
            });
            return;
        }
        // The key is stored only after acquire() gave a source, so unbind() releases just what was
        // acquired.
        m_key = key;
    } else if (!m_url.isEmpty()) {
        m_own = std::make_unique<VideoSource>();
        m_source = m_own.get();
    } else {
        return;
    }
    if (m_sink) {
        m_source->attach(m_sink);
    }
    driveOwn();
    Q_EMIT sourceChanged();
}

// Does nothing for a shared source. A change of mute or pause also calls play() again with the
// same address.
void PlayerLayerView::driveOwn()
{
    if (!m_own || !m_isComplete) {
        return;
    }
    m_own->setMuted(m_isMuted);
    m_own->setPaused(m_isPaused);
    m_own->play(m_url, nullptr);
}

void PlayerLayerView::unbind()
{
    // This precedes the early return because a view waiting for a shared source has none yet; it
    // also keeps repeated bind() calls from piling up connections.
    disconnect(m_retry);
    if (!m_source) {
        return;
    }
    if (m_sink) {
        m_source->detach(m_sink);
        // The last picture of the source does not stay behind.
        m_sink->setVideoFrame(QVideoFrame());
    }
    if (m_key) {
        if (VideoPlayback* videos = m_services ? m_services->videos() : nullptr) {
            videos->release(*m_key);
        }
    }
    // For an owned source m_source points into m_own, so it is used for detaching above and
    // cleared right after the reset.
    m_own.reset();
    m_source = nullptr;
    m_key.reset();
    Q_EMIT sourceChanged();
}

} // namespace vorlane

#pragma once

#include "Rendering/SharedVideoKey.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QPointer>
#include <QUrl>
#include <QVideoSink>
#include <QtQmlIntegration>

#include <memory>
#include <optional>

namespace vorlane {
class RenderServices;
class VideoSource;

// Connects a video output's sink to the source it shows. With a key (an
// output's shown content) it attaches to the source the video playback
// service plays for that key, and holds it while it exists; the service, not
// the view, starts, pauses, levels and ends it. Without a key (a canvas) it
// owns a source of its own that loops the file, muted and paused as told.
//
// Main thread only.
class PlayerLayerView : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(vorlane::RenderServices* services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString outputID READ outputID WRITE setOutputID NOTIFY keyChanged)
    Q_PROPERTY(QString contentID READ contentID WRITE setContentID NOTIFY keyChanged)
    Q_PROPERTY(bool isMuted READ isMuted WRITE setMuted NOTIFY isMutedChanged)
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY isPausedChanged)
    Q_PROPERTY(bool hasSource READ hasSource NOTIFY sourceChanged)
public:
    explicit PlayerLayerView(QObject* parent = nullptr);
    ~PlayerLayerView() override;

    RenderServices* services() const { return m_services; }
    void setServices(RenderServices* services);
    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);
    const QUrl& url() const { return m_url; }
    void setUrl(const QUrl& url);
    const QString& outputID() const { return m_outputID; }
    void setOutputID(const QString& id);
    const QString& contentID() const { return m_contentID; }
    void setContentID(const QString& id);
    bool isMuted() const { return m_isMuted; }
    void setMuted(bool isMuted);
    bool isPaused() const { return m_isPaused; }
    void setPaused(bool isPaused);

    // Binds once all properties of a QML declaration are set, not one by one.
    void classBegin() override { m_isComplete = false; }
    void componentComplete() override;

    bool hasSource() const { return m_source != nullptr; }
    VideoSource* source() const { return m_source; }
    // The key it is bound under; none for a source of its own.
    const std::optional<SharedVideoKey>& sharedKey() const { return m_key; }

Q_SIGNALS:
    void servicesChanged();
    void videoSinkChanged();
    void urlChanged();
    void keyChanged();
    void isMutedChanged();
    void isPausedChanged();
    void sourceChanged();

private:
    std::optional<SharedVideoKey> wantedKey() const;
    void bind();
    void unbind();
    void driveOwn();

    QPointer<RenderServices> m_services;
    QPointer<QVideoSink> m_sink;
    QUrl m_url;
    QString m_outputID;
    QString m_contentID;
    bool m_isMuted = false;
    bool m_isPaused = false;
    VideoSource* m_source = nullptr;
    std::optional<SharedVideoKey> m_key;
    std::unique_ptr<VideoSource> m_own;
    QMetaObject::Connection m_retry;
    bool m_isComplete = true;
};

} // namespace vorlane

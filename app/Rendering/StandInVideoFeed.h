#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVideoSink>
#include <QtQmlIntegration>

namespace vorlane {

// Feeds a video sink with generated frames of one colour, so that the road of
// a decoded video picture through an output window (cut-out, corner pin, mask)
// can be shown before real video playback exists.
//
// Main thread only.
class StandInVideoFeed : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit StandInVideoFeed(QObject* parent = nullptr);

    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);
    const QColor& color() const { return m_color; }
    void setColor(const QColor& color);

Q_SIGNALS:
    void videoSinkChanged();
    void colorChanged();

private:
    void feed();

    QPointer<QVideoSink> m_sink;
    QColor m_color = QColor(0, 160, 80);
};

} // namespace vorlane

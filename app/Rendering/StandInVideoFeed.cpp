/*
 * Paints a small frame in one colour and pushes it to the sink whenever the sink or the colour
 * changes. There is no timer: a change sends one frame, and a colour set before a sink exists is
 * kept until one arrives.
 */
#include "Rendering/StandInVideoFeed.h"

#include <QVideoFrame>
#include <QVideoFrameFormat>

namespace vorlane {

StandInVideoFeed::StandInVideoFeed(QObject* parent) : QObject(parent) {}

void StandInVideoFeed::setVideoSink(QVideoSink* sink)
{
    if (sink != m_sink) {
        m_sink = sink;
        Q_EMIT videoSinkChanged();
        feed();
    }
}

void StandInVideoFeed::setColor(const QColor& color)
{
    if (color != m_color) {
        m_color = color;
        Q_EMIT colorChanged();
        feed();
    }
}

void StandInVideoFeed::feed()
{
    if (!m_sink) {
        return;
    }
    QVideoFrame frame(QVideoFrameFormat(QSize(160, 90), QVideoFrameFormat::Format_RGBA8888));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return;
    }
    const QRgb pixel = m_color.rgba();
    for (int y = 0; y < frame.height(); ++y) {
        // Rows may be padded, so each starts at a multiple of the stride, not of four times the
        // width.
        uchar* line = frame.bits(0) + y * frame.bytesPerLine(0);
        for (int x = 0; x < frame.width(); ++x) {
            line[4 * x] = uchar(qRed(pixel));
            line[4 * x + 1] = uchar(qGreen(pixel));
            line[4 * x + 2] = uchar(qBlue(pixel));
            line[4 * x + 3] = uchar(qAlpha(pixel));
        }
    }
    frame.unmap();
    m_sink->setVideoFrame(frame);
}

} // namespace vorlane

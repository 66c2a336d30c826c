#include "app/Playback/GeneratedMedia.h"

#include "Playback/GStreamerSetup.h"

#include <QFile>
#include <QImage>

#include <gst/gst.h>

#include <cmath>

namespace vorlane::test {

namespace {

bool run(const QString& description)
{
    if (!ensureGStreamer()) {
        return false;
    }
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        g_error_free(error);
        if (pipeline) {
            gst_object_unref(pipeline);
        }
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool isDone = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return isDone;
}

QString quoted(const QString& path)
{
    return u'"' + path + u'"';
}

// 10 ms buffers of a mono 48 kHz sine.
QString sine(double seconds, double amplitude)
{
    return QStringLiteral("audiotestsrc wave=sine freq=440 volume=%1 samplesperbuffer=480 num-buffers=%2 "
                          "! audio/x-raw,rate=48000,channels=1 ! audioconvert")
        .arg(amplitude)
        .arg(std::lround(seconds * 100));
}

} // namespace

bool makeSineWav(const QString& path, double seconds, double amplitude)
{
    return run(sine(seconds, amplitude) + QStringLiteral(" ! audio/x-raw,format=S16LE ! wavenc ! filesink location=")
        + quoted(path));
}

bool makeSineMp3(const QString& path, double seconds, double amplitude)
{
    return run(sine(seconds, amplitude) + QStringLiteral(" ! lamemp3enc ! filesink location=") + quoted(path));
}

bool makeVideo(const QString& path, double seconds, bool withSound, double amplitude)
{
    QString description = QStringLiteral("webmmux name=mux ! filesink location=%1 "
                                         "videotestsrc num-buffers=%2 ! video/x-raw,width=160,height=120,framerate=25/1 "
                                         "! vp8enc deadline=1 ! queue ! mux.")
                              .arg(quoted(path))
                              .arg(std::lround(seconds * 25));
    if (withSound) {
        description += u' ' + sine(seconds, amplitude) + QStringLiteral(" ! vorbisenc ! queue ! mux.");
    }
    return run(description);
}

bool makePicture(const QString& path)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(path);
}

} // namespace vorlane::test

#pragma once

// Media files made by the thumbnail tests and benchmarks: stills drawn with
// QImage, videos encoded by GStreamer from frames of one grey per second, so
// that a frame tells the second it comes from, and a short sound file.

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTimer>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>

namespace vorlane::test {

// Grey steps of four levels tell 60 seconds apart well beyond the error of a
// JPEG at medium quality.
constexpr int greyStep = 4;

inline int greyOfSecond(int second)
{
    return (second * greyStep) % 256;
}

// The second a frame of a grey video comes from, read from the mean of its
// centre.
inline int secondOfFrame(const QImage& frame)
{
    const QImage small = frame.convertToFormat(QImage::Format_RGB32);
    long long sum = 0;
    int count = 0;
    const int x0 = small.width() / 4;
    const int y0 = small.height() / 4;
    for (int y = y0; y < small.height() - y0; ++y) {
        for (int x = x0; x < small.width() - x0; ++x) {
            sum += qGray(small.pixel(x, y));
            ++count;
        }
    }
    const double grey = count > 0 ? static_cast<double>(sum) / count : 0.0;
    return static_cast<int>(std::lround(grey / greyStep));
}

// Handles events of the GUI thread until `isDone` holds: results of the
// workers arrive as queued calls, which wake the wait. False after `timeoutMs`.
inline bool waitForEvents(const std::function<bool()>& isDone, int timeoutMs = 30000)
{
    bool hasTimedOut = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&hasTimedOut] { hasTimedOut = true; });
    guard.start(timeoutMs);
    QEventLoop loop;
    while (!isDone() && !hasTimedOut) {
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    return isDone();
}

inline void initGStreamerForTests()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

// Runs a pipeline with an appsrc named "src" that takes GRAY8 frames of
// `width` × `height` at `fps`, pushing `seconds` of them, each second in its
// own grey. False when the pipeline cannot be made or fails.
inline bool encodeGreyVideo(const QString& description, int seconds, int fps, int width, int height)
{
    initGStreamerForTests();
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (pipeline == nullptr || error != nullptr) {
        if (error != nullptr) {
            g_error_free(error);
        }
        if (pipeline != nullptr) {
            gst_object_unref(pipeline);
        }
        return false;
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "GRAY8", "width", G_TYPE_INT, width,
        "height", G_TYPE_INT, height, "framerate", GST_TYPE_FRACTION, fps, 1, "pixel-aspect-ratio",
        GST_TYPE_FRACTION, 1, 1, nullptr);
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "block", TRUE, "max-bytes",
        static_cast<guint64>(width) * height * 8, nullptr);
    gst_caps_unref(caps);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const gsize frameBytes = static_cast<gsize>(width) * height; // GRAY8 rows of a multiple of 4
    const int frames = seconds * fps;
    for (int i = 0; i < frames; ++i) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, frameBytes, nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        std::memset(map.data, greyOfSecond(i / fps), frameBytes);
        gst_buffer_unmap(buffer, &map);
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(i, GST_SECOND, fps);
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, fps);
        if (gst_app_src_push_buffer(GST_APP_SRC(source), buffer) != GST_FLOW_OK) {
            break;
        }
    }
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 120 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool isDone = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message != nullptr) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(source);
    gst_object_unref(pipeline);
    return isDone;
}

// MJPEG in AVI: every frame is a key frame.
inline bool writeGreyMjpegVideo(const QString& path, int seconds, int fps = 5, int width = 160, int height = 96)
{
    const QString description
        = QStringLiteral("appsrc name=src ! videoconvert ! jpegenc quality=85 ! avimux ! filesink location=\"%1\"")
              .arg(path);
    return encodeGreyVideo(description, seconds, fps, width, height);
}

// MPEG-4 in AVI with a key frame every `keyInterval` frames: seeks must
// either find a near key frame or decode from an earlier one.
inline bool writeGreyMpeg4Video(
    const QString& path, int seconds, int fps, int width, int height, int keyInterval)
{
    const QString description = QStringLiteral("appsrc name=src ! videoconvert ! video/x-raw,format=I420 ! "
                                               "avenc_mpeg4 gop-size=%2 pass=quant quantizer=2 ! avimux ! "
                                               "filesink location=\"%1\"")
                                    .arg(path)
                                    .arg(keyInterval);
    return encodeGreyVideo(description, seconds, fps, width, height);
}

// Runs a pipeline that ends by itself; false when it fails.
inline bool runToEnd(const QString& description)
{
    initGStreamerForTests();
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (pipeline == nullptr || error != nullptr) {
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, 30 * GST_SECOND, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool isDone = message != nullptr && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message != nullptr) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return isDone;
}

// A short WAV file of a tone.
inline bool writeSound(const QString& path)
{
    return runToEnd(
        QStringLiteral("audiotestsrc num-buffers=10 ! audioconvert ! wavenc ! filesink location=\"%1\"").arg(path));
}

// Two seconds of the colour bars in MJPEG, a video that is easy to see.
inline bool writeColourBarsVideo(const QString& path)
{
    return runToEnd(QStringLiteral("videotestsrc num-buffers=50 ! video/x-raw,width=640,height=360,framerate=25/1 ! "
                                   "videoconvert ! jpegenc ! avimux ! filesink location=\"%1\"")
                        .arg(path));
}

// A still of one colour with a white square in its top-left quarter, so that
// its orientation shows.
inline bool writeStill(const QString& path, QSize size, const QColor& color, const char* format = "JPG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    for (int y = 0; y < size.height() / 4; ++y) {
        for (int x = 0; x < size.width() / 4; ++x) {
            image.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    return image.save(path, format, 90);
}

inline bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace vorlane::test

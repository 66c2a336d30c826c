/*
 * Writes small sound, video and picture files for tests. Apart from the still picture, which Qt
 * draws, the files come from a textual GStreamer pipeline that is parsed, set playing and waited
 * for until the end of the stream has reached its file sink. Pipelines fed by test sources stop by
 * themselves after a fixed number of buffers, while those with coded pictures push their own
 * frames through appsrc and must end the stream before they wait. The waiting step takes over the
 * pipeline and frees it, whatever the outcome. The calling thread is blocked meanwhile, up to a
 * time limit.
 */
#include "app/Playback/GeneratedMedia.h"

#include "Playback/GStreamerSetup.h"

#include <QFile>
#include <QImage>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace vorlane::test {

namespace {

// The pipeline of a description; null when GStreamer is missing or the
// description does not parse.
GstElement* parsed(const QString& description)
{
    if (!ensureGStreamer()) {
        return nullptr;
    }
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    // The parser can hand back a partly built pipeline along with an error, so both are released
    // here. An error counts as failure even when a pipeline exists.
    if (error) {
        g_error_free(error);
        if (pipeline) {
            gst_object_unref(pipeline);
        }
        return nullptr;
    }
    return pipeline;
}

// Waits until a playing pipeline that writes a file has written all of it,
// then frees the pipeline; false when it failed or took longer than `seconds`.
bool finishWriting(GstElement* pipeline, int seconds)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    // Blocks on the bus, without an event loop. The pipeline posts end of stream only once its
    // sinks have received it, so the muxer has written its closing data by then. When the time
    // limit passes, the message is null, which counts as failure just as an error does.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GstClockTime(seconds) * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool isDone = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message) {
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // Elements must be back in the NULL state before their last reference goes. This happens after
    // errors and timeouts too, so a caller must not touch the pipeline after this function.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return isDone;
}

// Only for descriptions that end on their own, as a source with num-buffers does. An endless
// source would use up the whole 120 seconds and give false.
bool run(const QString& description)
{
    GstElement* pipeline = parsed(description);
    if (!pipeline) {
        return false;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    return finishWriting(pipeline, 120);
}

// Without the quotes, a space in the path would end the property value in the pipeline syntax.
QString quoted(const QString& path)
{
    return u'"' + path + u'"';
}

// 10 ms buffers of a mono 48 kHz sine.
QString sine(double seconds, double amplitude)
{
    // At 48000 samples per second, 480 samples last 10 ms, so 2.0 seconds become 200 buffers and
    // 1.234 seconds round to 123, or 1.23 seconds. The closing audioconvert lets whatever the
    // caller appends choose its own sample format.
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
    // The muxer is named and comes first, so that branches written after it can link to it with
    // "mux.". At 25 pictures per second, 2.0 seconds become 50 buffers.
    QString description = QStringLiteral("webmmux name=mux ! filesink location=%1 "
                                         "videotestsrc num-buffers=%2 ! video/x-raw,width=160,height=120,framerate=25/1 "
                                         "! vp8enc deadline=1 ! queue ! mux.")
                              .arg(quoted(path))
                              .arg(std::lround(seconds * 25));
    // A second branch into the same muxer. The queue at the end of each branch gives it a thread
    // of its own, so that the muxer can wait for one stream without stopping the other.
    if (withSound) {
        description += u' ' + sine(seconds, amplitude) + QStringLiteral(" ! vorbisenc ! queue ! mux.");
    }
    return run(description);
}

bool makeBarcodeVideo(const QString& path, int frames, int framesPerSecond, int width, int height, bool withSound,
    double amplitude)
{
    QString description = QStringLiteral("matroskamux name=mux ! filesink location=%1 "
                                         "appsrc name=frames format=time "
                                         "caps=video/x-raw,format=BGRx,width=%2,height=%3,framerate=%4/1 "
                                         "! videoconvert ! jpegenc quality=80 ! queue ! mux.")
                              .arg(quoted(path))
                              .arg(width)
                              .arg(height)
                              .arg(framesPerSecond);
    if (withSound) {
        // Sound as long as the pictures, in 10 ms buffers: 50 frames at 25 per second give 200
        // buffers. The integer division rounds down, so 10 frames at 30 per second give 33
        // buffers, 330 ms for about 333 ms of pictures.
        description += QStringLiteral(" audiotestsrc wave=sine freq=440 volume=%1 samplesperbuffer=480 num-buffers=%2 "
                                      "! audio/x-raw,format=S16LE,rate=48000,channels=1 ! queue ! mux.")
                           .arg(amplitude)
                           .arg(qint64(frames) * 100 / framesPerSecond);
    }
    GstElement* pipeline = parsed(description);
    if (!pipeline) {
        return false;
    }
    // The lookup returns a reference of its own, which is released below once the stream has been
    // ended.
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "frames");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const qsizetype stride = qsizetype(width) * 4;
    for (int frame = 0; frame < frames; ++frame) {
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(stride * height), nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        for (int x = 0; x < width; ++x) {
            // Splits the width into 16 bars, the leftmost for bit 15. At width 160 a bar is 10
            // pixels wide, and frame 5 (binary 101) lights bars 13 and 15. Numbers from 65536 on
            // repeat, as only 16 bits are shown.
            const int bar = x * 16 / width;
            const bool isSet = (frame >> (15 - bar)) & 1;
            // Below the bars a grey that steps with the frame, to see motion.
            const uchar grey = uchar(40 + (frame * 7) % 160);
            for (int y = 0; y < height; ++y) {
                uchar* pixel = map.data + y * stride + x * 4;
                const bool isBar = y < height / 2;
                // The bytes of BGRx are blue, green, red and a filler, so a set bar is pure green
                // and an unset one black.
                pixel[0] = isBar ? 0 : grey;
                pixel[1] = isBar ? (isSet ? 255 : 0) : grey;
                pixel[2] = isBar ? 0 : grey;
                pixel[3] = 255;
            }
        }
        gst_buffer_unmap(buffer, &map);
        // Scaled from the frame number instead of adding up durations, so rounding does not
        // accumulate: at 30 per second, frame 3 starts at exactly 100000000 ns, while three
        // durations of 33333333 ns fall one short.
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(frame, GST_SECOND, framesPerSecond);
        GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(1, GST_SECOND, framesPerSecond);
        // The push takes over the buffer, so it is not released here, even on failure.
        if (gst_app_src_push_buffer(GST_APP_SRC(source), buffer) != GST_FLOW_OK) {
            break;
        }
    }
    // Without this the muxer would wait for more frames and the file would never be completed.
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    gst_object_unref(source);
    return finishWriting(pipeline, 120);
}

bool makeScreenVideo(const QString& path, int frames, int width, int height, int lane, int grey)
{
    // From 16 pixels of width on, each bar has at least one column. A height below 4 would make
    // the band height zero, and the row choice below divides by it.
    if (width < 16 || height < 4 || lane < 0 || lane > 1) {
        return false;
    }
    // With block=true and room for three raw pictures, a push waits while the encoder is behind,
    // so long videos do not pile up in memory.
    const QString description = QStringLiteral("matroskamux name=mux ! filesink location=%1 "
                                                "appsrc name=frames format=time block=true max-bytes=%2 "
                                                "caps=video/x-raw,format=BGRx,width=%3,height=%4,framerate=%5/1 "
                                                "! videoconvert ! jpegenc quality=85 ! queue ! mux.video_0 "
                                                "appsrc name=sound format=time "
                                                "caps=audio/x-raw,format=S16LE,layout=interleaved,rate=%6,channels=1 "
                                                "! queue ! mux.audio_0")
                                    .arg(quoted(path))
                                    .arg(qint64(width) * height * 4 * 3)
                                    .arg(width)
                                    .arg(height)
                                    .arg(screenSound::framesPerSecond)
                                    .arg(screenSound::rate);
    GstElement* pipeline = parsed(description);
    if (!pipeline) {
        return false;
    }
    GstElement* pictures = gst_bin_get_by_name(GST_BIN(pipeline), "frames");
    GstElement* sound = gst_bin_get_by_name(GST_BIN(pipeline), "sound");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);

    const qsizetype stride = qsizetype(width) * 4;
    const auto greyByte = uchar(std::clamp(grey, 0, 255));
    QByteArray blackRow(stride, '\0');
    QByteArray greyRow(stride, char(greyByte));
    for (qsizetype x = 0; x < width; ++x) {
        greyRow[x * 4 + 3] = char(255);
    }
    const int bandHeight = height / 4;
    // Exactly 40000000 ns at 25 pictures per second, so multiplying it by the frame number loses
    // nothing.
    const GstClockTime frameTime = gst_util_uint64_scale(1, GST_SECOND, screenSound::framesPerSecond);
    bool isFlowing = true;
    for (int frame = 0; frame < frames && isFlowing; ++frame) {
        QByteArray barRow(stride, '\0');
        for (int x = 0; x < width; ++x) {
            const int bar = x * 16 / width;
            const bool isSet = (frame >> (15 - bar)) & 1;
            // Red is full in all bars and green carries the bit, which gives yellow for 1 and red
            // for 0.
            barRow[qsizetype(x) * 4 + 1] = char(isSet ? 255 : 0); // green
            barRow[qsizetype(x) * 4 + 2] = char(255); // red
            barRow[qsizetype(x) * 4 + 3] = char(255);
        }
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, gsize(stride * height), nullptr);
        GstMapInfo map;
        gst_buffer_map(buffer, &map, GST_MAP_WRITE);
        for (int y = 0; y < height; ++y) {
            // The lower half is tested first, so only upper rows are compared with the lane. With
            // height 90 a band has 22 rows: rows 0 to 21 are lane 0, 22 to 43 lane 1, and row 44
            // belongs to neither and stays black.
            const QByteArray& row = y >= height / 2 ? greyRow : (y / bandHeight == lane ? barRow : blackRow);
            std::memcpy(map.data + y * stride, row.constData(), size_t(stride));
        }
        gst_buffer_unmap(buffer, &map);
        GST_BUFFER_PTS(buffer) = frame * frameTime;
        GST_BUFFER_DURATION(buffer) = frameTime;
        isFlowing = gst_app_src_push_buffer(GST_APP_SRC(pictures), buffer) == GST_FLOW_OK;

        GstBuffer* samples = gst_buffer_new_allocate(nullptr, gsize(screenSound::samplesPerFrame) * 2, nullptr);
        gst_buffer_map(samples, &map, GST_MAP_WRITE);
        auto* pcm = reinterpret_cast<qint16*>(map.data);
        std::fill(pcm, pcm + screenSound::samplesPerFrame, qint16(0));
        // Twelve bits give 4096 codes, so the sound repeats after 163.84 seconds, although the
        // bars go on counting.
        const int code = frame % (1 << screenSound::bits);
        for (int bit = 0; bit < screenSound::bits; ++bit) {
            const bool isSet = (code >> (screenSound::bits - 1 - bit)) & 1;
            const double hz = isSet ? screenSound::oneHz : screenSound::zeroHz;
            // The 240 silent samples and 12 tones of 140 fill the 1920 samples of a picture
            // exactly. A tone holds 14 periods at 4800 Hz or 7 at 2400 Hz, so starting each at
            // phase zero leaves no jump.
            qint16* tone = pcm + screenSound::gapSamples + bit * screenSound::bitSamples;
            for (int k = 0; k < screenSound::bitSamples; ++k) {
                tone[k] = qint16(std::lround(
                    32767.0 * screenSound::amplitude * std::sin(2.0 * std::numbers::pi * hz * k / screenSound::rate)));
            }
        }
        gst_buffer_unmap(samples, &map);
        GST_BUFFER_PTS(samples) = frame * frameTime;
        GST_BUFFER_DURATION(samples) = frameTime;
        isFlowing = isFlowing && gst_app_src_push_buffer(GST_APP_SRC(sound), samples) == GST_FLOW_OK;
    }
    // Both inputs have to end, as the muxer finishes only when all its streams have.
    gst_app_src_end_of_stream(GST_APP_SRC(pictures));
    gst_app_src_end_of_stream(GST_APP_SRC(sound));
    gst_object_unref(pictures);
    gst_object_unref(sound);
    // The wait stands first so that the pipeline is freed even when a push was refused.
    return finishWriting(pipeline, 300) && isFlowing;
}

bool makeSoundOnlyMp4(const QString& path, double seconds)
{
    return run(sine(seconds, 0.5) + QStringLiteral(" ! avenc_aac ! mp4mux ! filesink location=") + quoted(path));
}

bool makeUndecodablePictureVideo(const QString& path, double seconds)
{
    const int frames = int(std::lround(seconds * 25));
    if (!makeBarcodeVideo(path, frames, 25, 160, 90, true)) {
        return false;
    }
    // The AVI header names the picture codec twice (stream header and format);
    // a code no one registered leaves the picture without a decoder.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray head = file.read(8192);
    const qsizetype named = head.count("MJPG");
    head.replace("MJPG", "QZXW");
    file.seek(0);
    return named > 0 && file.write(head) == head.size();
}

bool makePicture(const QString& path)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image.save(path);
}

} // namespace vorlane::test

#include "Playback/AudioDecoder.h"

#include "Playback/GStreamerSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>
#include <QThreadPool>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace vorlane {

Q_LOGGING_CATEGORY(audioLog, "de.ostravelk.vorlane.Audio")

bool VoiceFeed::isPrimed() const
{
    const State now = state.load(std::memory_order_acquire);
    return now == State::finished || now == State::failed || ring.space() == 0;
}

void VoiceFeed::cancel()
{
    m_isCancelled.store(true, std::memory_order_release);
    m_wake.notify_all();
}

namespace {

// How long opening a file may take before it counts as unreadable.
constexpr qint64 openTimeoutMs = 10'000;
// How often a decoder that opens a file looks at a cancel.
constexpr unsigned long pollMs = 4;
// The longest a decoder sleeps on a full ring, and how long it may hold its
// streaming thread after a cancel whose wake-up it missed.
constexpr qint64 refillMs = 500;
// Likewise for the thread that waits for the end of a decode: it has nothing
// else to look at, and each look wakes it.
constexpr std::chrono::seconds endLookInterval{1};

void report(const QString& path, const char* reason)
{
    qCWarning(audioLog).noquote() << QStringLiteral("Ton „%1“ kann nicht abgespielt werden: %2")
                                         .arg(QFileInfo(path).fileName(), QString::fromUtf8(reason));
}

// What the streaming thread that delivers the sound shares with the thread
// that runs the decode.
struct Delivery {
    VoiceFeed& feed;
    const double inPoint;
    const int rate;
    std::atomic<qint64> delivered{0}; // frames put into the ring
    bool isOver = false; // under the feed's sleep lock: the end or an error was posted
    bool hasFailed = false; // likewise: it was an error
};

struct Pipeline {
    GstElement* pipeline = nullptr;
    GstElement* entry = nullptr; // where the sound stream is linked
    GstElement* sink = nullptr;
    std::atomic<bool> hasSound{false};
    std::atomic<bool> hasAllPads{false};

    ~Pipeline()
    {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
    }
};

// The answers of decodebin's "autoplug-select" (its enumeration is not in an
// installed header).
enum AutoplugSelect : gint { autoplugTry = 0, autoplugExpose = 1 };

// Video and picture streams are handed out undecoded and left unlinked.
gint skipPictures(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer)
{
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    const bool isPicture = klass && (std::strstr(klass, "Video") || std::strstr(klass, "Image"));
    return isPicture && !std::strstr(klass, "Demux") ? autoplugExpose : autoplugTry;
}

void linkSound(GstElement*, GstPad* pad, gpointer data)
{
    auto* pipeline = static_cast<Pipeline*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) {
        caps = gst_pad_query_caps(pad, nullptr);
    }
    const bool isSound = caps && gst_caps_get_size(caps) > 0
        && g_str_has_prefix(gst_structure_get_name(gst_caps_get_structure(caps, 0)), "audio/x-raw");
    if (caps) {
        gst_caps_unref(caps);
    }
    if (!isSound) {
        return;
    }
    GstPad* target = gst_element_get_static_pad(pipeline->entry, "sink");
    // Only the first sound stream plays; a second one finds the pad taken.
    if (!gst_pad_is_linked(target) && gst_pad_link(pad, target) == GST_PAD_LINK_OK) {
        pipeline->hasSound = true;
    }
    gst_object_unref(target);
}

void allPads(GstElement*, gpointer data)
{
    static_cast<Pipeline*>(data)->hasAllPads = true;
}

bool build(Pipeline& p, const QString& path, int rate)
{
    p.pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    p.entry = gst_element_factory_make("audioresample", nullptr);
    p.sink = gst_element_factory_make("appsink", nullptr);
    if (!p.pipeline || !source || !decode || !convert || !p.entry || !p.sink) {
        for (GstElement* element : {source, decode, convert, p.entry, p.sink}) {
            if (element) {
                gst_object_unref(element);
            }
        }
        p.entry = p.sink = nullptr;
        return false;
    }
    g_object_set(source, "location", QFile::encodeName(path).constData(), nullptr);
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "layout", G_TYPE_STRING,
        "interleaved", "channels", G_TYPE_INT, AudioRing::channels, "rate", G_TYPE_INT, rate, nullptr);
    g_object_set(p.sink, "caps", caps, "sync", FALSE, "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    // Resampled before it is converted: in the decoder's own format, which for
    // most files is 16-bit integers, the resampler does a third less work than
    // on floats, and no less exactly than the file's own precision.
    gst_bin_add_many(GST_BIN(p.pipeline), source, decode, p.entry, convert, p.sink, nullptr);
    if (!gst_element_link(source, decode) || !gst_element_link_many(p.entry, convert, p.sink, nullptr)) {
        return false;
    }
    g_signal_connect(decode, "autoplug-select", G_CALLBACK(skipPictures), nullptr);
    g_signal_connect(decode, "pad-added", G_CALLBACK(linkSound), &p);
    g_signal_connect(decode, "no-more-pads", G_CALLBACK(allPads), &p);
    return true;
}

enum class Wait { done, failed, soundless, cancelled };

// Waits until the pipeline has settled after a state change or a seek.
Wait settle(Pipeline& p, const VoiceFeed& feed)
{
    GstBus* bus = gst_element_get_bus(p.pipeline);
    Wait result = Wait::failed;
    for (qint64 waited = 0; waited < openTimeoutMs; waited += qint64(pollMs) * 5) {
        if (feed.isCancelled()) {
            result = Wait::cancelled;
            break;
        }
        if (p.hasAllPads && !p.hasSound) {
            result = Wait::soundless;
            break;
        }
        GstMessage* message = gst_bus_timed_pop_filtered(bus, pollMs * 5 * GST_MSECOND,
            GstMessageType(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR | GST_MESSAGE_EOS));
        if (!message) {
            continue;
        }
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        gst_message_unref(message);
        result = type == GST_MESSAGE_ERROR ? Wait::failed : Wait::done;
        if (type == GST_MESSAGE_ERROR && p.hasAllPads && !p.hasSound) {
            result = Wait::soundless;
        }
        break;
    }
    gst_object_unref(bus);
    return result;
}

// Puts frames into the ring, waiting while it is full; false when cancelled.
// A full ring empties at the mixer's rate, so the decoder sleeps until half
// of it is free instead of looking every few milliseconds: with dozens of
// voices, those wake-ups cost more than decoding, and half a ring still
// covers any hold-up of a decoder.
bool deliver(VoiceFeed& feed, const float* samples, qint64 frames, int rate)
{
    while (frames > 0) {
        const qint64 taken = feed.ring.write(samples, frames);
        samples += taken * AudioRing::channels;
        frames -= taken;
        if (frames > 0) {
            const qint64 wanted = std::min(std::max(frames, feed.ring.capacity() / 2), feed.ring.capacity());
            const qint64 ms = std::clamp<qint64>((wanted - feed.ring.space()) * 1000 / std::max(rate, 1), 1, refillMs);
            feed.sleepUntil([] { return false; }, std::chrono::milliseconds(ms));
            if (feed.isCancelled()) {
                return false;
            }
        }
    }
    return true;
}

// Runs on the streaming thread, once for each decoded buffer: the sound goes
// straight into the ring, without a second thread to hand it over to.
GstFlowReturn takeSample(GstAppSink* sink, gpointer data)
{
    auto& delivery = *static_cast<Delivery*>(data);
    GstSample* sample = gst_app_sink_try_pull_sample(sink, 0);
    if (!sample) {
        return delivery.feed.isCancelled() ? GST_FLOW_FLUSHING : GST_FLOW_OK;
    }
    bool isKept = true;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const auto* samples = reinterpret_cast<const float*>(map.data);
        qint64 frames = qint64(map.size / (sizeof(float) * AudioRing::channels));
        // The decoder may begin a little before the in point; those frames go.
        const qint64 delivered = delivery.delivered.load(std::memory_order_relaxed);
        if (delivered == 0 && delivery.inPoint > 0.0 && GST_BUFFER_PTS_IS_VALID(buffer)) {
            const qint64 firstFrame = std::llround(delivery.inPoint * delivery.rate);
            const qint64 at = std::llround(double(GST_BUFFER_PTS(buffer)) * delivery.rate / double(GST_SECOND));
            const qint64 skip = std::clamp<qint64>(firstFrame - at, 0, frames);
            samples += skip * AudioRing::channels;
            frames -= skip;
        }
        isKept = deliver(delivery.feed, samples, frames, delivery.rate);
        delivery.delivered.store(delivered + frames, std::memory_order_relaxed);
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    // Flushing stops the stream quietly, where an error would be reported.
    return isKept ? GST_FLOW_OK : GST_FLOW_FLUSHING;
}

// Runs on whichever thread posts: the end of the stream and errors wake the
// decode's thread, which sleeps until then.
GstBusSyncReply noteEnd(GstBus*, GstMessage* message, gpointer data)
{
    auto& delivery = *static_cast<Delivery*>(data);
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
        delivery.feed.wake([&delivery, type] {
            delivery.isOver = true;
            delivery.hasFailed = delivery.hasFailed || type == GST_MESSAGE_ERROR;
        });
    }
    return GST_BUS_PASS;
}

void decode(VoiceFeed& feed, const QString& path, double inPoint, int rate)
{
    const auto fail = [&feed, &path](const char* reason) {
        report(path, reason);
        feed.state.store(VoiceFeed::State::failed, std::memory_order_release);
    };
    const QFileInfo file(path);
    if (!file.exists()) {
        fail("Die Datei fehlt.");
        return;
    }
    if (!file.isFile() || !file.isReadable()) {
        fail("Die Datei ist nicht lesbar.");
        return;
    }
    // Declared first, so that it outlives the pipeline's threads.
    Delivery delivery{feed, inPoint, rate};
    Pipeline p;
    if (!ensureGStreamer() || !build(p, path, rate)) {
        fail("Die Wiedergabe ließ sich nicht einrichten.");
        return;
    }
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = takeSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(p.sink), &callbacks, &delivery, nullptr);
    GstBus* bus = gst_element_get_bus(p.pipeline);
    gst_bus_set_sync_handler(bus, noteEnd, &delivery, nullptr);
    gst_object_unref(bus);

    gst_element_set_state(p.pipeline, GST_STATE_PAUSED);
    Wait opened = settle(p, feed);
    if (opened == Wait::done && inPoint > 0.0) {
        gst_element_seek_simple(p.pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
            gint64(std::llround(inPoint * double(GST_SECOND))));
        opened = settle(p, feed);
    }
    switch (opened) {
    case Wait::cancelled:
        return;
    case Wait::soundless:
        fail("Die Datei enthält keinen Ton.");
        return;
    case Wait::failed:
        fail("Die Datei ist nicht lesbar.");
        return;
    case Wait::done:
        break;
    }
    gst_element_set_state(p.pipeline, GST_STATE_PLAYING);
    feed.state.store(VoiceFeed::State::decoding, std::memory_order_release);

    // The streaming thread does the work; this one only waits for its end.
    bool hasFailed = false;
    const auto isOver = [&delivery, &hasFailed] {
        hasFailed = delivery.hasFailed;
        return delivery.isOver;
    };
    while (!feed.sleepUntil(isOver, endLookInterval)) {
    }
    if (feed.isCancelled()) {
        return;
    }
    if (hasFailed && delivery.delivered.load(std::memory_order_relaxed) == 0) {
        fail("Die Datei ist nicht lesbar.");
        return;
    }
    // After an error, what came plays; the broken rest counts as the end.
    feed.state.store(VoiceFeed::State::finished, std::memory_order_release);
}

} // namespace

void AudioDecoder::prepare(QThreadPool& pool, int rate)
{
    pool.start([rate] {
        // One real decode of a tiny silent file: the first pipeline of a
        // process takes several times as long as later ones.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/vorlane-XXXXXX.wav"));
        if (!file.open()) {
            return;
        }
        constexpr quint32 frames = 256;
        QByteArray wav;
        const auto put = [&wav](quint32 value, int bytes) {
            for (int n = 0; n < bytes; ++n) {
                wav.append(char((value >> (8 * n)) & 0xff));
            }
        };
        wav.append("RIFF");
        put(36 + frames * 4, 4);
        wav.append("WAVEfmt ");
        put(16, 4);
        put(1, 2); // integer samples
        put(2, 2);
        put(48000, 4);
        put(48000 * 4, 4);
        put(4, 2);
        put(16, 2);
        wav.append("data");
        put(frames * 4, 4);
        wav.append(QByteArray(frames * 4, '\0'));
        file.write(wav);
        file.close();
        VoiceFeed feed(frames * 2);
        decode(feed, file.fileName(), 0.0, rate);
    });
}

void AudioDecoder::start(QThreadPool& pool, std::shared_ptr<VoiceFeed> feed, const QString& path, double inPoint, int rate)
{
    pool.start([feed = std::move(feed), path, inPoint, rate] { decode(*feed, path, inPoint, rate); });
}

} // namespace vorlane

#include "Playback/WaveformExtractor.h"

#include "Playback/GStreamerSetup.h"
#include "Playback/PeakSlicer.h"

#include <QFile>

#include <gst/app/gstappsink.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

namespace vorlane::WaveformExtractor {

namespace {

constexpr int sampleRate = 8000;
constexpr GstClockTime pollInterval = 50 * GST_MSECOND;
// A file that has not started to play after this long is given up.
constexpr GstClockTime prerollLimit = 15 * GST_SECOND;

// Set by decodebin's streaming threads, read by the worker.
struct Wiring {
    GstElement* convert = nullptr; // the head of the sound branch
    std::atomic<bool> isLinked = false;
    std::atomic<bool> hasAllPads = false;
};

bool contains(const gchar* text, const char* word)
{
    return text && std::strstr(text, word);
}

// decodebin's answers to "autoplug-select" (its enumeration is not in the
// installed headers).
enum AutoplugAnswer : gint { tryFactory = 0, skipFactory = 2 };

// Decoders and parsers of pictures and subtitles are never plugged: the
// pictures of a video are demultiplexed and dropped, not decoded.
gint selectFactory(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer)
{
    const gchar* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    const bool isCodec = contains(klass, "Decoder") || contains(klass, "Parser");
    const bool isPicture = contains(klass, "Video") || contains(klass, "Image") || contains(klass, "Subtitle");
    if (isCodec && isPicture && !contains(klass, "Audio") && !contains(klass, "Demux")) {
        return skipFactory;
    }
    // libav's integer MP3 decoder wins the tie on rank by its name but takes
    // twice as long as mpg123 or libav's float decoder, which come next.
    if (qstrcmp(GST_OBJECT_NAME(factory), "avdec_mp3") == 0) {
        return skipFactory;
    }
    return tryFactory;
}

// Mono as the mean of all channels, so that a sound recorded alike on both
// sides keeps its level (GStreamer's own down-mix lowers stereo by 3 dB).
void mixToMean(GstElement* convert, int channels)
{
    GValue row = G_VALUE_INIT;
    gst_value_array_init(&row, guint(channels));
    for (int i = 0; i < channels; ++i) {
        GValue weight = G_VALUE_INIT;
        g_value_init(&weight, G_TYPE_FLOAT);
        g_value_set_float(&weight, 1.0f / float(channels));
        gst_value_array_append_and_take_value(&row, &weight);
    }
    GValue matrix = G_VALUE_INIT;
    gst_value_array_init(&matrix, 1);
    gst_value_array_append_and_take_value(&matrix, &row);
    g_object_set_property(G_OBJECT(convert), "mix-matrix", &matrix);
    g_value_unset(&matrix);
}

void padAdded(GstElement*, GstPad* pad, gpointer data)
{
    auto* wiring = static_cast<Wiring*>(data);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps) {
        caps = gst_pad_query_caps(pad, nullptr);
    }
    const GstStructure* format = caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    const bool isSound = format && g_str_has_prefix(gst_structure_get_name(format), "audio/x-raw");
    int channels = 0;
    if (isSound && !gst_structure_get_int(format, "channels", &channels)) {
        channels = 0;
    }
    if (caps) {
        gst_caps_unref(caps);
    }
    // Only the first sound stream is used; further ones stay unlinked.
    if (!isSound || wiring->isLinked.load()) {
        return;
    }
    if (channels > 1 && channels <= 64) {
        mixToMean(wiring->convert, channels);
    }
    GstPad* sink = gst_element_get_static_pad(wiring->convert, "sink");
    if (gst_pad_link(pad, sink) == GST_PAD_LINK_OK) {
        wiring->isLinked.store(true);
    }
    gst_object_unref(sink);
}

void noMorePads(GstElement*, gpointer data)
{
    static_cast<Wiring*>(data)->hasAllPads.store(true);
}

GstElement* make(GstElement* pipeline, const char* factory)
{
    GstElement* element = gst_element_factory_make(factory, nullptr);
    if (element) {
        gst_bin_add(GST_BIN(pipeline), element);
    }
    return element;
}

enum class Preroll { ready, noSound, failed };

Preroll waitForPreroll(GstElement* pipeline, const Wiring& wiring, const CancelToken& token)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    Preroll result = Preroll::failed;
    for (GstClockTime waited = 0; waited < prerollLimit && !token.isCancelled(); waited += pollInterval) {
        GstMessage* message
            = gst_bus_timed_pop_filtered(bus, pollInterval, GstMessageType(GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE));
        if (message) {
            const bool isError = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
            const bool isPipeline = GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline);
            gst_message_unref(message);
            if (isError) {
                result = wiring.isLinked.load() ? Preroll::failed : Preroll::noSound;
                break;
            }
            if (isPipeline) {
                result = wiring.isLinked.load() ? Preroll::ready : Preroll::noSound;
                break;
            }
        }
        if (wiring.hasAllPads.load() && !wiring.isLinked.load()) {
            result = Preroll::noSound;
            break;
        }
    }
    gst_object_unref(bus);
    return result;
}

// The samples the header promises at 8000 per second; 0 when it promises
// nothing, which the slicer's merging copes with.
qint64 expectedSamples(GstElement* pipeline)
{
    gint64 duration = 0;
    if (!gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) || duration <= 0) {
        return 0;
    }
    return qint64(std::floor(double(duration) / double(GST_SECOND) * sampleRate));
}

// The slicing runs on the streaming thread as each buffer comes out of the
// resampler: a hand-over to the worker for every buffer would cost more than
// the decoding of a compressed sound.
struct Reading {
    std::unique_ptr<PeakSlicer> slicer;
    const CancelToken* token = nullptr;
    bool hasSamples = false;
};

GstFlowReturn newSample(GstAppSink* sink, gpointer data)
{
    auto* reading = static_cast<Reading*>(data);
    GstSample* sample = gst_app_sink_pull_sample(sink);
    if (!sample) {
        return GST_FLOW_ERROR;
    }
    if (reading->token->isCancelled()) {
        gst_sample_unref(sample);
        return GST_FLOW_EOS;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (reading->slicer && buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        const std::size_t count = map.size / sizeof(float);
        // Buffers of raw audio are aligned for their sample format.
        reading->slicer->add(reinterpret_cast<const float*>(map.data), count);
        reading->hasSamples = reading->hasSamples || count > 0;
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

enum class Ending { complete, broken, cancelled };

Ending waitForEnd(GstElement* pipeline, const CancelToken& token)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    Ending ending = Ending::cancelled;
    while (!token.isCancelled()) {
        GstMessage* message
            = gst_bus_timed_pop_filtered(bus, pollInterval, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        if (message) {
            ending = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS ? Ending::complete : Ending::broken;
            gst_message_unref(message);
            break;
        }
    }
    gst_object_unref(bus);
    return ending;
}

} // namespace

std::optional<Waveform> extract(const QUrl& file, const CancelToken& token)
{
    if (!file.isLocalFile() || token.isCancelled() || !ensureGStreamer()) {
        return std::nullopt;
    }
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = make(pipeline, "filesrc");
    GstElement* decode = make(pipeline, "decodebin");
    Wiring wiring;
    wiring.convert = make(pipeline, "audioconvert");
    GstElement* resample = make(pipeline, "audioresample");
    GstElement* sink = make(pipeline, "appsink");
    Reading reading;
    reading.token = &token;
    Ending ending = Ending::cancelled;
    if (source && decode && wiring.convert && resample && sink && gst_element_link(source, decode)
        && gst_element_link_many(wiring.convert, resample, sink, nullptr)) {
        g_object_set(source, "location", QFile::encodeName(file.toLocalFile()).constData(), nullptr);
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, GST_AUDIO_NE(F32), "layout",
            G_TYPE_STRING, "interleaved", "channels", G_TYPE_INT, 1, "rate", G_TYPE_INT, sampleRate, nullptr);
        // No clock: as fast as it decodes. Every buffer is sliced as it comes,
        // so memory stays flat.
        g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = newSample;
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, &reading, nullptr);
        g_signal_connect(decode, "autoplug-select", G_CALLBACK(selectFactory), nullptr);
        g_signal_connect(decode, "pad-added", G_CALLBACK(padAdded), &wiring);
        g_signal_connect(decode, "no-more-pads", G_CALLBACK(noMorePads), &wiring);
        if (gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE
            && waitForPreroll(pipeline, wiring, token) == Preroll::ready) {
            reading.slicer = std::make_unique<PeakSlicer>(expectedSamples(pipeline));
            if (gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE) {
                ending = waitForEnd(pipeline, token);
            }
        }
    }
    // Stops the streaming threads before what they write goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (!reading.slicer || token.isCancelled() || ending == Ending::cancelled
        || (ending == Ending::broken && !reading.hasSamples)) {
        return std::nullopt;
    }
    return Waveform{reading.slicer->finish()};
}

} // namespace vorlane::WaveformExtractor

#include "Rendering/VideoSource.h"

#include "Foundation/Tr.h"
#include "Playback/AudioDecoder.h"
#include "Playback/AudioMixer.h"
#include "Playback/GStreamerSetup.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>
#include <QVideoFrameFormat>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

namespace vorlane {

namespace {

Q_LOGGING_CATEGORY(videoSourceLog, "de.ostravelk.vorlane.Video")

GstClockTime videoSourceNanos(double seconds)
{
    return std::isfinite(seconds) && seconds > 0 ? GstClockTime(std::llround(seconds * 1e9)) : GstClockTime(0);
}

// How far ahead of its moment the sound is handed to the mixer: enough for
// the device's buffer and a late turn of the mixer, well inside its ring.
constexpr GstClockTime soundLead = 250 * GST_MSECOND;
// A picture reaches the screen at the first swap after its time: on average
// about a refresh interval later (measured on the screen at 60 Hz). Its sound
// waits as long, so that both are seen and heard together.
constexpr GstClockTime pictureDelay = 20 * GST_MSECOND;
// A file that shows no picture this long after it was opened fails, so that
// a show does not stand on it.
constexpr int firstPictureMs = 2000;

// One copy of the decoded planes, no colour conversion: the video output's
// shader turns NV12 or I420 into RGB.
QVideoFrame videoSourceFrame(GstSample* sample)
{
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) {
        return {};
    }
    QVideoFrameFormat::PixelFormat pixelFormat = QVideoFrameFormat::Format_Invalid;
    switch (GST_VIDEO_INFO_FORMAT(&info)) {
    case GST_VIDEO_FORMAT_NV12:
        pixelFormat = QVideoFrameFormat::Format_NV12;
        break;
    case GST_VIDEO_FORMAT_I420:
        pixelFormat = QVideoFrameFormat::Format_YUV420P;
        break;
    default:
        return {};
    }
    QVideoFrameFormat format(QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info)), pixelFormat);
    format.setColorRange(GST_VIDEO_INFO_COLORIMETRY(&info).range == GST_VIDEO_COLOR_RANGE_0_255
            ? QVideoFrameFormat::ColorRange_Full
            : QVideoFrameFormat::ColorRange_Video);
    switch (GST_VIDEO_INFO_COLORIMETRY(&info).matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT709:
        format.setColorSpace(QVideoFrameFormat::ColorSpace_BT709);
        break;
    case GST_VIDEO_COLOR_MATRIX_BT2020:
        format.setColorSpace(QVideoFrameFormat::ColorSpace_BT2020);
        break;
    default:
        format.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
        break;
    }
    GstVideoFrame source;
    if (!gst_video_frame_map(&source, &info, buffer, GST_MAP_READ)) {
        return {};
    }
    QVideoFrame frame(format);
    if (frame.map(QVideoFrame::WriteOnly)) {
        const int planes = std::min<int>(frame.planeCount(), GST_VIDEO_FRAME_N_PLANES(&source));
        for (int plane = 0; plane < planes; ++plane) {
            const auto* from = static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&source, plane));
            const int fromStride = GST_VIDEO_FRAME_PLANE_STRIDE(&source, plane);
            uchar* to = frame.bits(plane);
            const int toStride = frame.bytesPerLine(plane);
            const int rows = GST_VIDEO_FRAME_COMP_HEIGHT(&source, plane == 0 ? 0 : plane);
            const int bytes = std::min(fromStride, toStride);
            if (fromStride == toStride) {
                std::memcpy(to, from, size_t(fromStride) * size_t(rows));
            } else {
                for (int row = 0; row < rows; ++row) {
                    std::memcpy(to + size_t(row) * toStride, from + size_t(row) * fromStride, size_t(bytes));
                }
            }
        }
        frame.unmap();
    } else {
        frame = {};
    }
    if (frame.isValid() && GST_BUFFER_PTS_IS_VALID(buffer)) {
        frame.setStartTime(qint64(GST_BUFFER_PTS(buffer) / 1000));
    }
    gst_video_frame_unmap(&source);
    return frame;
}

// Demuxers place the pass after a segment seek at the running time of the
// last picture's start, not its end, so the last picture of a loop pass would
// be shown for no time at all (and the sound overlap by one buffer). A probe
// on each sink's pad moves every pass that follows a finished one to the end
// of that one; a flush starts afresh.
struct VideoSourceLoopTimes {
    GstSegment last;
    bool hasLast = false;

    static GstPadProbeReturn probe(GstPad*, GstPadProbeInfo* info, gpointer data)
    {
        auto* self = static_cast<VideoSourceLoopTimes*>(data);
        GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
        if (GST_EVENT_TYPE(event) == GST_EVENT_FLUSH_STOP) {
            self->hasLast = false;
        } else if (GST_EVENT_TYPE(event) == GST_EVENT_SEGMENT) {
            const GstSegment* incoming = nullptr;
            gst_event_parse_segment(event, &incoming);
            if (incoming->format == GST_FORMAT_TIME && self->hasLast && GST_CLOCK_TIME_IS_VALID(self->last.stop)
                && self->last.rate > 0 && incoming->rate > 0) {
                const guint64 end = self->last.base + guint64((self->last.stop - self->last.start) / self->last.rate);
                if (incoming->base < end) {
                    GstSegment moved;
                    gst_segment_copy_into(incoming, &moved);
                    moved.base = end;
                    GstEvent* replacement = gst_event_new_segment(&moved);
                    gst_event_set_seqnum(replacement, gst_event_get_seqnum(event));
                    gst_event_unref(event);
                    GST_PAD_PROBE_INFO_DATA(info) = replacement;
                    event = replacement;
                    gst_event_parse_segment(event, &incoming);
                }
            }
            gst_segment_copy_into(incoming, &self->last);
            self->hasLast = incoming->format == GST_FORMAT_TIME;
        }
        return GST_PAD_PROBE_OK;
    }

    static void watch(GstElement* sink)
    {
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(pad, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
            &VideoSourceLoopTimes::probe,
            new VideoSourceLoopTimes, [](gpointer data) { delete static_cast<VideoSourceLoopTimes*>(data); });
        gst_object_unref(pad);
    }
};

} // namespace

// What GStreamer's threads share with the main thread: the newest frame and
// whether a hand-over is already on its way.
struct VideoSource::Bridge {
    VideoSource* owner = nullptr;
    qint64 generation = 0;
    std::mutex mutex;
    QVideoFrame pending;
    double pendingTime = std::numeric_limits<double>::quiet_NaN(); // in the medium, seconds
    bool isPosted = false;
    // Pictures decoded in time but replaced before the main thread took them.
    qint64 dropped = 0;
    std::atomic<bool> acceptsPreroll{false};
    // A picture was decoded since the open, shown or not.
    std::atomic<bool> hasPicture{false};
    // The picture waiting before the start comes once more when playing begins.
    GstBuffer* lastBuffer = nullptr; // compared only, never dereferenced
    GstClockTime lastTime = GST_CLOCK_TIME_NONE;

    // Hands an action to the source on the main thread; nothing once the
    // source let go of the pipeline.
    void post(std::function<void(VideoSource*)> action)
    {
        std::lock_guard lock(mutex);
        if (owner) {
            QMetaObject::invokeMethod(owner, [owner = owner, action = std::move(action)] { action(owner); },
                Qt::QueuedConnection);
        }
    }

    // The source lets go: what the pipeline's threads still do reaches it no more.
    void detach()
    {
        std::lock_guard lock(mutex);
        owner = nullptr;
    }

    void deliver(GstSample* sample)
    {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (!buffer || (buffer == lastBuffer && GST_BUFFER_PTS(buffer) == lastTime)) {
            return;
        }
        lastBuffer = buffer;
        lastTime = GST_BUFFER_PTS(buffer);
        QVideoFrame frame = videoSourceFrame(sample);
        if (!frame.isValid()) {
            return;
        }
        const GstSegment* segment = gst_sample_get_segment(sample);
        const guint64 streamTime = segment && GST_BUFFER_PTS_IS_VALID(buffer)
            ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(buffer))
            : GST_CLOCK_TIME_NONE;
        std::lock_guard lock(mutex);
        if (!owner) {
            return;
        }
        if (pending.isValid()) {
            ++dropped;
        }
        pending = std::move(frame);
        pendingTime = GST_CLOCK_TIME_IS_VALID(streamTime) ? double(streamTime) / 1e9
                                                          : std::numeric_limits<double>::quiet_NaN();
        if (!isPosted) {
            isPosted = true;
            QMetaObject::invokeMethod(owner, [owner = owner, generation = generation] { owner->onFrame(generation); },
                Qt::QueuedConnection);
        }
    }
};

struct VideoSource::Pipeline {
    GstElement* pipeline = nullptr;
    GstElement* videoSink = nullptr;
    std::shared_ptr<Bridge> bridge;
    // The mixer's voice for the file's sound; none without a mixer.
    std::shared_ptr<VoiceFeed> feed;
    std::atomic<bool> hasSoundBranch{false};
    std::atomic<bool> hasPictureTrack{false};

    ~Pipeline()
    {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            GstBus* bus = gst_element_get_bus(pipeline);
            gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
            gst_object_unref(bus);
            gst_object_unref(pipeline);
        }
    }

    static void padAdded(GstElement*, GstPad* pad, gpointer data)
    {
        auto* self = static_cast<Pipeline*>(data);
        GstCaps* caps = gst_pad_get_current_caps(pad);
        if (!caps) {
            caps = gst_pad_query_caps(pad, nullptr);
        }
        const char* name = caps && gst_caps_get_size(caps) > 0 ? gst_structure_get_name(gst_caps_get_structure(caps, 0))
                                                               : "";
        const bool isVideo = g_str_has_prefix(name, "video/");
        const bool isSound = g_str_has_prefix(name, "audio/");
        if (caps) {
            gst_caps_unref(caps);
        }
        GstElement* target = nullptr;
        if (isVideo) {
            target = self->makeVideoBranch();
        } else if (isSound) {
            target = self->makeSoundBranch();
        }
        if (!target) {
            return;
        }
        GstPad* sinkPad = gst_element_get_static_pad(target, "sink");
        const bool isLinked = gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK;
        gst_object_unref(sinkPad);
        if (isVideo && isLinked) {
            self->hasPictureTrack = true;
        }
    }

    GstElement* makeVideoBranch()
    {
        GstPad* existing = gst_element_get_static_pad(videoSink, "sink");
        const bool isTaken = gst_pad_is_linked(existing);
        gst_object_unref(existing);
        if (isTaken) {
            return nullptr; // the first picture track plays
        }
        GstElement* queue = gst_element_factory_make("queue", nullptr);
        // Passes NV12 and I420 through untouched; converts only what decoders
        // rarely give.
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        gst_bin_add_many(GST_BIN(pipeline), queue, convert, nullptr);
        gst_element_link_many(queue, convert, videoSink, nullptr);
        gst_element_sync_state_with_parent(videoSink);
        gst_element_sync_state_with_parent(convert);
        gst_element_sync_state_with_parent(queue);
        return queue;
    }

    GstElement* makeSoundBranch()
    {
        if (hasSoundBranch.exchange(true)) {
            return nullptr; // the first sound track plays
        }
        GstElement* queue = gst_element_factory_make("queue", nullptr);
        GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
        GstElement* resample = gst_element_factory_make("audioresample", nullptr);
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        // The sound goes to the mixer, never to a device of its own: a slow or
        // stopped sound server cannot hold this pipeline. The sink hands each
        // stretch over a little ahead of its moment, paced by the pipeline's
        // clock, so the mixer has it before it is due and nothing piles up.
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "F32LE", "channels", G_TYPE_INT,
            AudioRing::channels, "rate", G_TYPE_INT, rate, "layout", G_TYPE_STRING, "interleaved", nullptr);
        g_object_set(sink, "caps", caps, "sync", TRUE, "ts-offset", -gint64(soundLead), "qos", FALSE, "max-buffers",
            guint(4), nullptr);
        gst_caps_unref(caps);
        GstAppSinkCallbacks callbacks{};
        callbacks.new_sample = [](GstAppSink* appSink, gpointer data) {
            if (GstSample* sample = gst_app_sink_pull_sample(appSink)) {
                writeSound(GST_ELEMENT(appSink), sample, static_cast<VoiceFeed*>(data));
                gst_sample_unref(sample);
            }
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, feed.get(), nullptr);
        GstPad* pad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_FLUSH,
            [](GstPad*, GstPadProbeInfo* info, gpointer data) {
                if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_FLUSH_STOP) {
                    if (auto* soundFeed = static_cast<VoiceFeed*>(data); soundFeed && soundFeed->timing) {
                        soundFeed->timing->flushedTo.store(
                            soundFeed->timing->written.load(std::memory_order_acquire), std::memory_order_release);
                    }
                }
                return GST_PAD_PROBE_OK;
            },
            feed.get(), nullptr);
        gst_object_unref(pad);
        gst_bin_add_many(GST_BIN(pipeline), queue, convert, resample, sink, nullptr);
        gst_element_link_many(queue, convert, resample, sink, nullptr);
        VideoSourceLoopTimes::watch(sink);
        for (GstElement* element : {sink, resample, convert, queue}) {
            gst_element_sync_state_with_parent(element);
        }
        return queue;
    }

    // On the sound sink's streaming thread; never waits: what the ring has no
    // room for (the mixer stands) is dropped, and the stamps tell the mixer
    // where the next stretch belongs.
    static void writeSound(GstElement* sink, GstSample* sample, VoiceFeed* soundFeed)
    {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        const GstSegment* segment = gst_sample_get_segment(sample);
        if (!soundFeed || !soundFeed->timing || !buffer || !segment || !GST_BUFFER_PTS_IS_VALID(buffer)) {
            return;
        }
        VoiceTiming& timing = *soundFeed->timing;
        const guint64 pts = GST_BUFFER_PTS(buffer);
        const guint64 running = gst_segment_to_running_time(segment, GST_FORMAT_TIME, pts);
        const guint64 stream = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts);
        if (!GST_CLOCK_TIME_IS_VALID(running)) {
            return;
        }
        GstMapInfo map;
        if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            return;
        }
        const qint64 frames = qint64(map.size / (sizeof(float) * AudioRing::channels));
        const qint64 written = timing.written.load(std::memory_order_relaxed);
        timing.stamps.push(VoiceTiming::Stamp{
            written, qint64(running), GST_CLOCK_TIME_IS_VALID(stream) ? qint64(stream) : qint64(running)});
        timing.baseNs.store(qint64(gst_element_get_base_time(sink) + pictureDelay), std::memory_order_release);
        const qint64 put = soundFeed->ring.write(reinterpret_cast<const float*>(map.data), frames);
        timing.written.store(written + put, std::memory_order_release);
        gst_buffer_unmap(buffer, &map);
    }

    int rate = 48000;
};

namespace {
QPointer<AudioMixer> videoSourceMixer;

// Ends closed pipelines on a thread of its own. Setting a pipeline to NULL
// joins its streaming threads, which on a busy machine took 200 ms and more:
// on the main thread that froze every picture at the seam where a loop pass
// ended. Pipelines still waiting when the process ends are ended then.
class VideoSourceReaper {
public:
    static VideoSourceReaper& instance()
    {
        static VideoSourceReaper reaper;
        return reaper;
    }

    void bury(std::function<void()> end)
    {
        {
            std::lock_guard lock(m_mutex);
            m_ends.push_back(std::move(end));
        }
        m_wake.notify_one();
    }

    ~VideoSourceReaper()
    {
        {
            std::lock_guard lock(m_mutex);
            m_isStopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    VideoSourceReaper(const VideoSourceReaper&) = delete;
    VideoSourceReaper& operator=(const VideoSourceReaper&) = delete;

private:
    VideoSourceReaper() : m_thread([this] { run(); }) {}

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_isStopping || !m_ends.empty(); });
            if (m_ends.empty()) {
                return;
            }
            std::function<void()> end = std::move(m_ends.front());
            m_ends.pop_front();
            lock.unlock();
            end();
            end = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_ends;
    bool m_isStopping = false;
    std::thread m_thread;
};
}

void VideoSource::setSoundMixer(AudioMixer* mixer)
{
    videoSourceMixer = mixer;
}

VideoSource::VideoSource(QObject* parent) : QObject(parent), m_mixer(videoSourceMixer) {}

VideoSource::~VideoSource()
{
    closePipeline();
}

void VideoSource::closePipeline()
{
    if (m_pipeline) {
        if (m_pipeline->bridge) {
            m_pipeline->bridge->detach();
        }
        VideoSourceReaper::instance().bury(
            [pipeline = std::shared_ptr<Pipeline>(std::move(m_pipeline))]() mutable { pipeline.reset(); });
    }
    if (m_voice && m_mixer) {
        m_mixer->mix().release(m_voice, 0.0);
    }
    m_voice = nullptr;
    m_isVoiceRunning = false;
}

PlaybackSettings VideoSource::voiceSettings() const
{
    // The picture ends the video; its sound only follows.
    PlaybackSettings settings = m_playback;
    settings.endTime.reset();
    settings.audio.isMuted = settings.audio.isMuted || m_isMuted;
    return settings;
}

void VideoSource::applyVoice()
{
    if (m_voice && m_mixer) {
        m_mixer->mix().apply(m_voice, voiceSettings());
    }
}

void VideoSource::apply(const PlaybackSettings& settings)
{
    if (settings == m_playback) {
        return;
    }
    const bool rebuildsLevel = settings.audio != m_playback.audio || settings.playLength != m_playback.playLength
        || settings.startTime != m_playback.startTime || settings.levelFade != m_playback.levelFade;
    const bool movesStop = settings.endTime != m_playback.endTime;
    const double now = position();
    const double t = std::isfinite(now) ? now : settings.startTime;
    m_adjustment = m_playback.adjustment(settings, t, m_adjustment);
    m_playback = settings;
    if (rebuildsLevel) {
        applyVoice();
    }
    if (movesStop) {
        moveStop();
    }
}

void VideoSource::preroll(const QUrl& url)
{
    if (url == m_url) {
        return;
    }
    stop();
    m_isLooping = false;
    open(url);
}

void VideoSource::play(const QUrl& url, FinishHandler onFinish)
{
    m_onFinish = std::move(onFinish);
    if (url == m_url && m_pipeline) {
        if (!m_isStarted) {
            m_isStarted = true;
            m_hasReported = false;
            m_isLooping = !m_onFinish;
            if (m_phase == Phase::ready
                && (m_seekStart != (m_isLooping ? 0.0 : m_playback.startTime)
                    || m_seekStop != (m_isLooping ? std::nullopt : m_playback.endTime))) {
                seekToStart();
            }
            updateState();
        }
        return;
    }
    if (url == m_url && m_hasFailed) {
        if (m_isStarted) {
            return; // reported already
        }
        // It failed while waiting: the start is reported as failed at once.
        m_isStarted = true;
        m_hasReported = false;
        m_isLooping = !m_onFinish;
        const qint64 generation = m_generation;
        QMetaObject::invokeMethod(
            this, [this, generation] { if (generation == m_generation) { report(Outcome::failed); } },
            Qt::QueuedConnection);
        return;
    }
    stop();
    m_isStarted = true;
    m_hasReported = false;
    m_isLooping = !m_onFinish;
    open(url);
}

void VideoSource::open(const QUrl& url)
{
    m_url = url;
    m_phase = Phase::opening;
    clearEnd();
    const qint64 generation = ++m_generation;
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    if (!ensureGStreamer() || path.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, generation] { onMessage(generation, GST_MESSAGE_ERROR, vtr("keine lokale Datei")); },
            Qt::QueuedConnection);
        return;
    }
    auto p = std::make_unique<Pipeline>();
    p->bridge = std::make_shared<Bridge>();
    p->bridge->owner = this;
    p->bridge->generation = generation;
    if (m_mixer) {
        p->rate = m_mixer->rate();
        p->feed = std::make_shared<VoiceFeed>(p->rate); // a second of sound ahead
        p->feed->timing = std::make_unique<VoiceTiming>();
        m_voice = m_mixer->addTimedVoice(p->feed, voiceSettings());
        m_isVoiceRunning = false;
    }
    p->pipeline = gst_pipeline_new(nullptr);
    // The pictures run on the host clock, the one the mixer times all sound
    // against, never on a sound device's.
    GstClock* clock = gst_system_clock_obtain();
    g_object_set(clock, "clock-type", GST_CLOCK_TYPE_MONOTONIC, nullptr);
    gst_pipeline_use_clock(GST_PIPELINE(p->pipeline), clock);
    gst_object_unref(clock);
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* decode = gst_element_factory_make("decodebin", nullptr);
    p->videoSink = gst_element_factory_make("appsink", nullptr);
    if (!source || !decode || !p->videoSink) {
        for (GstElement* element : {source, decode, p->videoSink}) {
            if (element) {
                gst_object_unref(element);
            }
        }
        p->videoSink = nullptr;
        m_pipeline = std::move(p);
        QMetaObject::invokeMethod(
            this, [this, generation] { onMessage(generation, GST_MESSAGE_ERROR, vtr("GStreamer fehlt")); },
            Qt::QueuedConnection);
        return;
    }
    g_object_set(source, "location", path.toUtf8().constData(), nullptr);
    GstCaps* caps = gst_caps_from_string("video/x-raw,format=(string){NV12,I420}");
    // No QoS: the decoders would measure lateness against pass times that the
    // loop probe has moved, and drop good pictures. A picture whose time is
    // over when it arrives is dropped here instead: late is never waited for.
    g_object_set(p->videoSink, "caps", caps, "sync", TRUE, "max-buffers", 2, "qos", FALSE, "max-lateness", gint64(0),
        nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* sink, gpointer data) {
        if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
            static_cast<Bridge*>(data)->hasPicture = true;
            static_cast<Bridge*>(data)->deliver(sample);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    };
    callbacks.new_preroll = [](GstAppSink* sink, gpointer data) {
        auto* bridge = static_cast<Bridge*>(data);
        if (GstSample* sample = gst_app_sink_pull_preroll(sink)) {
            bridge->hasPicture = true;
            // The picture before the seek to the in point is never shown.
            if (bridge->acceptsPreroll.load()) {
                bridge->deliver(sample);
            }
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(p->videoSink), &callbacks, p->bridge.get(), nullptr);
    VideoSourceLoopTimes::watch(p->videoSink);
    gst_bin_add_many(GST_BIN(p->pipeline), source, decode, p->videoSink, nullptr);
    gst_element_link(source, decode);
    g_signal_connect(decode, "pad-added", G_CALLBACK(&Pipeline::padAdded), p.get());
    // Every track is known: a file without a picture we can decode fails now.
    g_signal_connect(decode, "no-more-pads", G_CALLBACK(+[](GstElement*, gpointer data) {
        auto* self = static_cast<Pipeline*>(data);
        if (!self->hasPictureTrack.load()) {
            self->bridge->post([generation = self->bridge->generation](VideoSource* owner) {
                owner->onMessage(generation, GST_MESSAGE_ERROR, vtr("keine abspielbare Bildspur"));
            });
        }
    }), p.get());

    GstBus* bus = gst_element_get_bus(p->pipeline);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage* message, gpointer data) -> GstBusSyncReply {
            auto* bridge = static_cast<Bridge*>(data);
            const GstMessageType type = GST_MESSAGE_TYPE(message);
            QString text;
            if (type == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gst_message_parse_error(message, &error, nullptr);
                text = QString::fromUtf8(error ? error->message : "");
                if (error) {
                    g_error_free(error);
                }
            } else if (type == GST_MESSAGE_ASYNC_DONE) {
                // Only the pipeline's own pre-roll counts.
            } else if (type != GST_MESSAGE_EOS && type != GST_MESSAGE_SEGMENT_DONE) {
                // A dropped message is ours to free: each one holds its
                // element, and one kept would keep the whole pipeline (its
                // decoded pictures, its sockets) after it was closed.
                gst_message_unref(message);
                return GST_BUS_DROP;
            }
            bridge->post([generation = bridge->generation, type = int(type), text](VideoSource* owner) {
                owner->onMessage(generation, type, text);
            });
            gst_message_unref(message);
            return GST_BUS_DROP;
        },
        p->bridge.get(), nullptr);
    gst_object_unref(bus);
    m_pipeline = std::move(p);
    QTimer::singleShot(firstPictureMs, this, [this, generation] {
        if (generation == m_generation && m_pipeline && !m_pipeline->bridge->hasPicture.load()) {
            onMessage(generation, GST_MESSAGE_ERROR, vtr("kein Bild innerhalb von zwei Sekunden"));
        }
    });
    if (gst_element_set_state(m_pipeline->pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        QMetaObject::invokeMethod(
            this, [this, generation] { onMessage(generation, GST_MESSAGE_ERROR, vtr("nicht lesbar")); },
            Qt::QueuedConnection);
    }
}

void VideoSource::stop()
{
    ++m_generation;
    closePipeline();
    m_phase = Phase::idle;
    m_url = QUrl();
    m_isStarted = false;
    clearEnd();
    m_hasFailed = false;
    m_adjustment.reset();
}

void VideoSource::seekToStart()
{
    if (!m_pipeline || !m_pipeline->pipeline) {
        return;
    }
    m_seekStart = m_isLooping ? 0.0 : std::max(0.0, m_playback.startTime);
    m_seekStop = m_isLooping ? std::nullopt : m_playback.endTime;
    // A loop pass ends at the file's end told exactly: without a stop, the
    // next pass would be placed one picture too early.
    std::optional<double> stop = m_seekStop;
    if (m_isLooping) {
        stop = duration();
    }
    auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    if (m_isLooping) {
        flags = GstSeekFlags(flags | GST_SEEK_FLAG_SEGMENT);
    }
    m_pipeline->bridge->acceptsPreroll = true;
    m_phase = Phase::seeking;
    clearEnd();
    const bool hasStop = stop && std::isfinite(*stop) && *stop > m_seekStart;
    if (!gst_element_seek(m_pipeline->pipeline, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
            gint64(videoSourceNanos(m_seekStart)), hasStop ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
            hasStop ? gint64(videoSourceNanos(*stop)) : GST_CLOCK_TIME_NONE)) {
        // A file that cannot seek plays from its beginning.
        m_phase = Phase::ready;
        updateState();
    }
}

void VideoSource::moveStop()
{
    if (!m_pipeline || !m_pipeline->pipeline || m_isLooping || m_phase != Phase::ready || m_isAtEnd) {
        return; // a pending seek takes the new stop; an ended video stays ended
    }
    const double now = position();
    if (!std::isfinite(now)) {
        return;
    }
    const std::optional<double> stop = m_playback.endTime;
    const bool hasStop = stop && std::isfinite(*stop);
    m_endWatch.reset();
    if (hasStop && *stop <= now) {
        // The new end lies behind the picture shown: the video ends on that
        // picture now, as if it had reached its out point; pictures still
        // under way are not shown.
        m_endWatch = stop;
        endHere();
        return;
    }
    if (hasStop && m_seekStop && std::isfinite(*m_seekStop) && *stop <= *m_seekStop) {
        // An earlier end inside the segment playing: the pictures arriving
        // tell when it is reached. No seek: a flush would break the sound
        // for a moment, and a sound server that is slow to start the stream
        // again would hold the picture with it.
        m_endWatch = stop;
        return;
    }
    // A later end, or none: the segment playing would stop too early, so it
    // is replaced by one from the picture shown to the new end.
    m_seekStop = stop;
    gst_element_seek(m_pipeline->pipeline, 1.0, GST_FORMAT_TIME,
        GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET, gint64(videoSourceNanos(now)),
        hasStop ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
        hasStop ? gint64(videoSourceNanos(*stop)) : GST_CLOCK_TIME_NONE);
}

void VideoSource::clearEnd()
{
    m_isAtEnd = false;
    m_isEndPending = false;
    m_endWatch.reset();
}

void VideoSource::endHere()
{
    m_pipeline->bridge->acceptsPreroll = false;
    m_isAtEnd = true;
    updateState();
    // A paused video reaches no end: it ends when it plays on.
    if (m_isPaused) {
        m_isEndPending = true;
    } else {
        reportEndLater();
    }
}

void VideoSource::updateState()
{
    if (!m_pipeline || !m_pipeline->pipeline || m_phase != Phase::ready) {
        return;
    }
    const bool plays = m_isStarted && !m_isPaused && !m_isAtEnd;
    if (!plays && m_isVoiceRunning && m_pipeline->feed) {
        // Until the pipeline plays again its sound has no moment.
        m_pipeline->feed->timing->baseNs.store(-1, std::memory_order_release);
    }
    gst_element_set_state(m_pipeline->pipeline, plays ? GST_STATE_PLAYING : GST_STATE_PAUSED);
    if (m_voice && m_mixer && plays != m_isVoiceRunning) {
        m_isVoiceRunning = plays;
        if (plays) {
            // A sound server that was missing is tried again at each start.
            m_mixer->requestDevice();
            m_mixer->mix().start(m_voice, m_mixer->mix().position());
        } else {
            m_mixer->mix().pause(m_voice);
        }
    }
}

void VideoSource::setPaused(bool isPaused)
{
    if (isPaused != m_isPaused) {
        m_isPaused = isPaused;
        updateState();
        if (!isPaused && std::exchange(m_isEndPending, false)) {
            reportEndLater();
        }
    }
}

void VideoSource::reportEndLater()
{
    // Told from the event loop, as a reached end is: the caller of apply()
    // or setPaused() may not expect the cue to finish inside the call.
    const qint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this, [this, generation] { if (generation == m_generation) { report(Outcome::ended); } },
        Qt::QueuedConnection);
}

void VideoSource::setMuted(bool isMuted)
{
    if (isMuted != m_isMuted) {
        m_isMuted = isMuted;
        applyVoice();
    }
}

double VideoSource::position() const
{
    gint64 nanos = 0;
    if (m_pipeline && m_pipeline->pipeline && m_phase == Phase::ready
        && gst_element_query_position(m_pipeline->pipeline, GST_FORMAT_TIME, &nanos) && nanos >= 0) {
        return double(nanos) / 1e9;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

std::optional<double> VideoSource::duration() const
{
    gint64 nanos = 0;
    if (m_pipeline && m_pipeline->pipeline && gst_element_query_duration(m_pipeline->pipeline, GST_FORMAT_TIME, &nanos)
        && nanos > 0) {
        return double(nanos) / 1e9;
    }
    return std::nullopt;
}

std::optional<double> VideoSource::frameRate() const
{
    if (!m_pipeline || !m_pipeline->videoSink) {
        return std::nullopt;
    }
    GstPad* pad = gst_element_get_static_pad(m_pipeline->videoSink, "sink");
    GstCaps* caps = gst_pad_get_current_caps(pad);
    gst_object_unref(pad);
    std::optional<double> rate;
    gint numerator = 0;
    gint denominator = 0;
    if (caps && gst_structure_get_fraction(gst_caps_get_structure(caps, 0), "framerate", &numerator, &denominator)
        && numerator > 0 && denominator > 0) {
        rate = double(numerator) / denominator;
    }
    if (caps) {
        gst_caps_unref(caps);
    }
    return rate;
}

double VideoSource::currentVolume() const
{
    const double now = position();
    return m_playback.volume(std::isfinite(now) ? now : m_playback.startTime, m_adjustment);
}

void VideoSource::attach(QVideoSink* sink)
{
    if (!sink || m_sinks.contains(sink)) {
        return;
    }
    m_sinks.append(sink);
    if (m_frame.isValid()) {
        sink->setVideoFrame(m_frame);
    }
}

void VideoSource::detach(QVideoSink* sink)
{
    m_sinks.removeAll(sink);
    m_sinks.removeAll(nullptr);
}

std::optional<qint64> VideoSource::framesDropped() const
{
    if (!m_pipeline || !m_pipeline->bridge) {
        return std::nullopt;
    }
    std::lock_guard lock(m_pipeline->bridge->mutex);
    return m_pipeline->bridge->dropped;
}

void VideoSource::onFrame(qint64 generation)
{
    if (generation != m_generation || !m_pipeline) {
        return;
    }
    QVideoFrame frame;
    double time = 0.0;
    {
        std::lock_guard lock(m_pipeline->bridge->mutex);
        frame = std::move(m_pipeline->bridge->pending);
        time = m_pipeline->bridge->pendingTime;
        m_pipeline->bridge->pending = QVideoFrame();
        m_pipeline->bridge->isPosted = false;
    }
    // No picture at or after a moved end is shown: the video ends on the
    // one before, as at its out point.
    if (m_endWatch && std::isfinite(time) && time >= *m_endWatch - 1e-6) {
        if (!m_isAtEnd) {
            endHere();
        }
        return;
    }
    m_frame = std::move(frame);
    ++m_framesShown;
    for (const QPointer<QVideoSink>& sink : std::as_const(m_sinks)) {
        if (sink) {
            sink->setVideoFrame(m_frame);
        }
    }
    Q_EMIT frameChanged();
}

void VideoSource::onMessage(qint64 generation, int type, QString text)
{
    if (generation != m_generation) {
        return;
    }
    switch (GstMessageType(type)) {
    case GST_MESSAGE_ASYNC_DONE:
        if (m_phase == Phase::opening) {
            seekToStart();
        } else if (m_phase == Phase::seeking) {
            m_phase = Phase::ready;
            updateState();
            Q_EMIT readyChanged();
        }
        break;
    case GST_MESSAGE_SEGMENT_DONE:
        if (m_isLooping && m_pipeline) {
            // Queued behind the last frames of the pass: no gap, no flush.
            const std::optional<double> end = duration();
            gst_element_seek(m_pipeline->pipeline, 1.0, GST_FORMAT_TIME,
                GstSeekFlags(GST_SEEK_FLAG_SEGMENT | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET, 0,
                end ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE, end ? gint64(videoSourceNanos(*end)) : GST_CLOCK_TIME_NONE);
        }
        break;
    case GST_MESSAGE_EOS:
        if (m_isLooping) {
            seekToStart();
        } else {
            m_isAtEnd = true;
            report(Outcome::ended);
        }
        break;
    case GST_MESSAGE_ERROR:
        qCWarning(videoSourceLog).noquote()
            << vtr("Das Video „%1“ kann nicht abgespielt werden: %2").arg(m_url.fileName(), text);
        // The last picture goes; the view stays black.
        closePipeline();
        ++m_generation; // its later messages say the same
        m_phase = Phase::idle;
        m_hasFailed = true;
        m_frame = QVideoFrame();
        for (const QPointer<QVideoSink>& sink : std::as_const(m_sinks)) {
            if (sink) {
                sink->setVideoFrame(QVideoFrame());
            }
        }
        report(Outcome::failed);
        break;
    default:
        break;
    }
}

void VideoSource::report(Outcome outcome)
{
    if (m_isLooping || m_hasReported || !m_isStarted || !m_onFinish) {
        return;
    }
    m_hasReported = true;
    // A copy: the handler may stop or replace this source.
    FinishHandler handler = m_onFinish;
    handler(outcome);
}

} // namespace vorlane

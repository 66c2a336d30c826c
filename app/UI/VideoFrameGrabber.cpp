/*
 * Builds a paused GStreamer pipeline, uridecodebin into videoscale, videoconvert and appsink, and
 * takes one prerolled frame from it for each seek. The constructor links the elements and waits
 * for the first preroll; frameAt then goes through seekAndTake, which flushes to the position,
 * waits on the bus in waitForPreroll and copies the picture out in takePreroll. The decoder's own
 * threads call into Branch to join a video stream to the scaler, so Branch must outlive the
 * running pipeline. A null m_pipeline is the closed state.
 */
#include "UI/VideoFrameGrabber.h"

#include <QFile>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

namespace vorlane {

namespace {

// Long enough for a slow network drive, short enough that a broken file does
// not hold a worker for good.
constexpr auto openTimeout = std::chrono::seconds(20);
constexpr auto seekTimeout = std::chrono::seconds(10);
// How often a wait looks at the cancellation.
constexpr GstClockTime busPollInterval = 50 * GST_MSECOND;

// Name of the application message by which noMorePads, on a decoder thread, makes waitForPreroll
// give up at once instead of running into openTimeout.
constexpr const char* noVideoMessage = "vorlane-no-video";

void initGStreamer()
{
    // Several workers may build their first grabber at the same time; call_once holds the others
    // back until gst_init has finished.
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

bool isVideoPad(GstPad* pad)
{
    // A pad that has not negotiated yet has no current caps, so the caps it could produce are
    // asked for instead. Either call returns a reference that is released below.
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (caps == nullptr) {
        caps = gst_pad_query_caps(pad, nullptr);
    }
    bool isVideo = false;
    // Empty caps and ANY caps both have size 0 and count as no video, since they have no structure
    // to read. The name belongs to the caps, so it is compared before they are released.
    if (caps != nullptr && gst_caps_get_size(caps) > 0) {
        const gchar* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        isVideo = g_str_has_prefix(name, "video/x-raw");
    }
    if (caps != nullptr) {
        gst_caps_unref(caps);
    }
    return isVideo;
}

} // namespace

// The scaler's input and what the decoder's threads learn while they expose
// their streams.
struct VideoFrameGrabber::Branch {
    GstElement* pipeline = nullptr;
    GstPad* videoInput = nullptr; // owned
    std::atomic<bool> hasVideo{false};

    static void padAdded(GstElement*, GstPad* pad, gpointer data)
    {
        auto* branch = static_cast<Branch*>(data);
        // The exchange claims the scaler's single input in one step, so of two video pads arriving
        // together only one tries to link. When linking fails the claim is given back for a later
        // pad, and this one goes on to the fakesink.
        if (isVideoPad(pad) && !branch->hasVideo.exchange(true)) {
            if (gst_pad_link(pad, branch->videoInput) == GST_PAD_LINK_OK) {
                return;
            }
            branch->hasVideo = false;
        }
        // Sound and further video streams run into a sink of their own, so
        // that the demuxer never stalls on an unlinked stream.
        GstElement* sink = gst_element_factory_make("fakesink", nullptr);
        if (sink == nullptr) {
            return;
        }
        // With async off this sink takes no part in the preroll; otherwise ASYNC_DONE would also
        // wait for a first buffer of this stream, which may come late in a sparse one.
        g_object_set(sink, "sync", FALSE, "async", FALSE, nullptr);
        gst_bin_add(GST_BIN(branch->pipeline), sink);
        // The pipeline has already left the NULL state when pads appear, and an element added then
        // does not follow by itself.
        gst_element_sync_state_with_parent(sink);
        GstPad* input = gst_element_get_static_pad(sink, "sink");
        gst_pad_link(pad, input);
        gst_object_unref(input);
    }

    static void noMorePads(GstElement*, gpointer data)
    {
        auto* branch = static_cast<Branch*>(data);
        if (!branch->hasVideo.load()) {
            // Without a video stream the frame sink would wait for ever.
            gst_element_post_message(branch->pipeline,
                gst_message_new_application(GST_OBJECT(branch->pipeline), gst_structure_new_empty(noVideoMessage)));
        }
    }
};

VideoFrameGrabber::VideoFrameGrabber(const QString& path, QSize box, const IsCancelled& isCancelled)
    : m_branch(std::make_unique<Branch>())
{
    initGStreamer();
    gchar* uri = gst_filename_to_uri(QFile::encodeName(path).constData(), nullptr);
    if (uri == nullptr) {
        return;
    }
    GstElement* pipeline = gst_pipeline_new(nullptr);
    GstElement* source = gst_element_factory_make("uridecodebin", nullptr);
    GstElement* scale = gst_element_factory_make("videoscale", nullptr);
    GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (pipeline == nullptr || source == nullptr || scale == nullptr || convert == nullptr || sink == nullptr) {
        // None of the elements is in the bin yet, so each is released on its own. After
        // gst_bin_add_many the pipeline owns them and releasing it is enough.
        for (GstElement* element : {pipeline, source, scale, convert, sink}) {
            if (element != nullptr) {
                gst_object_unref(element);
            }
        }
        g_free(uri);
        return;
    }
    g_object_set(source, "uri", uri, nullptr);
    g_free(uri);
    // Ranges for width and height let the scaler keep the picture's shape
    // inside the box, and keep a smaller picture at its own size.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA", "pixel-aspect-ratio",
        GST_TYPE_FRACTION, 1, 1, "width", GST_TYPE_INT_RANGE, 1, std::max(box.width(), 1), "height",
        GST_TYPE_INT_RANGE, 1, std::max(box.height(), 1), nullptr);
    // With sync off frames are not held back for the clock, and without a last sample the sink
    // does not keep one more decoded buffer alive.
    g_object_set(sink, "caps", caps, "sync", FALSE, "max-buffers", 1u, "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    gst_bin_add_many(GST_BIN(pipeline), source, scale, convert, sink, nullptr);
    // The source is left out of this chain because uridecodebin has no output pads until it has
    // looked into the file; padAdded makes that link.
    if (!gst_element_link_many(scale, convert, sink, nullptr)) {
        gst_object_unref(pipeline);
        return;
    }
    // From here on close() does the clean-up. m_sink is borrowed from the pipeline, while the pad
    // carries its own reference. Both Branch fields must be set before the state change below,
    // which starts the threads that read them.
    m_pipeline = pipeline;
    m_sink = sink;
    m_branch->pipeline = pipeline;
    m_branch->videoInput = gst_element_get_static_pad(scale, "sink");
    g_signal_connect(source, "pad-added", G_CALLBACK(&Branch::padAdded), m_branch.get());
    g_signal_connect(source, "no-more-pads", G_CALLBACK(&Branch::noMorePads), m_branch.get());

    // Going to PAUSED normally completes later, so only an immediate FAILURE is caught here; the
    // wait covers the rest.
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE
        || !waitForPreroll(openTimeout, isCancelled)) {
        close();
        return;
    }
    gint64 duration = 0;
    // The duration is in nanoseconds: 2,500,000,000 gives 2.5 s. If the query fails or gives 0,
    // m_length stays empty.
    if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) && duration > 0) {
        m_length = static_cast<double>(duration) / GST_SECOND;
    }
}

VideoFrameGrabber::~VideoFrameGrabber()
{
    close();
}

void VideoFrameGrabber::close()
{
    if (m_pipeline != nullptr) {
        // The change to NULL stops the streaming threads, so it must come before the pad is
        // released and Branch is destroyed. The pointers are cleared because the destructor calls
        // close() again after a failed opening.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
        m_pipeline = nullptr;
        m_sink = nullptr;
    }
    if (m_branch && m_branch->videoInput != nullptr) {
        gst_object_unref(m_branch->videoInput);
        m_branch->videoInput = nullptr;
    }
}

bool VideoFrameGrabber::waitForPreroll(std::chrono::seconds timeout, const IsCancelled& isCancelled)
{
    GstBus* bus = gst_element_get_bus(m_pipeline);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool isReady = false;
    bool isDone = false;
    while (!isDone) {
        if ((isCancelled && isCancelled()) || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        // Messages of other types are dropped while waiting. Each pass blocks for 50 ms at most,
        // which bounds how late a cancellation or the deadline is noticed.
        GstMessage* message = gst_bus_timed_pop_filtered(bus, busPollInterval,
            static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR | GST_MESSAGE_APPLICATION));
        if (message == nullptr) {
            continue;
        }
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ASYNC_DONE:
            isReady = true;
            isDone = true;
            break;
        case GST_MESSAGE_ERROR:
            isDone = true;
            break;
        default: {
            // Only the application message with our own name ends the wait, and isReady stays
            // false for it.
            const GstStructure* structure = gst_message_get_structure(message);
            isDone = structure != nullptr && gst_structure_has_name(structure, noVideoMessage);
            break;
        }
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return isReady;
}

std::optional<VideoFrameGrabber::Frame> VideoFrameGrabber::frameAt(
    double seconds, double tolerance, const IsCancelled& isCancelled)
{
    // Rounding NaN or infinity to an integer has no usable result, so such times are refused
    // before the seek.
    if (!isOpen() || !std::isfinite(seconds)) {
        return std::nullopt;
    }
    seconds = std::max(seconds, 0.0);
    if (tolerance > 0) {
        // For 7.0 s with a tolerance of 0.5, a key frame at 6.8 is returned straight away; one at
        // 6.2 is 0.8 off and leads to the second, exact seek.
        std::optional<Frame> frame = seekAndTake(seconds, false, isCancelled);
        if (frame && std::abs(frame->seconds - seconds) <= tolerance) {
            return frame;
        }
        if (isCancelled && isCancelled()) {
            return std::nullopt;
        }
    }
    return seekAndTake(seconds, true, isCancelled);
}

std::optional<VideoFrameGrabber::Frame> VideoFrameGrabber::seekAndTake(
    double seconds, bool isAccurate, const IsCancelled& isCancelled)
{
    // Messages of earlier seeks must not answer this one.
    GstBus* bus = gst_element_get_bus(m_pipeline);
    // The bus is emptied completely before an error among the old messages ends the call, so no
    // seek is tried on a pipeline that has reported one.
    bool hadError = false;
    while (GstMessage* stale = gst_bus_pop(bus)) {
        hadError = hadError || GST_MESSAGE_TYPE(stale) == GST_MESSAGE_ERROR;
        gst_message_unref(stale);
    }
    gst_object_unref(bus);
    if (hadError) {
        return std::nullopt;
    }
    // FLUSH discards the frame now held and makes the paused pipeline preroll again, which posts
    // the ASYNC_DONE waited for below. SNAP_NEAREST allows a key frame on either side of the
    // position.
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH
        | (isAccurate ? GST_SEEK_FLAG_ACCURATE : GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_NEAREST));
    const auto position = static_cast<gint64>(std::llround(seconds * GST_SECOND));
    if (!gst_element_seek(m_pipeline, 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, position, GST_SEEK_TYPE_NONE, -1)
        || !waitForPreroll(seekTimeout, isCancelled)) {
        return std::nullopt;
    }
    return takePreroll();
}

std::optional<VideoFrameGrabber::Frame> VideoFrameGrabber::takePreroll()
{
    // No waiting is needed here, since waitForPreroll has already seen the preroll complete.
    GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(m_sink), 0);
    if (sample == nullptr) {
        return std::nullopt; // past the end
    }
    std::optional<Frame> frame;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    GstVideoFrame mapped;
    if (buffer != nullptr && gst_video_info_from_caps(&info, gst_sample_get_caps(sample))
        && gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ)) {
        // BGRA bytes are what Format_ARGB32 means on a little-endian machine. The stride is passed
        // because rows may be padded, and the view only borrows the mapped memory, so it must be
        // converted before the unmap.
        const QImage view(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0)),
            GST_VIDEO_FRAME_WIDTH(&mapped), GST_VIDEO_FRAME_HEIGHT(&mapped),
            GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0), QImage::Format_ARGB32);
        // A deep copy, since the buffer goes back to the decoder.
        QImage image = view.convertToFormat(QImage::Format_RGB32);
        gst_video_frame_unmap(&mapped);
        double at = 0.0;
        const GstClockTime pts = GST_BUFFER_PTS(buffer);
        // The segment turns the timestamp into a position in the file, which frameAt compares with
        // the time asked for. A timestamp outside the segment has no stream time and is used as it
        // is.
        if (GST_CLOCK_TIME_IS_VALID(pts)) {
            const GstSegment* segment = gst_sample_get_segment(sample);
            const guint64 streamTime
                = segment != nullptr ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, pts) : pts;
            at = static_cast<double>(GST_CLOCK_TIME_IS_VALID(streamTime) ? streamTime : pts) / GST_SECOND;
        }
        frame = Frame{std::move(image), at};
    }
    // The sample owns the buffer, caps and segment read above, so it is released last.
    gst_sample_unref(sample);
    return frame;
}

} // namespace vorlane

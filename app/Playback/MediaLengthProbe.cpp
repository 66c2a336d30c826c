#include "Playback/MediaLengthProbe.h"

#include "Playback/GStreamerSetup.h"

#include <QFile>
#include <QMimeDatabase>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

namespace vorlane::MediaLengthProbe {

namespace {

// A file that takes longer than this to reveal its length is treated as
// unreadable rather than holding a worker.
constexpr GstClockTime discoveryTimeout = 10 * GST_SECOND;
constexpr guint cancelPollMs = 50;

struct Discovery {
    GMainLoop* loop = nullptr;
    const CancelToken* token = nullptr;
    GstDiscovererInfo* info = nullptr;
};

void discovered(GstDiscoverer*, GstDiscovererInfo* info, GError*, gpointer data)
{
    auto* discovery = static_cast<Discovery*>(data);
    if (!discovery->info && info) {
        discovery->info = static_cast<GstDiscovererInfo*>(g_object_ref(info));
    }
    g_main_loop_quit(discovery->loop);
}

void finished(GstDiscoverer*, gpointer data)
{
    g_main_loop_quit(static_cast<Discovery*>(data)->loop);
}

gboolean pollCancel(gpointer data)
{
    auto* discovery = static_cast<Discovery*>(data);
    if (discovery->token->isCancelled()) {
        g_main_loop_quit(discovery->loop);
    }
    return G_SOURCE_CONTINUE;
}

bool hasMovingPicture(GstDiscovererInfo* info)
{
    GList* videos = gst_discoverer_info_get_video_streams(info);
    bool isMoving = false;
    for (GList* item = videos; item; item = item->next) {
        isMoving = isMoving || !gst_discoverer_video_info_is_image(GST_DISCOVERER_VIDEO_INFO(item->data));
    }
    gst_discoverer_stream_info_list_free(videos);
    return isMoving;
}

std::optional<double> lengthOf(GstDiscovererInfo* info)
{
    if (gst_discoverer_info_get_result(info) != GST_DISCOVERER_OK) {
        return std::nullopt;
    }
    GList* sounds = gst_discoverer_info_get_audio_streams(info);
    const bool hasSound = sounds != nullptr;
    gst_discoverer_stream_info_list_free(sounds);
    if (!hasSound && !hasMovingPicture(info)) {
        return std::nullopt;
    }
    const GstClockTime duration = gst_discoverer_info_get_duration(info);
    if (!GST_CLOCK_TIME_IS_VALID(duration) || duration == 0) {
        return std::nullopt;
    }
    return double(duration) / double(GST_SECOND);
}

// Whether the file's first bytes say it is a picture. The discoverer would
// decode a still whole only to find no length in it: a tenth of a second for
// a PNG of 1280 × 720, five to fifty times what a sound or video file takes.
bool isStill(const QString& path)
{
    static const QMimeDatabase types;
    const QMimeType type = types.mimeTypeForFile(path, QMimeDatabase::MatchContent);
    return type.isValid() && type.name().startsWith(QLatin1String("image/"));
}

} // namespace

std::optional<double> measure(const QUrl& file, const CancelToken& token)
{
    if (!file.isLocalFile() || token.isCancelled() || isStill(file.toLocalFile()) || !ensureGStreamer()) {
        return std::nullopt;
    }
    GstDiscoverer* discoverer = gst_discoverer_new(discoveryTimeout, nullptr);
    if (!discoverer) {
        return std::nullopt;
    }
    // The discoverer reports on the thread-default context at its start: this
    // worker's own, so that the wait can also watch for cancellation.
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    Discovery discovery;
    discovery.loop = g_main_loop_new(context, FALSE);
    discovery.token = &token;
    g_signal_connect(discoverer, "discovered", G_CALLBACK(discovered), &discovery);
    g_signal_connect(discoverer, "finished", G_CALLBACK(finished), &discovery);
    GSource* poll = g_timeout_source_new(cancelPollMs);
    g_source_set_callback(poll, pollCancel, &discovery, nullptr);
    g_source_attach(poll, context);

    gst_discoverer_start(discoverer);
    gchar* uri = gst_filename_to_uri(QFile::encodeName(file.toLocalFile()).constData(), nullptr);
    if (uri && gst_discoverer_discover_uri_async(discoverer, uri)) {
        g_main_loop_run(discovery.loop);
    }
    g_free(uri);
    gst_discoverer_stop(discoverer);

    g_source_destroy(poll);
    g_source_unref(poll);
    g_main_loop_unref(discovery.loop);
    g_object_unref(discoverer);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);

    std::optional<double> length;
    if (discovery.info) {
        if (!token.isCancelled()) {
            length = lengthOf(discovery.info);
        }
        gst_discoverer_info_unref(discovery.info);
    }
    return length;
}

} // namespace vorlane::MediaLengthProbe

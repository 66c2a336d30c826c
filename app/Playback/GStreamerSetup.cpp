/*
 * Runs gst_init_check under a once flag: threads arriving during the first call wait for its
 * result, and a failure is final.
 */
#include "Playback/GStreamerSetup.h"

#include <gst/gst.h>

#include <mutex>

namespace vorlane {

bool ensureGStreamer()
{
    static std::once_flag once;
    static bool isReady = false;
    std::call_once(once, [] {
        GError* error = nullptr;
        isReady = gst_init_check(nullptr, nullptr, &error);
        if (error) {
            g_error_free(error);
        }
    });
    return isReady;
}

} // namespace vorlane

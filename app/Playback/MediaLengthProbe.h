#pragma once

#include "Playback/MediaTaskPool.h"

#include <QUrl>

#include <optional>

namespace vorlane::MediaLengthProbe {

// The playing time of a local sound or video file in seconds, as GStreamer's
// discoverer reads it from the container; none for a still image, a file
// without a sound or moving picture stream, a duration that is not known or
// not positive, a file that cannot be read, a URL that is not a local file, or
// a cancelled measurement (the token is asked every 50 ms). Blocks: runs on a
// worker thread, never on the main thread. Gives up after 10 s.
std::optional<double> measure(const QUrl& file, const CancelToken& token);

} // namespace vorlane::MediaLengthProbe

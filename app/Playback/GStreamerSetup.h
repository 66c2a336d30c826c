#pragma once

namespace vorlane {

// Initialises GStreamer once per process, from any thread; later calls only
// answer. False when it cannot start (then no media can be measured or
// decoded, and callers give no result).
bool ensureGStreamer();

} // namespace vorlane

#pragma once

#include "Playback/MediaTaskPool.h"
#include "Playback/Waveform.h"

#include <QUrl>

#include <optional>

namespace vorlane::WaveformExtractor {

// The waveform of a local sound or video file: its first sound stream decoded
// by GStreamer as mono 32-bit floats at 8000 samples per second (the channels
// mixed down), never its pictures, sliced into peaks (see PeakSlicer). Memory
// stays flat however long the file is: samples are sliced as they come.
//
// None for a file without a sound stream, one that cannot be opened or
// decoded, a URL that is not a local file, and a cancelled extraction (the
// token is asked after every buffer and at least every 50 ms). A decoding
// error after some sound was read keeps the peaks read so far.
//
// Blocks: runs on a worker thread.
std::optional<Waveform> extract(const QUrl& file, const CancelToken& token);

} // namespace vorlane::WaveformExtractor

#pragma once

#include <QString>

namespace vorlane::test {

// Media files made on the spot with GStreamer's test sources, never
// downloaded. Each returns false when the pipeline failed.

// A 440 Hz sine of `amplitude` (0 … 1), mono at 48 kHz, written exactly
// `seconds` long (in 10 ms steps) as 16-bit WAV.
bool makeSineWav(const QString& path, double seconds, double amplitude);
// The same sine as MP3 (LAME).
bool makeSineMp3(const QString& path, double seconds, double amplitude);
// A small WebM video (VP8, 160 × 120, 25 frames per second), with a Vorbis
// sine sound track or without sound.
bool makeVideo(const QString& path, double seconds, bool withSound, double amplitude = 0.5);
// A video that shows its frame number as the sync barcode (16 bars, bright
// green for 1) in MJPEG (every frame a key frame) in AVI, with a sine sound
// track or without.
bool makeBarcodeVideo(const QString& path, int frames, int framesPerSecond, int width, int height, bool withSound,
    double amplitude = 0.5);
// A still picture (PNG or JPEG by the name's extension), drawn with Qt.
bool makePicture(const QString& path);

} // namespace vorlane::test

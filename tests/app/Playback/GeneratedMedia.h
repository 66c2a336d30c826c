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
// How the sound of makeScreenVideo tells its position: each picture's 40 ms
// of sound begin with `gapSamples` of silence, then `bits` tones of
// `bitSamples` each spell the picture's number modulo 2^bits, highest bit
// first, `oneHz` for 1 and `zeroHz` for 0. Every tone holds whole periods, so
// the sound has no clicks and each tone's start is the silence's end.
namespace screenSound {
constexpr int rate = 48000;
constexpr int framesPerSecond = 25;
constexpr int samplesPerFrame = rate / framesPerSecond;
constexpr int gapSamples = 240;
constexpr int bits = 12;
constexpr int bitSamples = (samplesPerFrame - gapSamples) / bits;
constexpr int zeroHz = 2400;
constexpr int oneHz = 4800;
constexpr double amplitude = 0.5;
} // namespace screenSound

// A video whose every picture can be read back from a screen, also while two
// of them are blended: picture n shows n as 16 bars across the full width in
// one band of the upper half (band `lane` 0 is the top quarter, 1 the one
// below; the other band is black), the leftmost bar the most significant bit,
// yellow for 1 and red for 0, so that the red of the bars tells how strongly
// the picture shows. The lower half is the plain `grey` (0 … 255). Lane 0
// reads like the sync barcode. MJPEG at 25 pictures per second in Matroska,
// with the position-telling mono sound above as 16-bit PCM.
bool makeScreenVideo(const QString& path, int frames, int width, int height, int lane, int grey);
// An MP4 with an AAC sine sound track and no picture at all.
bool makeSoundOnlyMp4(const QString& path, double seconds);
// A barcode video with sound (as makeBarcodeVideo) whose picture names a
// codec no decoder knows: its sound plays, its picture cannot.
bool makeUndecodablePictureVideo(const QString& path, double seconds);
// A still picture (PNG or JPEG by the name's extension), drawn with Qt.
bool makePicture(const QString& path);

} // namespace vorlane::test

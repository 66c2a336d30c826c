#pragma once

#include <QVideoFrame>
#include <QtGlobal>

#include <optional>

// The frame number that a test video of the sync measuring mode shows as 16
// bars across its full width, the leftmost the most significant bit: a bar is
// 1 when bright green, 0 when dark. Read on the row one sixteenth of the
// picture height from the top, at the centre of each bar.
namespace vorlane::SyncBarcode {

constexpr int bars = 16;

// A picture of 4 bytes per pixel in blue, green, red, alpha order: a bar is 1
// when its green byte is 128 or more. None without pixels.
std::optional<int> frameNumber(const uchar* bgra, int width, int height, qsizetype bytesPerLine);
// A decoded video frame: BGRA/BGRX by its green byte, NV12 and I420 by their
// luma (a bright green bar has a luma far above 128, a dark one far below).
std::optional<int> frameNumber(const QVideoFrame& frame);

} // namespace vorlane::SyncBarcode

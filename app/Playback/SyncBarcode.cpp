/*
 * Reads a 16-bit number from one pixel row by thresholding one byte per bar; pixel stride and byte
 * offset are all that tells the picture layouts apart.
 */
#include "Playback/SyncBarcode.h"

namespace vorlane::SyncBarcode {

namespace {

std::optional<int> readBars(const uchar* pixels, int width, int height, qsizetype bytesPerLine, int bytesPerPixel,
    int offset)
{
    if (!pixels || width <= 0 || height <= 0) {
        return std::nullopt;
    }
    const uchar* row = pixels + qsizetype(height / 16) * bytesPerLine;
    int number = 0;
    // Odd k counts half bars and so lands on bar centres: at width 1280, k = 1 gives x = 40 and k
    // = 31 gives x = 1240.
    for (int k = 1; k < 2 * bars; k += 2) {
        const int x = int((qint64(width) * k) / (2 * bars));
        number = (number << 1) | (row[qsizetype(x) * bytesPerPixel + offset] >= 128 ? 1 : 0);
    }
    return number;
}

} // namespace

std::optional<int> frameNumber(const uchar* bgra, int width, int height, qsizetype bytesPerLine)
{
    return readBars(bgra, width, height, bytesPerLine, 4, 1);
}

std::optional<int> frameNumber(const QVideoFrame& frame)
{
    // map() is not const, hence the copy. Once mapped, it is unmapped for unsupported formats too,
    // which leave the number empty.
    QVideoFrame copy = frame;
    if (!copy.isValid() || !copy.map(QVideoFrame::ReadOnly)) {
        return std::nullopt;
    }
    std::optional<int> number;
    switch (copy.pixelFormat()) {
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRX8888:
        number = frameNumber(copy.bits(0), copy.width(), copy.height(), copy.bytesPerLine(0));
        break;
    case QVideoFrameFormat::Format_NV12:
    case QVideoFrameFormat::Format_YUV420P:
        number = readBars(copy.bits(0), copy.width(), copy.height(), copy.bytesPerLine(0), 1, 0);
        break;
    default:
        break;
    }
    copy.unmap();
    return number;
}

} // namespace vorlane::SyncBarcode

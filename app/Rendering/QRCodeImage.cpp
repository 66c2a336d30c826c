/*
 * Encodes a style's payload with libqrencode and caches the resulting mask, so that repeated
 * requests for the same level and text skip the encoding.
 */
#include "Rendering/QRCodeImage.h"

#include <qrencode.h>

namespace vorlane {

QString QRCodeImage::key(const QRCodeStyle& style)
{
    return toRaw(style.correction) + QLatin1Char('|') + style.payload();
}

QImage QRCodeImage::image(const QRCodeStyle& style)
{
    if (!style.hasContent()) {
        return QImage();
    }
    const QString cacheKey = key(style);
    // The returned QImage shares its pixels with the cached one until either is written to.
    if (const auto found = m_cache.constFind(cacheKey); found != m_cache.constEnd()) {
        return *found;
    }
    QImage code = render(style.payload().toUtf8(), style.correction);
    if (!code.isNull()) {
        m_cache.insert(cacheKey, code);
    }
    return code;
}

QImage QRCodeImage::render(const QByteArray& payload, QRCodeStyle::Correction correction)
{
    if (payload.isEmpty()) {
        return QImage();
    }
    QRecLevel level = QR_ECLEVEL_M;
    switch (correction) {
    case QRCodeStyle::Correction::low:
        level = QR_ECLEVEL_L;
        break;
    case QRCodeStyle::Correction::medium:
        level = QR_ECLEVEL_M;
        break;
    case QRCodeStyle::Correction::quartile:
        level = QR_ECLEVEL_Q;
        break;
    case QRCodeStyle::Correction::high:
        level = QR_ECLEVEL_H;
        break;
    }
    // Version 0 lets the library choose the smallest symbol that holds the data; it returns null
    // when encoding fails.
    QRcode* code = QRcode_encodeData(int(payload.size()), reinterpret_cast<const unsigned char*>(payload.constData()),
        0, level);
    if (!code) {
        return QImage();
    }
    // The data holds one byte per module, row by row: in a code 21 modules wide, x = 3, y = 2 is
    // byte 2 * 21 + 3 = 45.
    const int width = code->width;
    QImage mask(width, width, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the loop writes dark modules only.
    mask.fill(Qt::transparent);
    for (int y = 0; y < width; ++y) {
        auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The lowest bit marks a dark module.
            if (code->data[y * width + x] & 1) {
                line[x] = qRgba(255, 255, 255, 255);
            }
        }
    }
    QRcode_free(code);
    return mask;
}

} // namespace vorlane

#pragma once

#include "Model/QRCodeStyle.h"

#include <QHash>
#include <QImage>
#include <QString>

namespace vorlane {

// Makes QR codes and keeps them by correction level and payload: the text is
// encoded as UTF-8 bytes (byte mode), and the result is a mask of one pixel per
// module, modules opaque white and everything else transparent, without a quiet
// zone. Colours are not part of a code: views tint the mask, so a colour change
// needs no new code.
//
// Main thread only.
class QRCodeImage final {
public:
    // The mask, or a null image when the style has no content or the text does
    // not fit a code at its level (nothing is cached then).
    QImage image(const QRCodeStyle& style);

    // "M|https://example.org": the level letter and the trimmed text.
    static QString key(const QRCodeStyle& style);
    static QImage render(const QByteArray& payload, QRCodeStyle::Correction correction);

    qsizetype count() const { return m_cache.size(); }

private:
    QHash<QString, QImage> m_cache;
};

} // namespace vorlane

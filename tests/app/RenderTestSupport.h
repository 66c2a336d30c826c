#pragma once

#include "Foundation/Calendar.h"
#include "Rendering/ImageCache.h"
#include "Rendering/QRCodeImage.h"
#include "Rendering/RenderServices.h"
#include "support/ManualClock.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace vorlane::test {

// The render services of a test: a manual clock, a cache of its own.
struct TestRenderServices {
    explicit TestRenderServices(qint64 budgetBytes = ImageCache::defaultBudgetBytes) : images(budgetBytes) {}

    ManualClock clock;
    ImageCache images;
    QRCodeImage codes;
    RenderServices services{clock, Calendar::current(), images, codes, nullptr};
};

// A picture file made in the test: `size` in the colour, the left half in
// `left` when given.
inline QUrl writePicture(const QTemporaryDir& folder, const QString& name, QSize size, const QColor& colour,
    const QColor& left = QColor())
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    if (left.isValid()) {
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width() / 2; ++x) {
                image.setPixelColor(x, y, left);
            }
        }
    }
    const QString path = folder.filePath(name);
    image.save(path);
    return QUrl::fromLocalFile(path);
}

} // namespace vorlane::test

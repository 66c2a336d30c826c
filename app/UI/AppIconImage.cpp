/*
 * Renders one SVG resource as a widget, as an image or as a multi-size icon. All three go through
 * one shared renderer, so the file is parsed once, on first use.
 */
#include "UI/AppIconImage.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace vorlane {

namespace {

const QString iconResource = QStringLiteral(":/images/vorlane-icon.svg");

QSvgRenderer& renderer()
{
    static QSvgRenderer svg(iconResource);
    return svg;
}

} // namespace

AppIconImage::AppIconImage(int size, QWidget* parent) : QWidget(parent)
{
    setFixedSize(size, size);
    setAccessibleName(QString());
}

QIcon AppIconImage::icon()
{
    // Built on the first call, which needs a running GUI application because it makes pixmaps;
    // later calls return the same icon.
    static const QIcon icon = [] {
        QIcon made;
        for (const int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
            made.addPixmap(QPixmap::fromImage(image(size)));
        }
        return made;
    }();
    return icon;
}

QImage AppIconImage::image(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, which would show wherever the drawing leaves gaps.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer().render(&painter, QRectF(0, 0, size, size));
    return image;
}

void AppIconImage::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer().render(&painter, QRectF(rect()));
}

} // namespace vorlane

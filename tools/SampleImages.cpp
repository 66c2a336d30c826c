// Draws the two pictures of the example project at build time, so that the
// application ships them without anything being downloaded:
//   vorlane-sample-images <folder>
// writes beispiel-buehne.jpg (a lit stage) and beispiel-lounge.jpg (a lounge).

#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

namespace {

constexpr int width = 1920;
constexpr int height = 1080;

// Paints from back to front: wall, beams, truss, floor, pools. Later shapes cover earlier ones, so
// the order matters.
QImage stage()
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient back(0, 0, 0, height);
    back.setColorAt(0.0, QColor(8, 6, 28));
    back.setColorAt(0.7, QColor(30, 14, 60));
    back.setColorAt(1.0, QColor(12, 8, 20));
    painter.fillRect(image.rect(), back);

    // Spotlight cones from the truss.
    const QColor beams[] = {QColor(255, 220, 150, 70), QColor(120, 170, 255, 60), QColor(255, 120, 200, 60)};
    for (int i = 0; i < 5; ++i) {
        // The beams start at x = 288, 624, 960, 1296 and 1632, symmetric about the middle of the
        // picture.
        const double x = width * (0.15 + 0.175 * i);
        QPainterPath cone;
        cone.moveTo(x, 60);
        // The foot is 420 wide and its middle lies at x - 50 + 40 * i, so the beams lean left at
        // first and further right with each step: by -50 for the first, +110 for the last.
        cone.lineTo(x - 260 + 40 * i, height * 0.78);
        cone.lineTo(x + 160 + 40 * i, height * 0.78);
        cone.closeSubpath();
        QLinearGradient light(0, 60, 0, height * 0.78);
        const QColor colour = beams[i % 3];
        light.setColorAt(0.0, colour);
        // Keeps the hue and lowers only the alpha, so the beam fades without changing colour.
        light.setColorAt(1.0, QColor(colour.red(), colour.green(), colour.blue(), 10));
        painter.fillPath(cone, light);
    }
    // Drawn after the beams so that the bar, from y = 40 to 64, hides their tips at y = 60.
    painter.fillRect(QRectF(0, 40, width, 24), QColor(40, 40, 48));

    // Stage floor with pools of light.
    QPainterPath floor;
    floor.moveTo(0, height * 0.78);
    floor.lineTo(width, height * 0.78);
    floor.lineTo(width, height);
    floor.lineTo(0, height);
    floor.closeSubpath();
    painter.fillPath(floor, QColor(24, 18, 30));
    for (int i = 0; i < 5; ++i) {
        // Same x as the middle of the beam's foot, 238 for the first and 1742 for the last. Change
        // this together with the cone above, or the pools drift away from their beams.
        const QPointF centre(width * (0.15 + 0.175 * i) - 50 + 40 * i, height * 0.86);
        QRadialGradient pool(centre, 260);
        pool.setColorAt(0.0, QColor(255, 230, 180, 120));
        pool.setColorAt(1.0, QColor(255, 230, 180, 0));
        painter.setBrush(pool);
        painter.setPen(Qt::NoPen);
        // The gradient is a circle of radius 260, so the pool fades out fully at its left and
        // right ends, while the flat ellipse cuts it off above and below.
        painter.drawEllipse(centre, 260, 70);
    }
    return image;
}

QImage lounge()
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient wall(0, 0, width, height);
    wall.setColorAt(0.0, QColor(92, 48, 30));
    wall.setColorAt(0.6, QColor(160, 96, 52));
    wall.setColorAt(1.0, QColor(70, 36, 24));
    painter.fillRect(image.rect(), wall);

    // Warm pendant lights.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        // Odd lamps hang lower, at about y = 292 instead of 238.
        const QPointF lamp(width * (0.1 + 0.16 * i), height * (0.22 + 0.05 * (i % 2)));
        QRadialGradient glow(lamp, 220);
        glow.setColorAt(0.0, QColor(255, 214, 140, 230));
        glow.setColorAt(0.25, QColor(255, 190, 110, 120));
        glow.setColorAt(1.0, QColor(255, 170, 90, 0));
        painter.setBrush(glow);
        painter.drawEllipse(lamp, 220, 220);
        // The cord comes after the glow, which would otherwise tint it, and stops 20 pixels above
        // the lamp's centre.
        painter.fillRect(QRectF(lamp.x() - 1.5, 0, 3, lamp.y() - 20), QColor(40, 24, 16));
    }

    // Floor, round tables and low seats.
    painter.fillRect(QRectF(0, height * 0.72, width, height * 0.28), QColor(48, 28, 20));
    for (int i = 0; i < 4; ++i) {
        const double x = width * (0.16 + 0.23 * i);
        // Set anew in each round, since the seats below leave their own colour in the brush.
        painter.setBrush(QColor(30, 18, 14));
        painter.drawEllipse(QPointF(x, height * 0.8), 150, 34);
        painter.fillRect(QRectF(x - 10, height * 0.8, 20, 110), QColor(30, 18, 14));
        painter.setBrush(QColor(120, 40, 36));
        // Seats start 20 pixels beyond the table's edge, as its radius is 150. Tables stand about
        // 442 apart, so a right seat (477 to 557 for the first table) overlaps the next left one
        // (499 to 579), and in the same colour they look like one wide seat.
        painter.drawRoundedRect(QRectF(x - 250, height * 0.8, 80, 120), 24, 24);
        painter.drawRoundedRect(QRectF(x + 170, height * 0.8, 80, 120), 24, 24);
    }
    return image;
}

// The folder must already exist, as the writer creates none. A failure is reported on stderr and
// returned, so main can turn it into an exit code.
bool save(const QImage& image, const QString& path)
{
    QImageWriter writer(path, "jpg");
    writer.setQuality(88);
    if (!writer.write(image)) {
        std::fprintf(stderr, "vorlane-sample-images: %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    // Checked after the application object is built, because Qt takes its own options, such as
    // -platform, out of argc and argv.
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorlane-sample-images <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // If the first picture fails, the second is neither drawn nor written, and the program ends
    // with 1; wrong usage gives 2.
    const bool written = save(stage(), folder + QStringLiteral("/beispiel-buehne.jpg"))
        && save(lounge(), folder + QStringLiteral("/beispiel-lounge.jpg"));
    return written ? 0 : 1;
}

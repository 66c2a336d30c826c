#pragma once

#include <QFont>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace vorlane {

// The product name as a typographic mark for dark backgrounds: "vor" in
// semibold TextOnDark, a vertical bar, "lane" in regular TextSecondary, all on
// one text baseline. Every measure is a share of the font size, so the mark
// scales as a whole.
class VorlaneWordmark final : public QWidget {
    Q_OBJECT
public:
    // Where the parts lie, in pixels, with the top-left of the mark's frame at 0, 0.
    struct Layout {
        double spacing = 0;  // between neighbouring parts
        double baseline = 0; // y of the text baseline
        QRectF first;        // box of "vor" (ascent to descent)
        QRectF bar;
        QRectF second;       // box of "lane"
        QSizeF size;         // the frame: the row's width, and `height` when given
    };

    static QString firstPart();  // "vor"
    static QString secondPart(); // "lane"
    static QFont firstFont(double fontSize);
    static QFont secondFont(double fontSize);

    // The layout at this font size (pixels). Without a height the frame is the
    // row's own height; with one the row sits centred in it.
    static Layout layout(double fontSize, std::optional<double> height, const QFontMetricsF& first,
                         const QFontMetricsF& second);
    // The same with the fonts' metrics on this paint device.
    static Layout layout(double fontSize, std::optional<double> height, QPaintDevice* device = nullptr);

    // Draws the mark with its frame's top-left at `origin`.
    static void paint(QPainter& painter, const QPointF& origin, double fontSize, std::optional<double> height);

    explicit VorlaneWordmark(double fontSize, std::optional<double> height = std::nullopt, QWidget* parent = nullptr);

    double fontSize() const { return m_fontSize; }
    const std::optional<double>& frameHeight() const { return m_height; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fontSize;
    std::optional<double> m_height;
};

} // namespace vorlane

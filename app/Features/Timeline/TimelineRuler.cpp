/*
 * Works out where the ruler's labels and GO marks go from the chart's scale and paints the ones in
 * view. tickStep picks the spacing that both ticks and paint use, so the listed times and the
 * drawn labels agree. paint finds its first label by division and its first mark by binary search,
 * which keeps a very long chart cheap to draw.
 */
#include "Features/Timeline/TimelineRuler.h"

#include "Foundation/Tr.h"
#include "Model/TimeFormat.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vorlane::TimelineRuler {

namespace {

constexpr double minimumTickSpacing = 70.0;
constexpr double labelOffset = 2.0;
constexpr int goMarkPixels = 7;
constexpr double goMarkDrop = 6.0;
// The widest label ("999:59") leaves the view only this far past its tick.
constexpr double labelRoom = 60.0;

const QFont& rulerFont()
{
    static const QFont font = [] {
        QFont font = Theme::font(Theme::TextStyle::Caption);
        font.setStyleHint(QFont::Monospace);
        return font;
    }();
    return font;
}

// Rendered at the first call and kept, so the colour is the theme's at that moment.
const QImage& goMarkImage()
{
    static const QImage image = systemSymbolImage(u"play.fill", goMarkPixels, Theme::playhead());
    return image;
}

} // namespace

double tickStep(const TrimScale& scale)
{
    // A width of 1000 for 100 seconds gives 10 pixels per second: 5 s would leave 50 pixels, 10 s
    // leaves 100, so the step is 10. Without a length, 1 pixel per second is assumed and the step
    // is 120.
    const double pointsPerSecond = scale.length > 0.0 ? scale.width / scale.length : 1.0;
    for (const double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0, 600.0}) {
        if (step * pointsPerSecond >= minimumTickSpacing) {
            return step;
        }
    }
    return 1800.0;
}

std::vector<double> ticks(const TrimScale& scale)
{
    std::vector<double> times;
    const double step = tickStep(scale);
    // Multiplied rather than summed, so that a long ruler gathers no error.
    for (qint64 index = 0; static_cast<double>(index) * step <= scale.length; ++index) {
        times.push_back(static_cast<double>(index) * step);
    }
    return times;
}

QString tickLabel(double seconds)
{
    const QString text = TimeFormat::string(seconds);
    // Cuts the point and the hundredths: "1:40.00" becomes "1:40".
    return text.left(text.size() - 3);
}

QString goHelpText(double seconds)
{
    return vtr("GO bei %1").arg(TimeFormat::string(seconds));
}

QRectF goMarkRect(double seconds, const TrimScale& scale)
{
    // The mark's left edge, not its middle, is at the time. Its top is (18 - 7) / 2 + 6 = 11.5,
    // low in the ruler.
    return {scale.x(seconds), (height - goMarkPixels) / 2.0 + goMarkDrop, double(goMarkPixels), double(goMarkPixels)};
}

void paint(QPainter& painter, const TrimScale& scale, const std::vector<double>& goTimes, double originX,
    double visibleLeft, double visibleRight)
{
    const double step = tickStep(scale);
    // Here a missing length gives 0, which skips the labels and the divisions below; the GO marks
    // are still drawn.
    const double pointsPerSecond = scale.length > 0.0 ? scale.width / scale.length : 0.0;
    painter.setFont(rulerFont());
    painter.setPen(Theme::textSecondary());
    if (pointsPerSecond > 0.0) {
        // Starts labelRoom further left, so a label whose tick has scrolled out but whose text
        // still reaches into view is kept.
        const double firstTime = std::max(0.0, (visibleLeft - originX - labelRoom) / pointsPerSecond);
        const double lastTime = std::min(scale.length, (visibleRight - originX) / pointsPerSecond);
        const auto firstIndex = static_cast<qint64>(std::floor(firstTime / step));
        for (qint64 index = firstIndex; double(index) * step <= lastTime; ++index) {
            const double t = double(index) * step;
            const double x = originX + scale.x(t) + labelOffset;
            painter.drawText(QRectF(x, 0.0, labelRoom, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                tickLabel(t));
        }
    }
    // GO times never decrease: only the visible stretch is looked at.
    const QImage& mark = goMarkImage();
    // Finds the first mark whose right edge is not left of the view. The searched value 0.0 is
    // ignored by the comparison, which tests positions only.
    auto first = std::lower_bound(goTimes.begin(), goTimes.end(), 0.0, [&](double t, double) {
        return originX + scale.x(t) + goMarkPixels < visibleLeft;
    });
    for (auto it = first; it != goTimes.end(); ++it) {
        const QRectF rect = goMarkRect(*it, scale).translated(originX, 0.0);
        if (rect.left() > visibleRight) {
            break;
        }
        if (!mark.isNull()) {
            painter.drawImage(rect.topLeft(), mark);
        }
    }
}

} // namespace vorlane::TimelineRuler

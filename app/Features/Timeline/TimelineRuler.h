#pragma once

#include "Features/Trim/TrimScale.h"

#include <QRectF>
#include <QString>

#include <vector>

class QPainter;

namespace vorlane {

// The time ruler above the lanes: a label every few seconds and a mark at
// every time GO was pressed in the dry run. 18 pixels high.
namespace TimelineRuler {

inline constexpr double height = 18.0;

// The seconds between labels: the first of 1, 2, 5, 10, 15, 30, 60, 120, 300
// and 600 that leaves at least 70 pixels between them, else 1800.
double tickStep(const TrimScale& scale);
// The label times from 0 up to and including the length.
std::vector<double> ticks(const TrimScale& scale);
// "1:40": minutes and two-digit seconds.
QString tickLabel(double seconds);
// "GO bei 0:00.00".
QString goHelpText(double seconds);
// Where the GO mark of a time sits in the ruler.
QRectF goMarkRect(double seconds, const TrimScale& scale);

// Paints the ruler with the chart's left edge at `originX`; only labels and
// marks between `visibleLeft` and `visibleRight` are drawn.
void paint(QPainter& painter, const TrimScale& scale, const std::vector<double>& goTimes, double originX,
    double visibleLeft, double visibleRight);

} // namespace TimelineRuler
} // namespace vorlane

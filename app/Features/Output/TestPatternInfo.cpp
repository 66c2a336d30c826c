/*
 * Appends each part behind its own separator, so a segment name or rate that is left out takes its
 * dot with it and the rest of the line closes up.
 */
#include "Features/Output/TestPatternInfo.h"

namespace vorlane {

QString TestPatternInfo::line(qint64 pixelWidth, qint64 pixelHeight) const
{
    const QString separator = QStringLiteral(" \u00B7 ");
    QString text = outputName;
    if (!segmentName.isEmpty()) {
        text += separator + segmentName;
    }
    text += separator + deviceName;
    text += separator + QString::number(pixelWidth) + QStringLiteral(" \u00D7 ") + QString::number(pixelHeight);
    if (framesPerSecond >= 1) {
        text += separator + QString::number(framesPerSecond) + QStringLiteral(" Hz");
    }
    text += separator + QStringLiteral("Vorlane ") + version;
    return text;
}

} // namespace vorlane

/*
 * Reads pictures from the Qt resources under ":/sample/"; a picture that is not there gives no
 * value, not an error.
 */
#include "Core/Storage/SampleImages.h"

#include <QFile>

namespace vorlane {

std::optional<QByteArray> bundledSampleImage(const QString& name, const QString& extension)
{
    QFile resource(QStringLiteral(":/sample/") + name + QLatin1Char('.') + extension);
    if (!resource.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return resource.readAll();
}

} // namespace vorlane

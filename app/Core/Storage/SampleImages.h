#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vorlane {

// A picture shipped with the application for the example project: the bytes
// of the resource "<name>.<extension>", none when there is no such resource.
std::optional<QByteArray> bundledSampleImage(const QString& name, const QString& extension);

} // namespace vorlane

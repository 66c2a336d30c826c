#pragma once

#include "Storage/ProjectPackage.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <functional>
#include <optional>

namespace vorlane::SampleProject {

inline constexpr QLatin1StringView fileName("Vorlane Beispiel.vellamoor");

// The pictures shipped with the application: the bytes of the resource
// "<name>.<extension>", none when there is no such resource.
using Bundle = std::function<std::optional<QByteArray>(const QString& name, const QString& extension)>;

// The example package in folder (the user's documents folder), written once:
// when anything is already at its path, even a plain file, that path is
// returned untouched, so the operator's changes to the example survive. The
// package is written atomically: a failure leaves nothing behind. Throws
// FileError (also for a missing picture) and EncodingError.
QString ensure(const QString& folder, const Bundle& bundle);

// The example project and its media, written nowhere: the two pictures in an
// endless loop, six seconds each with a one-second crossfade, with a logo and
// two text layers. Throws FileError for a missing picture.
ProjectPackage::Contents make(const Bundle& bundle);

} // namespace vorlane::SampleProject

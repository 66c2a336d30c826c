#pragma once

#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace vorlane::PackageLocation {

// Project packages are folders with this extension.
inline constexpr QLatin1StringView extension("vellamoor");

// Whether the folder at path is a project package: its name ends in
// ".vellamoor" (any letter case) or it holds a "project.json".
bool isPackage(const QString& path);

// The package that holds path, the nearest one first; none when no folder
// above path is one. Links in the existing part of the path are resolved.
std::optional<QString> enclosingPackage(const QString& path);

// Why a document must not be saved as the package at target, as a German
// sentence; none when it may. Saving replaces the folder at the target as a
// whole, so it must not be the document's own package (openPackage), a folder
// that holds it, or lie inside any package, where the next save of that
// package would delete it with its media.
std::optional<QString> saveAsRefusal(const QString& target, const std::optional<QString>& openPackage);

} // namespace vorlane::PackageLocation

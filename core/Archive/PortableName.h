#pragma once

#include <QString>
#include <QStringList>

namespace vorlane {

// Names of files inside a project archive that are valid, harmless and distinct
// on every file system: no control or reserved characters, no invisible marks
// that change how a name reads (text direction overrides), no device names, no
// hidden files, at most maxBytes of UTF-8, and distinct even where letter case
// or Unicode normalisation is ignored. Keeps no state.
namespace PortableName {

inline constexpr int maxBytes = 100;

// The portable form of any text: never empty, at most maxBytes UTF-8 bytes, in
// canonical composition.
QString component(const QString& text);

// The key under which two names count as the same file: canonical composition,
// then the full lower-case mapping of Unicode (not case folding, so "µ" and "μ"
// stay apart), then composition again. Independent of the locale.
QString comparisonKey(const QString& text);

// Element n is the portable form of input n, numbered ("Bild-2.png") where needed
// so that no two results share a comparison key.
QStringList uniqueComponents(const QStringList& texts);

// Not empty, and component() gives a canonically equivalent text.
bool isPortable(const QString& text);

} // namespace PortableName
} // namespace vorlane

#pragma once

#include "Model/Medium.h"

#include <QString>

namespace vorlane {

// The symbol that stands for a kind of medium wherever media are listed: the
// cue rows, the inspector's medium menu and the media library.
QString mediumKindSymbol(Medium::Kind kind);

} // namespace vorlane

#pragma once

#include "UI/Theme.h"

#include <QString>

class QLabel;

namespace vorlane {

// A note under a control: plain text that wraps, in the secondary text colour
// and the given text style.
QLabel* makeSecondaryLabel(const QString& text, Theme::TextStyle style);

} // namespace vorlane

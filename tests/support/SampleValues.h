#pragma once

#include "Model/CornerPin.h"

#include <limits>

// Values many tests share.
namespace vorlane::test {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// A pin whose edges cross (invalid) and a plain keystone correction (valid).
inline const CornerPin kCrossed{{0, 0}, {1, 1}, {1, 0}, {0, 1}};
inline const CornerPin kKeystone{{0.1, 0.05}, {0.95, 0.0}, {1.0, 1.0}, {0.0, 0.9}};

} // namespace vorlane::test

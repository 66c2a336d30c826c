#include "Features/Trim/TrimScale.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

double TrimScale::x(double seconds) const
{
    // NaN counts as 0: a drawn place must stay on the track.
    if (!(length > 0.0) || std::isnan(seconds)) {
        return 0.0;
    }
    return width * std::min(std::max(seconds, 0.0), length) / length;
}

double TrimScale::time(double x) const
{
    if (!(width > 0.0) || std::isnan(x)) {
        return 0.0;
    }
    return std::min(length, std::max(0.0, x / width * length));
}

} // namespace vorlane

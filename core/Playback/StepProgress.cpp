#include "Playback/StepProgress.h"

namespace vorlane {

double StepProgress::remaining(Instant now) const noexcept
{
    const double elapsed = pausedAt.value_or(now) - startedAt;
    const double left = duration - elapsed;
    // Written as "positive or nothing" so that NaN also gives 0.
    return left > 0.0 ? left : 0.0;
}

StepProgress StepProgress::resumed(Instant now) const noexcept
{
    if (!pausedAt) {
        return *this;
    }
    return StepProgress{startedAt + (now - *pausedAt), duration, std::nullopt};
}

} // namespace vorlane

#include "Playback/ShowTimeline.h"

#include <QHashFunctions>

#include <algorithm>

namespace vorlane {

std::optional<QUuid> TimelineLane::outputID() const
{
    if (const auto* output = std::get_if<Output>(&lane)) {
        return output->id;
    }
    return std::nullopt;
}

size_t qHash(const TimelineLane& lane, size_t seed) noexcept
{
    if (const auto id = lane.outputID()) {
        return qHashMulti(seed, 0, *id);
    }
    return qHashMulti(seed, 1);
}

const TimelineBar* ShowTimeline::bar(const QUuid& cueID) const
{
    const auto found
        = std::find_if(bars.begin(), bars.end(), [&](const TimelineBar& item) { return item.cueID == cueID; });
    return found == bars.end() ? nullptr : &*found;
}

} // namespace vorlane

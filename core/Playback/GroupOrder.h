#pragma once

#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

// The order in which one pass of a loop group plays its cues.
namespace GroupOrder {

// Returns its argument in some order. The application shuffles for real
// (random); tests and the dry run pass a repeatable function.
using Shuffle = std::function<std::vector<QUuid>(std::vector<QUuid>)>;

// A uniform shuffle drawn from the system's random number generator.
std::vector<QUuid> random(std::vector<QUuid> ids);

// The cue ids of one pass. `ids` are the group's cues in list order; `first`
// is the cue the pass must start with, `previousLast` the cue that closed the
// previous pass. Unshuffled, a pass from `first` plays the cues from it to the
// end of the list (nothing wraps around). Shuffled, `first` leads and the
// others follow shuffled; without `first` a shuffled pass of two or more cues
// never opens with `previousLast`. A `first` that is not among the ids is
// ignored. Calls `shuffle` at most once and only for a shuffled group; an
// empty `shuffle` keeps the list order.
std::vector<QUuid> pass(const std::vector<QUuid>& ids, bool isShuffled, const std::optional<QUuid>& first,
    const std::optional<QUuid>& previousLast, const Shuffle& shuffle);

} // namespace GroupOrder
} // namespace vorlane

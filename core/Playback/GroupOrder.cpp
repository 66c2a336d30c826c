/*
 * Builds the playing order for one pass of a group. A start cue found among the ids takes
 * precedence, and only a shuffled pass without one looks at how the previous pass closed.
 */
#include "Playback/GroupOrder.h"

#include <QRandomGenerator>

#include <algorithm>
#include <utility>

namespace vorlane::GroupOrder {

namespace {

std::vector<QUuid> shuffled(std::vector<QUuid> ids, const Shuffle& shuffle)
{
    return shuffle ? shuffle(std::move(ids)) : ids;
}

} // namespace

std::vector<QUuid> random(std::vector<QUuid> ids)
{
    std::shuffle(ids.begin(), ids.end(), *QRandomGenerator::global());
    return ids;
}

std::vector<QUuid> pass(const std::vector<QUuid>& ids, bool isShuffled, const std::optional<QUuid>& first,
    const std::optional<QUuid>& previousLast, const Shuffle& shuffle)
{
    // A start cue from outside the group would otherwise be played as part of it.
    const auto start = first ? std::find(ids.begin(), ids.end(), *first) : ids.end();
    const bool startsAtFirst = start != ids.end();

    if (!isShuffled) {
        // For ids A, B, C and first B the pass is B, C.
        return startsAtFirst ? std::vector<QUuid>(start, ids.end()) : ids;
    }

    if (startsAtFirst) {
        std::vector<QUuid> others;
        others.reserve(ids.size());
        // The start cue is taken out before shuffling, so it is not played again later in the
        // pass.
        std::copy_if(ids.begin(), ids.end(), std::back_inserter(others), [&](const QUuid& id) { return id != *first; });
        std::vector<QUuid> order{*first};
        const std::vector<QUuid> rest = shuffled(std::move(others), shuffle);
        order.insert(order.end(), rest.begin(), rest.end());
        return order;
    }

    std::vector<QUuid> order = shuffled(ids, shuffle);
    // If C closed the last pass and the shuffle gives C, A, B, the swap makes it B, A, C. A single
    // cue has nothing to swap with and repeats.
    if (order.size() >= 2 && previousLast && order.front() == *previousLast) {
        std::swap(order.front(), order.back());
    }
    return order;
}

} // namespace vorlane::GroupOrder

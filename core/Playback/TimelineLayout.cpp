#include "Playback/TimelineLayout.h"

#include "Foundation/Tr.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <queue>
#include <set>
#include <utility>

namespace vorlane {

double TimelineItem::start() const
{
    return std::visit([](const auto& item) { return item.start; }, value);
}

double TimelineItem::end(double length) const
{
    if (const TimelineBar* bar = asBar()) {
        return bar->visibleUntil.value_or(length);
    }
    return std::get<TimelineLoop>(value).end.value_or(length);
}

const TimelineLane& TimelineItem::lane() const
{
    return std::visit([](const auto& item) -> const TimelineLane& { return item.lane; }, value);
}

QString TimelineItem::id() const
{
    return std::visit([](const auto& item) { return item.id(); }, value);
}

TimelineLayout::TimelineLayout(const ShowTimeline& timeline, const std::vector<OutputDefinition>& outputs)
    : length(std::max(minimumLength, timeline.lastEvent() + tail)), goTimes(timeline.goTimes)
{
    QHash<TimelineLane, std::vector<TimelineItem>> itemsByLane;
    for (const TimelineBar& bar : timeline.bars) {
        itemsByLane[bar.lane].push_back(TimelineItem::bar(bar));
    }
    for (const TimelineLoop& loop : timeline.loops) {
        itemsByLane[loop.lane].push_back(TimelineItem::loop(loop));
    }

    lanes.reserve(outputs.size() + 1);
    for (size_t i = 0; i < outputs.size(); ++i) {
        lanes.push_back(Lane{TimelineLane::output(outputs[i].id), static_cast<int>(i), outputs[i].name, {}});
    }
    lanes.push_back(Lane{TimelineLane::audio(), std::nullopt, vtr("Ton"), {}});
    for (Lane& lane : lanes) {
        lane.rows = pack(itemsByLane.value(lane.lane), length);
    }
}

std::vector<TimelineLayout::Row> TimelineLayout::pack(std::vector<TimelineItem> items, double length)
{
    std::vector<std::pair<double, double>> spans; // start, end of each item, by position
    std::vector<size_t> order(items.size());
    spans.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        spans.emplace_back(items[i].start(), items[i].end(length));
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return spans[a] < spans[b]; });

    // First fit without scanning every row per item: starts only grow, so a
    // row whose end lies at or before one item's start stays free for every
    // later item until it is taken. The free rows wait by position (the
    // topmost is taken first), the taken ones by their end.
    std::vector<Row> rows;
    std::set<size_t> freeRows;
    using Taken = std::pair<double, size_t>; // end, row
    std::priority_queue<Taken, std::vector<Taken>, std::greater<>> takenRows;
    for (const size_t i : order) {
        const auto [start, end] = spans[i];
        while (!takenRows.empty() && takenRows.top().first <= start) {
            freeRows.insert(takenRows.top().second);
            takenRows.pop();
        }
        size_t row = rows.size();
        if (!freeRows.empty()) {
            row = *freeRows.begin();
            freeRows.erase(freeRows.begin());
        } else {
            rows.emplace_back();
        }
        rows[row].push_back(std::move(items[i]));
        takenRows.emplace(end, row);
    }
    if (rows.empty()) {
        rows.emplace_back();
    }
    return rows;
}

} // namespace vorlane

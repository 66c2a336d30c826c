#pragma once

#include "Model/OutputDefinition.h"
#include "Playback/ShowTimeline.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace vorlane {

// One thing drawn in a lane of the timeline: a cue's bar or a group's loop band.
struct TimelineItem {
    std::variant<TimelineBar, TimelineLoop> value;

    static TimelineItem bar(TimelineBar bar) { return {std::move(bar)}; }
    static TimelineItem loop(TimelineLoop loop) { return {std::move(loop)}; }

    const TimelineBar* asBar() const { return std::get_if<TimelineBar>(&value); }
    const TimelineLoop* asLoop() const { return std::get_if<TimelineLoop>(&value); }

    double start() const;
    // Where the item stops taking room: a bar where its picture leaves the
    // output (a sound where it ends), a band where the loop ends. An open end
    // reaches `length`, the end of the timeline.
    double end(double length) const;
    const TimelineLane& lane() const;
    QString id() const; // the bar's or the band's id

    friend bool operator==(const TimelineItem&, const TimelineItem&) = default;
};

// A dry run laid out for drawing: one lane per output in the outputs' order,
// then the sound lane, each packed into rows in which nothing overlaps.
struct TimelineLayout {
    using Row = std::vector<TimelineItem>; // in the order placed

    struct Lane {
        TimelineLane lane; // which items belong here
        std::optional<int> outputIndex; // the output's position in the list; none for sound
        QString name; // the output's name, or "Ton"
        std::vector<Row> rows; // never empty: a lane without items has one empty row

        friend bool operator==(const Lane&, const Lane&) = default;
    };

    static constexpr double tail = 5.0; // seconds of room after the last event
    static constexpr double minimumLength = 30.0; // the shortest timeline, in seconds

    std::vector<Lane> lanes;
    double length = minimumLength; // seconds the ruler spans
    std::vector<double> goTimes; // the dry run's, unchanged

    TimelineLayout() = default;
    // Items on an output that is not in the list fall into no lane.
    TimelineLayout(const ShowTimeline& timeline, const std::vector<OutputDefinition>& outputs);

    // First fit by start (then by end, keeping the given order on ties): each
    // item goes into the topmost row that is free at its start; one that
    // starts exactly where another ends shares its row.
    static std::vector<Row> pack(std::vector<TimelineItem> items, double length);

    friend bool operator==(const TimelineLayout&, const TimelineLayout&) = default;
};

} // namespace vorlane

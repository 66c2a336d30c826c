#pragma once

#include "Model/CueGroup.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

namespace vorlane {

// Where the timeline draws a cue: the lane of one project output, or the
// sound lane.
struct TimelineLane {
    struct Output {
        QUuid id;
        friend bool operator==(const Output&, const Output&) = default;
    };
    struct Audio {
        friend bool operator==(const Audio&, const Audio&) = default;
    };

    std::variant<Output, Audio> lane;

    static TimelineLane output(const QUuid& id) { return {Output{id}}; }
    static TimelineLane audio() { return {Audio{}}; }
    // The output of an output lane; none for the sound lane.
    std::optional<QUuid> outputID() const;
    bool isAudio() const { return std::holds_alternative<Audio>(lane); }

    friend bool operator==(const TimelineLane&, const TimelineLane&) = default;
};

size_t qHash(const TimelineLane& lane, size_t seed = 0) noexcept;

// One start of one cue in a dry run of the show. Times are seconds since the
// start of the dry run, whose first GO is at 0.
struct TimelineBar {
    QUuid cueID;
    TimelineLane lane;
    double start = 0.0; // when the cue was started, before its wait
    std::optional<double> appear; // when it came up; none when it never did
    std::optional<double> end; // when it ended; none while it still ran at the end of the run
    // When its picture left the output; a sound, and a cue that never came up,
    // leave at their end. None while the picture was still shown at the end.
    std::optional<double> visibleUntil;
    bool holds = false; // the cue waits for the next GO at its end

    // Names this bar among all of a timeline: the cue's id, "-" and the start
    // ("…-12.5"). Texts only: nothing parses it back.
    QString id() const;

    friend bool operator==(const TimelineBar&, const TimelineBar&) = default;
};

// A loop group from its second pass on, drawn as one band.
struct TimelineLoop {
    QUuid groupID;
    TimelineLane lane; // the lane of the group's first cue that has one
    double start = 0.0;
    std::optional<double> end; // none while it still looped at the end of the run
    CueGroup::Mode mode;
    bool isShuffled = false;
    bool holds = false; // false for an endless loop; else whether its last cue holds

    QString id() const; // the group's id, "-" and the start, as a bar's

    friend bool operator==(const TimelineLoop&, const TimelineLoop&) = default;
};

// What one dry run of the show recorded.
struct ShowTimeline {
    std::vector<TimelineBar> bars; // in the order first recorded
    std::vector<TimelineLoop> loops; // in the order opened
    std::vector<double> goTimes; // in the order pressed, never decreasing

    // The cue's earliest bar (a cue's bars are recorded in time order), or
    // nullptr. Valid until the bars change.
    const TimelineBar* bar(const QUuid& cueID) const;
    // The latest time recorded anywhere (starts, appearances, ends, visible
    // ends, loop bands and GO times); 0 for an empty timeline.
    double lastEvent() const;

    friend bool operator==(const ShowTimeline&, const ShowTimeline&) = default;
};

} // namespace vorlane

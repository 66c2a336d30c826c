#pragma once

#include "Model/OutputDefinition.h"
#include "Playback/ShowTimeline.h"

#include <QString>
#include <QUuid>

#include <vector>

namespace vorlane::bench {

// The timeline benchmarks' chart of 5,000 bars: 1,667 on each of two outputs
// and on the sound lane, a new one every two seconds, each waiting a second,
// running six and its picture staying two more, a GO time at every tenth.
inline constexpr int timelineBars = 5000;

inline std::vector<OutputDefinition> timelineOutputs()
{
    return {OutputDefinition(QUuid::createUuid(), QStringLiteral("Bühne")),
        OutputDefinition(QUuid::createUuid(), QStringLiteral("Empfang"))};
}

inline ShowTimeline timelineOfBars(const std::vector<OutputDefinition>& outputs)
{
    ShowTimeline timeline;
    for (int n = 0; n < timelineBars; ++n) {
        TimelineBar bar;
        bar.cueID = QUuid::createUuid();
        bar.lane = n % 3 == 2 ? TimelineLane::audio() : TimelineLane::output(outputs[std::size_t(n % 3)].id);
        bar.start = 2.0 * n;
        bar.appear = bar.start + 1.0;
        bar.end = bar.start + 7.0;
        bar.visibleUntil = bar.start + 9.0;
        timeline.bars.push_back(bar);
        if (n % 10 == 0) {
            timeline.goTimes.push_back(bar.start);
        }
    }
    return timeline;
}

} // namespace vorlane::bench

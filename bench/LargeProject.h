#pragma once

#include "Model/Project.h"

// The cue list of a long trade-fair show, for the benchmarks of edits that run
// on every gesture in the control window.
namespace vorlane::bench {

constexpr int cueCount = 2000;
constexpr int mediumCount = 300;

// 2,000 cues (or as many as asked) over 300 media of all four kinds, every
// fifth cue a control cue, and a five-cue loop group every 20 cues.
inline Project largeProject(int cues = cueCount)
{
    Project project;
    const Medium::Kind kinds[] = {Medium::Kind::image, Medium::Kind::video, Medium::Kind::audio, Medium::Kind::web};
    for (int i = 0; i < mediumCount; ++i) {
        Medium medium;
        medium.id = QUuid::createUuid();
        medium.kind = kinds[i % 4];
        medium.displayName = QStringLiteral("Medium %1.mp4").arg(i);
        project.media.push_back(medium);
    }
    for (int i = 0; i < cues; ++i) {
        const bool control = i % 5 == 4;
        Cue cue(QUuid::createUuid(), QString::number(i + 1),
            control ? std::nullopt : std::optional(project.media[static_cast<std::size_t>(i % mediumCount)].id),
            project.outputs.front().id);
        if (control) {
            cue.action = CueAction{StopAction{}};
        }
        project.cues.push_back(cue);
    }
    for (int first = 0; first + 5 <= cues; first += 20) {
        project.groups.push_back(CueGroup{QUuid::createUuid(), QStringLiteral("Gruppe"),
            project.cues[static_cast<std::size_t>(first)].id, project.cues[static_cast<std::size_t>(first + 4)].id});
    }
    return project;
}

} // namespace vorlane::bench

#include "Model/Project.h"

#include <benchmark/benchmark.h>

// Editing a selection and dragging rows run on every gesture in the control
// window, in cue lists of a few thousand cues: each must stay well under 5 ms.
namespace vorlane {
namespace {

constexpr int cueCount = 2000;
constexpr int mediumCount = 300;
constexpr int selectedCount = 500;

// 2,000 cues over 300 media of all four kinds, every fifth cue a control cue,
// and a five-cue loop group every 20 cues.
Project largeProject()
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
    for (int i = 0; i < cueCount; ++i) {
        const bool control = i % 5 == 4;
        Cue cue(QUuid::createUuid(), QString::number(i + 1),
            control ? std::nullopt : std::optional(project.media[static_cast<std::size_t>(i % mediumCount)].id),
            project.outputs.front().id);
        if (control) {
            cue.action = CueAction{StopAction{}};
        }
        project.cues.push_back(cue);
    }
    for (int first = 0; first + 5 <= cueCount; first += 20) {
        project.groups.push_back(CueGroup{QUuid::createUuid(), QStringLiteral("Gruppe"),
            project.cues[static_cast<std::size_t>(first)].id, project.cues[static_cast<std::size_t>(first + 4)].id});
    }
    return project;
}

// Every fourth cue: a selection spread over the whole list and its groups.
QSet<QUuid> spreadSelection(const Project& project)
{
    QSet<QUuid> ids;
    for (int i = 0; i < selectedCount; ++i) {
        ids.insert(project.cues[static_cast<std::size_t>(i * 4)].id);
    }
    return ids;
}

void applyToSelection(benchmark::State& state, const CueEdit& edit)
{
    const Project original = largeProject();
    const QSet<QUuid> selection = spreadSelection(original);
    const MediaLengthLookup length = [](const Cue&) { return std::optional(30.0); };
    for (auto _ : state) {
        state.PauseTiming();
        Project project = original;
        state.ResumeTiming();
        project.apply(edit, selection, length);
        benchmark::DoNotOptimize(project.cues.data());
    }
}
BENCHMARK_CAPTURE(applyToSelection, volume, CueEdit{CueEdit::Volume{0.5}})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(applyToSelection, duration, CueEdit{CueEdit::Duration{12.0}})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(applyToSelection, output, CueEdit{CueEdit::Output{QUuid()}})->Unit(benchmark::kMillisecond);

void moveSelection(benchmark::State& state)
{
    const Project original = largeProject();
    const QSet<QUuid> selection = spreadSelection(original);
    for (auto _ : state) {
        state.PauseTiming();
        Project project = original;
        state.ResumeTiming();
        project.moveCues(selection, cueCount / 2);
        benchmark::DoNotOptimize(project.groups.data());
    }
}
BENCHMARK(moveSelection)->Unit(benchmark::kMillisecond);

void insertMedia(benchmark::State& state)
{
    const Project original = largeProject();
    std::vector<QUuid> media;
    for (const Medium& medium : original.media) {
        media.push_back(medium.id);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Project project = original;
        state.ResumeTiming();
        benchmark::DoNotOptimize(project.insertCues(media, cueCount / 2));
    }
}
BENCHMARK(insertMedia)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

BENCHMARK_MAIN();

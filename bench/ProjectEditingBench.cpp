#include "BenchMain.h"
#include "LargeProject.h"
#include "Model/Project.h"

#include <benchmark/benchmark.h>

// Editing a selection and dragging rows run on every gesture in the control
// window, in cue lists of a few thousand cues: each must stay well under 5 ms.
namespace vorlane {
namespace {

using bench::cueCount;
using bench::largeProject;

constexpr int selectedCount = 500;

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

VORLANE_BENCHMARK_MAIN()

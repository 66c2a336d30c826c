#include "BenchMain.h"
#include "LargeProject.h"
#include "Model/ProjectChange.h"

#include <benchmark/benchmark.h>

#include <functional>

// Every edit is classified against the project before it, so classification
// must stay linear in the number of items: well under 2 ms for 2,000 cues.
namespace vorlane {
namespace {

void classify(benchmark::State& state, const std::function<void(Project&)>& edit)
{
    const Project before = bench::largeProject();
    Project after = before;
    edit(after);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProjectChange::between(before, after));
    }
}
BENCHMARK_CAPTURE(classify, unchanged, [](Project&) {})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(classify, lastCueEdited, [](Project& p) { p.cues.back().name = QStringLiteral("neu"); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(classify, everyCueEdited, [](Project& p) {
    for (Cue& cue : p.cues) {
        cue.wait = 1.0;
    }
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(classify, cuesMoved, [](Project& p) { std::swap(p.cues.front(), p.cues.back()); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(classify, cueRemoved, [](Project& p) { p.cues.pop_back(); })->Unit(benchmark::kMillisecond);
// Everything before the media is compared and found equal first.
BENCHMARK_CAPTURE(classify, lastMediumRenamed, [](Project& p) { p.media.back().displayName = QStringLiteral("neu"); })
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

VORLANE_BENCHMARK_MAIN()

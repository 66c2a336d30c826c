// The timeline is laid out again after every dry run, on the main thread:
// 10,000 bars in one lane should take under 20 ms, whether they follow one
// another (one row) or overlap heavily (thousands of rows).

#include "BenchMain.h"
#include "Playback/TimelineLayout.h"

#include <benchmark/benchmark.h>

namespace vorlane {
namespace {

// range(0) bars, each starting 0.5 s after the one before and visible for range(1) seconds.
void layOutOneLane(benchmark::State& state)
{
    const OutputDefinition output(QUuid::createUuid(), QStringLiteral("Bühne"));
    ShowTimeline timeline;
    const auto count = static_cast<int>(state.range(0));
    const auto visibleFor = static_cast<double>(state.range(1));
    for (int i = 0; i < count; ++i) {
        const double start = 0.5 * i;
        timeline.bars.push_back(TimelineBar{QUuid::createUuid(), TimelineLane::output(output.id), start, start,
            start + visibleFor, start + visibleFor, false});
        timeline.goTimes.push_back(start);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(TimelineLayout(timeline, {output}));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(layOutOneLane)->Args({10000, 0})->Args({10000, 2000})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

VORLANE_BENCHMARK_MAIN()

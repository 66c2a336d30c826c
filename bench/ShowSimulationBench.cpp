// The timeline runs the dry run again on every edit of the show, on the main
// thread, so it must stay well within a frame: a chain of 1,000 stills should
// simulate in well under 50 ms, and a show that never rests, cut off after
// 20,000 iterations, in under 200 ms. The 10,000-cue chain shows that the
// work per cue does not grow with the number of bars already recorded.

#include "BenchMain.h"
#include "Playback/ShowSimulation.h"

#include <benchmark/benchmark.h>

namespace vorlane {
namespace {

ShowCue still(const QUuid& outputID, FollowAction followAction)
{
    Medium medium;
    medium.id = QUuid::createUuid();
    medium.kind = Medium::Kind::image;
    medium.fileName = medium.id.toString(QUuid::WithoutBraces) + QStringLiteral(".png");
    ShowCue cue;
    cue.id = QUuid::createUuid();
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/show/") + medium.fileName);
    cue.content = ShowCue::Media{PlayableMedium{medium, file}, {}};
    cue.outputID = outputID;
    cue.duration = 4.0;
    cue.followAction = followAction;
    return cue;
}

CueShow stills(int count, FollowAction followAction)
{
    CueShow show;
    show.outputs.emplace_back(QUuid::createUuid(), QStringLiteral("Bühne"));
    show.primaryOutputID = show.outputs.front().id;
    for (int i = 0; i < count; ++i) {
        show.cues.push_back(still(show.outputs.front().id, followAction));
    }
    return show;
}

// range(0) cues; range(1) 1 = one chain that follows on by itself, 0 = a GO per cue.
void simulateStills(benchmark::State& state)
{
    const CueShow show =
        stills(static_cast<int>(state.range(0)), state.range(1) ? FollowAction::followOnEnd : FollowAction::hold);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShowSimulation::run(show));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(simulateStills)->Args({1000, 1})->Args({1000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond);

// A group of two stills repeated far more often than the iteration limit allows.
void simulateUntilCutOff(benchmark::State& state)
{
    CueShow show = stills(3, FollowAction::hold);
    show.groups.push_back(ShowGroup{QUuid::createUuid(), {0, 1}, CueGroup::RepeatCount{1'000'000'000}, 0.5, false});
    for (auto _ : state) {
        benchmark::DoNotOptimize(ShowSimulation::run(show));
    }
    state.SetItemsProcessed(state.iterations() * ShowSimulation::stepLimit);
}
BENCHMARK(simulateUntilCutOff)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

VORLANE_BENCHMARK_MAIN()

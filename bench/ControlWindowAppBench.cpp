// The whole control window over a long show (the 10,000 cues of LargeProject):
// - one edit's round trip with every panel up: a cue renamed through the
//   document, then what follows until the window is drawn again (undo step,
//   show compiled, engine updated, list, inspector and transport bar
//   refreshed). The goal is under 30 ms; the yardstick is the least a
//   whole-project edit costs, a copy of the project compared with the original;
// - switching trade-fair mode on and off, and docking the inspector below and
//   back: layout only, the show must not compile ("compiles" stays 0).

#include "App/DocumentController.h"
#include "Features/Control/ControlWindow.h"
#include "Features/CueList/CueListPanel.h"
#include "LargeProject.h"
#include "Playback/CueEngine.h"
#include "Playback/VirtualClock.h"
#include "SilentAudioOutput.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"

#include <QIcon>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace vorlane {
namespace {

struct ControlBench {
    ControlBench()
    {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
        document.project = bench::largeProject(10'000);
        project = std::make_unique<OpenProject>(document, std::nullopt, QStringLiteral("Unbenannt"), clock);
        window = std::make_unique<ControlWindow>(*project, engine, settings);
        window->resize(1600, 1000);
        window->setVisible(true);
        isShown = QTest::qWaitForWindowExposed(window.get());
    }

    QTemporaryDir folder;
    ProjectDocument document;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    VirtualClock clock{1'000'000.0};
    bench::SilentAudioOutput audio;
    CueEngine engine{clock, clock, audio, {}};
    std::unique_ptr<OpenProject> project;
    std::unique_ptr<ControlWindow> window;
    bool isShown = false;
};

ControlBench& controlBench()
{
    // Never destroyed: its widgets must not outlive the application.
    static ControlBench* shared = new ControlBench;
    return *shared;
}

double controlElapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void editWithTheWholeWindow(benchmark::State& state)
{
    ControlBench& bench = controlBench();
    if (!bench.isShown) {
        state.SkipWithError("the window could not be shown");
        return;
    }
    const QUuid edited = bench.project->project().cues[42].id;
    bench.window->cueList()->setSelection({edited});
    double slowest = 0;
    qint64 typed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Project project = bench.project->project();
        project.cues[42].name = QStringLiteral("Begrüßung %1").arg(++typed);
        bench.project->setProject(std::move(project));
        bench.window->repaint();
        slowest = std::max(slowest, controlElapsedMs(start));
    }
    state.counters["max_ms"] = slowest;
}

void copyAndCompareTheLargeProject(benchmark::State& state)
{
    const Project& project = controlBench().document.project;
    for (auto _ : state) {
        Project copy = project;
        benchmark::DoNotOptimize(copy == project);
    }
}

void switchPanels(benchmark::State& state, const QString& key, const QVariant& on, const QVariant& off)
{
    ControlBench& bench = controlBench();
    if (!bench.isShown) {
        state.SkipWithError("the window could not be shown");
        return;
    }
    const int compiled = bench.window->compileCount();
    for (auto _ : state) {
        bench.settings.setValue(key, on);
        bench.window->repaint();
        bench.settings.setValue(key, off);
        bench.window->repaint();
    }
    state.counters["compiles"] = double(bench.window->compileCount() - compiled);
}

void switchTradeFairMode(benchmark::State& state)
{
    switchPanels(state, QStringLiteral("isTradeShowMode"), true, false);
}

void dockTheInspectorBelow(benchmark::State& state)
{
    switchPanels(state, QStringLiteral("inspectorPlacement"), QStringLiteral("bottom"), QStringLiteral("trailing"));
}

} // namespace
} // namespace vorlane

BENCHMARK(vorlane::editWithTheWholeWindow)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(vorlane::copyAndCompareTheLargeProject)->Unit(benchmark::kMillisecond);
BENCHMARK(vorlane::switchTradeFairMode)->Unit(benchmark::kMillisecond);
BENCHMARK(vorlane::dockTheInspectorBelow)->Unit(benchmark::kMillisecond);

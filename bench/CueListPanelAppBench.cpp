// The cue list panel with a long show: 10,000 cues over 300 media (ten of
// them sounds, the rest pictures), a
// five-cue loop group every 20 cues (500 groups), every fifth cue a control
// cue, and 10 cues running. Measured in a 1280 × 800 control window:
// - open: the window made and its first frame drawn (the show compiled, the
//   engine claimed, every row built);
// - one typed cell: a cue renamed in its row, then what follows every edit
//   until the frame is on screen: the document written, the undo step
//   recorded, the show compiled, the engine's live update, the rows rebuilt
//   and repainted. The goal is under 30 ms;
// - a status change: one running cue paused and resumed, each redrawn.
//
// The yardstick of the typed cell is the least any whole-project edit costs:
// copying the project once and comparing the copy with the original.

#include "App/DocumentController.h"
#include "Features/Control/ControlWindow.h"
#include "Features/CueList/CueListPanel.h"
#include "Playback/CueEngine.h"
#include "Playback/VirtualClock.h"
#include "SilentAudioOutput.h"
#include "Storage/WebArchiveUnpacker.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"
#include "UI/ReorderableList.h"

#include <QFile>
#include <QIcon>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace vorlane {
namespace {

constexpr int panelBenchCues = 10'000;
constexpr int panelBenchMedia = 300;
constexpr int panelBenchRunning = 10;

class NoArchives final : public WebArchiveUnpacker {
public:
    Result unpack(const QString&, const QString&) const override { return Result::failed; }
};

struct PanelBench {
    PanelBench()
    {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
        QStringList files;
        for (int i = 0; i < panelBenchMedia; ++i) {
            // The first ten are sounds: they play side by side, where pictures
            // on one output replace each other.
            files.append(folder.filePath(
                i < panelBenchRunning ? QStringLiteral("Ton %1.wav").arg(i) : QStringLiteral("Bild %1.png").arg(i)));
            QFile file(files.back());
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
        const auto imported = document.importMedia(files, 0, unpacker);
        for (int i = 0; i < panelBenchCues; ++i) {
            const bool control = i % 5 == 4;
            Cue cue(QUuid::createUuid(), QString::number(i + 1),
                control ? std::nullopt : std::optional(imported.media[std::size_t(i % panelBenchMedia)].id),
                document.project.outputs.front().id);
            if (control) {
                cue.action = CueAction{StopAction{StopAction::Cue{document.project.cues.back().id}, 1.0}};
            }
            document.project.cues.push_back(cue);
        }
        for (int first = 0; first + 5 <= panelBenchCues; first += 20) {
            document.project.groups.push_back(CueGroup{QUuid::createUuid(), QStringLiteral("Gruppe %1").arg(first / 20 + 1),
                document.project.cues[std::size_t(first)].id, document.project.cues[std::size_t(first + 4)].id});
        }
    }

    std::unique_ptr<ControlWindow> open(OpenProject& project)
    {
        auto window = std::make_unique<ControlWindow>(project, engine, settings);
        window->resize(1280, 800);
        window->setVisible(true);
        return window;
    }

    // Ten cues of the sounds start; they never end here.
    void startSome(const Project& project)
    {
        QSet<QUuid> sounds;
        for (std::size_t i = 0; i < std::size_t(panelBenchRunning); ++i) {
            sounds.insert(project.media[i].id);
        }
        int started = 0;
        for (const Cue& cue : project.cues) {
            if (started < panelBenchRunning && cue.mediumID && sounds.contains(*cue.mediumID)) {
                engine.start(cue.id);
                ++started;
            }
        }
    }

    QTemporaryDir folder;
    NoArchives unpacker;
    ProjectDocument document;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    VirtualClock clock{1'000'000.0};
    bench::SilentAudioOutput audio;
    CueEngine engine{clock, clock, audio, {}};
};

PanelBench& panelBench()
{
    // Never destroyed: its widgets must not outlive the application.
    static PanelBench* shared = new PanelBench;
    return *shared;
}

double elapsedMs(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void openTheCueList(benchmark::State& state)
{
    PanelBench& bench = panelBench();
    OpenProject project(bench.document, std::nullopt, QStringLiteral("Unbenannt"), bench.clock);
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<ControlWindow> window = bench.open(project);
        window->cueList()->list()->viewport()->repaint();
        slowest = std::max(slowest, elapsedMs(start));
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
    state.counters["max_ms"] = slowest;
}

void typeOneCell(benchmark::State& state)
{
    PanelBench& bench = panelBench();
    OpenProject project(bench.document, std::nullopt, QStringLiteral("Unbenannt"), bench.clock);
    std::unique_ptr<ControlWindow> window = bench.open(project);
    if (!QTest::qWaitForWindowExposed(window.get())) {
        state.SkipWithError("the window could not be shown");
        return;
    }
    bench.startSome(project.project());
    CueListPanel& panel = *window->cueList();
    const QUuid edited = project.project().cues[42].id;
    double slowest = 0;
    qint64 typed = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        panel.apply(CueEdit{CueEdit::Name{QStringLiteral("Begrüßung %1").arg(++typed)}}, edited);
        panel.list()->viewport()->repaint();
        slowest = std::max(slowest, elapsedMs(start));
    }
    state.counters["max_ms"] = slowest;
    state.counters["running"] = double(bench.engine.running().size());
    window.reset();
}

void copyAndCompareTheProject(benchmark::State& state)
{
    const Project& project = panelBench().document.project;
    for (auto _ : state) {
        Project copy = project;
        benchmark::DoNotOptimize(copy == project);
    }
}

void changeOneStatus(benchmark::State& state)
{
    PanelBench& bench = panelBench();
    OpenProject project(bench.document, std::nullopt, QStringLiteral("Unbenannt"), bench.clock);
    std::unique_ptr<ControlWindow> window = bench.open(project);
    if (!QTest::qWaitForWindowExposed(window.get())) {
        state.SkipWithError("the window could not be shown");
        return;
    }
    bench.startSome(project.project());
    const QUuid running = bench.engine.running().begin()->first;
    QWidget& viewport = *window->cueList()->list()->viewport();
    double slowest = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bench.engine.togglePause(running);
        viewport.repaint();
        slowest = std::max(slowest, elapsedMs(start));
    }
    state.counters["max_ms"] = slowest;
    window.reset();
}

} // namespace
} // namespace vorlane

BENCHMARK(vorlane::openTheCueList)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(vorlane::typeOneCell)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(vorlane::copyAndCompareTheProject)->Unit(benchmark::kMillisecond);
BENCHMARK(vorlane::changeOneStatus)->Unit(benchmark::kMillisecond);

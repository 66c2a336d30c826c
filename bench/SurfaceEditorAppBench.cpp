// One step of a drag in the surface editor must fit into one frame of a 60 Hz
// screen (16 ms), because the tiles follow the pointer only through the
// project: the editor writes the moved region, the document records it for
// undo (merged into the drag's step), the control window compiles the show of
// the 200-cue project and hands it to the engine, the output windows follow,
// and the editor is drawn again, with what the step posted for the next turn
// (layouts, the editor's height, the previews of the outputs column).
// "dragStep" is that whole road with the control window open; the yardstick
// "dragStepDocumentOnly" is the same step without the control window (write,
// undo record and the editor's redraw), so the difference is what compiling,
// the engine update and the control window's previews cost. Counters:
// "max_ms" the slowest step, "write_ms" the mean synchronous write (undo,
// compile and engine update included), "posted_ms" the mean of the work it
// posted. Under Xvfb the previews are drawn by Mesa's software renderer, which
// takes most of "posted_ms".

#include "App/DocumentController.h"
#include "Features/Control/ControlWindow.h"
#include "Features/Output/OutputWindowManager.h"
#include "Features/OutputSetup/SurfaceEditorView.h"
#include "Foundation/Calendar.h"
#include "LargeProject.h"
#include "Playback/CueEngine.h"
#include "Playback/VirtualClock.h"
#include "Rendering/ImageCache.h"
#include "Rendering/QRCodeImage.h"
#include "Rendering/RenderServices.h"
#include "SilentAudioOutput.h"
#include "System/DisplayService.h"
#include "System/OutputRouting.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"

#include <QIcon>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace vorlane {
namespace {

struct SurfaceBench {
    explicit SurfaceBench(bool withControlWindow)
    {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
        document.project = bench::largeProject(200);
        OutputDefinition& output = document.project.outputs.front();
        output.surface.apply(SurfaceTemplate::twoByOne, OutputSurface::defaultDeviceSize);
        outputID = output.id;
        project = std::make_unique<OpenProject>(document, std::nullopt, QStringLiteral("Unbenannt"), clock);
        manager = std::make_unique<OutputWindowManager>(engine, displays, routing, services, clock);
        if (withControlWindow) {
            ControlWindow::Services windowServices;
            windowServices.routing = &routing;
            windowServices.displays = &displays;
            windowServices.outputWindows = manager.get();
            window = std::make_unique<ControlWindow>(*project, engine, settings, windowServices);
            window->resize(1600, 1000);
            window->setVisible(true);
            window->claimEngine();
            isShown = QTest::qWaitForWindowExposed(window.get());
        }
        editor = std::make_unique<SurfaceEditorView>(*project, *manager, outputID, nullptr, nullptr);
        editor->resize(720, 900);
        editor->setVisible(true);
        isShown = QTest::qWaitForWindowExposed(editor.get()) && (!withControlWindow || isShown);
        segmentID = project->project().outputs.front().surface.segments.at(1).id;
    }

    QTemporaryDir folder;
    ProjectDocument document;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    QSettings routingDefaults{folder.filePath(QStringLiteral("Routing.conf")), QSettings::IniFormat};
    OutputRouting routing{routingDefaults};
    DisplayService displays;
    VirtualClock clock{1'000'000.0};
    bench::SilentAudioOutput audio;
    CueEngine engine{clock, clock, audio, {}};
    ImageCache images;
    QRCodeImage codes;
    RenderServices services{clock, Calendar::current(), images, codes, nullptr};
    std::unique_ptr<OpenProject> project;
    std::unique_ptr<OutputWindowManager> manager;
    std::unique_ptr<ControlWindow> window;
    std::unique_ptr<SurfaceEditorView> editor;
    QUuid outputID;
    QUuid segmentID;
    bool isShown = false;
};

SurfaceBench& surfaceBench(bool withControlWindow)
{
    // Never destroyed: their widgets must not outlive the application.
    static SurfaceBench* whole = nullptr;
    static SurfaceBench* documentOnly = nullptr;
    SurfaceBench*& shared = withControlWindow ? whole : documentOnly;
    if (!shared) {
        shared = new SurfaceBench(withControlWindow);
    }
    return *shared;
}

void runDrag(benchmark::State& state, bool withControlWindow)
{
    SurfaceBench& bench = surfaceBench(withControlWindow);
    if (!bench.isShown) {
        state.SkipWithError("the windows could not be shown");
        return;
    }
    // Every run starts from the 2 × 1 layout, so each step moves the segment.
    bench.editor->chooseTemplate(SurfaceTemplate::twoByOne);
    QCoreApplication::processEvents();
    const int compiled = bench.window ? bench.window->compileCount() : 0;
    double slowest = 0;
    double writing = 0;
    double posted = 0;
    qint64 step = 0;
    for (auto _ : state) {
        // Leftwards over the canvas and again, a new snapped region every step.
        const double dx = -0.01 * double(1 + step++ % 40);
        const auto start = std::chrono::steady_clock::now();
        bench.editor->drag(bench.segmentID, SurfaceEditorView::DragKind::move, Size{dx, 0.0});
        const auto written = std::chrono::steady_clock::now();
        QCoreApplication::sendPostedEvents();
        const auto posting = std::chrono::steady_clock::now();
        bench.editor->repaint();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        posted += std::chrono::duration<double, std::milli>(posting - written).count();
        writing += std::chrono::duration<double, std::milli>(written - start).count();
    }
    bench.editor->endDrag();
    state.counters["max_ms"] = slowest;
    // Means over the steps: the synchronous write (undo, compile, engine
    // update included) and the work it posted for the next turn.
    state.counters["write_ms"] = writing / double(std::max<qint64>(step, 1));
    state.counters["posted_ms"] = posted / double(std::max<qint64>(step, 1));
    if (bench.window) {
        state.counters["compiles"] = double(bench.window->compileCount() - compiled);
    }
    state.counters["undo_steps"] = bench.project->undo().stack().count();
}

void dragStep(benchmark::State& state)
{
    runDrag(state, true);
}

void dragStepDocumentOnly(benchmark::State& state)
{
    runDrag(state, false);
}

} // namespace
} // namespace vorlane

BENCHMARK(vorlane::dragStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(vorlane::dragStepDocumentOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

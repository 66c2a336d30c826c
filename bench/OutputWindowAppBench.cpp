// A segment window must draw a cue's frame well within one frame of a 60 Hz
// screen (16.7 ms) while its picture is warped by a corner pin and darkened by
// soft edges, also with two windows at once. Each window here is a real
// 1920 × 1080 segment window of an output (corner pin, soft edges of a blend)
// showing a full-HD still with, when the second argument is 1, a text, a QR
// code, a clock and a pulsing text layer over it (the pulse keeps the layer
// animation running every frame); with 0 the same still without layers, the
// yardstick of what the layers cost. The counter "frames_per_second" is the
// number of frames per second that every one of the windows gets.

#include "Features/Output/CornerPinView.h"
#include "Features/Output/SegmentWindow.h"
#include "Foundation/Calendar.h"
#include "Playback/AudioCueOutput.h"
#include "Playback/CueEngine.h"
#include "Playback/TaskStepScheduler.h"
#include "Rendering/ImageCache.h"
#include "Rendering/QRCodeImage.h"
#include "Rendering/RenderServices.h"
#include "SilentAudioOutput.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace vorlane {
namespace {

std::vector<RenderLayer> showLayers()
{
    Layer text = Layer::text(QStringLiteral("Willkommen auf unserem Stand"));
    text.position = RelativePoint{0.5, 0.2};
    Layer code = Layer::qrCode(QStringLiteral("https://example.org/halle-3"));
    Layer clock = Layer::clock(ClockStyle(ClockStyle::Mode::time));
    Layer pulse = Layer::text(QStringLiteral("Jetzt live"));
    pulse.position = RelativePoint{0.5, 0.5};
    pulse.animation.effect = LayerAnimation::Effect::pulse;
    return {RenderLayer{text, std::nullopt, {}}, RenderLayer{code, std::nullopt, {}},
        RenderLayer{clock, std::nullopt, {}}, RenderLayer{pulse, std::nullopt, {}}};
}

void drawSegmentWindows(benchmark::State& state)
{
    const int count = int(state.range(0));
    const bool withLayers = state.range(1) != 0;

    QTemporaryDir folder;
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    const QString path = folder.filePath(QStringLiteral("still.png"));
    picture.save(path);

    TaskStepScheduler scheduler;
    SystemClock clock;
    bench::SilentAudioOutput sound;
    CueEngine engine(scheduler, clock, sound, GroupOrder::Shuffle());
    ImageCache images;
    QRCodeImage codes;
    RenderServices services(clock, Calendar::current(), images, codes, nullptr);

    const QUuid outputID = QUuid::createUuid();
    CueShow show;
    show.outputs.emplace_back(outputID, QStringLiteral("Ausgang 1"));
    show.primaryOutputID = outputID;
    ShowCue cue;
    cue.id = QUuid::createUuid();
    Medium medium;
    medium.id = QUuid::createUuid();
    medium.kind = Medium::Kind::image;
    cue.content = ShowCue::Media{PlayableMedium{medium, QUrl::fromLocalFile(path)}, withLayers ? showLayers()
                                                                                                 : std::vector<RenderLayer>{}};
    cue.outputID = outputID;
    cue.duration = 3600.0;
    show.cues.push_back(cue);
    engine.load(show, std::nullopt);
    engine.start(cue.id);

    std::vector<std::unique_ptr<SegmentWindow>> windows;
    for (int i = 0; i < count; ++i) {
        auto segment = std::make_unique<SegmentWindow>(engine, outputID, services, scheduler);
        segment->presentation().setOnScreen(true);
        segment->presentation().setSoftEdgeMask(SoftEdgeMask{EdgeOverlap{0.15, 0, 0.15, 0}, SoftEdge{2.0, 2.2}});
        segment->cornerPinView()->setCornerPin(CornerPin{{0.02, 0.05}, {0.97, 0}, {1, 0.96}, {0, 1}});
        segment->place(QRect(i * 1920 % 3840, i / 2 * 1080 % 2160, 1920, 1080));
        if (!QTest::qWaitForWindowExposed(&segment->window())) {
            state.SkipWithError("the window could not be shown");
            return;
        }
        windows.push_back(std::move(segment));
    }
    // Every picture decoded and uploaded before measuring.
    for (int i = 0; i < 200 && !images.contains(QUrl::fromLocalFile(path)); ++i) {
        QTest::qWait(10);
    }
    QEventLoop loop;
    int swapped = 0;
    for (const auto& segment : windows) {
        QObject::connect(
            &segment->window(), &QQuickWindow::frameSwapped, &loop,
            [&] {
                if (++swapped == count) {
                    loop.quit();
                }
            },
            Qt::QueuedConnection);
    }
    const auto drawOnce = [&] {
        swapped = 0;
        for (const auto& segment : windows) {
            segment->window().update();
        }
        loop.exec();
    };
    drawOnce();
    drawOnce();

    for (auto _ : state) {
        drawOnce();
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(drawSegmentWindows)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"windows", "layers"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

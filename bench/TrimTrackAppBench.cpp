// While the trim preview plays, the track is redrawn on every frame so that
// its play head follows the sound: one whole redraw of the track over the
// waveform with the most bars a waveform can have (1,199) must take well under
// 2 ms, or the inspector would eat the frame budget of the output windows.
//
// Each iteration moves the head and renders the whole track (waveform,
// dimming, fades, frame, head, handles) into an image, as the window's
// backing store does; a second run also changes the width every time, which
// draws the waveform's bars again (a splitter being dragged). The yardstick
// is the same track over a plain black background: what the track costs
// without any bars.

#include "Features/Trim/TrimTrack.h"
#include "Features/Trim/WaveformView.h"
#include "Playback/WaveformService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace vorlane {
namespace {

constexpr int trimBenchPeaks = 1199;
constexpr int trimBenchWidth = 500;
constexpr int trimBenchHeight = 110;

Waveform trimBenchWaveform()
{
    Waveform waveform;
    for (int i = 0; i < trimBenchPeaks; ++i) {
        waveform.peaks.push_back(float(0.5 + 0.5 * std::sin(i * 0.05)));
    }
    return waveform;
}

void trimBenchRedraw(benchmark::State& state, bool withWaveform, bool resizes = false)
{
    QTemporaryDir folder;
    WaveformService waveforms(folder.filePath(QStringLiteral("Waveforms")),
        [](const QUrl&, const CancelToken&) { return trimBenchWaveform(); });
    TrimTrack track;
    track.resize(trimBenchWidth + TrimTrack::overhang.left() + TrimTrack::overhang.right(),
        trimBenchHeight + TrimTrack::overhang.top());
    if (withWaveform) {
        auto* view = new WaveformView(&waveforms, QUrl::fromLocalFile(folder.filePath(QStringLiteral("ton.wav"))));
        track.setBackground(view);
        QElapsedTimer waited;
        waited.start();
        while (view->isLoading() && waited.elapsed() < 10'000) {
            QCoreApplication::processEvents();
        }
        if (!view->waveform() || view->waveform()->peaks.size() != size_t(trimBenchPeaks)) {
            state.SkipWithError("the waveform did not load");
            return;
        }
    } else {
        auto* ground = new QWidget;
        ground->setAutoFillBackground(true);
        QPalette palette = ground->palette();
        palette.setColor(QPalette::Window, Qt::black);
        ground->setPalette(palette);
        track.setBackground(ground);
    }
    TrimTrackValues values;
    values.length = 60.0;
    values.trim = CueTrim{5.0, 50.0, 60.0};
    values.fades = AudioLevel::Fades{3.0, 6.0};
    track.setValues(values);
    track.show();
    QImage image(track.size(), QImage::Format_ARGB32_Premultiplied);
    double head = 5.0;
    double slowest = 0.0;
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        head = head >= 50.0 ? 5.0 : head + 1.0 / 60.0;
        track.setHead(head);
        if (resizes) {
            // A new width draws the waveform's picture again.
            track.resize(track.width() ^ 1, track.height());
        }
        QPainter painter(&image);
        track.render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        slowest = std::max(slowest, took.count());
        total += took.count();
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["redraw_ms"] = benchmark::Counter(total, benchmark::Counter::kAvgIterations);
}

void BM_TrimTrackRedrawOverWaveform(benchmark::State& state)
{
    trimBenchRedraw(state, true);
}
BENCHMARK(BM_TrimTrackRedrawOverWaveform)->Unit(benchmark::kMicrosecond);

void BM_TrimTrackRedrawOverWaveformWhileResizing(benchmark::State& state)
{
    trimBenchRedraw(state, true, true);
}
BENCHMARK(BM_TrimTrackRedrawOverWaveformWhileResizing)->Unit(benchmark::kMicrosecond);

void BM_TrimTrackRedrawOverBlack(benchmark::State& state)
{
    trimBenchRedraw(state, false);
}
BENCHMARK(BM_TrimTrackRedrawOverBlack)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vorlane

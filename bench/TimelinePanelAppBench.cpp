// The timeline's chart with 5,000 bars: 1,667 on each of two outputs and on
// the sound lane, a new one every two seconds, each waiting a second, running
// six and its picture staying two more, so that every lane packs into two
// rows. Its time area is 1,172 pixels wide at 12 pixels a second (about 98
// seconds on screen of 10,005), 220 high.
// - one viewport: the visible part painted once, as after a selection or an
//   engine change. The goal is under 16 ms;
// - full scroll: the chart scrolled page by page from its start to its end,
//   each page painted; the counter gives the time of one frame.
// The yardstick is the same viewport of a chart without bars: what any frame
// costs before one item is drawn.

#include "Features/Timeline/TimelineChart.h"
#include "Model/OutputDefinition.h"
#include "Playback/TimelineLayout.h"
#include "TimelineBenchShow.h"

#include <QIcon>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace vorlane {
namespace {

struct TimelineBench {
    TimelineBench()
    {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
        const auto outputs = bench::timelineOutputs();
        for (TimelineChart* chart : {&full, &empty}) {
            chart->setCueLabels([](const QUuid&) { return QStringLiteral("Cue 12 Begrüßung der Gäste"); });
            chart->resize(1280, 240);
            chart->show();
        }
        full.setTimelineLayout(TimelineLayout(bench::timelineOfBars(outputs), outputs));
        empty.setTimelineLayout(TimelineLayout(ShowTimeline{}, outputs));
        if (!QTest::qWaitForWindowExposed(&full) || !QTest::qWaitForWindowExposed(&empty)) {
            std::fprintf(stderr, "the chart was never shown\n");
        }
    }

    TimelineChart full;
    TimelineChart empty;
};

TimelineBench& timelineBench()
{
    // Never destroyed: its widgets must not outlive the application.
    static TimelineBench* shared = new TimelineBench;
    return *shared;
}

void paintViewport(benchmark::State& state, TimelineChart& chart)
{
    chart.horizontalScrollBar()->setValue(chart.horizontalScrollBar()->maximum() / 2);
    for (auto _ : state) {
        chart.viewport()->repaint();
    }
}

void paintOneViewport(benchmark::State& state)
{
    paintViewport(state, timelineBench().full);
}
BENCHMARK(paintOneViewport)->Unit(benchmark::kMillisecond);

void paintOneEmptyViewport(benchmark::State& state)
{
    paintViewport(state, timelineBench().empty);
}
BENCHMARK(paintOneEmptyViewport)->Unit(benchmark::kMillisecond);

void scrollAcrossTheChart(benchmark::State& state)
{
    TimelineChart& chart = timelineBench().full;
    QScrollBar& bar = *chart.horizontalScrollBar();
    std::int64_t frames = 0;
    double slowest = 0.0;
    double total = 0.0;
    for (auto _ : state) {
        for (int value = 0;; value = std::min(bar.maximum(), value + bar.pageStep())) {
            const auto start = std::chrono::steady_clock::now();
            bar.setValue(value);
            chart.viewport()->repaint();
            const auto elapsed = std::chrono::steady_clock::now() - start;
            const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
            slowest = std::max(slowest, ms);
            total += ms;
            ++frames;
            if (value == bar.maximum()) {
                break;
            }
        }
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["ms_per_frame"] = total / double(std::max<std::int64_t>(frames, 1));
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(scrollAcrossTheChart)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

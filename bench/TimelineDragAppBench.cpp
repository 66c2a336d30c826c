// One step of a bar dragged across the timeline's chart with 5,000 bars (the
// chart of the timeline panel benchmark: three lanes, a bar every two
// seconds, 1,172 pixels of time area at 12 pixels a second): the pointer
// moves, the come-up time is snapped among the 15,000 edges and 500 GO times
// of the other bars, and the viewport is painted with the bar and its label
// where the pointer has them. A step must fit in one frame: the goal is under
// 16 ms. The yardstick is the same viewport painted without a drag.

#include "Features/Timeline/TimelineChart.h"
#include "Model/OutputDefinition.h"
#include "Playback/TimelineLayout.h"
#include "TimelineBenchShow.h"

#include <QApplication>
#include <QIcon>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace vorlane {
namespace {

struct DragBench {
    DragBench()
    {
        QIcon::setThemeSearchPaths(QIcon::themeSearchPaths() + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
        const std::vector<OutputDefinition> outputs = bench::timelineOutputs();
        timeline = std::make_shared<const ShowTimeline>(bench::timelineOfBars(outputs));
        chart.setCueLabels([](const QUuid&) { return QStringLiteral("Cue 12 Begrüßung der Gäste"); });
        chart.setDragContextSource([this] {
            TimelineDragContext context;
            context.timeline = timeline;
            context.onHighlight = [](std::optional<QUuid>) {};
            return context;
        });
        chart.resize(1280, 240);
        chart.show();
        chart.setTimelineLayout(TimelineLayout(*timeline, outputs));
        if (!QTest::qWaitForWindowExposed(&chart)) {
            std::fprintf(stderr, "the chart was never shown\n");
        }
        chart.horizontalScrollBar()->setValue(chart.horizontalScrollBar()->maximum() / 2);
    }

    // A bar in the middle of the visible part, its come-up point 10 pixels in.
    QPoint pressPoint() const
    {
        const double middle = chart.horizontalScrollBar()->value() + chart.viewport()->width() / 2.0;
        const double seconds = middle * chart.scale().length / chart.scale().width;
        for (const TimelineBar& bar : timeline->bars) {
            if (bar.start >= seconds && !bar.lane.isAudio()) {
                const QRectF rect = *chart.itemRect(bar.id());
                return chart.viewportPoint({chart.scale().x(*bar.appear) + 10.0, rect.center().y()}).toPoint();
            }
        }
        return {};
    }

    void send(QEvent::Type type, QPoint point, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(
            type, QPointF(point), QPointF(chart.viewport()->mapToGlobal(point)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(chart.viewport(), &event);
    }

    std::shared_ptr<const ShowTimeline> timeline;
    TimelineChart chart;
};

DragBench& dragBench()
{
    // Never destroyed: its widgets must not outlive the application.
    static DragBench* shared = new DragBench;
    return *shared;
}

void dragOneStep(benchmark::State& state)
{
    DragBench& bench = dragBench();
    const QPoint press = bench.pressPoint();
    bench.send(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        // To and fro over 200 pixels, so that the target changes every step.
        step = (step + 7) % 400;
        const int dx = step < 200 ? step : 400 - step;
        bench.send(QEvent::MouseMove, press + QPoint(dx + 3, 0), Qt::NoButton, Qt::LeftButton);
        bench.chart.viewport()->repaint();
    }
    bench.send(QEvent::MouseButtonRelease, press, Qt::LeftButton, Qt::NoButton);
}
BENCHMARK(dragOneStep)->Unit(benchmark::kMillisecond);

void paintWithoutDrag(benchmark::State& state)
{
    DragBench& bench = dragBench();
    for (auto _ : state) {
        bench.chart.viewport()->repaint();
    }
}
BENCHMARK(paintWithoutDrag)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

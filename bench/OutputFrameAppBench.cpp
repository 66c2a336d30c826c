// An output segment window must draw well within one frame of a 60 Hz screen
// (16.7 ms) while its picture is warped by a corner pin and darkened by soft
// edges, also with several windows at once. Each window here is 1920 × 1080:
// a corner-pinned full-screen picture (the test pattern, one texture like a
// video frame) under the soft-edge ramps of a three-projector blend. The
// counter "frames_per_second" is the number of frames per second that every
// one of the windows gets. The first argument is the number of windows; the
// second is 1 for the corrected picture and 0 for the same picture without
// warp and ramps, the yardstick of what the correction costs.

#include "App/QmlModule.h"
#include "Features/Output/CornerPinView.h"
#include "Features/Output/OutputPresentation.h"

#include <QEventLoop>
#include <QQmlComponent>
#include <QQuickView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace vorlane {
namespace {

struct SegmentWindow {
    QQuickView window;
    OutputPresentation presentation{nullptr};
    CornerPinView* pinView = nullptr;
};

std::unique_ptr<SegmentWindow> makeWindow(int index, bool isCorrected)
{
    auto segment = std::make_unique<SegmentWindow>();
    segment->presentation.setTestPattern(TestPatternInfo{QStringLiteral("Ausgang 1"), QStringLiteral("Mitte"),
                                                         QStringLiteral("Xvfb"), 60, QStringLiteral("1.0"), {}});
    if (isCorrected) {
        segment->presentation.setSoftEdgeMask(SoftEdgeMask{EdgeOverlap{0.15, 0, 0.15, 0}, SoftEdge{2.0, 2.2}});
    }

    QQmlComponent component(segment->window.engine());
    component.setData(R"(
        import QtQuick
        import Vorlane
        Item {
            id: root
            required property OutputPresentation presentation
            TestPattern { anchors.fill: parent; presentation: root.presentation }
            SoftEdgeMaskView { anchors.fill: parent; presentation: root.presentation }
        })",
        qmlModuleUrl(u"Features/Output/Bench.qml"));
    auto* content = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{QStringLiteral("presentation"), QVariant::fromValue(&segment->presentation)}}));
    if (!content) {
        return nullptr;
    }
    segment->pinView = new CornerPinView(content, segment->window.contentItem());
    if (isCorrected) {
        segment->pinView->setCornerPin(CornerPin{{0.02, 0.05}, {0.97, 0}, {1, 0.96}, {0, 1}});
    }
    segment->window.setColor(Qt::black);
    segment->window.setGeometry(index * 1920 % 3840, index / 2 * 1080 % 2160, 1920, 1080);
    segment->window.show();
    if (!QTest::qWaitForWindowExposed(&segment->window)) {
        return nullptr;
    }
    return segment;
}

void drawWarpedBlendedWindows(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<std::unique_ptr<SegmentWindow>> windows;
    for (int i = 0; i < count; ++i) {
        windows.push_back(makeWindow(i, state.range(1) != 0));
        if (!windows.back()) {
            state.SkipWithError("the window could not be shown");
            return;
        }
    }

    QEventLoop loop;
    int swapped = 0;
    for (const auto& segment : windows) {
        QObject::connect(
            &segment->window, &QQuickWindow::frameSwapped, &loop,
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
            segment->window.update();
        }
        loop.exec();
    };
    drawOnce(); // the first frame uploads the textures

    for (auto _ : state) {
        drawOnce();
    }
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(drawWarpedBlendedWindows)
    ->ArgsProduct({{1, 2}, {0, 1}})
    ->ArgNames({"windows", "corrected"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

// What an operator sees of video playback:
// - GO to first picture: from GO until the output's source holds the cue's
//   first picture ("first_frame_ms"), with the next video opened ahead
//   (argument 1) and without (0). Goal: under 100 ms with the video ahead.
// - The largest gap between two pictures of a looping video, at its pass
//   boundaries ("loop_gap_ms"), beside the frame interval ("frame_ms").
// - CPU of one 1080p30 video (MJPEG) shown in 1, 2 and 4 windows, in percent
//   of one core ("cpu_percent"), beside the yardstick: the same file decoded
//   by a plain GStreamer pipeline into nothing ("yardstick_cpu_percent").
// - The sync measuring run in shared and separate mode: mean spread in frames
//   and the share of samples in step.

#include "App/QmlModule.h"
#include "Playback/CueEngine.h"
#include "Playback/SyncProbe.h"
#include "Playback/VideoPlayback.h"
#include "Rendering/VideoSource.h"
#include "app/Playback/GeneratedMedia.h"
#include "support/ManualScheduler.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoSink>

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <sys/resource.h>

#include <memory>

namespace vorlane {
namespace {

// Four benchmarks play generated clips and report their results as counters, measured with their
// own clocks rather than the framework's. The clips sit in one temporary folder, are made on first
// use and are found again by file name, so making them stays outside the measured parts.
// Everything runs from the main thread: each benchmark starts playback, then pumps the Qt event
// loop itself until a picture, a pass or a callback has come or a set time is over, because no
// other event loop is running here.
QTemporaryDir& videoBenchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// The name holds size and picture count but not the rate, so calls that agree in those three must
// also agree in the rate, or the second would get the first one's clip.
QString videoBenchClip(int width, int height, int frames, int rate)
{
    const QString path = videoBenchFolder().filePath(QStringLiteral("takt-%1x%2-%3.mkv").arg(width).arg(height).arg(frames));
    if (!QFile::exists(path)) {
        test::makeBarcodeVideo(path, frames, rate, width, height, false);
    }
    return path;
}

// User plus system time of the whole process, all threads included, so decoding on GStreamer's own
// threads counts too. The value runs from the start of the process; only the difference of two
// calls means something.
double videoBenchCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The 5 ms limit makes each call return even while events keep coming, so that the clock is looked
// at again.
void videoBenchSpin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The engine and its videos are built anew in every iteration, so no video opened by an earlier
// run can shorten this one. The figure is the mean of the timer started just before GO.
void BM_GoToFirstFrame(benchmark::State& state)
{
    const bool isAhead = state.range(0) == 1;
    const QString clip = videoBenchClip(1920, 1080, 60, 30);
    double total = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::ManualScheduler time;
        test::RecordingAudioOutput audio;
        test::ShowBuilder builder;
        CueEngine engine{time, time, audio, GroupOrder::Shuffle()};
        VideoPlayback videos{engine};
        std::get<ShowCue::Media>(builder.video(QStringLiteral("V"), 2.0).content).item.edit().url = QUrl::fromLocalFile(clip);
        builder.show().cues.back().inPoint = 1.0;
        engine.load(builder.show(), std::nullopt);
        videos.sync();
        if (isAhead) {
            // Waiting for a valid picture here keeps the opening of the file out of the timed
            // part.
            VideoSource* waiting = videos.waiting(builder.output(1));
            while (waiting && !waiting->currentFrame().isValid()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        } else {
            // Nothing opened ahead: only the cue's start opens the file.
            engine.setPlayhead(std::nullopt);
            // Runs before the timer starts, so whatever clearing the playhead brings about is not
            // measured.
            videos.sync();
        }
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        engine.start(test::testID(QStringLiteral("V")));
        videos.sync();
        const OutputState shown = engine.state(builder.output(1));
        // The key needs the transition ID of the state after GO, so the cue must be started and
        // the videos synced before the source can be looked up.
        VideoSource* source = videos.source(SharedVideoKey{builder.output(1), shown.content.transitionID()});
        // A picture that never comes ends the wait after 5 s and enters the mean as about 5,000
        // ms.
        while (source && !source->currentFrame().isValid() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        total += double(timer.nsecsElapsed()) / 1e6;
        ++runs;
        state.PauseTiming();
        engine.stopAll();
        videos.sync();
        state.ResumeTiming();
    }
    state.counters["first_frame_ms"] = total / std::max(1, runs);
}
BENCHMARK(BM_GoToFirstFrame)->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

// The clip is 25 pictures at 25 a second, so a pass lasts one second and three boundaries take
// about three.
void BM_LoopBoundaryGap(benchmark::State& state)
{
    const QString clip = videoBenchClip(640, 360, 25, 25);
    for (auto _ : state) {
        VideoSource source;
        QElapsedTimer clock;
        clock.start();
        qint64 last = -1;
        qint64 largest = 0;
        int passes = 0;
        int previousFrame = -1;
        QObject::connect(&source, &VideoSource::frameChanged, [&] {
            const qint64 now = clock.nsecsElapsed();
            // Start times are in microseconds and a picture lasts 40,000 of them: 960,000 gives
            // picture 24, the last of a pass.
            const int frame = int(source.currentFrame().startTime() / 40000);
            // A number lower than the one before marks a new pass, for example 24 followed by 0.
            // It also works when the last pictures were dropped, and gaps within a pass are not
            // counted.
            if (previousFrame >= 0 && frame < previousFrame) {
                ++passes;
                largest = std::max(largest, now - last);
            }
            previousFrame = frame;
            last = now;
        });
        source.play(QUrl::fromLocalFile(clip), nullptr);
        while (passes < 3 && clock.elapsed() < 10'000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        state.counters["loop_gap_ms"] = double(largest) / 1e6;
        // Fewer than three passes means the 10 s limit ended the run, and with none the gap stays
        // 0.
        state.counters["passes"] = passes;
    }
    state.counters["frame_ms"] = 40.0;
}
BENCHMARK(BM_LoopBoundaryGap)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Cpu1080p30(benchmark::State& state)
{
    const int windowCount = int(state.range(0));
    // 300 pictures last 10 s, longer than the 3.5 s played, so no pass boundary falls into the
    // measurement.
    const QString clip = videoBenchClip(1920, 1080, 300, 30);
    const int measureMs = 3000;
    for (auto _ : state) {
        // The yardstick: decoding alone, into nothing, in real time.
        GstElement* plain = gst_parse_launch(
            QStringLiteral("filesrc location=\"%1\" ! decodebin ! videoconvert ! video/x-raw,format=I420 ! fakesink sync=true")
                .arg(clip)
                .toUtf8()
                .constData(),
            nullptr);
        gst_element_set_state(plain, GST_STATE_PLAYING);
        // Leaves the cost of opening the file and starting up out of the figure.
        videoBenchSpin(500);
        double cpu = videoBenchCpuSeconds();
        videoBenchSpin(measureMs);
        // 1.5 s of CPU time in 3 s gives 50; several busy threads can push it above 100.
        const double yardstick = (videoBenchCpuSeconds() - cpu) / (measureMs / 1000.0) * 100.0;
        // GStreamer requires the null state before the last reference goes. It also ends this
        // decoding before the windows are measured.
        gst_element_set_state(plain, GST_STATE_NULL);
        gst_object_unref(plain);

        VideoSource source;
        std::vector<std::unique_ptr<QQuickView>> windows;
        for (int n = 0; n < windowCount; ++n) {
            auto window = std::make_unique<QQuickView>();
            window->setSource(qmlModuleUrl(u"Playback/SyncProbeView.qml"));
            window->setResizeMode(QQuickView::SizeRootObjectToView);
            window->setGeometry(n * 480, 0, 480, 270);
            window->show();
            if (QQuickItem* root = window->rootObject()) {
                // One source feeds the sinks of all windows, so more windows add showing, not
                // further sources.
                source.attach(root->property("videoSink").value<QVideoSink*>());
            }
            windows.push_back(std::move(window));
        }
        source.setMuted(true);
        source.play(QUrl::fromLocalFile(clip), nullptr);
        videoBenchSpin(500);
        cpu = videoBenchCpuSeconds();
        const qint64 framesBefore = source.framesShown();
        videoBenchSpin(measureMs);
        state.counters["cpu_percent"] = (videoBenchCpuSeconds() - cpu) / (measureMs / 1000.0) * 100.0;
        // Read this beside the CPU figure: 90 pictures in 3 s give the full 30, and a lower rate
        // means the CPU went into fewer pictures.
        state.counters["frames_per_second"] = double(source.framesShown() - framesBefore) / (measureMs / 1000.0);
        state.counters["yardstick_cpu_percent"] = yardstick;
    }
}
BENCHMARK(BM_Cpu1080p30)->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SyncReport(benchmark::State& state)
{
    const bool isSeparate = state.range(0) == 1;
    const QString clip = videoBenchClip(640, 360, 250, 25);
    for (auto _ : state) {
        SyncProbeConfig config;
        config.videoPath = clip;
        config.mode = isSeparate ? SyncProbeConfig::Mode::separate : SyncProbeConfig::Mode::shared;
        config.windowCount = 4;
        config.seconds = 3.0;
        config.reportPath = videoBenchFolder().filePath(QStringLiteral("bericht.json"));
        std::optional<int> status;
        // The callback only ends the wait below; its code is not evaluated. The status is declared
        // before the probe and so outlives it.
        SyncProbe probe(config, [&](int code) { status = code; });
        probe.start();
        while (!status) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Read only after the callback has come, and from the probe itself rather than the report
        // file. A missing key reads as 0.
        const QJsonObject content = probe.report()[QStringLiteral("contentOffset")].toObject();
        state.counters["mean_frames"] = content[QStringLiteral("meanFrames")].toDouble();
        state.counters["in_sync_percent"] = content[QStringLiteral("inSyncPercent")].toDouble();
        state.counters["samples"] = content[QStringLiteral("samples")].toDouble();
    }
}
BENCHMARK(BM_SyncReport)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

// Measuring the lengths of a project's media when it opens: 500 files, a
// hundred each of WAV, MP3, H.264/AAC MP4, H.264 MP4 without sound and PNG,
// made with ffmpeg in a temporary folder. One iteration asks a fresh
// MediaLengths for every file at once, as a compile does, and runs the event
// loop until every measurement has settled.
//
// Counters: ms_per_file, the wall time of the whole run divided by the files
// (goal under 20 ms), with the yardstick bare_discoverer_ms_per_file, one
// GStreamer discoverer asked for every file in turn on one thread; asking_ms,
// the time the 500 questions held the main thread; longest_stall_ms, the
// longest gap between turns of the main thread's event loop while the answers
// came in (goal under 16 ms), and longest_busy_ms, the most CPU time the main
// thread spent within one such gap: a stall without it is the machine's load,
// as idle_stall_ms shows, the longest gap of the same probe in an idle loop.

#include "Playback/MediaLengths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

#include <ctime>
#include <memory>
#include <vector>

namespace vorlane {
namespace {

constexpr int copies = 100;

bool ffmpeg(const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty()) {
        return false;
    }
    QProcess process;
    process.start(program, QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

std::vector<QUrl> makeFiles(const QString& folder)
{
    const QString sine = QStringLiteral("sine=frequency=440:sample_rate=48000:duration=10");
    const QString picture = QStringLiteral("testsrc2=size=640x360:rate=25:duration=10");
    const QString lavfi = QStringLiteral("lavfi");
    struct Source {
        QString name;
        QStringList arguments;
    };
    const std::vector<Source> sources{
        {QStringLiteral("ton.wav"), {QStringLiteral("-f"), lavfi, QStringLiteral("-i"), sine}},
        {QStringLiteral("ton.mp3"), {QStringLiteral("-f"), lavfi, QStringLiteral("-i"), sine, QStringLiteral("-c:a"),
                                        QStringLiteral("libmp3lame")}},
        {QStringLiteral("film.mp4"), {QStringLiteral("-f"), lavfi, QStringLiteral("-i"), picture, QStringLiteral("-f"),
                                         lavfi, QStringLiteral("-i"), sine, QStringLiteral("-c:v"),
                                         QStringLiteral("libx264"), QStringLiteral("-preset"),
                                         QStringLiteral("ultrafast"), QStringLiteral("-c:a"), QStringLiteral("aac")}},
        {QStringLiteral("stumm.mp4"), {QStringLiteral("-f"), lavfi, QStringLiteral("-i"), picture,
                                          QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                                          QStringLiteral("ultrafast")}},
    };
    std::vector<QUrl> files;
    for (const Source& source : sources) {
        const QString path = folder + u'/' + source.name;
        if (!ffmpeg(source.arguments + QStringList{path})) {
            return {};
        }
    }
    QImage image(1280, 720, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(folder + QStringLiteral("/bild.png"));
    for (const char* name : {"ton.wav", "ton.mp3", "film.mp4", "stumm.mp4", "bild.png"}) {
        const QString original = folder + u'/' + QLatin1StringView(name);
        for (int i = 0; i < copies; ++i) {
            const QString copy = folder + QStringLiteral("/%1-%2").arg(i).arg(QLatin1StringView(name));
            if (!QFile::copy(original, copy)) {
                return {};
            }
            files.push_back(QUrl::fromLocalFile(copy));
        }
    }
    return files;
}

// CPU seconds the calling thread has used.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The yardstick: GStreamer's discoverer alone, one reused instance asked for
// one file after the other on this thread, in milliseconds per file.
double bareDiscovererMsPerFile(const std::vector<QUrl>& files)
{
    GstDiscoverer* discoverer = gst_discoverer_new(10 * GST_SECOND, nullptr);
    QElapsedTimer timer;
    timer.start();
    for (const QUrl& file : files) {
        gchar* uri = gst_filename_to_uri(QFile::encodeName(file.toLocalFile()).constData(), nullptr);
        GstDiscovererInfo* info = gst_discoverer_discover_uri(discoverer, uri, nullptr);
        if (info) {
            gst_discoverer_info_unref(info);
        }
        g_free(uri);
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    g_object_unref(discoverer);
    return ms / double(files.size());
}

// The yardstick of the stall: the longest gap between two ticks of the same
// probe while the event loop has nothing else to do for `ms`, which is what
// the machine's load alone does to the main thread.
double idleStallMs(int ms)
{
    QElapsedTimer sinceTick;
    double stall = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    sinceTick.start();
    probe.start();
    loop.exec();
    return stall;
}

void measureManyFiles(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::vector<QUrl> files = makeFiles(folder.path());
    if (files.empty()) {
        state.SkipWithError("ffmpeg is missing or could not make the files");
        return;
    }
    gst_init(nullptr, nullptr);
    double asking = 0;
    double stall = 0;
    double busy = 0;
    double known = 0;
    double total = 0;
    for (auto _ : state) {
        MediaLengths lengths;
        // Ticks as often as the loop lets it. A long gap between two ticks is
        // the main thread held up: by work of ours when its CPU time grew by
        // as much, by the machine's other work when it did not.
        QElapsedTimer sinceTick;
        double cpuAtTick = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const double cpu = threadCpuSeconds();
            stall = std::max(stall, double(sinceTick.nsecsElapsed()) / 1e6);
            busy = std::max(busy, (cpu - cpuAtTick) * 1e3);
            sinceTick.restart();
            cpuAtTick = cpu;
        });
        const auto isSettled = [&] {
            for (const QUrl& file : files) {
                if (lengths.state(file) == MediaLengthState::measuring) {
                    return false;
                }
            }
            return true;
        };
        QEventLoop loop;
        QObject::connect(&lengths, &MediaLengths::lengthsChanged, &loop, [&] {
            if (isSettled()) {
                loop.quit();
            }
        });

        QElapsedTimer whole;
        whole.start();
        for (const QUrl& file : files) {
            lengths.length(file);
        }
        asking = std::max(asking, double(whole.nsecsElapsed()) / 1e6);
        sinceTick.start();
        cpuAtTick = threadCpuSeconds();
        probe.start();
        if (!isSettled()) {
            loop.exec();
        }
        probe.stop();
        state.SetIterationTime(double(whole.nsecsElapsed()) / 1e9);
        total += double(whole.nsecsElapsed()) / 1e6;
        known = double(lengths.lengths().size());
    }
    state.counters["ms_per_file"] = total / double(state.iterations()) / double(files.size());
    state.counters["files"] = double(files.size());
    state.counters["known"] = known;
    state.counters["asking_ms"] = asking;
    state.counters["longest_stall_ms"] = stall;
    state.counters["longest_busy_ms"] = busy;
    state.counters["bare_discoverer_ms_per_file"] = bareDiscovererMsPerFile(files);
    state.counters["idle_stall_ms"] = idleStallMs(int(total / double(state.iterations())));
}

BENCHMARK(measureManyFiles)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vorlane

// The waveform of a long recording, against ffmpeg decoding the same sound
// the same way (`ffmpeg -v quiet -i f -vn -ac 1 -ar 8000 -f f32le -` into
// /dev/null), run back to back in each iteration so that both find the file in
// the page cache. Three files of VORLANE_WAVEFORM_BENCH_MINUTES minutes
// (default 60): a 48 kHz stereo WAV, a 192 kbit/s MP3 and a 1080p H.264/AAC
// MP4, made with ffmpeg in VORLANE_WAVEFORM_BENCH_DIR (kept there for the next
// run) or a temporary folder.
//
// Counters: ours and ffmpeg in seconds and their ratio (goal at most 1.5);
// peak_MiB, how far the process's high-water mark rose during one extraction
// (goal: flat, the same for a short and a long file, no whole-file buffer);
// and, in the cancel benchmark, how long an extraction takes to stop after
// its token is cancelled (goal under 100 ms).

#include "Playback/WaveformExtractor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

namespace vorlane {
namespace {

int minutes()
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue("VORLANE_WAVEFORM_BENCH_MINUTES", &ok);
    return ok && value > 0 ? value : 60;
}

QString folder()
{
    static std::unique_ptr<QTemporaryDir> temporary;
    const QString chosen = qEnvironmentVariable("VORLANE_WAVEFORM_BENCH_DIR");
    if (!chosen.isEmpty()) {
        QDir().mkpath(chosen);
        return chosen;
    }
    if (!temporary) {
        temporary = std::make_unique<QTemporaryDir>();
    }
    return temporary->path();
}

bool ffmpeg(const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (program.isEmpty()) {
        return false;
    }
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The file of one kind, made on first use.
QString mediaFile(const char* kind, int length)
{
    const QString seconds = QString::number(length * 60);
    const QString sine = QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + seconds;
    const QString path = folder() + QStringLiteral("/%1-%2min.%3").arg(QLatin1StringView(kind)).arg(length)
        .arg(QLatin1StringView(qstrcmp(kind, "video") == 0 ? "mp4" : kind));
    if (QFile::exists(path)) {
        return path;
    }
    QStringList arguments{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    if (qstrcmp(kind, "wav") == 0) {
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << sine
                  << QStringLiteral("-ac") << QStringLiteral("2") << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le");
    } else if (qstrcmp(kind, "mp3") == 0) {
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << sine
                  << QStringLiteral("-ac") << QStringLiteral("2") << QStringLiteral("-c:a") << QStringLiteral("libmp3lame")
                  << QStringLiteral("-b:a") << QStringLiteral("192k");
    } else {
        // A moving picture keeps the stream realistic in size (a few Mbit/s).
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("testsrc2=size=1920x1080:rate=25:duration=") + seconds << QStringLiteral("-f")
                  << QStringLiteral("lavfi") << QStringLiteral("-i") << sine << QStringLiteral("-c:v")
                  << QStringLiteral("libx264") << QStringLiteral("-preset") << QStringLiteral("ultrafast")
                  << QStringLiteral("-b:v") << QStringLiteral("4M") << QStringLiteral("-threads") << QStringLiteral("4")
                  << QStringLiteral("-c:a") << QStringLiteral("aac") << QStringLiteral("-ac") << QStringLiteral("2")
                  << QStringLiteral("-b:a") << QStringLiteral("128k");
    }
    const QString partial = path + QStringLiteral(".part");
    arguments << QStringLiteral("-f") << QLatin1StringView(qstrcmp(kind, "video") == 0 ? "mp4" : kind) << partial;
    if (!ffmpeg(arguments) || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        return QString();
    }
    return path;
}

// The high-water mark is reset before an extraction, so that its rise is the
// extraction's own.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

double statusMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return -1;
}

void waveformAgainstFfmpeg(benchmark::State& state, const char* kind)
{
    const int length = int(state.range(0));
    const QString path = mediaFile(kind, length);
    if (path.isEmpty()) {
        state.SkipWithError("ffmpeg is missing or could not make the file");
        return;
    }
    const QUrl url = QUrl::fromLocalFile(path);
    // The first extraction of a kind loads its decoders' libraries and
    // registers their types, some tens of MiB the process keeps; one untimed
    // run on the short file of the same kind pays for that, so that peak_MiB
    // is what an extraction itself holds.
    const QString warmUp = mediaFile(kind, 1);
    if (!warmUp.isEmpty()) {
        WaveformExtractor::extract(QUrl::fromLocalFile(warmUp), CancelToken());
    }
    double ours = 0;
    double theirs = 0;
    double peak = 0;
    std::size_t peaks = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!ffmpeg({QStringLiteral("-v"), QStringLiteral("quiet"), QStringLiteral("-i"), path, QStringLiteral("-vn"),
                QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("8000"),
                QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-")})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        theirs += double(timer.nsecsElapsed()) / 1e9;

        resetPeak();
        const double before = statusMiB("VmRSS:");
        timer.restart();
        const std::optional<Waveform> waveform = WaveformExtractor::extract(url, CancelToken());
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        peak = std::max(peak, statusMiB("VmHWM:") - before);
        if (!waveform) {
            state.SkipWithError("no waveform");
            return;
        }
        peaks = waveform->peaks.size();
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    const double runs = double(state.iterations());
    state.counters["ours_s"] = ours / runs;
    state.counters["ffmpeg_s"] = theirs / runs;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : -1;
    state.counters["peak_MiB"] = peak;
    state.counters["peaks"] = double(peaks);
}

void cancelling(benchmark::State& state)
{
    const QString path = mediaFile("video", minutes());
    if (path.isEmpty()) {
        state.SkipWithError("ffmpeg is missing or could not make the file");
        return;
    }
    double slowest = 0;
    for (auto _ : state) {
        auto flag = std::make_shared<std::atomic<bool>>(false);
        std::atomic<bool> isDone = false;
        std::thread worker([&] {
            WaveformExtractor::extract(QUrl::fromLocalFile(path), CancelToken(flag));
            isDone = true;
        });
        // Well into the decoding.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        QElapsedTimer timer;
        timer.start();
        flag->store(true);
        worker.join();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        slowest = std::max(slowest, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["slowest_stop_ms"] = slowest * 1000;
}

BENCHMARK_CAPTURE(waveformAgainstFfmpeg, wav, "wav")->Arg(minutes())->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(waveformAgainstFfmpeg, mp3, "mp3")->Arg(minutes())->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(waveformAgainstFfmpeg, video, "video")->Arg(minutes())->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(cancelling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace vorlane

// The sound mixer in real time. "Cpu" plays 32 voices of 44.1 kHz files
// (resampled to the mixer's 48 kHz) for 5 s once the device plays and gives
// the process's CPU time per second of sound, in percent of one core, for
// the whole path (decoding, resampling, mixing, the device), also per voice
// (goal: all 32 under 10 %), and of the mixer thread alone (rendering and
// handing to the device); the yardstick "bare_decode_percent" is GStreamer
// alone decoding and resampling the same files into a fake sink, per second
// of sound. "Underruns" blocks the event loop for 200 ms five times while
// eight voices play through the device and counts the times the device or a
// voice ran dry. "GoToFirstSample" measures from GO to the mixer handing the
// cue's first sample to the device while the device plays (goal: 50 ms);
// "GoAtLaunch" the same for a GO at once after the mixer was made. Device
// cases need a sound server (the PulseAudio null sink of scripts/test, or
// the user's); without one they render in real time into nothing and say so
// in the counter "device".

#include "Playback/AudioCuePlayers.h"
#include "Playback/CueEngine.h"
#include "Playback/TaskStepScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <gst/gst.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace vorlane {
namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of the threads of this process named `name` (the mixer thread
// is "AudioMixer"; the main thread carries the start of the program's name),
// at the kernel's tick resolution.
double threadCpuSeconds(const QByteArray& name)
{
    const double ticks = double(sysconf(_SC_CLK_TCK));
    const QDir tasks(QStringLiteral("/proc/self/task"));
    double total = 0.0;
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task + QStringLiteral("/stat")));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open || line.mid(open + 1, close - open - 1) != name) {
            continue;
        }
        // After the name: state, then 10 fields, then user and system time.
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 12) {
            total += (fields[11].toDouble() + fields[12].toDouble()) / ticks;
        }
    }
    return total;
}

// Runs the event loop for `ms`, idle between events as in the application.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the device has played half a second, at most
// 5 s; returns the milliseconds that took. A sound server may take its time
// to begin a new stream (PulseAudio's null sink, idle, only starts it once a
// block of up to 2 s it began before is over): nothing sounds until then,
// and nothing is decoded beyond the first second.
double waitUntilPlaying(AudioMixer& mixer)
{
    QElapsedTimer timer;
    timer.start();
    while (mixer.mix().position() < mixer.rate() / 2 && timer.elapsed() < 5000) {
        runFor(5);
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// A stereo 16-bit WAV of a sine at `hertz`.
QString writeTone(const QTemporaryDir& folder, int index, double seconds, int rate, double hertz)
{
    const QString path = folder.filePath(QStringLiteral("ton-%1.wav").arg(index));
    const auto frames = quint32(std::llround(seconds * rate));
    QByteArray data;
    const auto put = [&data](quint32 value, int bytes) {
        for (int n = 0; n < bytes; ++n) {
            data.append(char((value >> (8 * n)) & 0xff));
        }
    };
    data.append("RIFF");
    put(36 + frames * 4, 4);
    data.append("WAVEfmt ");
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(quint32(rate), 4);
    put(quint32(rate) * 4, 4);
    put(4, 2);
    put(16, 2);
    data.append("data");
    put(frames * 4, 4);
    for (quint32 n = 0; n < frames; ++n) {
        const auto sample = qint16(std::lround(3000.0 * std::sin(2.0 * M_PI * hertz * n / rate)));
        put(quint16(sample), 2);
        put(quint16(sample), 2);
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
    }
    return path;
}

// Quiet enough that 32 voices never clip.
AudioCuePlayback playbackOf(int index, const QString& path)
{
    PlayableMedium item;
    item.url = QUrl::fromLocalFile(path);
    PlaybackSettings settings;
    settings.audio.volume = 0.05;
    const QUuid cueID(uint(index + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    return AudioCuePlayback{cueID, item, index + 1, settings};
}

// GStreamer alone: decode and resample every file as fast as it goes.
double bareDecodeSeconds(const std::vector<QString>& files)
{
    const double before = cpuSeconds();
    for (const QString& path : files) {
        const QByteArray description = QStringLiteral("filesrc location=\"%1\" ! decodebin ! audioconvert ! "
                                                      "audioresample ! audio/x-raw,format=F32LE,rate=48000,channels=2 "
                                                      "! fakesink sync=false")
                                           .arg(path)
                                           .toUtf8();
        GstElement* pipeline = gst_parse_launch(description.constData(), nullptr);
        gst_element_set_state(pipeline, GST_STATE_PLAYING);
        GstBus* bus = gst_element_get_bus(pipeline);
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, GST_CLOCK_TIME_NONE, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        gst_message_unref(message);
        gst_object_unref(bus);
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    return cpuSeconds() - before;
}

void Cpu(benchmark::State& state)
{
    gst_init(nullptr, nullptr);
    QTemporaryDir folder;
    constexpr int voices = 32;
    constexpr double seconds = 5.0;
    std::vector<QString> files;
    for (int n = 0; n < voices; ++n) {
        files.push_back(writeTone(folder, n, seconds + 1.0, 44100, 220.0 + 20.0 * n));
    }
    for (auto _ : state) {
        AudioCuePlayers players(AudioMixer::Options{});
        for (int n = 0; n < voices; ++n) {
            players.play(playbackOf(n, files[size_t(n)]), [](MediaEnd) {});
        }
        state.counters["device_start_ms"] = waitUntilPlaying(players.mixer());
        const double before = cpuSeconds();
        const double mixerBefore = threadCpuSeconds("AudioMixer");
        QElapsedTimer wall;
        wall.start();
        runFor(int(seconds * 1000));
        const double used = cpuSeconds() - before;
        state.counters["mixer_thread_percent"]
            = 100.0 * (threadCpuSeconds("AudioMixer") - mixerBefore) / (double(wall.nsecsElapsed()) / 1e9);
        state.counters["cpu_percent"] = 100.0 * used / (double(wall.nsecsElapsed()) / 1e9);
        state.counters["cpu_percent_per_voice"] = state.counters["cpu_percent"] / voices;
        state.counters["voice_underruns"] = double(players.mixer().mix().underruns());
        state.counters["device"] = players.mixer().hasDevice() ? 1 : 0;
    }
    state.counters["bare_decode_percent"] = 100.0 * bareDecodeSeconds(files) / (seconds + 1.0);
}
BENCHMARK(Cpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void Underruns(benchmark::State& state)
{
    QTemporaryDir folder;
    std::vector<QString> files;
    for (int n = 0; n < 8; ++n) {
        files.push_back(writeTone(folder, n, 8.0, 48000, 330.0 + 30.0 * n));
    }
    for (auto _ : state) {
        AudioCuePlayers players(AudioMixer::Options{});
        for (int n = 0; n < 8; ++n) {
            players.play(playbackOf(n, files[size_t(n)]), [](MediaEnd) {});
        }
        waitUntilPlaying(players.mixer());
        for (int round = 0; round < 5; ++round) {
            QThread::msleep(200); // the event loop blocked on purpose
            runFor(300);
        }
        state.counters["device"] = players.mixer().hasDevice() ? 1 : 0;
        state.counters["device_underruns"] = double(players.mixer().deviceUnderruns());
        state.counters["voice_underruns"] = double(players.mixer().mix().underruns());
    }
}
BENCHMARK(Underruns)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One sound cue in a show on the real engine, with the mixer on the device.
class GoRig final {
public:
    GoRig() : m_file(writeTone(m_folder, 0, 2.0, 48000, 440.0))
    {
        m_cue.id = QUuid::createUuid();
        PlayableMedium item;
        item.medium.kind = Medium::Kind::audio;
        item.url = QUrl::fromLocalFile(m_file);
        m_cue.content = ShowCue::Media{item, {}};
        m_cue.duration = std::nullopt;
        m_cue.endsWithMedia = true;
        CueShow show;
        show.cues.push_back(m_cue);
        m_engine.load(show, std::nullopt);
    }

    AudioMixer& mixer() { return m_players.mixer(); }

    // Milliseconds from GO to the cue's first sample handed to the device.
    double goAndWait()
    {
        QElapsedTimer timer;
        timer.start();
        m_engine.go();
        const AudioCuePlayer* player = m_players.player(m_cue.id);
        while (player && !player->firstFrame() && timer.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        m_engine.stopAll();
        m_engine.setPlayhead(m_cue.id);
        runFor(300);
        return ms;
    }

private:
    QTemporaryDir m_folder;
    QString m_file;
    ShowCue m_cue;
    AudioCuePlayers m_players{AudioMixer::Options{}};
    TaskStepScheduler m_scheduler;
    SystemClock m_clock;
    CueEngine m_engine{m_scheduler, m_clock, m_players, [](std::vector<QUuid> ids) { return ids; }};
};

// GO while a show is open: the device plays already.
void GoToFirstSample(benchmark::State& state)
{
    GoRig rig;
    state.counters["server_start_ms"] = waitUntilPlaying(rig.mixer());
    // The first GO of a process decodes its first file (run alone, GStreamer
    // has only loaded its plugins ahead); apart.
    state.counters["first_ms"] = rig.goAndWait();
    double worst = 0.0;
    double total = 0.0;
    int count = 0;
    for (auto _ : state) {
        const double ms = rig.goAndWait();
        state.SetIterationTime(ms / 1000.0);
        worst = std::max(worst, ms);
        total += ms;
        ++count;
    }
    state.counters["mean_ms"] = total / std::max(count, 1);
    state.counters["worst_ms"] = worst;
    state.counters["device"] = rig.mixer().hasDevice() ? 1 : 0;
}
BENCHMARK(GoToFirstSample)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// GO at once after the mixer was made, as right after launch: the sound
// server may not play the new stream yet (see waitUntilPlaying).
void GoAtLaunch(benchmark::State& state)
{
    for (auto _ : state) {
        GoRig rig;
        const double ms = rig.goAndWait();
        state.SetIterationTime(ms / 1000.0);
        state.counters["launch_ms"] = ms;
        state.counters["device"] = rig.mixer().hasDevice() ? 1 : 0;
    }
}
BENCHMARK(GoAtLaunch)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

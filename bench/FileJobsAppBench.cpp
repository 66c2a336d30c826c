// How late the engine's follow actions fire while a long file job runs. A
// looping group of two stills of 100 ms each plays on the real scheduler and
// clock; each still should come up exactly 100 ms after the one before. The
// lateness of every change is measured first with nothing else running, then
// while FileJobs exports a project with VORLANE_FILEJOBS_BENCH_MIB of media
// (default 2048, in four files) to an archive beside it, with the progress
// dialog showing. Goal: no follow action more than 50 ms late during the
// export. The export runs on its worker thread; the main thread, where the
// engine's timers live, only waits in the job's event loop.
//
// Files go to VORLANE_FILEJOBS_BENCH_DIR, else the system's temporary
// folder, and are removed at the end.

#include "App/FileJobs.h"
#include "Archive/ProjectArchive.h"
#include "Playback/CueEngine.h"
#include "Playback/TaskStepScheduler.h"
#include "Storage/ProjectCodec.h"
#include "support/RecordingAudioOutput.h"
#include "support/ShowBuilder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace vorlane {
namespace {

constexpr double fileJobsBenchStill = 0.1;

qint64 fileJobsBenchSetting(const char* name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

bool writeFileJobsBenchPackage(const QString& package, qint64 mib)
{
    QDir().mkpath(package + QStringLiteral("/Media"));
    Project project;
    QRandomGenerator random(5);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("Film %1.mov").arg(i + 1);
        QFile file(package + QStringLiteral("/Media/") + name);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        for (qint64 m = 0; m < mib / 4; ++m) {
            random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            if (file.write(chunk) != chunk.size()) {
                return false;
            }
        }
        project.media.push_back(Medium{QUuid::createUuid(), Medium::Kind::video, name, name});
    }
    QFile projectFile(package + QStringLiteral("/project.json"));
    return projectFile.open(QIODevice::WriteOnly) && projectFile.write(ProjectCodec::encode(project)) > 0;
}

// Records, for every still that comes up, how much later than planned it did.
class FollowLateness {
public:
    explicit FollowLateness(CueEngine& engine)
    {
        QObject::connect(&engine, &CueEngine::runningChanged, &m_context, [this](const CueEngine::RunningCues& running) {
            for (const auto& [id, cue] : running) {
                if (cue.phase == CuePhase::running && id != m_current) {
                    m_current = id;
                    const double now = double(m_clock.nsecsElapsed()) / 1e9;
                    if (m_last >= 0 && m_isRecording) {
                        m_lateness.push_back(now - m_last - fileJobsBenchStill);
                        if (m_lateness.back() > 0.02) {
                            std::printf("  %.0f ms late at %.2f s of the phase\n", m_lateness.back() * 1000, now - m_phaseStart);
                        }
                    }
                    m_last = now;
                }
            }
        });
        m_clock.start();
    }

    void record(bool isRecording)
    {
        m_isRecording = isRecording;
        m_lateness.clear();
        m_phaseStart = double(m_clock.nsecsElapsed()) / 1e9;
    }
    const std::vector<double>& lateness() const { return m_lateness; }

private:
    QObject m_context;
    QElapsedTimer m_clock;
    QUuid m_current;
    double m_last = -1;
    double m_phaseStart = 0;
    bool m_isRecording = false;
    std::vector<double> m_lateness;
};

void waitFileJobsBench(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

void followActionsDuringExport(benchmark::State& state)
{
    const qint64 mib = fileJobsBenchSetting("VORLANE_FILEJOBS_BENCH_MIB", 2048);
    const QString base = qEnvironmentVariable("VORLANE_FILEJOBS_BENCH_DIR", QDir::tempPath());
    QTemporaryDir root(base + QStringLiteral("/vorlane-filejobs-bench-XXXXXX"));
    const QString package = root.path() + QStringLiteral("/Show.vellamoor");
    if (!root.isValid() || !writeFileJobsBenchPackage(package, mib)) {
        state.SkipWithError("cannot write the project");
        return;
    }

    test::ShowBuilder builder;
    builder.image(QStringLiteral("A"), fileJobsBenchStill);
    builder.image(QStringLiteral("B"), fileJobsBenchStill);
    builder.group(QStringLiteral("Schleife"), QStringLiteral("A"), QStringLiteral("B"), CueGroup::Loop{}, 0.0);
    TaskStepScheduler scheduler;
    SystemClock clock;
    test::RecordingAudioOutput audio;
    CueEngine engine(scheduler, clock, audio, [](std::vector<QUuid> ids) { return ids; });
    FollowLateness lateness(engine);
    engine.load(builder.show(), std::nullopt);
    engine.go();

    // The application has shown windows before any export: the first widget
    // of a process loads styles and fonts, which is no cost of the job.
    {
        QProgressDialog warm(QStringLiteral("…"), QStringLiteral("Abbrechen"), 0, 1);
        warm.show();
        waitFileJobsBench(200);
    }

    FileJobs jobs;
    double seconds = 0;
    std::vector<double> quiet;
    std::vector<double> busy;
    for (auto _ : state) {
        lateness.record(true);
        waitFileJobsBench(3000);
        quiet = lateness.lateness();
        lateness.record(true);
        QElapsedTimer timer;
        timer.start();
        jobs.run(FileJobs::Kind::exportArchive, package, nullptr, [&](WorkProgress& progress) {
            ProjectArchive::exportArchive(package, root.path() + QStringLiteral("/Show.vorlane"), progress);
        });
        seconds = double(timer.nsecsElapsed()) / 1e9;
        busy = lateness.lateness();
        state.SetIterationTime(seconds);
        QFile::remove(root.path() + QStringLiteral("/Show.vorlane"));
    }
    const auto worst = [](const std::vector<double>& values) {
        return values.empty() ? -1.0 : *std::max_element(values.begin(), values.end()) * 1000;
    };
    state.counters["quiet_changes"] = double(quiet.size());
    state.counters["quiet_worst_ms"] = worst(quiet);
    state.counters["export_changes"] = double(busy.size());
    state.counters["export_worst_ms"] = worst(busy);
    state.counters["export_MiB_per_s"] = seconds > 0 ? double(mib) / seconds : 0;
    std::printf("\nFollow actions of a 100 ms loop: worst lateness %.1f ms of %zu with nothing running, "
                "%.1f ms of %zu while exporting %lld MiB in %.1f s (goal: at most 50 ms)\n",
        worst(quiet), quiet.size(), worst(busy), busy.size(), static_cast<long long>(mib), seconds);
}
BENCHMARK(followActionsDuringExport)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
} // namespace vorlane

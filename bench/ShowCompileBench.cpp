// The control window compiles its project into a show on every edit, so a
// large project must compile well within a frame: 10,000 cues with three
// layers each over 2,000 media should take well under 20 ms, also with a clock
// layer on every cue (the third argument puts one on every n-th cue; all of
// them count down to the project's 100 scheduled cues, or 1,000 at 100,000
// cues). Compiling stays linear: 100,000 cues take at most eleven times what
// 10,000 take, in time and in memory.
//
// A program that has just opened a project compiles into memory it has never
// touched, and there the page faults, not the loops, decide the time. So the
// sizes are also compiled once each in a fresh process, five times by turns,
// and the medians of wall time, CPU time (the compiling thread's, the kernel's
// share for its page faults included) and peak memory are printed at the end
// with the ratio of the two sizes. VORLANE_COMPILE_BEFORE names this benchmark
// of another build, whose fresh compiles then run by turns with this one's for
// a before and after in one run.

#include "PeakMemory.h"
#include "Playback/ShowCompiler.h"
#include "System/HeapReuse.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

namespace vorlane {
namespace {

Project largeProject(int cueCount, int mediaCount, int clockEvery)
{
    Project project;
    const Medium::Kind kinds[] = {Medium::Kind::image, Medium::Kind::video, Medium::Kind::audio, Medium::Kind::web};
    for (int i = 0; i < mediaCount; ++i) {
        const Medium::Kind kind = kinds[i % 4];
        const QUuid id = QUuid::createUuid();
        std::optional<WebPage> web;
        if (kind == Medium::Kind::web) {
            web = WebPage();
            web->source = WebPage::Package{QStringLiteral("index.html")};
            web->fallbackImageID = project.media.front().id;
        }
        project.media.push_back(Medium{id, kind, id.toString(QUuid::WithoutBraces) + QStringLiteral(".bin"), QStringLiteral("Medium %1").arg(i), web});
    }
    for (int i = 0; i < cueCount; ++i) {
        const bool isControl = i % 20 == 19;
        Cue cue(QUuid::createUuid(), QString::number(i + 1),
                isControl ? std::nullopt : std::optional(project.media[static_cast<size_t>(i % mediaCount)].id), std::nullopt);
        if (isControl) {
            cue.action = CueAction{StopAction{StopAction::Cue{project.cues[static_cast<size_t>(i - 1)].id}, 1.0}};
        }
        cue.layers = {Layer::image(project.media[static_cast<size_t>((i * 4) % mediaCount)].id), Layer::text(QStringLiteral("Text")),
                      i % clockEvery == 0 ? Layer::clock(ClockStyle()) : Layer::qrCode(QStringLiteral("https://example.com"))};
        if (i % 100 == 0) {
            cue.schedule = CueSchedule(i % 1440);
        }
        project.cues.push_back(std::move(cue));
    }
    for (int g = 0; g < 50; ++g) {
        CueGroup group = CueGroup::empty(QUuid::createUuid(), QStringLiteral("Gruppe %1").arg(g));
        group.firstCueID = project.cues[static_cast<size_t>(g * 200)].id;
        group.lastCueID = project.cues[static_cast<size_t>(g * 200 + 150)].id;
        project.groups.push_back(group);
    }
    return project;
}

void compileLargeProject(benchmark::State& state)
{
    const Project project = largeProject(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    const MediaStore media;
    const std::optional<QString> package = QStringLiteral("/shows/Messe.vellamoor");
    QHash<QUrl, double> lengths;
    for (const Medium& medium : project.media) {
        lengths.insert(QUrl::fromLocalFile(*package + QStringLiteral("/Media/") + medium.fileName), 30.0);
    }
    const MediaFileLength lookup = [&lengths](const QUrl& file) -> std::optional<double> {
        const auto found = lengths.constFind(file);
        return found != lengths.cend() ? std::optional(*found) : std::nullopt;
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(compileShow(project, media, package, lookup));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(compileLargeProject)
    ->Args({10000, 2000, 10})
    ->Args({10000, 2000, 1})
    ->Args({100000, 2000, 1})
    ->Unit(benchmark::kMillisecond);

double threadCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One compile with a clock on every cue; prints how far it raised the peak
// memory above that of the project alone in KiB, then its wall and CPU time in
// milliseconds.
int measureOnce(int cueCount)
{
    const Project project = largeProject(cueCount, 2000, 1);
    const long before = bench::peakKiB();
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpuMilliseconds();
    const CueShow show = compileShow(project, MediaStore(), QStringLiteral("/shows/Messe.vellamoor"), {});
    const double cpu = threadCpuMilliseconds() - cpuBefore;
    const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    benchmark::DoNotOptimize(show);
    std::printf("%ld %f %f\n", bench::peakKiB() - before, wall, cpu);
    return 0;
}

struct FreshRun {
    double peakMiB = 0.0;
    double wallMs = 0.0;
    std::optional<double> cpuMs; // an older build reports no CPU time
};

std::optional<FreshRun> runFresh(const QString& program, int cueCount)
{
    QProcess process;
    process.start(program, {QStringLiteral("--peak"), QString::number(cueCount)});
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() < 2) {
        return std::nullopt;
    }
    FreshRun run{fields[0].toDouble() / 1024.0, fields[1].toDouble(), std::nullopt};
    if (fields.size() > 2) {
        run.cpuMs = fields[2].toDouble();
    }
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Build {
    const char* name;
    QString program;
    // Per size: every run's figures.
    std::vector<double> peak[2], wall[2], cpu[2];
};

void reportFresh(const char* self)
{
    constexpr int sizes[] = {10000, 100000};
    constexpr int rounds = 5;
    std::vector<Build> builds;
    const QString before = qEnvironmentVariable("VORLANE_COMPILE_BEFORE");
    if (!before.isEmpty()) {
        builds.push_back(Build{"before", before, {}, {}, {}});
    }
    builds.push_back(Build{"this build", QString::fromLocal8Bit(self), {}, {}, {}});
    // By turns, so that every size and build meets the same load of the machine.
    for (int round = 0; round < rounds; ++round) {
        for (Build& build : builds) {
            for (int size = 0; size < 2; ++size) {
                const std::optional<FreshRun> run = runFresh(build.program, sizes[size]);
                if (!run) {
                    std::fprintf(stderr, "%s: the fresh compile of %d cues failed\n", build.name, sizes[size]);
                    continue;
                }
                build.peak[size].push_back(run->peakMiB);
                build.wall[size].push_back(run->wallMs);
                if (run->cpuMs) {
                    build.cpu[size].push_back(*run->cpuMs);
                }
            }
        }
    }
    std::printf("\nOne compile with a clock on every cue in a fresh process, median of %d by turns:\n", rounds);
    std::printf("  %-10s %8s %10s %10s %10s\n", "", "cues", "peak MiB", "wall ms", "CPU ms");
    for (const Build& build : builds) {
        for (int size = 0; size < 2; ++size) {
            std::printf("  %-10s %8d %10.1f %10.1f %10.1f\n", build.name, sizes[size], median(build.peak[size]),
                median(build.wall[size]), median(build.cpu[size]));
        }
        const auto ratio = [](const std::vector<double>& small, const std::vector<double>& large) {
            const double base = median(small);
            return base > 0.0 ? median(large) / base : 0.0;
        };
        std::printf("  %-10s %8s %9.1fx %9.1fx %9.1fx   (goal: at most 11x; 10,000 cues under 20 ms)\n", build.name,
            "growth", ratio(build.peak[0], build.peak[1]), ratio(build.wall[0], build.wall[1]),
            ratio(build.cpu[0], build.cpu[1]));
    }
}

} // namespace
} // namespace vorlane

int main(int argc, char** argv)
{
    // Set up like the application, here and in the measuring children.
    vorlane::prepareHeap(argv);
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        return vorlane::measureOnce(std::atoi(argv[2]));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vorlane::reportFresh(argv[0]);
    return 0;
}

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
// share for its page faults included and also shown alone) and peak memory are
// printed at the end with the ratio of the two sizes. Beside them stands the
// yardstick of what that much fresh memory costs on this machine: the CPU
// time to fault in and write as many bytes as the compile raised the peak.
// VORLANE_COMPILE_BEFORE names this benchmark of another build, whose fresh
// compiles then run by turns with this one's for a before and after in one run.

#include "PeakMemory.h"
#include "Playback/ShowCompiler.h"
#include "System/HeapReuse.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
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

// The calling thread's CPU time in milliseconds, the kernel's share included,
// to the nanosecond (the split into user and system time below is counted in
// scheduler ticks of several milliseconds, too coarse for a compile of 10,000
// cues).
double threadCpu()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

// The calling thread's system time in milliseconds, in scheduler ticks.
double threadSystem()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_stime.tv_sec) * 1e3 + static_cast<double>(usage.ru_stime.tv_usec) / 1e3;
}

// The yardstick for a compile's own memory: the CPU milliseconds this machine
// takes to fault in and write as many bytes of memory the process never had,
// backed as the heap is (large pages where the heap asks for them).
double freshMemoryMilliseconds(long kib)
{
    const size_t bytes = static_cast<size_t>(std::max(kib, 1L)) * 1024;
    const double cpu = threadCpu();
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return 0.0;
    }
    if (isHeapPreparable()) {
        madvise(memory, bytes, MADV_HUGEPAGE);
    }
    std::memset(memory, 1, bytes);
    benchmark::DoNotOptimize(memory);
    munmap(memory, bytes);
    return threadCpu() - cpu;
}

// One compile with a clock on every cue; prints how far it raised the peak
// memory above that of the project alone in KiB, its wall, CPU and system
// (page fault) time in milliseconds, and the fresh-memory yardstick for as
// many bytes as it raised the peak.
int measureOnce(int cueCount)
{
    const Project project = largeProject(cueCount, 2000, 1);
    const long before = bench::peakKiB();
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = threadCpu();
    const double system = threadSystem();
    const CueShow show = compileShow(project, MediaStore(), QStringLiteral("/shows/Messe.vellamoor"), {});
    const double cpu = threadCpu() - cpuBefore;
    const double systemAfter = threadSystem();
    const double wall = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    benchmark::DoNotOptimize(show);
    const long peak = bench::peakKiB() - before;
    std::printf("%ld %f %f %f %f\n", peak, wall, cpu, systemAfter - system, freshMemoryMilliseconds(peak));
    return 0;
}

// Per size and build, every run's figures: peak MiB, wall, CPU, system and the
// fresh-memory yardstick in ms (an older build reports the first two only).
constexpr int figureCount = 5;
using Figures = std::array<std::vector<double>, figureCount>;

bool runFresh(const QString& program, int cueCount, Figures& figures)
{
    QProcess process;
    process.start(program, {QStringLiteral("--peak"), QString::number(cueCount)});
    if (!process.waitForFinished(300000) || process.exitCode() != 0) {
        return false;
    }
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() < 2) {
        return false;
    }
    for (int i = 0; i < std::min<int>(figureCount, static_cast<int>(fields.size())); ++i) {
        figures[static_cast<size_t>(i)].push_back(fields[i].toDouble() / (i == 0 ? 1024.0 : 1.0));
    }
    return true;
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
    Figures figures[2]; // per size
};

void reportFresh(const char* self)
{
    constexpr int sizes[] = {10000, 100000};
    constexpr int rounds = 5;
    std::vector<Build> builds;
    const QString before = qEnvironmentVariable("VORLANE_COMPILE_BEFORE");
    if (!before.isEmpty()) {
        builds.push_back(Build{"before", before, {}});
    }
    builds.push_back(Build{"this build", QString::fromLocal8Bit(self), {}});
    // By turns, so that every size and build meets the same load of the machine.
    for (int round = 0; round < rounds; ++round) {
        for (Build& build : builds) {
            for (int size = 0; size < 2; ++size) {
                if (!runFresh(build.program, sizes[size], build.figures[size])) {
                    std::fprintf(stderr, "%s: the fresh compile of %d cues failed\n", build.name, sizes[size]);
                }
            }
        }
    }
    std::printf("\nOne compile with a clock on every cue in a fresh process, median of %d by turns\n"
                "(goal: 100,000 cues at most 11x 10,000 in time, 10,000 under 20 ms; fresh memory = the\n"
                "yardstick, CPU ms to fault in and write as much memory as the compile's peak rose):\n", rounds);
    const char* columns[figureCount] = {"peak MiB", "wall ms", "CPU ms", "system ms", "fresh mem"};
    std::printf("  %-10s %8s", "", "cues");
    for (const char* column : columns) {
        std::printf(" %10s", column);
    }
    std::printf("\n");
    for (const Build& build : builds) {
        for (int size = 0; size < 2; ++size) {
            std::printf("  %-10s %8d", build.name, sizes[size]);
            for (const std::vector<double>& values : build.figures[size]) {
                std::printf(" %10.1f", median(values));
            }
            std::printf("\n");
        }
        std::printf("  %-10s %8s", build.name, "growth");
        for (size_t i = 0; i < figureCount; ++i) {
            const double base = median(build.figures[0][i]);
            std::printf(" %9.1fx", base > 0.0 ? median(build.figures[1][i]) / base : 0.0);
        }
        std::printf("\n");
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

// The control window compiles its project into a show on every edit, so a
// large project must compile well within a frame: 10,000 cues with three
// layers each over 2,000 media should take well under 20 ms, also with a clock
// layer on every cue (the third argument puts one on every n-th cue; all of
// them count down to the project's 100 scheduled cues, or 1,000 at 100,000
// cues). Compiling stays linear: 100,000 cues take at most ten-odd times
// what 10,000 take, in time and in memory. The peak memory of one compile is
// measured in a fresh process for each size and printed at the end.

#include "PeakMemory.h"
#include "Playback/ShowCompiler.h"
#include "System/HeapReuse.h"

#include <QElapsedTimer>
#include <QHash>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

// One compile with a clock on every cue; prints how far it raised the peak
// memory above that of the project alone, in KiB.
int measurePeak(int cueCount)
{
    const Project project = largeProject(cueCount, 2000, 1);
    const long before = bench::peakKiB();
    QElapsedTimer timer;
    timer.start();
    const CueShow show = compileShow(project, MediaStore(), QStringLiteral("/shows/Messe.vellamoor"), {});
    const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    benchmark::DoNotOptimize(show);
    std::printf("%ld %f\n", bench::peakKiB() - before, milliseconds);
    return 0;
}

void reportPeaks(const char* self)
{
    std::printf("\nPeak memory and time of one compile with a clock on every cue (fresh process):\n");
    for (const int cueCount : {10000, 100000}) {
        QProcess process;
        process.start(QString::fromLocal8Bit(self), {QStringLiteral("--peak"), QString::number(cueCount)});
        process.waitForFinished(300000);
        const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
        std::printf("  %6d cues  %8.1f MiB  %8.1f ms\n", cueCount, fields.value(0).toDouble() / 1024.0,
            fields.value(1).toDouble());
    }
}

} // namespace
} // namespace vorlane

int main(int argc, char** argv)
{
    // Set up like the application, here and in the measuring children.
    vorlane::prepareHeap(argv);
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        return vorlane::measurePeak(std::atoi(argv[2]));
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vorlane::reportPeaks(argv[0]);
    return 0;
}

// Exporting and importing project archives, against Info-ZIP on the same
// trees: `zip -0 -r -q` for the export and `unzip -q` (of our archive) for the
// import, and against tar (`tar -cf`, `tar -xf` of the same tree), which does
// no more than copy the files, alone and followed by coreutils' sync of the
// files it wrote (the export and the import flush theirs to the disk). Two projects: four large videos, and a web page
// folder of many small files. Prints the time ratios and the peak memory of
// one export and one import in a fresh process at the end; the goal is at most
// 1.2 times Info-ZIP's time and no slower than tar for the web page, with
// memory independent of the media's size. The export and the import are also
// run watched, as the application runs them (reporting every piece into the
// job's counters and checking its cancel flag); goal: within 5 % of the plain
// runs.
//
// Sizes: VORLANE_ARCHIVE_BENCH_MIB (MiB per video, default 256) and
// VORLANE_ARCHIVE_BENCH_FILES (files of the web page, default 20000). The
// trees are made in a temporary folder (VORLANE_ARCHIVE_BENCH_DIR, else the
// system's) and removed at the end.

#include "Archive/ProjectArchive.h"
#include "Foundation/WorkProgress.h"
#include "Model/Project.h"
#include "PeakMemory.h"
#include "Storage/FileReplacement.h"
#include "Storage/ProjectCodec.h"
#include "System/HeapReuse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <sys/resource.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace vorlane {
namespace {

constexpr int videoCount = 4;

qint64 setting(const char* name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && value > 0 ? value : fallback;
}

QString g_root;

QString packagePath(const char* kind)
{
    return g_root + u'/' + QLatin1StringView(kind) + QStringLiteral("/Show.vellamoor");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Incompressible bytes, as video is; written in 1 MiB pieces.
bool writeVideo(const QString& path, qint64 mib, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QRandomGenerator random(seed);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 i = 0; i < mib; ++i) {
        random.fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
        if (file.write(chunk) != chunk.size()) {
            return false;
        }
    }
    return true;
}

bool makeVideoPackage(qint64 mib)
{
    const QString package = packagePath("videos");
    QDir().mkpath(package + QStringLiteral("/Media"));
    Project project;
    for (int i = 0; i < videoCount; ++i) {
        const QString name = QStringLiteral("Film %1.mov").arg(i + 1);
        if (!writeVideo(package + QStringLiteral("/Media/") + name, mib, quint32(i + 1))) {
            return false;
        }
        project.media.push_back(Medium{QUuid::createUuid(), Medium::Kind::video, name, name});
    }
    return writeFile(package + QStringLiteral("/project.json"), ProjectCodec::encode(project));
}

// A web page as a site generator leaves it: 100 folders of small pages,
// style sheets and pictures of 200 bytes to 8 KiB.
bool makeWebPackage(qint64 files)
{
    const QString package = packagePath("web");
    const QString folder = package + QStringLiteral("/Media/Seite.web");
    QRandomGenerator random(42);
    for (qint64 i = 0; i < files; ++i) {
        const QString sub = folder + QStringLiteral("/teil%1").arg(i % 100);
        if (i < 100) {
            QDir().mkpath(sub);
        }
        QByteArray bytes(200 + qsizetype(random.bounded(8000)), Qt::Uninitialized);
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        if (!writeFile(sub + QStringLiteral("/seite%1.html").arg(i), bytes)) {
            return false;
        }
    }
    Project project;
    Medium page{QUuid::createUuid(), Medium::Kind::web, QStringLiteral("Seite.web"), QStringLiteral("Seite")};
    page.web = WebPage{WebPage::Package{QStringLiteral("teil0/seite0.html")}};
    project.media.push_back(page);
    return writeFile(package + QStringLiteral("/project.json"), ProjectCodec::encode(project));
}

QString archivePath(const char* kind)
{
    return g_root + u'/' + QLatin1StringView(kind) + QStringLiteral("/Show.vorlane");
}

QString importFolder(const char* kind)
{
    return g_root + u'/' + QLatin1StringView(kind) + QStringLiteral("/import");
}

bool runTool(const char* program, const QStringList& arguments, const QString& workingDirectory)
{
    const QString executable = QStandardPaths::findExecutable(QLatin1StringView(program));
    if (executable.isEmpty()) {
        return false;
    }
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.start(executable, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Seconds per run of every benchmark, by name, for the ratios: wall time and
// processor time (user and system, of this process or of the tools it ran).
std::map<std::string, double> g_seconds;
std::map<std::string, double> g_cpuSeconds;

double cpuSeconds(int who)
{
    rusage usage {};
    ::getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The processor time of this process and of the tools it waited for.
double cpuNow()
{
    return cpuSeconds(RUSAGE_SELF) + cpuSeconds(RUSAGE_CHILDREN);
}

// Keeps the fastest run: the one least disturbed by the rest of the machine.
void record(benchmark::State& state, const std::string& name, double seconds, double cpu = -1)
{
    state.SetIterationTime(seconds);
    const auto known = g_seconds.find(name);
    g_seconds[name] = known == g_seconds.end() ? seconds : std::min(known->second, seconds);
    if (cpu >= 0) {
        const auto knownCpu = g_cpuSeconds.find(name);
        g_cpuSeconds[name] = knownCpu == g_cpuSeconds.end() ? cpu : std::min(knownCpu->second, cpu);
        state.counters["cpu_ms"] = cpu * 1000;
    }
}

// The import benchmarks read the archive of the export; made here when they
// run alone.
void ensureArchive(const char* kind)
{
    if (!QFile::exists(archivePath(kind))) {
        ProjectArchive::exportArchive(packagePath(kind), archivePath(kind));
    }
}

void exportArchive(benchmark::State& state, const char* kind)
{
    for (auto _ : state) {
        QFile::remove(archivePath(kind));
        QElapsedTimer timer;
        const double cpu = cpuNow();
        timer.start();
        ProjectArchive::exportArchive(packagePath(kind), archivePath(kind));
        record(state, std::string("export/") + kind, double(timer.nsecsElapsed()) / 1e9, cpuNow() - cpu);
    }
}

// What the application's job does with every report.
struct WatchedJob {
    std::atomic<bool> cancelled{false};
    std::atomic<quint64> done{0};
    std::atomic<quint64> total{0};

    WorkProgress progress()
    {
        return WorkProgress(
            [this](quint64 d, quint64 t) {
                total.store(t, std::memory_order_relaxed);
                done.store(d, std::memory_order_relaxed);
            },
            &cancelled);
    }
};

void exportWatched(benchmark::State& state, const char* kind)
{
    for (auto _ : state) {
        QFile::remove(archivePath(kind));
        WatchedJob job;
        WorkProgress progress = job.progress();
        QElapsedTimer timer;
        timer.start();
        ProjectArchive::exportArchive(packagePath(kind), archivePath(kind), progress);
        record(state, std::string("watched export/") + kind, double(timer.nsecsElapsed()) / 1e9);
    }
}

void importWatched(benchmark::State& state, const char* kind)
{
    ensureArchive(kind);
    for (auto _ : state) {
        FileReplacement::removeItem(importFolder(kind));
        QDir().mkpath(importFolder(kind));
        WatchedJob job;
        WorkProgress progress = job.progress();
        QElapsedTimer timer;
        timer.start();
        ProjectArchive::importArchive(archivePath(kind), importFolder(kind), QStringLiteral("vellamoor"), progress);
        record(state, std::string("watched import/") + kind, double(timer.nsecsElapsed()) / 1e9);
    }
    FileReplacement::removeItem(importFolder(kind));
}

void zipTree(benchmark::State& state, const char* kind)
{
    const QString zip = g_root + u'/' + QLatin1StringView(kind) + QStringLiteral("/tool.zip");
    for (auto _ : state) {
        QFile::remove(zip);
        QElapsedTimer timer;
        timer.start();
        if (!runTool("zip", {QStringLiteral("-0"), QStringLiteral("-r"), QStringLiteral("-q"), zip,
                                QStringLiteral("project.json"), QStringLiteral("Media")},
                packagePath(kind))) {
            state.SkipWithError("zip is missing or failed");
            return;
        }
        record(state, std::string("zip/") + kind, double(timer.nsecsElapsed()) / 1e9);
    }
    QFile::remove(zip);
}

void importArchive(benchmark::State& state, const char* kind)
{
    ensureArchive(kind);
    for (auto _ : state) {
        FileReplacement::removeItem(importFolder(kind));
        QDir().mkpath(importFolder(kind));
        QElapsedTimer timer;
        const double cpu = cpuNow();
        timer.start();
        ProjectArchive::importArchive(archivePath(kind), importFolder(kind), QStringLiteral("vellamoor"));
        record(state, std::string("import/") + kind, double(timer.nsecsElapsed()) / 1e9, cpuNow() - cpu);
    }
    FileReplacement::removeItem(importFolder(kind));
}

void unzipArchive(benchmark::State& state, const char* kind)
{
    ensureArchive(kind);
    for (auto _ : state) {
        FileReplacement::removeItem(importFolder(kind));
        QDir().mkpath(importFolder(kind));
        QElapsedTimer timer;
        timer.start();
        if (!runTool("unzip", {QStringLiteral("-q"), archivePath(kind), QStringLiteral("-d"), importFolder(kind)}, g_root)) {
            state.SkipWithError("unzip is missing or failed");
            return;
        }
        record(state, std::string("unzip/") + kind, double(timer.nsecsElapsed()) / 1e9);
    }
    FileReplacement::removeItem(importFolder(kind));
}

// One timed run of a yardstick tool, recorded under `name`; false (and the
// benchmark skipped) when the tool is missing or failed.
bool timeTool(benchmark::State& state, const std::string& name, const char* program, const QStringList& arguments,
    const QString& workingDirectory)
{
    QElapsedTimer timer;
    const double cpu = cpuNow();
    timer.start();
    if (!runTool(program, arguments, workingDirectory)) {
        state.SkipWithError("the yardstick tool is missing or failed");
        return false;
    }
    record(state, name, double(timer.nsecsElapsed()) / 1e9, cpuNow() - cpu);
    return true;
}

QStringList tarCreate(const QString& tar)
{
    return {QStringLiteral("-cf"), tar, QStringLiteral("project.json"), QStringLiteral("Media")};
}

// The package as tar made it, for the extracting yardsticks.
std::optional<QString> packageTar(benchmark::State& state, const char* kind)
{
    const QString tar = g_root + u'/' + QLatin1StringView(kind) + QStringLiteral("/tool.tar");
    if (!QFile::exists(tar) && !runTool("tar", tarCreate(tar), packagePath(kind))) {
        state.SkipWithError("tar is missing or failed");
        return std::nullopt;
    }
    return tar;
}

void tarTree(benchmark::State& state, const char* kind)
{
    const QString tar = g_root + u'/' + QLatin1StringView(kind) + QStringLiteral("/tool.tar");
    for (auto _ : state) {
        QFile::remove(tar);
        if (!timeTool(state, std::string("tar -cf/") + kind, "tar", tarCreate(tar), packagePath(kind))) {
            return;
        }
    }
}

void untarTree(benchmark::State& state, const char* kind)
{
    const std::optional<QString> tar = packageTar(state, kind);
    if (!tar) {
        return;
    }
    for (auto _ : state) {
        FileReplacement::removeItem(importFolder(kind));
        QDir().mkpath(importFolder(kind));
        if (!timeTool(state, std::string("tar -xf/") + kind, "tar",
                {QStringLiteral("-xf"), *tar, QStringLiteral("-C"), importFolder(kind)}, g_root)) {
            return;
        }
    }
    FileReplacement::removeItem(importFolder(kind));
}

// The export flushes its archive to the disk before the rename, and the
// import every file and folder it wrote: tar, followed by coreutils' sync of
// the same files, does the same work.
void tarSyncTree(benchmark::State& state, const char* kind)
{
    const QString tar = g_root + u'/' + QLatin1StringView(kind) + QStringLiteral("/tool-sync.tar");
    for (auto _ : state) {
        QFile::remove(tar);
        if (!timeTool(state, std::string("tar -cf+sync/") + kind, "sh",
                {QStringLiteral("-c"), QStringLiteral("tar -cf \"$1\" project.json Media && sync -- \"$1\""),
                    QStringLiteral("sh"), tar},
                packagePath(kind))) {
            return;
        }
    }
    QFile::remove(tar);
}

void untarSyncTree(benchmark::State& state, const char* kind)
{
    const std::optional<QString> tar = packageTar(state, kind);
    if (!tar) {
        return;
    }
    for (auto _ : state) {
        FileReplacement::removeItem(importFolder(kind));
        QDir().mkpath(importFolder(kind));
        if (!timeTool(state, std::string("tar -xf+sync/") + kind, "sh",
                {QStringLiteral("-c"), QStringLiteral("tar -xf \"$1\" -C \"$2\" && find \"$2\" -exec sync -- {} +"),
                    QStringLiteral("sh"), *tar, importFolder(kind)},
                g_root)) {
            return;
        }
    }
    FileReplacement::removeItem(importFolder(kind));
}

// Each pair runs back to back, the tool first, so that both find the same
// files in the page cache.
BENCHMARK_CAPTURE(zipTree, videos, "videos")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(exportArchive, videos, "videos")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(unzipArchive, videos, "videos")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(importArchive, videos, "videos")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(zipTree, web, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(tarTree, web, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(tarSyncTree, web, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(exportArchive, web, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(unzipArchive, web, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(untarTree, web, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(untarSyncTree, web, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(importArchive, web, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// Watched against plain, back to back on the same files.
BENCHMARK_CAPTURE(exportArchive, videos2, "videos")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(exportWatched, videos, "videos")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(importArchive, videos2, "videos")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(importWatched, videos, "videos")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(exportArchive, web2, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(exportWatched, web, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(importArchive, web2, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(importWatched, web, "web")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// One export or import alone in a fresh process: its peak memory.
int measurePeak(const char* operation, const char* root, const char* kind)
{
    g_root = QString::fromLocal8Bit(root);
    if (std::strcmp(operation, "export") == 0) {
        QFile::remove(archivePath(kind));
        ProjectArchive::exportArchive(packagePath(kind), archivePath(kind));
    } else {
        ensureArchive(kind);
        FileReplacement::removeItem(importFolder(kind));
        QDir().mkpath(importFolder(kind));
        ProjectArchive::importArchive(archivePath(kind), importFolder(kind), QStringLiteral("vellamoor"));
        FileReplacement::removeItem(importFolder(kind));
    }
    std::printf("%ld\n", bench::peakKiB());
    return 0;
}

std::optional<double> peakMiB(const char* self, const char* operation, const char* kind)
{
    QProcess process;
    process.start(QString::fromLocal8Bit(self),
        {QStringLiteral("--peak"), QLatin1StringView(operation), g_root, QLatin1StringView(kind)});
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

void report(const char* self, qint64 mib, qint64 files)
{
    std::printf("\nRatios (ours / Info-ZIP; goal at most 1.2):\n");
    const char* const kinds[] = {"videos", "web"};
    for (const char* kind : kinds) {
        const std::string label = std::strcmp(kind, "videos") == 0
            ? std::to_string(videoCount) + " x " + std::to_string(mib) + " MiB of video"
            : "web page of " + std::to_string(files) + " files";
        const auto ratio = [&](const char* ours, const char* theirs) {
            const auto a = g_seconds.find(std::string(ours) + '/' + kind);
            const auto b = g_seconds.find(std::string(theirs) + '/' + kind);
            return a == g_seconds.end() || b == g_seconds.end() || b->second <= 0 ? -1.0 : a->second / b->second;
        };
        std::printf("  %-32s export / zip -0 -r -q  %5.2f    import / unzip -q  %5.2f\n", label.c_str(),
            ratio("export", "zip"), ratio("import", "unzip"));
    }
    std::printf("\nRatios against tar on the web page (goal at most 1.0), wall time and processor time:\n");
    const auto tarRatio = [](const std::map<std::string, double>& seconds, const char* ours, const char* theirs) {
        const auto a = seconds.find(std::string(ours) + "/web");
        const auto b = seconds.find(std::string(theirs) + "/web");
        return a == seconds.end() || b == seconds.end() || b->second <= 0 ? -1.0 : a->second / b->second;
    };
    for (const char* suffix : {"", "+sync"}) {
        const std::string cf = std::string("tar -cf") + suffix;
        const std::string xf = std::string("tar -xf") + suffix;
        std::printf("  export / %-12s wall %5.2f cpu %5.2f    import / %-12s wall %5.2f cpu %5.2f\n", cf.c_str(),
            tarRatio(g_seconds, "export", cf.c_str()), tarRatio(g_cpuSeconds, "export", cf.c_str()), xf.c_str(),
            tarRatio(g_seconds, "import", xf.c_str()), tarRatio(g_cpuSeconds, "import", xf.c_str()));
    }
    std::printf("  (export and import flush what they write; the +sync yardsticks do as much)\n");
    std::printf("\nWatched / plain, as the application runs them (goal at most 1.05):\n");
    for (const char* kind : kinds) {
        const auto ratio = [&](const char* operation) {
            const auto a = g_seconds.find(std::string("watched ") + operation + '/' + kind);
            const auto b = g_seconds.find(std::string(operation) + '/' + kind);
            return a == g_seconds.end() || b == g_seconds.end() || b->second <= 0 ? -1.0 : a->second / b->second;
        };
        std::printf("  %-8s export %5.2f    import %5.2f\n", kind, ratio("export"), ratio("import"));
    }
    std::printf("\nPeak memory of one run in a fresh process:\n");
    for (const char* kind : kinds) {
        const auto exported = peakMiB(self, "export", kind);
        const auto imported = peakMiB(self, "import", kind);
        std::printf("  %-8s export %7.1f MiB    import %7.1f MiB\n", kind, exported.value_or(-1), imported.value_or(-1));
    }
}

} // namespace
} // namespace vorlane

int main(int argc, char** argv)
{
    // Set up like the application, here and in the measuring children.
    vorlane::prepareHeap(argv);
    if (argc == 5 && std::strcmp(argv[1], "--peak") == 0) {
        return vorlane::measurePeak(argv[2], argv[3], argv[4]);
    }
    QCoreApplication application(argc, argv);
    const qint64 mib = vorlane::setting("VORLANE_ARCHIVE_BENCH_MIB", 256);
    const qint64 files = vorlane::setting("VORLANE_ARCHIVE_BENCH_FILES", 20000);
    const QString base = qEnvironmentVariable("VORLANE_ARCHIVE_BENCH_DIR", QDir::tempPath());
    QTemporaryDir root(base + QStringLiteral("/vorlane-archive-bench-XXXXXX"));
    vorlane::g_root = root.path();
    if (!root.isValid() || !vorlane::makeVideoPackage(mib) || !vorlane::makeWebPackage(files)) {
        std::fprintf(stderr, "cannot make the test projects in %s\n", qPrintable(base));
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vorlane::report(argv[0], mib, files);
    return 0;
}

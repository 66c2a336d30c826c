// Decoding and encoding a large project file, against python3's json module
// (load, then dump with sorted keys and indent) as the yardstick. Prints the
// peak memory of one round trip in a fresh process for both at the end, how
// far encoding alone raises it (the goal: at most twice the file), the time of
// one decode in a fresh process beside python's, and whether the file written
// again is byte for byte the one read.
//
// Opening it as the program does (the package's project.json read and
// decoded) is measured in a fresh process too: how far that raises the peak
// over what the process held before (the goal: at most twice the file),
// beside python3 reading and loading the same file. VORLANE_CODING_BENCH_CUES
// sets the number of cues (10,000 by default; 100,000 make about 300 MiB).
//
// `ProjectCodingBench --write-package FOLDER CUES` writes the generated
// project with CUES cues as the package FOLDER, for timing the application's
// opening of it (VORLANE_QUIT_AFTER_START).

#include "PeakMemory.h"
#include "Storage/ProjectCodec.h"
#include "Storage/ProjectPackage.h"
#include "System/HeapReuse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorlane {
namespace {

int cueCount = 10000;
constexpr int layersPerCue = 3;
constexpr int mediumCount = 2000;
constexpr int groupCount = 50;

// A show as large as a long trade-fair day gets: every cue shows a medium with
// a text, a QR code and a clock over it; groups of consecutive cues loop.
Project generatedProject()
{
    Project project;
    project.outputs.push_back(OutputDefinition::numbered(2));
    for (int i = 0; i < mediumCount; ++i) {
        const Medium::Kind kind = static_cast<Medium::Kind>(i % 4);
        Medium medium{QUuid::createUuid(), kind, QStringLiteral("Datei %1.bin").arg(i), QStringLiteral("Medium %1").arg(i)};
        if (kind == Medium::Kind::web) {
            medium.web = WebPage{WebPage::Package{QStringLiteral("index.html")}};
            medium.web->zoom = 1.25;
        }
        project.media.push_back(std::move(medium));
    }
    for (int i = 0; i < cueCount; ++i) {
        Cue cue(QUuid::createUuid(), QString::number(i + 1), project.media[i % mediumCount].id,
            project.outputs[i % 2].id);
        cue.name = QStringLiteral("Cue Nummer %1").arg(i + 1);
        cue.stillDuration = 4.0 + i % 7;
        cue.followAction = FollowAction::followOnEnd;
        cue.volume = 0.8;
        cue.notes = QStringLiteral("Hinweis für die Regie zu Cue %1").arg(i + 1);
        cue.layers = {Layer::text(QStringLiteral("Willkommen am Stand %1").arg(i)),
            Layer::qrCode(QStringLiteral("https://example.com/produkt/%1").arg(i)), Layer::clock(ClockStyle())};
        if (i % 100 == 0) {
            cue.schedule = CueSchedule(9 * 60 + i % 600, {2, 3, 4, 5, 6});
        }
        project.cues.push_back(std::move(cue));
    }
    const int perGroup = cueCount / groupCount;
    for (int g = 0; g < groupCount; ++g) {
        CueGroup group{QUuid::createUuid(), QStringLiteral("Schleife %1").arg(g + 1),
            project.cues[g * perGroup].id, project.cues[g * perGroup + perGroup / 2].id};
        group.mode = CueGroup::RepeatCount{g % 5 + 1};
        project.groups.push_back(std::move(group));
    }
    return project;
}

const Project& project()
{
    static const Project value = generatedProject();
    return value;
}

const QByteArray& projectFile()
{
    static const QByteArray bytes = ProjectCodec::encode(project());
    return bytes;
}

QString g_filePath;

// One load, dump or both in python3, timed inside python so that the
// interpreter's start is not counted. Prints the seconds and the peak memory.
const char* const pythonScript = R"(
import json, sys, time
data = open(sys.argv[1], 'rb').read()
mode = sys.argv[2]
start = time.perf_counter()
value = json.loads(data)
if mode == 'dump':
    start = time.perf_counter()
if mode != 'load':
    out = json.dumps(value, sort_keys=True, indent=4).encode()
elapsed = time.perf_counter() - start
peak = [line.split()[1] for line in open('/proc/self/status') if line.startswith('VmHWM:')][0]
print(elapsed, peak)
)";

struct PythonRun {
    double seconds = 0.0;
    long peakKiB = 0;
};

std::optional<PythonRun> runPython(const char* mode)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(python, {QStringLiteral("-c"), QString::fromLatin1(pythonScript), g_filePath, QString::fromLatin1(mode)});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = process.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 2) {
        return std::nullopt;
    }
    return PythonRun{fields[0].toDouble(), fields[1].toLong()};
}

void setCounters(benchmark::State& state)
{
    state.counters["MiB"] = static_cast<double>(projectFile().size()) / (1024.0 * 1024.0);
    state.SetBytesProcessed(state.iterations() * projectFile().size());
}

void decodeProjectFile(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProjectCodec::decode(projectFile()));
    }
    setCounters(state);
}
BENCHMARK(decodeProjectFile)->Unit(benchmark::kMillisecond);

void encodeProjectFile(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProjectCodec::encode(project()));
    }
    setCounters(state);
}
BENCHMARK(encodeProjectFile)->Unit(benchmark::kMillisecond);

void roundTripProjectFile(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(ProjectCodec::encode(ProjectCodec::decode(projectFile())));
    }
    setCounters(state);
}
BENCHMARK(roundTripProjectFile)->Unit(benchmark::kMillisecond);

void python(benchmark::State& state, const char* mode)
{
    for (auto _ : state) {
        const auto run = runPython(mode);
        if (!run) {
            state.SkipWithError("python3 is missing or failed");
            return;
        }
        state.SetIterationTime(run->seconds);
    }
    setCounters(state);
}
BENCHMARK_CAPTURE(python, load, "load")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(python, dump, "dump")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(python, loadAndDump, "both")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Starts the high-water mark afresh at what the process holds now.
bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// The round trip alone in a fresh process, so that its peak memory is not
// mixed with the generated project and earlier runs.
int measurePeak(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const QByteArray bytes = file.readAll();
    QElapsedTimer timer;
    timer.start();
    const Project decoded = ProjectCodec::decode(bytes);
    const double decodeSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const long afterDecode = bench::peakKiB();
    const bool isReset = resetPeak();
    const long before = bench::currentKiB();
    const QByteArray written = ProjectCodec::encode(decoded);
    const long encodeRise = isReset ? bench::peakKiB() - before : -1;
    std::printf("%ld %lld %ld %f %d\n", std::max(afterDecode, bench::peakKiB()), static_cast<long long>(written.size()),
        encodeRise, decodeSeconds, written == bytes ? 1 : 0);
    return 0;
}

// One opening of the package in a fresh process: how far reading and decoding
// raise the peak over what the process held before, and its time.
int measureOpenPeak(const char* folder)
{
    const auto package = PortableFileWrapper::fromPath(QString::fromLocal8Bit(folder));
    if (!resetPeak()) {
        return 1;
    }
    const long before = bench::currentKiB();
    QElapsedTimer timer;
    timer.start();
    const ProjectPackage::Contents contents = ProjectPackage::read(*package);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const long held = bench::currentKiB();
    std::printf("%ld %ld %f %zu\n", bench::peakKiB() - before, held - before, seconds, contents.project.cues.size());
    return 0;
}

// python3 reading and loading the same file: its rise over what the
// interpreter held before, and the time.
const char* const pythonOpenScript = R"(
import json, sys, time
def kib(field):
    return int([line.split()[1] for line in open('/proc/self/status') if line.startswith(field + ':')][0])
open('/proc/self/clear_refs', 'w').write('5')
before = kib('VmRSS')
start = time.perf_counter()
value = json.load(open(sys.argv[1], 'rb'))
elapsed = time.perf_counter() - start
print(kib('VmHWM') - before, elapsed)
)";

void reportOpenPeak(const char* self, const QString& folder)
{
    const double fileMiB = static_cast<double>(projectFile().size()) / (1024.0 * 1024.0);
    QProcess ours;
    ours.start(QString::fromLocal8Bit(self), {QStringLiteral("--open-peak"), folder});
    ours.waitForFinished(600000);
    const QList<QByteArray> fields = ours.readAllStandardOutput().trimmed().split(' ');
    std::printf("\nOpening the package of a %.1f MiB project file (%d cues, fresh process):\n", fileMiB, cueCount);
    if (fields.size() == 4) {
        std::printf("  Vorlane  read + decode %6.0f ms, peak %8.1f MiB over what it held before (%.2f x the file), "
                    "holding %.1f MiB more afterwards\n",
            fields[2].toDouble() * 1000.0, fields[0].toDouble() / 1024.0, fields[0].toDouble() / 1024.0 / fileMiB,
            fields[1].toDouble() / 1024.0);
    } else {
        std::printf("  Vorlane  failed\n");
    }
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess theirs;
    if (!python.isEmpty()) {
        theirs.start(python, {QStringLiteral("-c"), QString::fromLatin1(pythonOpenScript), g_filePath});
        theirs.waitForFinished(600000);
    }
    const QList<QByteArray> theirFields = theirs.readAllStandardOutput().trimmed().split(' ');
    if (theirFields.size() == 2) {
        std::printf("  python3  json.load     %6.0f ms, peak %8.1f MiB over what it held before (%.2f x the file)\n",
            theirFields[1].toDouble() * 1000.0, theirFields[0].toDouble() / 1024.0,
            theirFields[0].toDouble() / 1024.0 / fileMiB);
    } else {
        std::printf("  python3  not available\n");
    }
}

int writePackage(const char* folder, int cues)
{
    cueCount = cues;
    const QString path = QString::fromLocal8Bit(folder);
    QDir().mkpath(path + QStringLiteral("/Media"));
    QFile file(path + QStringLiteral("/project.json"));
    if (!file.open(QIODevice::WriteOnly) || file.write(projectFile()) != projectFile().size()) {
        return 1;
    }
    std::printf("%s: %d cues, %.1f MiB\n", folder, cues, static_cast<double>(projectFile().size()) / (1024.0 * 1024.0));
    return 0;
}

void reportPeaks(const char* self)
{
    QProcess ours;
    ours.start(QString::fromLocal8Bit(self), {QStringLiteral("--peak"), g_filePath});
    ours.waitForFinished(120000);
    const QList<QByteArray> fields = ours.readAllStandardOutput().trimmed().split(' ');
    const auto theirs = runPython("both");
    const auto theirLoad = runPython("load");
    std::printf("\nPeak memory of one load and dump of a %.1f MiB project file (fresh process):\n",
        static_cast<double>(projectFile().size()) / (1024.0 * 1024.0));
    std::printf("  Vorlane  %8.1f MiB\n", fields.isEmpty() ? 0.0 : fields[0].toDouble() / 1024.0);
    if (fields.size() == 5) {
        std::printf("  Decoding in a fresh process: Vorlane %.0f ms, python3 json.loads %s ms; written again %s\n",
            fields[3].toDouble() * 1000.0,
            theirLoad ? QByteArray::number(theirLoad->seconds * 1000.0, 'f', 0).constData() : "(not available)",
            fields[4] == "1" ? "byte for byte identical" : "DIFFERENT from the file");
    }
    if (fields.size() >= 3 && fields[2].toDouble() >= 0) {
        std::printf("  Vorlane, encoding alone  %8.1f MiB over what it held before (%.2f x the file)\n",
            fields[2].toDouble() / 1024.0, fields[2].toDouble() * 1024.0 / static_cast<double>(projectFile().size()));
    }
    if (theirs) {
        std::printf("  python3  %8.1f MiB\n", static_cast<double>(theirs->peakKiB) / 1024.0);
    } else {
        std::printf("  python3  not available\n");
    }
}

} // namespace
} // namespace vorlane

int main(int argc, char** argv)
{
    // Set up like the application, here and in the measuring children.
    vorlane::prepareHeap(argv);
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0) {
        return vorlane::measurePeak(argv[2]);
    }
    if (argc == 3 && std::strcmp(argv[1], "--open-peak") == 0) {
        return vorlane::measureOpenPeak(argv[2]);
    }
    if (const int cues = qEnvironmentVariableIntValue("VORLANE_CODING_BENCH_CUES"); cues > 0) {
        vorlane::cueCount = cues;
    }
    if (argc == 4 && std::strcmp(argv[1], "--write-package") == 0) {
        return vorlane::writePackage(argv[2], std::atoi(argv[3]));
    }
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    // The project file inside a package, opened as the program opens it.
    QDir().mkpath(folder.filePath(QStringLiteral("Messe.vellamoor/Media")));
    vorlane::g_filePath = folder.filePath(QStringLiteral("Messe.vellamoor/project.json"));
    QFile file(vorlane::g_filePath);
    if (!folder.isValid() || !file.open(QIODevice::WriteOnly) || file.write(vorlane::projectFile()) < 0) {
        std::fprintf(stderr, "cannot write the project file\n");
        return 1;
    }
    file.close();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vorlane::reportPeaks(argv[0]);
    vorlane::reportOpenPeak(argv[0], folder.filePath(QStringLiteral("Messe.vellamoor")));
    return 0;
}

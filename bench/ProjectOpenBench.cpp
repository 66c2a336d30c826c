// Opening a large project in the application, from the start of the program
// to its shown window and back out (VORLANE_QUIT_AFTER_START), against a
// project of ten cues as the yardstick of what the program costs by itself.
// The projects are those of ProjectCodingBench (--write-package); the program
// is the one built beside this benchmark. The goals: 10,000 cues open in under
// a second, their peak memory stays under three times the file, and 20,000
// cues take at most 2.2 times what 10,000 take.
//
// Needs an X server: VORLANE_TEST_DISPLAY (the Xvfb of scripts/test), else
// DISPLAY; without one it says so and measures nothing. VORLANE_OPEN_PROGRAM
// names another build of the program to measure, for a before and after in
// one run.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace vorlane {
namespace {

QTemporaryDir* g_folder = nullptr;
QByteArray g_display;

QString siblingProgram(const QString& relativePath)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(relativePath);
}

// The package of the given size, written once per run.
std::optional<QString> package(int cues)
{
    const QString path = g_folder->filePath(QStringLiteral("Messe %1.vellamoor").arg(cues));
    if (QFileInfo::exists(path)) {
        return path;
    }
    QProcess writer;
    writer.start(siblingProgram(QStringLiteral("ProjectCodingBench")),
        {QStringLiteral("--write-package"), path, QString::number(cues)});
    if (!writer.waitForFinished(300000) || writer.exitCode() != 0) {
        return std::nullopt;
    }
    return path;
}

struct OpenRun {
    double seconds = 0.0;
    double peakMiB = 0.0;
};

// One start of the program on the package, timed and measured by time(1): it
// is small, so the child's high-water mark is the program's own.
std::optional<OpenRun> openOnce(const QString& path)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORLANE_QUIT_AFTER_START"), QStringLiteral("1"));
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(g_display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    // No settings, session or recent files of a user come along.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString folder = g_folder->filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        environment.insert(QString::fromLatin1(name), folder);
    }
    program.setProcessEnvironment(environment);
    const QString other = qEnvironmentVariable("VORLANE_OPEN_PROGRAM");
    program.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-f"), QStringLiteral("VORLANE-OPEN %e %M"),
        other.isEmpty() ? siblingProgram(QStringLiteral("../app/vorlane")) : other, path});
    if (!program.waitForFinished(300000) || program.exitCode() != 0) {
        return std::nullopt;
    }
    for (const QByteArray& line : program.readAllStandardError().split('\n')) {
        if (line.startsWith("VORLANE-OPEN ")) {
            const QList<QByteArray> fields = line.split(' ');
            return OpenRun{fields.value(1).toDouble(), fields.value(2).toDouble() / 1024.0};
        }
    }
    return std::nullopt;
}

void openProject(benchmark::State& state)
{
    const int cues = static_cast<int>(state.range(0));
    const std::optional<QString> path = package(cues);
    if (!path) {
        state.SkipWithError("cannot write the package (is ProjectCodingBench built?)");
        return;
    }
    double peak = 0.0;
    for (auto _ : state) {
        const std::optional<OpenRun> run = openOnce(*path);
        if (!run) {
            state.SkipWithError("the program failed or is missing (/usr/bin/time needed)");
            return;
        }
        state.SetIterationTime(run->seconds);
        peak = std::max(peak, run->peakMiB);
    }
    state.counters["peakMiB"] = peak;
    state.counters["fileMiB"] =
        static_cast<double>(QFileInfo(*path + QStringLiteral("/project.json")).size()) / (1024.0 * 1024.0);
}
BENCHMARK(openProject)->Arg(10)->Arg(5000)->Arg(10000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace vorlane

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    vorlane::g_display = qgetenv("VORLANE_TEST_DISPLAY");
    if (vorlane::g_display.isEmpty()) {
        vorlane::g_display = qgetenv("DISPLAY");
    }
    if (vorlane::g_display.isEmpty()) {
        std::fprintf(stderr, "no X server to open the program on (set VORLANE_TEST_DISPLAY or DISPLAY)\n");
        return 0;
    }
    QTemporaryDir folder;
    vorlane::g_folder = &folder;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

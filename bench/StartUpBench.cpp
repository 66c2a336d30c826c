// The start of the application to its welcome window and back out
// (VORLANE_QUIT_AFTER_START), against a bare Qt Widgets window built beside
// this benchmark (BareQtWindow) that quits on its first event-loop turn. Both
// run by turns in the same run, on the offscreen platform and, where an X
// server is named (VORLANE_TEST_DISPLAY, else DISPLAY), on it. The goals: the
// welcome window within three times the bare window's wall and CPU time, and
// its peak memory within 2.5 times.
//
// The application backs its heap with large pages; it is also measured with
// them switched off (the C library setting given beforehand, which the program
// leaves alone), to see what they cost at the start. VORLANE_START_PROGRAM
// names another build of the program, measured by turns with this one for a
// before and after in one run. Wall, CPU (user and system, children included)
// and peak memory come from time(1); every figure is the median of the runs.

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {
namespace {

QTemporaryDir* g_folder = nullptr;
QByteArray g_display;

struct StartRun {
    double wall = 0.0; // seconds
    double cpu = 0.0; // seconds, user and system
    double peakMiB = 0.0;
};

enum class Program { bare, application, applicationWithSmallPages, other };

const char* name(Program program)
{
    switch (program) {
    case Program::bare:
        return "bare Qt window";
    case Program::application:
        return "welcome window";
    case Program::applicationWithSmallPages:
        return "welcome, small pages";
    case Program::other:
        return "welcome, other build";
    }
    return "";
}

std::optional<StartRun> startOnce(Program program, bool onX)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORLANE_QUIT_AFTER_START"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    if (onX) {
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLocal8Bit(g_display));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    } else {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    environment.remove(QStringLiteral("GLIBC_TUNABLES"));
    if (program == Program::applicationWithSmallPages) {
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.hugetlb=0"));
    }
    // No settings, session or recent files of a user come along.
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString folder = g_folder->filePath(QString::fromLatin1(variable));
        QDir().mkpath(folder);
        environment.insert(QString::fromLatin1(variable), folder);
    }
    process.setProcessEnvironment(environment);
    const QDir here(QCoreApplication::applicationDirPath());
    QString executable = here.absoluteFilePath(QStringLiteral("../app/vorlane"));
    if (program == Program::bare) {
        executable = here.absoluteFilePath(QStringLiteral("BareQtWindow"));
    } else if (program == Program::other) {
        executable = qEnvironmentVariable("VORLANE_START_PROGRAM");
    }
    process.start(QStringLiteral("/usr/bin/time"), {QStringLiteral("-f"), QStringLiteral("VORLANE-START %e %U %S %M"), executable});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        return std::nullopt;
    }
    for (const QByteArray& line : process.readAllStandardError().split('\n')) {
        if (line.startsWith("VORLANE-START ")) {
            const QList<QByteArray> fields = line.split(' ');
            return StartRun{fields.value(1).toDouble(), fields.value(2).toDouble() + fields.value(3).toDouble(),
                fields.value(4).toDouble() / 1024.0};
        }
    }
    return std::nullopt;
}

double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    std::vector<double> wall, cpu, peak;
};

// One benchmark per platform: every program started by turns, so that all of
// them meet the same load of the machine; the medians land in counters and in
// the table printed at the end.
std::map<std::string, std::map<Program, Figures>> g_results;

void startToWelcome(benchmark::State& state, bool onX)
{
    if (onX && g_display.isEmpty()) {
        state.SkipWithError("no X server (set VORLANE_TEST_DISPLAY or DISPLAY)");
        return;
    }
    std::map<Program, Figures>& figures = g_results[onX ? "Xvfb" : "offscreen"];
    for (auto _ : state) {
        std::vector<Program> programs = {Program::bare, Program::application, Program::applicationWithSmallPages};
        if (qEnvironmentVariableIsSet("VORLANE_START_PROGRAM")) {
            programs.push_back(Program::other);
        }
        for (const Program program : programs) {
            const std::optional<StartRun> run = startOnce(program, onX);
            if (!run) {
                state.SkipWithError("a program failed or is missing (/usr/bin/time needed)");
                return;
            }
            figures[program].wall.push_back(run->wall);
            figures[program].cpu.push_back(run->cpu);
            figures[program].peak.push_back(run->peakMiB);
            if (program == Program::application) {
                state.SetIterationTime(run->wall);
            }
        }
    }
    const Figures& bare = figures[Program::bare];
    const Figures& welcome = figures[Program::application];
    state.counters["wallX"] = median(welcome.wall) / median(bare.wall);
    state.counters["cpuX"] = median(welcome.cpu) / median(bare.cpu);
    state.counters["peakX"] = median(welcome.peak) / median(bare.peak);
}
BENCHMARK_CAPTURE(startToWelcome, offscreen, false)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(startToWelcome, xvfb, true)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void printTable()
{
    std::printf("\nStart to the welcome window, medians (goal: at most 3x the bare window in wall and CPU, 2.5x in peak):\n");
    std::printf("  %-10s %-20s %9s %9s %9s %7s %7s %7s\n", "platform", "program", "wall ms", "CPU ms", "peak MiB", "wall x",
        "CPU x", "peak x");
    for (const auto& [platform, figures] : g_results) {
        const auto bare = figures.find(Program::bare);
        if (bare == figures.end()) {
            continue;
        }
        for (const auto& [program, each] : figures) {
            std::printf("  %-10s %-20s %9.0f %9.0f %9.1f %6.1fx %6.1fx %6.1fx\n", platform.c_str(), name(program),
                median(each.wall) * 1e3, median(each.cpu) * 1e3, median(each.peak),
                median(each.wall) / median(bare->second.wall), median(each.cpu) / median(bare->second.cpu),
                median(each.peak) / median(bare->second.peak));
        }
    }
}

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
    QTemporaryDir folder;
    vorlane::g_folder = &folder;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    vorlane::printTable();
    return 0;
}

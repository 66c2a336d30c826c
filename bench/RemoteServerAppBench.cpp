// A tablet polls and a fair stand may have several of them listening: the
// remote server must answer GET /state of a 200-cue show at 2,000 requests per
// second or more with a 99th percentile of at most 20 ms under 32 concurrent
// connections (wrk, each request on a new connection as the server closes
// after every answer), and push a state change to 50 listening tablets
// promptly. Run through bench/remote-server-bench.sh, never by CI.
//
// stateOverHttp reports "requests_per_second" and "p99_ms" of the server and,
// as the yardstick run beside it under the same load, of Python's threading
// HTTP server answering the same bytes ("yardstick_…"). pushToTablets reports
// the time from a change of the engine to the moment the last of 50 tablets
// has the new state ("median_ms", "max_ms" over 20 changes); the comparison
// tick is 1 ms here, so the figure is the push itself.
//
// A tablet that stops reading must not cost the show machine more than a few
// pushes: nonReadingTablets toggles black 1,000 times on a show whose state is
// about 100 KB while one good client polls GET /state (wrk, one connection),
// first alone ("yardstick_p99_ms") and then beside ten tablets that never read
// ("p99_ms", "p99_ratio", goal at most 2). "rss_growth_mb" is the most the
// process grew while the ten were there (goal under 20), "dropped" how many of
// them the server cut off at their queue cap.

#include "Playback/CueEngine.h"
#include "Playback/ShowCompiler.h"
#include "Playback/VirtualClock.h"
#include "Remote/HTTPResponse.h"
#include "Remote/PairingStorage.h"
#include "Remote/RemoteAPI.h"
#include "Remote/RemotePairing.h"
#include "Remote/RemoteRouter.h"
#include "Remote/RemoteServer.h"
#include "Remote/SecureRandom.h"
#include "PeakMemory.h"
#include "SilentAudioOutput.h"
#include "Storage/MediaStore.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace vorlane {
namespace {

class MemoryStorage final : public PairingStorage {
public:
    std::optional<QByteArray> load() const override { return m_data; }
    bool save(const QByteArray& data) override
    {
        m_data = data;
        return true;
    }

private:
    std::optional<QByteArray> m_data;
};

CueShow showOf200Cues()
{
    Project project;
    for (int i = 0; i < 20; ++i) {
        const QUuid id = QUuid::createUuid();
        project.media.push_back(Medium{id, Medium::Kind::image, id.toString(QUuid::WithoutBraces) + QStringLiteral(".png"),
            QStringLiteral("Bild %1").arg(i), std::nullopt});
    }
    for (int i = 0; i < 200; ++i) {
        project.cues.emplace_back(QUuid::createUuid(), QString::number(i + 1),
            project.media[std::size_t(i % 20)].id, project.outputs.front().id);
    }
    return compileShow(project, MediaStore(), QStringLiteral("/shows/Messe.vellamoor"),
        [](const QUrl&) -> std::optional<double> { return std::nullopt; });
}

// A remote server over a playing 200-cue show, on loopback only.
struct Stage {
    // `statePadding`: characters of notice that make the state as large as a
    // big show's.
    explicit Stage(int pollIntervalMs, int statePadding = 0) : padding(statePadding)
    {
        engine.load(showOf200Cues(), QUuid::createUuid());
        engine.go();
        token = std::get<PairingSuccess>(pairing.pair(pairing.pin(), QStringLiteral("Bench"))).token;
        RemoteServer::Options options;
        options.pollIntervalMs = pollIntervalMs;
        server = std::make_unique<RemoteServer>(router, [this] { return current(); }, options);
        server->start(0, 0, true);
    }
    RemoteState current() const
    {
        RemoteState state = RemoteState::of(engine, nullptr, false);
        if (padding > 0) {
            state.notice = QString(padding, QLatin1Char('x'));
        }
        return state;
    }
    quint16 httpPort() const { return server->status().running()->httpPort; }
    quint16 webSocketPort() const { return server->status().running()->webSocketPort; }

    VirtualClock clock{1'700'000'000.0};
    bench::SilentAudioOutput audio;
    CueEngine engine{clock, clock, audio, [](std::vector<QUuid> ids) { return ids; }};
    MemoryStorage storage;
    SystemSecureRandom random;
    RemotePairing pairing{storage, clock, random};
    RemoteRouter router{engine, pairing, [this] { return current(); }};
    int padding = 0;
    QString token;
    std::unique_ptr<RemoteServer> server;
};

// Runs the process while the event loop keeps serving; its output.
QByteArray run(QProcess& process, int timeoutMs = 60'000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return process.readAllStandardOutput();
}

struct WrkFigures {
    double requestsPerSecond = 0.0;
    double p99ms = 0.0;
};

double milliseconds(const QString& number, const QString& unit)
{
    const double value = number.toDouble();
    return unit == QStringLiteral("us") ? value / 1000.0 : unit == QStringLiteral("s") ? value * 1000.0 : value;
}

WrkFigures wrkFigures(const QString& output);

WrkFigures wrk(quint16 port, const QString& token)
{
    QProcess process;
    process.start(QStringLiteral("wrk"), {QStringLiteral("-t2"), QStringLiteral("-c32"), QStringLiteral("-d5s"),
                                             QStringLiteral("--latency"), QStringLiteral("-H"),
                                             QStringLiteral("Authorization: Bearer ") + token,
                                             QStringLiteral("http://127.0.0.1:%1/state").arg(port)});
    process.waitForStarted();
    return wrkFigures(QString::fromUtf8(run(process)));
}

WrkFigures wrkFigures(const QString& output)
{
    WrkFigures figures;
    const QRegularExpressionMatch rate = QRegularExpression(QStringLiteral("Requests/sec:\\s+([0-9.]+)")).match(output);
    const QRegularExpressionMatch p99
        = QRegularExpression(QStringLiteral("\\s99%\\s+([0-9.]+)(us|ms|s)")).match(output);
    if (rate.hasMatch()) {
        figures.requestsPerSecond = rate.captured(1).toDouble();
    }
    if (p99.hasMatch()) {
        figures.p99ms = milliseconds(p99.captured(1), p99.captured(2));
    }
    const QRegularExpressionMatch errors = QRegularExpression(QStringLiteral("Non-2xx or 3xx responses: (\\d+)")).match(output);
    if (errors.hasMatch() || !rate.hasMatch()) {
        figures.requestsPerSecond = 0.0; // wrong answers count as none
    }
    return figures;
}

void stateOverHttp(benchmark::State& state)
{
    Stage stage(100);
    for (auto _ : state) {
        const WrkFigures server = wrk(stage.httpPort(), stage.token);
        state.counters["requests_per_second"] = server.requestsPerSecond;
        state.counters["p99_ms"] = server.p99ms;

        // The yardstick: the same answer bytes from Python's threading server.
        QTemporaryFile answer;
        answer.open();
        answer.write(HTTPResponse::json(RemoteState::of(stage.engine, nullptr, false), 200).body);
        answer.flush();
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QStringLiteral(
                                       "import http.server, sys\n"
                                       "body = open(sys.argv[1], 'rb').read()\n"
                                       "class H(http.server.BaseHTTPRequestHandler):\n"
                                       "    def do_GET(self):\n"
                                       "        self.send_response(200)\n"
                                       "        self.send_header('Content-Type', 'application/json; charset=utf-8')\n"
                                       "        self.send_header('Content-Length', str(len(body)))\n"
                                       "        self.send_header('Connection', 'close')\n"
                                       "        self.end_headers()\n"
                                       "        self.wfile.write(body)\n"
                                       "    def log_message(self, *args):\n"
                                       "        pass\n"
                                       "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)\n"
                                       "print(s.server_address[1], flush=True)\n"
                                       "s.serve_forever()\n"),
                answer.fileName()});
        python.waitForStarted();
        python.waitForReadyRead(10'000);
        const quint16 yardstickPort = quint16(python.readLine().trimmed().toUInt());
        const WrkFigures yardstick = wrk(yardstickPort, stage.token);
        python.kill();
        python.waitForFinished();
        state.counters["yardstick_requests_per_second"] = yardstick.requestsPerSecond;
        state.counters["yardstick_p99_ms"] = yardstick.p99ms;
    }
}
BENCHMARK(stateOverHttp)->Iterations(1)->Unit(benchmark::kMillisecond);

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void pushToTablets(benchmark::State& state)
{
    constexpr int tablets = 50;
    constexpr int changes = 20;
    Stage stage(1);
    for (auto _ : state) {
        QProcess clients;
        clients.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(VORLANE_SOURCE_DIR "/tests/app/Remote/remote_test_client.py"), QStringLiteral("wsmany"),
                QStringLiteral("ws://127.0.0.1:%1/").arg(stage.webSocketPort()), stage.token, QString::number(tablets),
                QStringLiteral("60"), QString::number(changes)});
        clients.waitForStarted();
        QByteArray output;
        const auto waitFor = [&](const QByteArray& prefix, int count) {
            QDeadlineTimer deadline(30'000);
            while (output.count(prefix) < count && !deadline.hasExpired()) {
                QEventLoop loop;
                QTimer::singleShot(1, &loop, &QEventLoop::quit);
                loop.exec();
                output += clients.readAllStandardOutput();
            }
            return output.count(prefix) >= count;
        };
        if (!waitFor("ready", 1)) {
            state.SkipWithError("the tablets did not connect");
            break;
        }
        std::vector<double> latencies;
        for (int change = 1; change <= changes; ++change) {
            const double before = monotonicSeconds();
            stage.engine.toggleBlack();
            if (!waitFor("latest", change)) {
                state.SkipWithError("a change did not reach every tablet");
                break;
            }
            const QList<QByteArray> lines = output.split('\n');
            const QByteArray last = *std::find_if(lines.rbegin(), lines.rend(),
                [](const QByteArray& line) { return line.startsWith("latest"); });
            latencies.push_back((last.mid(7).toDouble() - before) * 1000.0);
        }
        run(clients, 10'000);
        std::sort(latencies.begin(), latencies.end());
        if (!latencies.empty()) {
            state.counters["median_ms"] = latencies[latencies.size() / 2];
            state.counters["max_ms"] = latencies.back();
        }
    }
}
BENCHMARK(pushToTablets)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

namespace vorlane {
namespace {

// Toggles black `toggles` times, one change per push, while one wrk connection
// polls GET /state; wrk's figures and the most the process grew meanwhile.
struct TogglingRun {
    WrkFigures client;
    double rssGrowthMB = 0.0;
};

TogglingRun toggleWhilePolled(Stage& stage, int toggles)
{
    const long before = bench::currentKiB();
    long most = before;
    QProcess client;
    client.start(QStringLiteral("wrk"),
        {QStringLiteral("-t1"), QStringLiteral("-c1"), QStringLiteral("-d6s"), QStringLiteral("--latency"),
            QStringLiteral("-H"), QStringLiteral("Authorization: Bearer ") + stage.token,
            QStringLiteral("http://127.0.0.1:%1/state").arg(stage.httpPort())});
    client.waitForStarted();
    for (int toggle = 0; toggle < toggles; ++toggle) {
        stage.engine.toggleBlack();
        // Long enough for the 1 ms comparison to push this change.
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
        most = std::max(most, bench::currentKiB());
    }
    const QString output = QString::fromUtf8(run(client));
    return TogglingRun{wrkFigures(output), double(most - before) / 1024.0};
}

void nonReadingTablets(benchmark::State& state)
{
    constexpr int sleepers = 10;
    constexpr int toggles = 1'000;
    Stage stage(1, 100'000);
    for (auto _ : state) {
        const TogglingRun alone = toggleWhilePolled(stage, toggles);

        std::vector<std::unique_ptr<QProcess>> tablets;
        for (int i = 0; i < sleepers; ++i) {
            auto tablet = std::make_unique<QProcess>();
            tablet->start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral(VORLANE_SOURCE_DIR "/tests/app/Remote/remote_test_client.py"), QStringLiteral("sleeper"),
                    QStringLiteral("127.0.0.1"), QString::number(stage.webSocketPort()), stage.token,
                    QStringLiteral("120")});
            tablet->waitForStarted();
            tablets.push_back(std::move(tablet));
        }
        QDeadlineTimer deadline(30'000);
        while (stage.server->connectedCount() < sleepers && !deadline.hasExpired()) {
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        if (stage.server->connectedCount() < sleepers) {
            state.SkipWithError("the tablets did not connect");
            break;
        }
        const TogglingRun beside = toggleWhilePolled(stage, toggles);
        const int dropped = sleepers - stage.server->connectedCount();
        for (auto& tablet : tablets) {
            tablet->closeWriteChannel();
            run(*tablet, 10'000);
        }

        state.counters["yardstick_p99_ms"] = alone.client.p99ms;
        state.counters["yardstick_requests_per_second"] = alone.client.requestsPerSecond;
        state.counters["p99_ms"] = beside.client.p99ms;
        state.counters["requests_per_second"] = beside.client.requestsPerSecond;
        state.counters["p99_ratio"] = alone.client.p99ms > 0.0 ? beside.client.p99ms / alone.client.p99ms : 0.0;
        state.counters["rss_growth_mb"] = beside.rssGrowthMB;
        state.counters["yardstick_rss_growth_mb"] = alone.rssGrowthMB;
        state.counters["dropped"] = dropped;
    }
}
BENCHMARK(nonReadingTablets)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vorlane

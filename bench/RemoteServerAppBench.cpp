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
    explicit Stage(int pollIntervalMs)
    {
        engine.load(showOf200Cues(), QUuid::createUuid());
        engine.go();
        token = std::get<PairingSuccess>(pairing.pair(pairing.pin(), QStringLiteral("Bench"))).token;
        RemoteServer::Options options;
        options.pollIntervalMs = pollIntervalMs;
        server = std::make_unique<RemoteServer>(router, [this] { return RemoteState::of(engine, nullptr, false); }, options);
        server->start(0, 0, true);
    }
    quint16 httpPort() const { return server->status().running()->httpPort; }
    quint16 webSocketPort() const { return server->status().running()->webSocketPort; }

    VirtualClock clock{1'700'000'000.0};
    bench::SilentAudioOutput audio;
    CueEngine engine{clock, clock, audio, [](std::vector<QUuid> ids) { return ids; }};
    MemoryStorage storage;
    SystemSecureRandom random;
    RemotePairing pairing{storage, clock, random};
    RemoteRouter router{engine, pairing, [this] { return RemoteState::of(engine, nullptr, false); }};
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

WrkFigures wrk(quint16 port, const QString& token)
{
    QProcess process;
    process.start(QStringLiteral("wrk"), {QStringLiteral("-t2"), QStringLiteral("-c32"), QStringLiteral("-d5s"),
                                             QStringLiteral("--latency"), QStringLiteral("-H"),
                                             QStringLiteral("Authorization: Bearer ") + token,
                                             QStringLiteral("http://127.0.0.1:%1/state").arg(port)});
    process.waitForStarted();
    const QString output = QString::fromUtf8(run(process));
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

/*
 * Checks the server's HTTP port from outside: client processes send requests over loopback, and
 * the tests compare what comes back, byte for byte where they can. The expected bytes are built in
 * the test process from the same router, engine and state that the server uses, so an answer has
 * to match what the engine holds at that moment. Options must be set before startServer(), which
 * hands them to a new server. Two of the tests hold many connections open and then check that a
 * plain request still gets its answer.
 */
#include "Remote/HTTPResponse.h"

#include "App/CorvantaApp.h"
#include "app/Remote/RemoteServerFixture.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>

#include <string>

#include <sys/resource.h>

namespace vorlane::test {
namespace {

// Copies by length, so a zero byte does not cut the text short, and yields a type that gtest
// prints readably when a comparison fails.
std::string text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// Callers compare the whole serialized answer, so status line, headers and the German text must
// all match, not just the code 400.
QByteArray invalidAnswer()
{
    return HTTPResponse::error(400, QStringLiteral("Ungültige Anfrage")).serialized();
}

class RemoteServerHttpTest : public RemoteServerFixture {
protected:
    // Runs once before the first test of this suite. The taken-port test needs these texts:
    // without them Qt's error would stay English and its EXPECT_NE would fail.
    static void SetUpTestSuite() { CorvantaApp::installGermanQtTexts(*qApp); }
};

TEST_F(RemoteServerHttpTest, StatusGoesFromOffThroughStartingToRunningAndBackToOff)
{
    server = std::make_unique<RemoteServer>(router, [this] { return current(); }, options);
    EXPECT_TRUE(server->status().isOff());
    QSignalSpy changes(server.get(), &RemoteServer::statusChanged);

    // Port 0 lets the system pick a free port, so the checks below can only ask for ports that are
    // nonzero and different from each other.
    server->start(0, 0, true);
    server->start(0, 0, true); // ignored while running
    // Counted without running the event loop in between, so start() must have signalled both steps
    // before it returned; the second start() adds no signal.
    ASSERT_EQ(changes.count(), 2);
    EXPECT_TRUE(changes[0][0].value<RemoteServer::Status>().isStarting());
    const RemoteServer::Status running = changes[1][0].value<RemoteServer::Status>();
    ASSERT_TRUE(running.running());
    EXPECT_NE(running.running()->httpPort, 0);
    EXPECT_NE(running.running()->webSocketPort, 0);
    EXPECT_NE(running.running()->httpPort, running.running()->webSocketPort);
    EXPECT_EQ(server->announcer(), nullptr); // loopback only: not announced

    server->stop();
    server->stop();
    // The first stop() brings the count from 2 to 3; the second one finds the server off already
    // and must not signal again.
    ASSERT_EQ(changes.count(), 3);
    EXPECT_TRUE(changes[2][0].value<RemoteServer::Status>().isOff());
}

TEST_F(RemoteServerHttpTest, TakenPortFailsInGermanLeavesNoWebSocketListenerAndRetriesLater)
{
    // The blocker keeps its port for the whole first attempt. The probe only finds out a port
    // number that is free and gives it back, so that the server can be told to use it.
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    const quint16 takenPort = blocker.serverPort();
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 webSocketPort = probe.serverPort();
    probe.close();

    server = std::make_unique<RemoteServer>(router, [this] { return current(); }, options);
    server->start(takenPort, webSocketPort, true);
    const RemoteServer::Status::Failed* failed = server->status().failed();
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->message, QCoreApplication::translate("QNativeSocketEngine", "The bound address is already in use"));
    // translate() returns its source text when no translation is loaded, so the check above would
    // pass with English on both sides. This one makes sure the message really is translated.
    EXPECT_NE(failed->message, QStringLiteral("The bound address is already in use"));
    // Listening here works only if the failed start released its WebSocket listener; a port left
    // open would also be in the way of the retry below.
    QTcpServer webSocketPortAgain;
    EXPECT_TRUE(webSocketPortAgain.listen(QHostAddress::LocalHost, webSocketPort)) << "the WebSocket port stayed open";
    webSocketPortAgain.close();

    blocker.close();
    // The same server object starts again from its failed state. Both ports are given, so the
    // running status must name exactly these two.
    server->start(takenPort, webSocketPort, true);
    ASSERT_TRUE(server->status().running());
    EXPECT_EQ(*server->status().running(), (RemoteServer::Status::Running{takenPort, webSocketPort}));
}

TEST_F(RemoteServerHttpTest, AnswersAreExactlyTheRoutersBytesThenTheStreamEnds)
{
    startServer();
    struct Case {
        const char* name;
        QByteArray request;
        // What the server should have made of the raw bytes: header names in lower case and the
        // path without its query, so "/cues?x=1" is routed as "/cues".
        HTTPRequest routed;
    };
    const QHash<QString, QString> withToken{{QStringLiteral("authorization"), QStringLiteral("Bearer ") + token}};
    const Case cases[] = {
        {"state", authorized("GET", "/state"), HTTPRequest{QStringLiteral("GET"), QStringLiteral("/state"), withToken, {}}},
        {"cues", authorized("GET", "/cues?x=1"), HTTPRequest{QStringLiteral("GET"), QStringLiteral("/cues"), withToken, {}}},
        {"unknown path", authorized("GET", "/nothing"),
            HTTPRequest{QStringLiteral("GET"), QStringLiteral("/nothing"), withToken, {}}},
        {"no token", "GET /state HTTP/1.1\r\n\r\n", HTTPRequest{QStringLiteral("GET"), QStringLiteral("/state"), {}, {}}},
        {"pairing without pin", "POST /pair HTTP/1.0\r\nContent-Length: 2\r\n\r\n{}",
            HTTPRequest{QStringLiteral("POST"), QStringLiteral("/pair"), {}, "{}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange answer = exchange(httpPort(), c.request);
        // The router handles the request a second time here, after the server did. A case must
        // therefore give the same answer twice; a toggle such as POST /black would not fit in this
        // table.
        EXPECT_EQ(text(answer.received), text(router.handle(c.routed).serialized()));
        EXPECT_EQ(answer.ending, "eof");
    }
}

TEST_F(RemoteServerHttpTest, CurlAndHttpClientReadStateAndCuesOverBothLoopbacks)
{
    startServer();
    const QString header = QStringLiteral("Authorization: Bearer ") + token;
    // -sS hides the progress display but keeps error messages, which the IPv6 check below looks
    // for in the error output.
    auto curl = TestClient::start(QStringLiteral("curl"),
        {QStringLiteral("-sS"), QStringLiteral("--max-time"), QStringLiteral("10"), QStringLiteral("-H"), header,
            httpURL("/state")});
    ASSERT_TRUE(curl->finish());
    EXPECT_EQ(text(curl->output()), text(currentJson())) << curl->errors().toStdString();

    // -g stops curl from reading the brackets of the IPv6 address as a pattern.
    auto curl6 = TestClient::start(QStringLiteral("curl"),
        {QStringLiteral("-sS"), QStringLiteral("-g"), QStringLiteral("--max-time"), QStringLiteral("10"),
            QStringLiteral("-H"), header, QStringLiteral("http://[::1]:%1/state").arg(httpPort())});
    ASSERT_TRUE(curl6->finish());
    // curl's wording differs between versions, hence two spellings. When ::1 can't be reached the
    // comparison is skipped, so that a machine without IPv6 can pass.
    if (!curl6->errors().contains("Could not connect") && !curl6->errors().contains("Couldn't connect")) {
        EXPECT_EQ(text(curl6->output()), text(currentJson())) << curl6->errors().toStdString();
    }

    const QString program = QStringLiteral(
        "import http.client, json, sys\n"
        "c = http.client.HTTPConnection('127.0.0.1', %1, timeout=10)\n"
        "c.request('GET', '/cues', headers={'Authorization': 'Bearer %2'})\n"
        "r = c.getresponse()\n"
        "body = r.read()\n"
        "print(r.status, r.getheader('Connection'), r.getheader('Content-Type'), len(json.loads(body)))\n")
                                .arg(httpPort())
                                .arg(token);
    auto python = TestClient::start(TestClient::python(), {QStringLiteral("-c"), program});
    ASSERT_TRUE(python->finish());
    // The 3 at the end is the length of the JSON array: the images A, B and C from the fixture.
    EXPECT_EQ(text(python->output()), "200 close application/json; charset=utf-8 3\n") << python->errors().toStdString();
}

TEST_F(RemoteServerHttpTest, MalformedRequestsAreAnswered400)
{
    startServer();
    struct Case {
        const char* name;
        QByteArray request;
    };
    // The first case is one byte over 65536: the request line with its line end takes 21 bytes and
    // "X: " takes 3, so 24 + 65513 = 65537. The last case sends no body at all, so the announced
    // length alone must be enough for the refusal.
    const Case cases[] = {
        {"65537 bytes without a blank line", "GET /state HTTP/1.1\r\nX: " + QByteArray(65537 - 24, 'a')},
        {"header line without colon", "GET /state HTTP/1.1\r\nAuthorization Bearer x\r\n\r\n"},
        {"HTTP/2", "GET /state HTTP/2\r\n\r\n"},
        {"content length too large", "POST /go HTTP/1.1\r\nContent-Length: 65537\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange answer = exchange(httpPort(), c.request);
        EXPECT_EQ(text(answer.received), text(invalidAnswer()));
        EXPECT_EQ(answer.ending, "eof");
    }
}

TEST_F(RemoteServerHttpTest, TwoRequestsInOneSendGetOneAnswerThenTheEnd)
{
    startServer();
    engine.setPlayhead(testID(QStringLiteral("A")));
    const Exchange answer = exchange(httpPort(), authorized("POST", "/black") + authorized("POST", "/black"));
    // One toggle leaves the engine black, a second would turn it back, so this tells one
    // carried-out request from two.
    EXPECT_TRUE(engine.isBlack()) << "black was toggled twice: the second request was carried out";
    EXPECT_EQ(text(answer.received), text(HTTPResponse::json(current(), 200).serialized()));
    EXPECT_EQ(answer.ending, "eof");
}

TEST_F(RemoteServerHttpTest, HalfARequestThenTheClientsEndGetsNoAnswer)
{
    startServer();
    // The last argument closes the client's sending side, so the server sees the end of the stream
    // in the middle of a header and has nobody left to wait for.
    const Exchange answer = exchange(httpPort(), "GET /state HTTP/1.1\r\nAuthor", true);
    EXPECT_EQ(text(answer.received), "");
    EXPECT_EQ(answer.ending, "eof");
}

TEST_F(RemoteServerHttpTest, SilentConnectionIsClosedAtTheDeadline)
{
    options.deadlineMs = 300;
    startServer();
    for (const QByteArray& sent : {QByteArray(), QByteArray("GET /state HTTP/1.1\r\n")}) {
        SCOPED_TRACE(sent.toStdString());
        const Exchange answer = exchange(httpPort(), sent);
        EXPECT_EQ(text(answer.received), "");
        // Either way of ending will do, "eof" or "reset"; only a connection still open when the
        // client gives up is a failure.
        EXPECT_NE(answer.ending, "timeout");
    }
}

TEST_F(RemoteServerHttpTest, TwoHundredIdleConnectionsBlockNoAnswer)
{
    startServer();
    // Created before the idle clients start, so the measured gaps include the time in which the
    // server accepts them.
    const LoopWatch loop;
    auto idle = TestClient::helper({QStringLiteral("idle"), QStringLiteral("127.0.0.1"), QString::number(httpPort()),
                                       QStringLiteral("200"), QStringLiteral("30")},
        {}, false);
    ASSERT_TRUE(idle->waitForLine("ready")) << idle->errors().toStdString();

    const Exchange answer = exchange(httpPort(), authorized("GET", "/state"));
    EXPECT_EQ(text(answer.received), text(HTTPResponse::json(current(), 200).serialized()));
    // Generous for a loaded machine; a blocking read would stall for seconds.
    EXPECT_LT(loop.longestGapMs(), 1000);

    idle->closeInput();
    ASSERT_TRUE(idle->finish());
    // One line carries the number of connections the server closed. With a cap of 50, for example,
    // it would have to be at least 150 of the 200.
    const QList<QByteArray> closed = idle->lines("closed");
    ASSERT_EQ(closed.size(), 1);
    // Only the newest connections may still wait for their request.
    EXPECT_GE(closed.first().toInt(), 200 - options.maxUnfinished);
}

TEST_F(RemoteServerHttpTest, AnswersAgainAfterRunningOutOfFileDescriptors)
{
    options.acceptRetryMs = 50;
    startServer();
    // The helper starts before the limit is lowered, because starting a process takes descriptors
    // too. With --gate it holds its connections back until it reads "go".
    auto idle = TestClient::helper({QStringLiteral("idle"), QStringLiteral("127.0.0.1"), QString::number(httpPort()),
                                       QStringLiteral("40"), QStringLiteral("30"), QStringLiteral("--gate")},
        {}, false);

    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    const auto openDescriptors = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    rlimit low = original;
    // The limit bounds descriptor numbers. With 30 open and numbered without gaps it becomes 42,
    // which leaves room for 12 more, far fewer than the forty connections.
    low.rlim_cur = openDescriptors + 12;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    // The limit holds for the whole test process. The guard restores it even when an ASSERT leaves
    // the test early; otherwise later tests would run short of descriptors.
    const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_NOFILE, &original); });

    // Forty silent connections take every descriptor the server may still open.
    idle->write("go\n");
    ASSERT_TRUE(idle->waitForLine("ready")) << idle->errors().toStdString();
    // The condition is never true, so this just runs the event loop for 300 ms, time for several
    // accept retries at 50 ms each.
    spinUntil([] { return false; }, 300);
    idle->closeInput();
    ASSERT_TRUE(idle->finish());
    // The server sees the ends and closes its sockets; the one that starts the
    // next client needs a few descriptors again.
    spinUntil([] { return false; }, 300);

    const Exchange answer = exchange(httpPort(), authorized("GET", "/state"));
    EXPECT_EQ(text(answer.received), text(HTTPResponse::json(current(), 200).serialized()));
}

} // namespace
} // namespace vorlane::test

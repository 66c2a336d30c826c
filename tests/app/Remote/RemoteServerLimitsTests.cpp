/*
 * Sets clients that stall, flood, stay silent or break the protocol against the server's limits
 * and checks two things: that the server holds only a bounded amount for them, and that
 * well-behaved clients keep their connection. Each test lowers the options it needs before
 * startServer(). Since server and test share one event loop, the server makes progress only while
 * the test spins or waits for a client. Peaks of queued bytes are therefore sampled from inside
 * those waits.
 */
#include "Remote/HTTPResponse.h"
#include "Remote/WebSocketFrames.h"

#include "app/Remote/RemoteServerFixture.h"
#include "support/QtPrinters.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <algorithm>
#include <string>

namespace vorlane::test {
namespace {

// What one paired tablet, or one client of the HTTP port, can pin of the show
// machine: every client here misbehaves over a real loopback connection.
class RemoteServerLimitsTest : public RemoteServerFixture {
protected:
    // Runs the helper in the given mode with the paired token, so the server refuses none of these
    // clients for lack of pairing. What follows the token depends on the mode, such as the frame
    // bytes for "frames".
    std::unique_ptr<TestClient> tablet(const char* mode, const QStringList& more = {})
    {
        return TestClient::helper(
            QStringList{QString::fromLatin1(mode), QStringLiteral("127.0.0.1"), QString::number(webSocketPort()), token}
                + more,
            {}, false);
    }
    std::unique_ptr<TestClient> listener()
    {
        // The message count is far above what any test here pushes, so this client does not leave
        // on its own after its last message and a "closed" line means the server ended it.
        return TestClient::helper(
            {QStringLiteral("ws"), webSocketURL(), token, QStringLiteral("100000"), QStringLiteral("30")});
    }
    // Lets the server run for `ms` while remembering the most bytes it held
    // for its tablets at any moment.
    void serve(int ms, qint64& mostQueued)
    {
        spinUntil(
            [&] {
                // The maximum is carried over from call to call, so one variable can follow the
                // peak through a whole test.
                mostQueued = std::max(mostQueued, server->queuedBytes());
                return false;
            },
            ms);
    }
    RemoteState largeState(int size, char fill) const
    {
        RemoteState state = RemoteState::of(engine, nullptr, false);
        // Only the fill letter changes between two states of one size. That is enough for the
        // comparison to see a change, while every push stays equally long.
        state.notice = QString(size, QLatin1Char(fill));
        return state;
    }
};

TEST_F(RemoteServerLimitsTest, TabletThatNeverReadsIsDroppedAtTheQueueCapAndOthersKeepListening)
{
    // 262,144 bytes: room for two pushes of about 100 KB but not for three.
    options.maxQueuedBytes = 256 * 1024;
    options.pollIntervalMs = 1;
    fixedState = largeState(100'000, 'a');
    startServer();
    auto sleeper = tablet("sleeper", {QStringLiteral("60")});
    auto reader = listener();
    ASSERT_TRUE(sleeper->waitForLine("open"));
    ASSERT_TRUE(reader->waitForLine("message"));
    // Both tablets must be counted before the loop below, which takes a count other than 2 as the
    // sign that one was dropped.
    ASSERT_TRUE(spinUntil([&] { return server->connectedCount() == 2; }));

    // Each change is a push of about 100 KB: the system's buffers take some
    // megabytes, then the queue meets the cap.
    qint64 mostQueued = 0;
    // At most 400 pushes, about 40 MB, and the loop ends as soon as a tablet is gone. The fill
    // runs from 'b' to 'u' and starts over, so each state differs from the one before, the first
    // also from the 'a' set above.
    for (int change = 0; change < 400 && server->connectedCount() == 2; ++change) {
        fixedState = largeState(100'000, char('b' + change % 20));
        serve(4, mostQueued);
    }
    EXPECT_EQ(server->connectedCount(), 1);
    // The reading tablet may have one push in flight beside the capped queue.
    const qint64 onePush = WebSocketFrames::text(RemoteAPI::encoded(*fixedState).value()).size();
    EXPECT_LE(mostQueued, options.maxQueuedBytes + onePush);
    serve(100, mostQueued);
    // After time to drain, nothing may be left: the reader has been sent everything, and the bytes
    // of the dropped tablet no longer count.
    EXPECT_EQ(server->queuedBytes(), 0);

    sleeper->closeInput();
    ASSERT_TRUE(sleeper->finish());
    EXPECT_NE(sleeper->lines("ending").value(0), "timeout") << sleeper->output().toStdString();
    EXPECT_EQ(reader->lineCount("closed"), 0) << reader->output().toStdString();
}

TEST_F(RemoteServerLimitsTest, PingFloodFromATabletThatNeverReadsQueuesOnePong)
{
    startServer();
    // 20,000 pings of 125 bytes, none of whose pongs is read: their pongs
    // would be over twice the queue's cap. (A larger flood only takes longer
    // to send on a busy machine.)
    auto flooder = tablet("sleeper", {QStringLiteral("60"), QStringLiteral("20000")});
    ASSERT_TRUE(flooder->waitForLine("open"));
    qint64 mostQueued = 0;
    // The flood takes a while to send, so the peak is sampled on each pass until the client
    // reports that it is done.
    ASSERT_TRUE(spinUntil(
        [&] {
            mostQueued = std::max(mostQueued, server->queuedBytes());
            return flooder->lineCount("sent") > 0;
        },
        60'000));
    serve(200, mostQueued);

    // A control frame carries at most 125 bytes, and unmasked it has a 2-byte header, so a pong is
    // 127 bytes and 20,000 of them would be 2,540,000. Only one may wait, beside the state sent on
    // connecting.
    const qint64 onePong = WebSocketFrames::pong(QByteArray(125, 'p')).size();
    const qint64 oneState = WebSocketFrames::text(currentJson()).size();
    EXPECT_LE(mostQueued, onePong + oneState);
    EXPECT_EQ(server->connectedCount(), 1);
    flooder->closeInput();
    ASSERT_TRUE(flooder->finish());
}

TEST_F(RemoteServerLimitsTest, SilentTabletIsDroppedWhileOneThatAnswersPingsStays)
{
    // About ten pings fit into one silence timeout, so a tablet that answers has many chances to
    // be heard before its time is up.
    options.pingIntervalMs = 100;
    options.silenceTimeoutMs = 1'000;
    startServer();
    auto answering = listener();
    ASSERT_TRUE(answering->waitForLine("message"));
    auto silent = tablet("sleeper", {QStringLiteral("30")});
    // This wait matters: before the second tablet is connected the count is 1 as well, and the
    // check below would pass without anything having been dropped.
    ASSERT_TRUE(silent->waitForLine("open"));

    EXPECT_TRUE(spinUntil([&] { return server->connectedCount() == 1; }, 10'000));
    // Several timeouts later the tablet that answers is still there.
    spinUntil([] { return false; }, 3'000);
    EXPECT_EQ(server->connectedCount(), 1);
    EXPECT_EQ(answering->lineCount("closed"), 0) << answering->output().toStdString();

    silent->closeInput();
    ASSERT_TRUE(silent->finish());
    EXPECT_NE(silent->lines("ending").value(0), "timeout") << silent->output().toStdString();
}

TEST_F(RemoteServerLimitsTest, FramesAgainstTheProtocolAreClosedWithTheirCode)
{
    startServer();
    struct Case {
        const char* name;
        const char* frameHex;
        const char* reply;
    };
    // Clients must mask their frames, so the unmasked ones break the protocol whatever they carry.
    // The last case is a proper close, and its code comes back instead of 1002.
    const Case cases[] = {
        {"unmasked text", "810568656c6c6f", "close 1002"},
        {"unmasked ping", "8900", "close 1002"},
        {"masked text with a reserved bit", "c18001020304", "close 1002"},
        {"masked frame of an unknown opcode", "838001020304", "close 1002"},
        {"masked close 1000 is answered in kind", "888201020304" "02ea", "close 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto client = tablet("frames", {QString::fromLatin1(c.frameHex)});
        ASSERT_TRUE(client->finish());
        EXPECT_EQ(client->lines("close").size(), 1) << client->output().toStdString();
        // mid(6) cuts off "close ", so "close 1002" is compared as "1002". If no such line came,
        // value(0) gives an empty array and the check fails without a crash.
        EXPECT_EQ(client->lines("close").value(0), QByteArray(c.reply).mid(6));
        EXPECT_EQ(client->lines("ending").value(0), "eof") << client->output().toStdString();
    }
    // The client's exit does not mean the server has already handled the end, so the count gets
    // time to fall to zero.
    EXPECT_TRUE(spinUntil([&] { return server->connectedCount() == 0; }));
}

TEST_F(RemoteServerLimitsTest, BrokenUpgradeWithAPairedTokenIsAnsweredAndClosed)
{
    startServer();
    // Every case carries a valid token, so it can only be refused for its broken upgrade.
    const QByteArray auth = "Authorization: Bearer " + token.toUtf8() + "\r\n";
    const QByteArray key = "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n";
    const QByteArray shortKey = "Sec-WebSocket-Key: AAAAAAAAAAA=\r\n";
    const QByteArray upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
    const QByteArray v13 = "Sec-WebSocket-Version: 13\r\n";
    const QByteArray get = "GET / HTTP/1.1\r\n";
    const QByteArray invalid = HTTPResponse::error(400, QStringLiteral("Ungültige Anfrage")).serialized();
    QByteArray wrongVersion
        = HTTPResponse::error(426, QStringLiteral("Nur WebSocket-Version 13 wird unterstützt")).serialized();
    // The index of the blank line plus 2 lies just behind the last header's line end, so the
    // inserted line becomes the last header and the blank line still follows it.
    wrongVersion.insert(wrongVersion.indexOf("\r\n\r\n") + 2, "Sec-WebSocket-Version: 13\r\n");
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray answer;
    };
    // A missing version is answered like a wrong one, with 426 and the supported version; the
    // other faults get the plain 400.
    const Case cases[] = {
        {"no key", get + upgrade + v13 + auth + "\r\n", invalid},
        {"key of 8 bytes", get + upgrade + shortKey + v13 + auth + "\r\n", invalid},
        {"no Upgrade header", get + "Connection: Upgrade\r\n" + key + v13 + auth + "\r\n", invalid},
        {"POST", "POST / HTTP/1.1\r\n" + upgrade + key + v13 + auth + "\r\n", invalid},
        {"version 8", get + upgrade + key + "Sec-WebSocket-Version: 8\r\n" + auth + "\r\n", wrongVersion},
        {"no version", get + upgrade + key + auth + "\r\n", wrongVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange answer = exchange(webSocketPort(), c.request);
        EXPECT_EQ(answer.received.toStdString(), c.answer.toStdString());
        EXPECT_EQ(answer.ending, "eof");
    }
    EXPECT_EQ(server->connectedCount(), 0);
}

TEST_F(RemoteServerLimitsTest, PairedTabletsConnectingAtOnceAreNotCutByTheUnfinishedCap)
{
    options.maxUnfinished = 4;
    startServer();
    // All thirty connect and send their upgrade while the server is held up,
    // so it accepts them in one go before reading any of them.
    auto burst = tablet("burst", {QStringLiteral("30")});
    // Waits without running the event loop, so all thirty upgrades have been sent before the
    // server accepts the first. If connections with unread data counted against the cap of 4, up
    // to 26 would be cut.
    ASSERT_TRUE(burst->waitForLineWithoutServing("sent"));
    ASSERT_TRUE(burst->finish());
    EXPECT_EQ(burst->lines("switched").value(0), "30") << burst->output().toStdString();
}

TEST_F(RemoteServerLimitsTest, PairedRequestStillSendingItsBodyIsNotCutByTheUnfinishedCap)
{
    options.maxUnfinished = 2;
    startServer();
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, httpPort());
    ASSERT_TRUE(slow.waitForConnected());
    const QByteArray request = authorized("GET", "/state", "abcd");
    // Sends the whole head and "ab" of the body "abcd". The server then knows the token but must
    // still wait for two bytes.
    slow.write(request.chopped(2));
    // Gives the server time to read the head before the others arrive; until then it can't tell
    // this connection from a stranger.
    spinUntil([] { return false; }, 200);
    std::vector<std::unique_ptr<QTcpSocket>> strangers;
    // Five silent connections against a cap of 2, so the server has to cut some, and the slow one
    // is the oldest. The vector keeps them open until the test ends.
    for (int i = 0; i < 5; ++i) {
        strangers.push_back(std::make_unique<QTcpSocket>());
        strangers.back()->connectToHost(QHostAddress::LocalHost, httpPort());
        ASSERT_TRUE(strangers.back()->waitForConnected());
    }
    spinUntil([] { return false; }, 200);

    slow.write(request.right(2));
    // Also ends when the connection is lost, so that a wrongly cut request fails at once instead
    // of using up the whole wait.
    ASSERT_TRUE(spinUntil(
        [&] { return slow.bytesAvailable() > 0 || slow.state() != QAbstractSocket::ConnectedState; }));
    EXPECT_TRUE(slow.readAll().startsWith("HTTP/1.1 200 OK\r\n"));
}

TEST_F(RemoteServerLimitsTest, HttpAnswerTheClientDoesNotTakeIsCutOffAtTheDeadline)
{
    options.deadlineMs = 300;
    // More than the system buffers of both ends take (about 3 MB here, 4 MB
    // at most by default).
    fixedState = largeState(6'000'000, 'x');
    startServer();
    auto client = TestClient::helper(
        {QStringLiteral("raw"), QStringLiteral("127.0.0.1"), QString::number(httpPort()), QStringLiteral("--stall"),
            QStringLiteral("2")},
        authorized("GET", "/state"));
    ASSERT_TRUE(client->finish(60'000));
    const QByteArray& received = client->output();
    ASSERT_TRUE(received.startsWith("HTTP/1.1 200 OK\r\n")) << received.left(200).toStdString();
    const qsizetype headEnd = received.indexOf("\r\n\r\n") + 4;
    // "Content-Length: " is 16 characters long, so this points at the first digit, and the next
    // line end closes the number.
    const qsizetype lengthAt = received.indexOf("Content-Length: ") + 16;
    const qsizetype announced = received.mid(lengthAt, received.indexOf("\r\n", lengthAt) - lengthAt).toLongLong();
    EXPECT_GT(announced, 6'000'000);
    // The head promises the full body, but less arrives. With 6,000,400 announced and 3,000,000
    // received, for example, the answer was cut off midway.
    EXPECT_LT(received.size() - headEnd, announced);
    EXPECT_NE(client->errors(), "timeout");
}

} // namespace
} // namespace vorlane::test

/*
 * Follows tablets on the WebSocket port from the upgrade to the close. A paired token brings the
 * current state as the first message, and further states come either right after an HTTP command
 * or from the periodic comparison with the engine. The poll interval is what tells these two
 * apart: one test makes it an hour, another 20 ms. Clients are told how many messages to take and
 * leave after that many, so a test that asks for more than the server sends is waiting for the
 * server to close.
 */
#include "Remote/HTTPResponse.h"

#include "app/Remote/RemoteServerFixture.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>

#include <string>

namespace vorlane::test {
namespace {

// Turns the bytes into text that gtest prints readably; the length is kept, so nothing is lost at
// a zero byte.
std::string frameText(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// Builds a complete upgrade request that lacks only a token. Extra headers must bring their own
// line ends, since only the blank line is added after them.
QByteArray upgrade(const char* path, const QByteArray& extraHeaders = {})
{
    return QByteArray("GET ") + path
        + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
        + extraHeaders + "\r\n";
}

class RemoteServerWebSocketTest : public RemoteServerFixture {
protected:
    // The client finishes by itself after `messages` messages, so finish() on it also shows that
    // so many arrived or that the connection ended sooner.
    std::unique_ptr<TestClient> listen(const QString& url, const QString& withToken, int messages)
    {
        return TestClient::helper({QStringLiteral("ws"), url, withToken, QString::number(messages), QStringLiteral("20")});
    }
};

TEST_F(RemoteServerWebSocketTest, PairedTokenOnAnyPathGetsTheCurrentStateFirst)
{
    startServer();
    // Moved after the server started but before a client connects, so the first message must come
    // from the engine as it is now, not from a state kept since the start.
    engine.setPlayhead(testID(QStringLiteral("B")));
    for (const char* path : {"/", "/events", "/anything?at=all"}) {
        SCOPED_TRACE(path);
        auto client = listen(webSocketURL(path), token, 1);
        ASSERT_TRUE(client->finish()) << client->output().toStdString();
        ASSERT_EQ(client->lines("message").size(), 1) << client->output().toStdString() << client->errors().toStdString();
        EXPECT_EQ(frameText(client->lines("message").first()), frameText(currentJson()));
    }
}

TEST_F(RemoteServerWebSocketTest, UpgradeWithoutAPairedTokenIsNeverSwitched)
{
    startServer();
    // Pairs a second device and removes it again, which gives a token that was once valid. It must
    // be refused just like one that never existed.
    const auto removed = std::get<PairingSuccess>(pairing.pair(pairing.pin(), QStringLiteral("Alt")));
    pairing.remove(removed.device.id);
    const QByteArray notPaired = HTTPResponse::error(401, QStringLiteral("Gerät nicht gekoppelt")).serialized();
    struct Case {
        const char* name;
        QByteArray request;
        QByteArray answer;
    };
    // In the duplicate case the first Authorization header decides: the valid token behind it must
    // not be picked up. A malformed header line gets 400, not 401, although it carries no token
    // either.
    const Case cases[] = {
        {"no token", upgrade("/"), notPaired},
        {"removed token", upgrade("/", "Authorization: Bearer " + removed.token.toUtf8() + "\r\n"), notPaired},
        {"unknown token", upgrade("/", "Authorization: Bearer 1234\r\n"), notPaired},
        {"paired token only in a later duplicate",
            upgrade("/", "Authorization: Basic eA==\r\nAuthorization: Bearer " + token.toUtf8() + "\r\n"), notPaired},
        {"header line without colon", upgrade("/", "Authorization\r\n"),
            HTTPResponse::error(400, QStringLiteral("Ungültige Anfrage")).serialized()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Exchange answer = exchange(webSocketPort(), c.request);
        EXPECT_EQ(frameText(answer.received), frameText(c.answer));
        EXPECT_EQ(answer.ending, "eof");
    }

    auto client = listen(webSocketURL(), removed.token, 1);
    ASSERT_TRUE(client->finish());
    // The whole output is compared, so the client must not have received any message beside the
    // refusal.
    EXPECT_EQ(frameText(client->output()), "status 401\n");
    EXPECT_EQ(server->connectedCount(), 0);
}

TEST_F(RemoteServerWebSocketTest, HttpCommandIsPushedToEveryTabletBeforeTheNextComparison)
{
    // An hour between comparisons, so the second message can only come from the command itself.
    options.pollIntervalMs = 3'600'000;
    startServer();
    auto first = listen(webSocketURL(), token, 2);
    auto second = listen(webSocketURL("/other"), token, 2);
    // Both tablets must have their first state before the command goes out. One that connected
    // later would get the black state first and then wait in vain for a second message.
    ASSERT_TRUE(first->waitForLine("message"));
    ASSERT_TRUE(second->waitForLine("message"));
    EXPECT_EQ(server->connectedCount(), 2);

    const Exchange answer = exchange(httpPort(), authorized("POST", "/black"));
    EXPECT_TRUE(answer.received.startsWith("HTTP/1.1 200 OK\r\n"));
    ASSERT_TRUE(first->finish());
    ASSERT_TRUE(second->finish());
    for (TestClient* client : {first.get(), second.get()}) {
        const QList<QByteArray> messages = client->lines("message");
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(frameText(messages[1]), frameText(currentJson()));
        // Guards against the same state being sent twice, which the comparison with the current
        // one alone would not show.
        EXPECT_NE(messages[0], messages[1]);
    }
    EXPECT_TRUE(spinUntil([&] { return server->connectedCount() == 0; }));
}

TEST_F(RemoteServerWebSocketTest, ComparisonPushesChangesOnlyOnce)
{
    options.pollIntervalMs = 20;
    startServer();
    auto client = TestClient::helper({QStringLiteral("ws"), webSocketURL(), token, QStringLiteral("3"), QStringLiteral("20")});
    ASSERT_TRUE(client->waitForLine("message"));
    // Changes the engine directly, without an HTTP request, so only the periodic comparison can
    // notice it.
    engine.toggleBlack();
    ASSERT_TRUE(client->waitForLines("message", 2));
    // Kept now, because the second toggle below changes what currentJson() returns.
    const QByteArray black = currentJson();
    // Ticks pass without a change: nothing more is sent.
    spinUntil([] { return false; }, 200);
    // 200 ms is about ten comparisons at 20 ms; the count stays at the first state and the one
    // change.
    EXPECT_EQ(client->lineCount("message"), 2);
    engine.toggleBlack();
    ASSERT_TRUE(client->finish());
    const QList<QByteArray> messages = client->lines("message");
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(frameText(messages[1]), frameText(black));
    EXPECT_EQ(frameText(messages[2]), frameText(currentJson()));
}

TEST_F(RemoteServerWebSocketTest, StopClosesEveryTabletAndCountsNone)
{
    startServer();
    // Five messages are asked for but only the first state is sent, so these clients are still
    // connected when the server stops.
    auto first = listen(webSocketURL(), token, 5);
    auto second = listen(webSocketURL(), token, 5);
    ASSERT_TRUE(first->waitForLine("message"));
    ASSERT_TRUE(second->waitForLine("message"));
    ASSERT_EQ(server->connectedCount(), 2);

    QSignalSpy counts(server.get(), &RemoteServer::connectedCountChanged);
    server->stop();
    // Read straight after stop(), without running the event loop: the count must already be zero
    // when the call returns.
    EXPECT_EQ(server->connectedCount(), 0);
    EXPECT_TRUE(server->status().isOff());
    // Two tablets go, but the count is signalled once, not step by step from 2 to 1 to 0.
    ASSERT_EQ(counts.count(), 1);
    ASSERT_TRUE(first->finish());
    ASSERT_TRUE(second->finish());
    EXPECT_EQ(first->lineCount("closed"), 1) << first->output().toStdString();
    EXPECT_EQ(second->lineCount("closed"), 1) << second->output().toStdString();
}

TEST_F(RemoteServerWebSocketTest, DisconnectAllKeepsThePortsOpen)
{
    startServer();
    auto first = listen(webSocketURL(), token, 5);
    ASSERT_TRUE(first->waitForLine("message"));
    server->disconnectAll();
    EXPECT_EQ(server->connectedCount(), 0);
    ASSERT_TRUE(first->finish());
    EXPECT_EQ(first->lineCount("closed"), 1);

    // The same token connects again on the same port, so neither the pairing nor the listener was
    // lost with the connections.
    auto again = listen(webSocketURL(), token, 1);
    ASSERT_TRUE(again->finish());
    EXPECT_EQ(again->lineCount("message"), 1);
    EXPECT_TRUE(server->status().running());
}

TEST_F(RemoteServerWebSocketTest, OversizedTabletMessageEndsOnlyThatConnection)
{
    options.maxIncomingMessageSize = 1024;
    startServer();
    // The first recv() takes the state sent on connecting, so the second can only end with the
    // close that follows the 4096 characters, four times the limit.
    const QString program = QStringLiteral(
        "import asyncio, websockets\n"
        "async def main():\n"
        "    async with websockets.connect('%1', extra_headers={'Authorization': 'Bearer %2'}) as ws:\n"
        "        await ws.recv()\n"
        "        await ws.send('x' * 4096)\n"
        "        try:\n"
        "            await asyncio.wait_for(ws.recv(), 10)\n"
        "        except websockets.exceptions.ConnectionClosed as closed:\n"
        "            print('closed', closed.code)\n"
        "asyncio.run(main())\n")
                                .arg(webSocketURL())
                                .arg(token);
    // The bystander: it asks for two messages and gets one, so it stays connected while the other
    // tablet is thrown out.
    auto listener = listen(webSocketURL(), token, 2);
    ASSERT_TRUE(listener->waitForLine("message"));
    auto sender = TestClient::start(TestClient::python(), {QStringLiteral("-c"), program});
    ASSERT_TRUE(sender->finish());
    // 1009 is the standard's close code for a message that is too big.
    EXPECT_EQ(frameText(sender->output()), "closed 1009\n") << sender->errors().toStdString();
    EXPECT_TRUE(spinUntil([&] { return server->connectedCount() == 1; }));
}

} // namespace
} // namespace vorlane::test

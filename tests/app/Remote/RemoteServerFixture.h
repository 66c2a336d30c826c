#pragma once

#include "Playback/CueEngine.h"
#include "Remote/RemoteAPI.h"
#include "Remote/RemotePairing.h"
#include "Remote/RemoteRouter.h"
#include "Remote/RemoteServer.h"
#include "Remote/RemoteState.h"

#include "app/Remote/RemoteTestClient.h"
#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "support/MemoryPairingStorage.h"
#include "support/RecordingAudioOutput.h"
#include "support/ScriptedSecureRandom.h"
#include "support/ShowBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vorlane::test {

// A server over a headless engine on virtual time, with images "A", "B", "C"
// on two outputs and one paired tablet. Every client talks to it over
// loopback only.
class RemoteServerFixture : public ::testing::Test {
protected:
    RemoteServerFixture() : show(2)
    {
        show.image(QStringLiteral("A"));
        show.image(QStringLiteral("B"));
        show.image(QStringLiteral("C"));
        engine.load(show.show(), testID(QStringLiteral("window")));
        token = std::get<PairingSuccess>(pairing.pair(pairing.pin(), QStringLiteral("Tablet"))).token;
    }

    // Makes the server with the options the test has set and starts it on
    // free loopback ports.
    RemoteServer& startServer()
    {
        server = std::make_unique<RemoteServer>(router, [this] { return current(); }, options);
        server->start(0, 0, true);
        return *server;
    }

    RemoteState current() const { return fixedState ? *fixedState : RemoteState::of(engine, nullptr, false); }
    QByteArray currentJson() const { return RemoteAPI::encoded(current()).value(); }

    quint16 httpPort() const { return server->status().running()->httpPort; }
    quint16 webSocketPort() const { return server->status().running()->webSocketPort; }
    QString httpURL(const char* path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(httpPort()).arg(QLatin1StringView(path));
    }
    QString webSocketURL(const char* path = "/") const
    {
        return QStringLiteral("ws://127.0.0.1:%1%2").arg(webSocketPort()).arg(QLatin1StringView(path));
    }

    // The bytes a raw socket gets back for `request`, and how the stream ended.
    struct Exchange {
        QByteArray received;
        QByteArray ending; // "eof", "reset" or "timeout"
    };
    Exchange exchange(quint16 port, const QByteArray& request, bool shutsWrite = false)
    {
        QStringList arguments{QStringLiteral("raw"), QStringLiteral("127.0.0.1"), QString::number(port)};
        if (shutsWrite) {
            arguments.append(QStringLiteral("--shut-wr"));
        }
        auto client = TestClient::helper(arguments, request);
        EXPECT_TRUE(client->finish());
        return Exchange{client->output(), client->errors()};
    }
    QByteArray authorized(const char* method, const char* path, const QByteArray& body = {}) const
    {
        QByteArray request = QByteArray(method) + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer "
            + token.toUtf8() + "\r\n";
        if (!body.isEmpty()) {
            request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        }
        return request + "\r\n" + body;
    }

    ShowBuilder show;
    ManualScheduler scheduler;
    RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, [](std::vector<QUuid> ids) { return ids; }};
    ManualClock clock{1'700'000'000.0};
    MemoryPairingStorage storage;
    ScriptedSecureRandom random;
    RemotePairing pairing{storage, clock, random};
    RemoteRouter router{engine, pairing, [this] { return current(); }};
    QString token;
    RemoteServer::Options options;
    // When set, the state the server and router see instead of the engine's:
    // lets a test make the state as large as it needs.
    std::optional<RemoteState> fixedState;
    std::unique_ptr<RemoteServer> server;
};

} // namespace vorlane::test

#pragma once

#include "Playback/CueEngine.h"
#include "Remote/RemotePairing.h"
#include "Remote/RemoteRouter.h"
#include "Remote/RemoteServer.h"
#include "Remote/RemoteState.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"

#include "support/ManualClock.h"
#include "support/ManualScheduler.h"
#include "support/MemoryPairingStorage.h"
#include "support/RecordingAudioOutput.h"
#include "support/ScriptedSecureRandom.h"

#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vorlane::test {

// A real server over loopback on free ports, an empty engine, a pairing store
// in memory and settings in a file of their own: what the remote window and
// its badge show.
class RemoteFixture : public ::testing::Test {
protected:
    PairingSuccess pairTablet(const QString& name)
    {
        return std::get<PairingSuccess>(pairing.pair(pairing.pin(), name));
    }

    // A tablet listening on the WebSocket port with that token; the socket
    // stays with the fixture.
    QWebSocket& connectTablet(const QString& token)
    {
        const RemoteServer::Status::Running* running = server.status().running();
        EXPECT_NE(running, nullptr);
        auto& socket = *tablets.emplace_back(std::make_unique<QWebSocket>());
        QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/events").arg(running ? running->webSocketPort : 0)));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        socket.open(request);
        return socket;
    }

    bool waitForConnections(int count)
    {
        return QTest::qWaitFor([&] { return server.connectedCount() == count; }, 10'000);
    }

    QTemporaryDir folder;
    QSettingsStore store{folder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub settings{store};
    ManualScheduler scheduler;
    RecordingAudioOutput audio;
    CueEngine engine{scheduler, scheduler, audio, [](std::vector<QUuid> ids) { return ids; }};
    ManualClock clock{1'700'000'000.0};
    MemoryPairingStorage storage;
    ScriptedSecureRandom random;
    RemotePairing pairing{storage, clock, random};
    RemoteRouter::StateProvider state = [this] { return RemoteState::of(engine, nullptr, false); };
    RemoteRouter router{engine, pairing, state};
    RemoteServer server{router, state};
    std::vector<std::unique_ptr<QWebSocket>> tablets;
};

} // namespace vorlane::test

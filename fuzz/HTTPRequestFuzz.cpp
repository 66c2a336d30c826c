// Requests of the remote tablet from anyone on the network: the parser, fed in
// chunks as a connection delivers them, and the router with a paired device
// and a loaded show behind it. The seeds write "{token}" where the paired
// device's token goes, so that mutants reach the commands behind the token.

#include "FuzzCheck.h"

#include "Playback/CueEngine.h"
#include "Playback/VirtualClock.h"
#include "Remote/HTTPRequest.h"
#include "Remote/HTTPResponse.h"
#include "Remote/RemotePairing.h"
#include "Remote/RemoteRouter.h"
#include "Remote/RemoteState.h"

#include "support/MemoryPairingStorage.h"
#include "support/RecordingAudioOutput.h"
#include "support/ScriptedSecureRandom.h"
#include "support/ShowBuilder.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <memory>

namespace {

using namespace vorlane;

struct Remote {
    Remote()
        : show(2)
    {
        show.image(QStringLiteral("A"));
        show.image(QStringLiteral("B"));
        show.image(QStringLiteral("C"));
        show.sound(QStringLiteral("S"));
        show.group(QStringLiteral("G"), QStringLiteral("B"), QStringLiteral("C"));
        engine.load(show.show(), test::testID(QStringLiteral("window")));
        const auto paired = std::get<PairingSuccess>(pairing.pair(pairing.pin(), QStringLiteral("Tablet")));
        token = paired.token.toUtf8();
    }

    VirtualClock scheduler{1'000'000.0};
    test::RecordingAudioOutput audio;
    test::ShowBuilder show;
    CueEngine engine{scheduler, scheduler, audio, [](std::vector<QUuid> ids) { return ids; }};
    test::MemoryPairingStorage storage;
    test::ScriptedSecureRandom random;
    RemotePairing pairing{storage, scheduler, random};
    RemoteRouter router{engine, pairing, [this] { return RemoteState::of(engine, nullptr, false); }};
    QByteArray token;
};

Remote& remote()
{
    static Remote* instance = new Remote; // lives for the whole run
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Remote& r = remote();
    if (size == 0) {
        return 0;
    }
    // The first byte chooses how the bytes arrive: in chunks of 1 to 64 bytes.
    const qsizetype chunk = 1 + data[0] % 64;
    QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    bytes.replace("{token}", r.token);

    const HTTPRequest::ParseResult whole = HTTPRequest::parse(bytes);
    HTTPRequestParser parser;
    for (qsizetype at = 0; at < bytes.size(); at += chunk) {
        parser.append(QByteArrayView(bytes).sliced(at, std::min(chunk, bytes.size() - at)));
    }
    if (bytes.isEmpty()) {
        parser.append({});
    }
    // However the bytes were split, the result is that of the whole buffer.
    FUZZ_CHECK(parser.result() == whole);

    if (const auto* complete = whole.complete()) {
        FUZZ_CHECK(complete->consumed <= bytes.size());
        FUZZ_CHECK(complete->request.body.size() <= HTTPRequest::maxSize);
        r.router.isAuthorized(complete->request);
        const HTTPResponse response = r.router.handle(complete->request);
        FUZZ_CHECK(response.status >= 200 && response.status < 600);
        const QByteArray wire = response.serialized();
        FUZZ_CHECK(wire.startsWith("HTTP/1.1 "));
        FUZZ_CHECK(wire.endsWith(response.body));
        // Let the engine act on what was asked, so that the next request meets
        // a show that moved on.
        r.scheduler.advance(0.5);
    }
    return 0;
}

#pragma once

#include "Remote/HTTPRequest.h"
#include "Remote/HTTPResponse.h"
#include "Remote/RemoteState.h"

#include <functional>

namespace vorlane {
class CueEngine;
class RemotePairing;

// Turns one request of the tablet into one answer: pairing without a token,
// the state and the cue list, and the playback commands, each answered with
// the state after it. Every refusal is {"error": German text} and leaves the
// engine as it was. Holds no state of its own; main thread only.
class RemoteRouter {
public:
    // Builds the current state, freshly on every call.
    using StateProvider = std::function<RemoteState()>;

    // The engine, the pairing store and the provider must outlive the router.
    RemoteRouter(CueEngine& engine, RemotePairing& pairing, StateProvider state);

    // Never fails. A request carrying an Origin header comes from a web page
    // and is refused with 403 before anything else: otherwise any page shown
    // in a browser on the network, or in the show itself, could spend PIN
    // attempts and lock the tablet out.
    HTTPResponse handle(const HTTPRequest& request) const;
    // The request carries the bearer token of a paired device. Also decides
    // WebSocket upgrades, whose clients may send an Origin of their own.
    bool isAuthorized(const HTTPRequest& request) const;

private:
    HTTPResponse pair(const HTTPRequest& request) const;
    HTTPResponse command(const HTTPRequest& request) const;
    HTTPResponse movePlayhead(const HTTPRequest& request) const;
    HTTPResponse toggleOutputBlack(QStringView outputText) const;
    HTTPResponse currentState() const;

    CueEngine& m_engine;
    RemotePairing& m_pairing;
    StateProvider m_state;
};

} // namespace vorlane

/*
 * Answers the HTTP requests of the remote tablets. A request passes the origin check, then either
 * pairs with a PIN or must show the token of a paired device, and only then reaches the reading
 * paths or the commands. Commands act on the cue engine and, when they succeed, answer with the
 * state read afterwards, so the sender sees the result at once. RemotePairing belongs to the main
 * thread, so requests have to be handled there.
 */
#include "Remote/RemoteRouter.h"

#include "Foundation/Json.h"
#include "Foundation/Tr.h"
#include "Foundation/Uuid.h"
#include "Playback/CueEngine.h"
#include "Remote/RemoteAPI.h"
#include "Remote/RemoteCue.h"
#include "Remote/RemotePairing.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace vorlane {

namespace {

// The answer to a right PIN. It is the one chance to learn the token, as the pairing store keeps
// just its digest.
struct PairResponse {
    QString token;
    QUuid deviceID;
    int apiVersion = RemoteAPI::version;
};

void encode(JsonWriter& out, const PairResponse& response)
{
    out.set("token", response.token);
    out.set("deviceID", response.deviceID);
    out.set("apiVersion", response.apiVersion);
}

// A missing deviceName is passed on as an empty text, which RemotePairing replaces by "Gerät".
struct PairRequest {
    QString pin;
    std::optional<QString> deviceName;
};

// Throws DecodingError for a body that is not an object with a text "pin".
PairRequest decodePairRequest(const QByteArray& body)
{
    const JsonReader in(JsonReader::parse(body));
    return PairRequest{in.string("pin"), in.optionalString("deviceName")};
}

// Both fields may be absent here; movePlayhead decides which one counts and refuses a body with
// neither.
struct PlayheadRequest {
    std::optional<QUuid> cueID;
    std::optional<qint64> offset;
};

// Whether the text holds a negative integer literal below the 64-bit range.
// Qt's parser reads such a literal down to about 1024 below the lowest 64-bit
// integer as that integer, not as a double, so the reader would take it as
// in range.
bool hasIntegerBelowRange(QByteArrayView json)
{
    // The digits of -2^63 without the sign. That number itself is still in range.
    static constexpr std::string_view lowestMagnitude = "9223372036854775808";
    // A minus inside a text or a key is no number, so the scan has to know where strings begin and
    // end.
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-') {
            continue;
        }
        qsizetype end = i + 1;
        while (end < json.size() && json[end] >= '0' && json[end] <= '9') {
            ++end;
        }
        const std::string_view digits(json.data() + i + 1, static_cast<size_t>(end - i - 1));
        // A fraction or an exponent makes the literal something other than an integer, which is
        // not what this scan looks for.
        const bool isInteger = end == json.size() || (json[end] != '.' && json[end] != 'e' && json[end] != 'E');
        // JSON integers have no leading zeros, so more digits mean a larger magnitude, and at
        // equal length the order of the texts is that of the numbers. -9223372036854775809 has 19
        // digits and differs in the last, 9 against 8: below the range.
        if (isInteger
            && (digits.size() > lowestMagnitude.size()
                || (digits.size() == lowestMagnitude.size() && digits > lowestMagnitude))) {
            return true;
        }
        // The loop's own increment then continues at the first character after the digits.
        i = end - 1;
    }
    return false;
}

// Throws DecodingError for a body that is not JSON, a "cueID" that is no
// identifier or an "offset" that is no integer of 64 bits.
PlayheadRequest decodePlayheadRequest(const QByteArray& body)
{
    const JsonReader in(JsonReader::parse(body));
    PlayheadRequest request{in.optionalUuid("cueID"), in.optionalInteger("offset")};
    // A literal that is too low arrives as exactly the minimum, so the text is scanned for that
    // value alone. A genuine -9223372036854775808 is not refused by its own literal.
    if (request.offset == std::numeric_limits<qint64>::min() && hasIntegerBelowRange(body)) {
        in["offset"].fail(DecodingError::Kind::dataCorrupted, QStringLiteral("Number does not fit in Int."));
    }
    return request;
}

// Anything but {"after": "cue"} ends after the pass: the command never fails.
LoopEnding loopEnding(const QByteArray& body)
{
    try {
        const JsonReader in(JsonReader::parse(body));
        if (in.optionalString("after") == QStringLiteral("cue")) {
            return LoopEnding::afterCue;
        }
    } catch (const DecodingError&) {
    }
    return LoopEnding::afterPass;
}

const QString get = QStringLiteral("GET");
const QString post = QStringLiteral("POST");
// The closing slash keeps these paths apart from "/black", which names no output.
constexpr QStringView outputBlackPrefix = u"/black/";

} // namespace

RemoteRouter::RemoteRouter(CueEngine& engine, RemotePairing& pairing, StateProvider state)
    : m_engine(engine)
    , m_pairing(pairing)
    , m_state(std::move(state))
{
}

HTTPResponse RemoteRouter::handle(const HTTPRequest& request) const
{
    // Browsers add this header to cross-site requests. Testing it first keeps web pages from
    // pairing as well as from sending commands.
    if (request.headers.contains(QStringLiteral("origin"))) {
        return HTTPResponse::error(403, vtr("Anfragen von Webseiten werden abgelehnt"));
    }
    // Has to come before the token check: a device that is still pairing has no token yet.
    if (request.path == u"/pair") {
        if (request.method != post) {
            return HTTPResponse::error(405, vtr("POST erwartet"));
        }
        return pair(request);
    }
    // From here on an unpaired sender gets 401 for known and unknown paths alike.
    if (!isAuthorized(request)) {
        return HTTPResponse::error(401, vtr("Gerät nicht gekoppelt"));
    }
    if (request.method == get) {
        if (request.path == u"/state") {
            return currentState();
        }
        if (request.path == u"/cues") {
            return HTTPResponse::json(RemoteCue::list(m_engine.show()), 200);
        }
        return HTTPResponse::error(404, vtr("Unbekannter Pfad"));
    }
    if (request.method == post) {
        return command(request);
    }
    return HTTPResponse::error(405, vtr("Methode nicht erlaubt"));
}

bool RemoteRouter::isAuthorized(const HTTPRequest& request) const
{
    const std::optional<QString> token = request.bearerToken();
    // The token is looked up anew for each request, so a removed device is refused from its next
    // request on.
    return token && m_pairing.device(*token).has_value();
}

HTTPResponse RemoteRouter::pair(const HTTPRequest& request) const
{
    PairRequest body;
    try {
        body = decodePairRequest(request.body);
    } catch (const DecodingError&) {
        return HTTPResponse::error(400, vtr("pin fehlt"));
    }
    const PairingResult result = m_pairing.pair(body.pin, body.deviceName.value_or(QString()));
    if (const auto* paired = std::get_if<PairingSuccess>(&result)) {
        return HTTPResponse::json(PairResponse{paired->token, paired->device.id}, 200);
    }
    // The result holds either a success or an error, so this access cannot throw once the success
    // is ruled out.
    const PairingError& error = std::get<PairingError>(result);
    if (std::holds_alternative<PairingError::Locked>(error.payload)) {
        return HTTPResponse::error(429, vtr("Zu viele Versuche, bitte kurz warten"));
    }
    // The PIN was right but is spent by now; another try needs the new one.
    if (std::holds_alternative<PairingError::NotSaved>(error.payload)) {
        return HTTPResponse::error(500, vtr("Kopplung konnte nicht gespeichert werden."));
    }
    // WrongPIN is what remains. The fifth wrong PIN in a row starts the lock but is still answered
    // here; 429 begins with the next try.
    return HTTPResponse::error(403, vtr("Falsche PIN"));
}

HTTPResponse RemoteRouter::command(const HTTPRequest& request) const
{
    const QString& path = request.path;
    // Paths are compared whole and with case. Branches that can fail return their own answer; the
    // others fall through to the common one at the end.
    if (path == u"/go") {
        m_engine.go();
    } else if (path == u"/stop") {
        m_engine.stopAll();
    } else if (path == u"/emergency") {
        m_engine.emergencyStop();
    } else if (path == u"/pause") {
        m_engine.togglePause();
    } else if (path == u"/black") {
        m_engine.toggleBlack();
    } else if (path == u"/end-loop") {
        m_engine.endLoop(loopEnding(request.body));
    } else if (path == u"/playhead") {
        return movePlayhead(request);
    } else if (path.startsWith(outputBlackPrefix)) {
        // The rest of the path is a view into the request's own text, valid for the length of this
        // call.
        return toggleOutputBlack(QStringView(path).sliced(outputBlackPrefix.size()));
    } else {
        return HTTPResponse::error(404, vtr("Unbekannter Befehl"));
    }
    return currentState();
}

HTTPResponse RemoteRouter::movePlayhead(const HTTPRequest& request) const
{
    PlayheadRequest body;
    try {
        body = decodePlayheadRequest(request.body);
    } catch (const DecodingError&) {
        return HTTPResponse::error(400, vtr("cueID oder offset fehlt"));
    }
    // An unknown id gives 404 without falling back to the offset. The test comes before the engine
    // is touched, so the playhead stays where it was.
    if (body.cueID) {
        // The id decides alone, even when an offset is given too.
        if (!m_engine.show().index(*body.cueID)) {
            return HTTPResponse::error(404, vtr("Cue nicht gefunden"));
        }
        // Tests whether an offset was given, not its value: {"offset": 0} goes to the engine and
        // is no error.
        m_engine.setPlayhead(body.cueID);
    } else if (body.offset) {
        m_engine.movePlayhead(*body.offset);
    } else {
        return HTTPResponse::error(400, vtr("cueID oder offset fehlt"));
    }
    return currentState();
}

HTTPResponse RemoteRouter::toggleOutputBlack(QStringView outputText) const
{
    const std::optional<QUuid> outputID = parseUuid(outputText);
    // A text that is no identifier is answered like an unknown command, whereas a well-formed id
    // that matches no output gets its own message below.
    if (!outputID) {
        return HTTPResponse::error(404, vtr("Unbekannter Befehl"));
    }
    const auto& outputs = m_engine.show().outputs;
    if (std::none_of(outputs.begin(), outputs.end(), [&](const auto& output) { return output.id == *outputID; })) {
        return HTTPResponse::error(404, vtr("Ausgang nicht gefunden"));
    }
    // Reached only with the id of an output in the current show.
    m_engine.toggleBlack(*outputID);
    return currentState();
}

HTTPResponse RemoteRouter::currentState() const
{
    // The provider is called for each answer; no state is kept here that could grow stale.
    return HTTPResponse::json(m_state(), 200);
}

} // namespace vorlane

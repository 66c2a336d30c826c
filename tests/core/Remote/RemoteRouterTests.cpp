/*
 * Checks how RemoteRouter turns a request into a status, a JSON body and an effect on the engine
 * or the pairing. The fixture loads one show and pairs one tablet, whose token send() adds to each
 * request; sendWithoutToken() leaves it out. The tests pin down an order of checks: a request from
 * a web page is refused first, then /pair is served without a token, then the token is checked,
 * and only then method and path. Commands answer with the state after them, so bodies are compared
 * with a state taken after the call.
 */
#include "Remote/RemoteRouter.h"

#include "Foundation/Uuid.h"
#include "Remote/RemoteAPI.h"
#include "Remote/RemoteCue.h"
#include "Remote/RemotePairing.h"

#include "core/Playback/CueEngineFixture.h"
#include "support/ManualClock.h"
#include "support/MemoryPairingStorage.h"
#include "support/QtPrinters.h"
#include "support/RemotePrinters.h"
#include "support/ScriptedSecureRandom.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <string>

namespace vorlane::test {
namespace {

// As std::string a body is printed as plain text when a comparison fails, umlauts included.
std::string text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// The message goes in without escaping, so it must not contain quotes or backslashes.
std::string errorBody(const char* message)
{
    return std::string(R"({"error":")") + message + R"("})";
}

// A show of images "A", "B", "C" (B and C a loop group "G") and a sound "S",
// on two outputs, with one tablet paired.
class RemoteRouterTest : public EngineFixture {
protected:
    RemoteRouterTest() : EngineFixture(2)
    {
        // The order of these calls is the order of the cues, on which the playhead tests rely: A,
        // B, C, S.
        show.image("A");
        show.image("B");
        show.image("C");
        show.sound("S");
        show.group("G", "B", "C");
        load();
        // std::get throws if the pairing fails, so no test runs with an empty token. This pairing
        // uses up the first PIN, and tests must ask for the current one.
        const auto paired = std::get<PairingSuccess>(pairing.pair(pairing.pin(), QStringLiteral("Tablet")));
        token = paired.token;
        deviceID = paired.device.id;
    }

    HTTPRequest request(const QString& method, const QString& path, const QByteArray& body = {}) const
    {
        HTTPRequest result{method, path, {}, body};
        // The header name is in small letters, the form in which these tests hand headers to the
        // router.
        result.headers.insert(QStringLiteral("authorization"), QStringLiteral("Bearer ") + token);
        return result;
    }
    HTTPResponse send(const char* method, const QString& path, const QByteArray& body = {}) const
    {
        return router.handle(request(QString::fromLatin1(method), path, body));
    }
    HTTPResponse send(const char* method, const char* path, const QByteArray& body = {}) const
    {
        return send(method, QString::fromUtf8(path), body);
    }
    HTTPResponse sendWithoutToken(const char* method, const char* path, const QByteArray& body = {}) const
    {
        return router.handle(HTTPRequest{QString::fromLatin1(method), QString::fromUtf8(path), {}, body});
    }
    // A PIN consists of digits, so it can go into the JSON without escaping.
    QByteArray pinBody(const QString& pin) const { return R"({"pin":")" + pin.toUtf8() + R"("})"; }

    RemoteState current() const { return RemoteState::of(engine, nullptr, false); }
    std::string stateBody() const { return text(RemoteAPI::encoded(current()).value()); }

    // The order of these members matters: the pairing is built from the three before it and the
    // router from the pairing, and they are destroyed in reverse.
    ManualClock clock{1'700'000'000.0};
    MemoryPairingStorage storage;
    ScriptedSecureRandom random;
    RemotePairing pairing{storage, clock, random};
    // The router gets a function and not a finished state, so it can ask for the state after a
    // command has acted.
    RemoteRouter router{engine, pairing, [this] { return current(); }};
    QString token;
    QUuid deviceID;
};

TEST_F(RemoteRouterTest, RefusalsAnswerTheirStatusAndTextAndChangeNothing)
{
    // With a cue started and a second gone by, a refused request that started, stopped or moved
    // something would show in the comparisons below.
    engine.go();
    scheduler.advance(1.0);
    const QString unknownID = uuidText(testID(QStringLiteral("nothing")));
    const QString outputID = uuidText(show.output(2));
    struct Case {
        const char* method;
        QString path;
        QByteArray body;
        int status;
        const char* message;
    };
    // Methods and commands are matched exactly, so "get", "/GO" and a slash at the end are
    // refused. The id after /black/ must be the bare UUID; QUuid would also accept braces, so
    // parsing alone is not enough. A well-formed id that belongs to no output gets a different
    // text from a malformed one. For /playhead a cueID that is present decides alone: if it is
    // malformed or unknown, a valid offset beside it does not help.
    const Case cases[] = {
        {"PUT", QStringLiteral("/go"), {}, 405, "Methode nicht erlaubt"},
        {"DELETE", QStringLiteral("/state"), {}, 405, "Methode nicht erlaubt"},
        {"get", QStringLiteral("/state"), {}, 405, "Methode nicht erlaubt"},
        {"GET", QStringLiteral("/go"), {}, 404, "Unbekannter Pfad"},
        {"GET", QStringLiteral("/state/"), {}, 404, "Unbekannter Pfad"},
        {"GET", QStringLiteral("/"), {}, 404, "Unbekannter Pfad"},
        {"POST", QStringLiteral("/state"), {}, 404, "Unbekannter Befehl"},
        {"POST", QStringLiteral("/GO"), {}, 404, "Unbekannter Befehl"},
        {"POST", QStringLiteral("/go/"), {}, 404, "Unbekannter Befehl"},
        {"POST", QStringLiteral("/black/"), {}, 404, "Unbekannter Befehl"},
        {"POST", QStringLiteral("/black/") + outputID.chopped(1), {}, 404, "Unbekannter Befehl"},
        {"POST", QStringLiteral("/black/") + outputID + QLatin1Char('0'), {}, 404, "Unbekannter Befehl"},
        {"POST", QStringLiteral("/black/{") + outputID + QLatin1Char('}'), {}, 404, "Unbekannter Befehl"},
        {"POST", QStringLiteral("/black/") + outputID + QLatin1Char('/'), {}, 404, "Unbekannter Befehl"},
        {"POST", QStringLiteral("/black/%20") + outputID, {}, 404, "Unbekannter Befehl"},
        {"POST", QStringLiteral("/black/") + unknownID, {}, 404, "Ausgang nicht gefunden"},
        {"POST", QStringLiteral("/playhead"), {}, 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), "{}", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), "[1]", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), "offset=1", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"cueID":null,"offset":null})", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"offset":1.5})", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"offset":"1"})", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"offset":true})", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"offset":9223372036854775808})", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"offset":-9223372036854775809})", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"offset":-9223372036854776000})", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"offset":1e300})", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"cueID":"B"})", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"cueID":"B","offset":1})", 400, "cueID oder offset fehlt"},
        {"POST", QStringLiteral("/playhead"), R"({"cueID":")" + unknownID.toUtf8() + R"(","offset":1})", 404,
            "Cue nicht gefunden"},
        {"POST", QStringLiteral("/pair"), {}, 400, "pin fehlt"},
        {"POST", QStringLiteral("/pair"), "[]", 400, "pin fehlt"},
        {"POST", QStringLiteral("/pair"), R"({"pin":1234})", 400, "pin fehlt"},
        {"POST", QStringLiteral("/pair"), R"({"pin":null})", 400, "pin fehlt"},
        {"POST", QStringLiteral("/pair"), R"({"deviceName":"Tablet"})", 400, "pin fehlt"},
        {"POST", QStringLiteral("/pair"), pinBody(pairing.pin()).chopped(1), 400, "pin fehlt"},
        {"POST", QStringLiteral("/pair"), R"({"pin":")" + pairing.pin().toUtf8() + R"(","deviceName":5})", 400,
            "pin fehlt"},
        {"GET", QStringLiteral("/pair"), {}, 405, "POST erwartet"},
        {"PUT", QStringLiteral("/pair"), pinBody(pairing.pin()), 405, "POST erwartet"},
    };

    // Taken once before the loop and compared after each case, so the first request with a side
    // effect is the one that gets reported. These offsets lie just outside 64 bits. As a double,
    // -9223372036854775809 rounds to -2^63, which is a valid offset, so the two can be told apart
    // only by the digits as they were sent.
    const RemoteState before = current();
    const CueEngine::RunningCues running = engine.running();
    // The number of audio calls also reveals a sound command that leaves the state unchanged.
    const size_t audioCalls = audio.calls().size();
    const QString pin = pairing.pin();
    const auto devices = pairing.devices();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + ' ' + c.path.toStdString() + ' ' + c.body.toStdString());
        const HTTPResponse response = send(c.method, c.path, c.body);
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(text(response.body), errorBody(c.message));
        EXPECT_EQ(current(), before);
        EXPECT_EQ(engine.running(), running);
        EXPECT_EQ(audio.calls().size(), audioCalls);
        // Some of the /pair requests carry the right PIN, in broken JSON, beside a deviceName of
        // the wrong type or with the wrong method. They must neither use it up nor count as failed
        // attempts.
        EXPECT_EQ(pairing.pin(), pin);
        EXPECT_EQ(pairing.failedAttempts(), 0);
        EXPECT_EQ(pairing.devices(), devices);
    }
}

TEST_F(RemoteRouterTest, EverythingButPairingNeedsThePairedToken)
{
    struct Case {
        const char* name;
        // Empty means that the header is absent, which is not the same as a header without a
        // token.
        std::optional<QString> authorization;
        bool isAuthorized;
    };
    // The scheme may be in any case and blanks around the token are ignored, but the token itself
    // must match exactly. The 64 zeros have the form of a token, so that case fails because no
    // device has it.
    const Case cases[] = {
        {"no header", std::nullopt, false},
        {"bearer", QStringLiteral("Bearer ") + token, true},
        {"scheme in any case, blanks around", QStringLiteral("bEARER  ") + token + QLatin1Char(' '), true},
        {"empty token", QStringLiteral("Bearer "), false},
        {"token in other case", QStringLiteral("Bearer ") + token.toUpper(), false},
        {"basic scheme", QStringLiteral("Basic ") + token, false},
        {"token alone", token, false},
        {"unknown token", QStringLiteral("Bearer ") + QString(64, QLatin1Char('0')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HTTPRequest state{QStringLiteral("GET"), QStringLiteral("/state"), {}, {}};
        if (c.authorization) {
            state.headers.insert(QStringLiteral("authorization"), *c.authorization);
        }
        EXPECT_EQ(router.isAuthorized(state), c.isAuthorized);
        HTTPRequest go = state;
        go.method = QStringLiteral("POST");
        go.path = QStringLiteral("/go");
        HTTPRequest put = state;
        put.method = QStringLiteral("PUT");
        // The three requests share one header. Without a valid token even the PUT, a method the
        // router does not allow, is answered with 401 and not 405, so a stranger learns nothing
        // about methods and paths.
        for (const HTTPRequest& request : {state, go, put}) {
            const HTTPResponse response = router.handle(request);
            if (c.isAuthorized) {
                // With a valid token the answers differ, such as 405 for the PUT, so just the 401
                // is ruled out.
                EXPECT_NE(response.status, 401);
            } else {
                EXPECT_EQ(response.status, 401);
                EXPECT_EQ(text(response.body), errorBody("Gerät nicht gekoppelt"));
            }
        }
    }

    // The token is looked up anew for each request, so a removal counts from the next one on.
    pairing.remove(deviceID);
    const HTTPResponse response = send("GET", "/state");
    EXPECT_EQ(response.status, 401) << "a removed tablet is no longer paired";
    EXPECT_EQ(text(response.body), errorBody("Gerät nicht gekoppelt"));
}

TEST_F(RemoteRouterTest, RequestsFromWebPagesAreRefusedBeforeAnythingElse)
{
    const QString pin = pairing.pin();
    // Pairing, reading, a command and an unknown path with a method not allowed: they would get
    // different answers if the origin were not checked first.
    const std::pair<const char*, const char*> requests[] = {{"POST", "/pair"}, {"GET", "/pair"}, {"GET", "/state"},
        {"POST", "/go"}, {"PUT", "/nothing"}};
    for (const auto& [method, path] : requests) {
        SCOPED_TRACE(std::string(method) + ' ' + path);
        // The request carries a valid token and the right PIN, so the Origin header is the only
        // reason left to refuse it.
        HTTPRequest fromPage = request(QString::fromLatin1(method), QString::fromUtf8(path), pinBody(pin));
        fromPage.headers.insert(QStringLiteral("origin"), QStringLiteral("http://example.org"));
        const HTTPResponse response = router.handle(fromPage);
        EXPECT_EQ(response.status, 403);
        EXPECT_EQ(text(response.body), errorBody("Anfragen von Webseiten werden abgelehnt"));
        // isAuthorized looks at the token alone; the refusal of web pages is a separate check made
        // in handle.
        EXPECT_TRUE(router.isAuthorized(fromPage)) << "the token itself is fine";
    }
    // The PIN sent was the right one. Had /pair looked at it, it would be used up and replaced by
    // now.
    EXPECT_EQ(pairing.pin(), pin) << "no PIN was tried";
    EXPECT_EQ(pairing.devices().size(), 1u);
    EXPECT_TRUE(engine.running().empty());
}

TEST_F(RemoteRouterTest, PairingHandsOutATokenThatWorksFromThenOn)
{
    // Unknown fields are ignored, and a deviceName that is absent or null gives the default name.
    // Another type, such as a number, is refused with 400.
    const std::pair<QByteArray, const char*> cases[] = {
        {R"({"deviceName":"  Tablet Halle 3 ","extra":1,"pin":"%1"})", "Tablet Halle 3"},
        {R"({"pin":"%1"})", "Gerät"},
        {R"({"pin":"%1","deviceName":null})", "Gerät"},
    };
    for (const auto& [body, name] : cases) {
        SCOPED_TRACE(body.toStdString());
        // The PIN is put in for each round, since each pairing uses one up.
        const QString sent = QString::fromUtf8(body).arg(pairing.pin());
        const HTTPResponse response = sendWithoutToken("POST", "/pair", sent.toUtf8());
        ASSERT_EQ(response.status, 200);
        const PairedDevice& device = pairing.devices().back();
        EXPECT_EQ(device.name, QString::fromUtf8(name));

        // Anchored at both ends, the pattern fixes the whole body: the order of the keys, the id
        // in capitals, the token in small letters, and no further field.
        const char* const pattern = R"re(^\{"apiVersion":1,"deviceID":"([0-9A-F-]{36})","token":"([0-9a-f]{64})"\}$)re";
        const QRegularExpression form(QString::fromLatin1(pattern));
        const QRegularExpressionMatch match = form.match(QString::fromUtf8(response.body));
        ASSERT_TRUE(match.hasMatch()) << text(response.body);
        EXPECT_EQ(match.captured(1), uuidText(device.id));
        // Replaces the token of the fixture, so the request for the state below is made as the
        // newly paired device.
        token = match.captured(2);
        EXPECT_EQ(pairing.device(token), device);

        const HTTPResponse state = send("GET", "/state");
        EXPECT_EQ(state.status, 200);
        EXPECT_EQ(text(state.body), stateBody());
    }
}

TEST_F(RemoteRouterTest, WrongPINsAreCountedUntilPairingLocks)
{
    // A PIN of the right form that is not the current one. It stays wrong through the loop because
    // the PIN changes only with the last failure.
    const QString wrong = pairing.pin() == QStringLiteral("0000") ? QStringLiteral("0001") : QStringLiteral("0000");
    for (int attempt = 1; attempt <= RemotePairing::maxFailedAttempts; ++attempt) {
        SCOPED_TRACE(attempt);
        const HTTPResponse response = sendWithoutToken("POST", "/pair", pinBody(wrong));
        EXPECT_EQ(response.status, 403);
        EXPECT_EQ(text(response.body), errorBody("Falsche PIN"));
    }
    // Even the current PIN is refused now. It was renewed when the lock began, so it has to be
    // read again here.
    const HTTPResponse locked = sendWithoutToken("POST", "/pair", pinBody(pairing.pin()));
    EXPECT_EQ(locked.status, 429);
    EXPECT_EQ(text(locked.body), errorBody("Zu viele Versuche, bitte kurz warten"));
    // The status line with its line end is 32 bytes long.
    EXPECT_EQ(locked.serialized().left(32), QByteArray("HTTP/1.1 429 Too Many Requests\r\n"));

    // The clock has stood still since the lock began, so this lands exactly on its end, where
    // pairing is allowed again.
    clock.advance(RemotePairing::lockDuration);
    EXPECT_EQ(sendWithoutToken("POST", "/pair", pinBody(pairing.pin())).status, 200);
}

TEST_F(RemoteRouterTest, APairingThatCannotBeStoredGivesNoToken)
{
    // Set only now, because the pairing in the constructor of the fixture needs a save that works.
    storage.failsSaves = true;
    const HTTPResponse response = sendWithoutToken("POST", "/pair", pinBody(pairing.pin()));
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(text(response.body), errorBody("Kopplung konnte nicht gespeichert werden."));
    // The one device is the tablet of the fixture; the new one was not kept in memory either.
    EXPECT_EQ(pairing.devices().size(), 1u);
}

TEST_F(RemoteRouterTest, ReadsAnswerTheStateAndTheCueList)
{
    engine.go();
    HTTPResponse response = send("GET", "/state");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.contentType, QStringLiteral("application/json; charset=utf-8"));
    EXPECT_EQ(text(response.body), stateBody());
    // Without this check two equal states in which nothing runs would pass as well.
    EXPECT_TRUE(response.body.contains(R"("running":[{"cue":)")) << "the state after GO";

    response = send("GET", "/cues");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, RemoteAPI::encoded(RemoteCue::list(engine.show())));
    EXPECT_TRUE(response.body.startsWith(R"([{"id":")"));
}

TEST_F(RemoteRouterTest, CommandsActAndAnswerWithTheStateAfterThem)
{
    const QString output2 = QStringLiteral("/black/") + uuidText(show.output(2));
    struct Case {
        const char* method;
        QString path;
        // Evaluated after the request and against the live engine, so it sees what the command
        // did.
        std::function<bool()> effect;
    };
    // The cases build on each other and cannot be reordered. /pause and /black switch back and
    // forth, and a single output is switched apart from the black of the whole show. /stop ends
    // what runs but leaves the playhead at B, so the next /go starts the loop group and moves the
    // playhead past C to S. /pause with nothing running and /end-loop without a loop change
    // nothing and are still answered with 200.
    const Case cases[] = {
        {"POST", QStringLiteral("/go"), [&] { return playhead() == "B" && entry("A"); }},
        {"POST", QStringLiteral("/pause"), [&] { return engine.isPaused(); }},
        {"POST", QStringLiteral("/pause"), [&] { return !engine.isPaused(); }},
        {"POST", QStringLiteral("/black"), [&] { return engine.isBlack() && engine.blackOutputIDs().empty(); }},
        {"POST", output2, [&] { return engine.blackOutputIDs() == std::set{show.output(2)}; }},
        {"POST", output2.toLower(), [&] { return engine.blackOutputIDs().empty() && engine.isBlack(); }},
        {"POST", QStringLiteral("/black"), [&] { return !engine.isBlack(); }},
        {"POST", QStringLiteral("/stop"), [&] { return engine.running().empty() && playhead() == "B"; }},
        {"POST", QStringLiteral("/pause"), [&] { return !engine.isPaused(); }},
        {"POST", QStringLiteral("/end-loop"), [&] { return engine.loopTargets().empty(); }},
        {"POST", QStringLiteral("/go"), [&] { return entry("B") && playhead() == "S"; }},
        {"POST", QStringLiteral("/end-loop"), [&] { return engine.loopEnding(id("G")) == LoopEnding::afterPass; }},
        {"POST", QStringLiteral("/emergency"), [&] { return engine.running().empty(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + ' ' + c.path.toStdString());
        const HTTPResponse response = send(c.method, c.path);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(text(response.body), stateBody());
        EXPECT_TRUE(c.effect());
    }

    engine.setPlayhead(std::nullopt);
    const RemoteState idle = current();
    const HTTPResponse go = send("POST", "/go");
    EXPECT_EQ(go.status, 200) << "GO without a playhead changes nothing but is no error";
    EXPECT_EQ(current(), idle);
}

TEST_F(RemoteRouterTest, StopFadesSoundWhileTheEmergencyStopCutsIt)
{
    // The number at the end of the log entry is the length of the fade: 0.2 for /stop, 0 for
    // /emergency.
    const std::pair<const char*, const char*> cases[] = {{"/stop", "stop S 0.2"}, {"/emergency", "stop S 0"}};
    for (const auto& [path, logged] : cases) {
        SCOPED_TRACE(path);
        // Each command ends the sound, so it is started again for each case. Clearing the log
        // afterwards removes the calls of the start.
        engine.start(id("S"));
        audio.clear();
        EXPECT_EQ(send("POST", path).status, 200);
        EXPECT_EQ(audioLog(), Lines{logged});
    }
}

TEST_F(RemoteRouterTest, EndLoopAfterTheCueOnlyWhenAskedForExactly)
{
    // Only the exact text "cue" under "after" lets the cue finish. Anything else, even a body that
    // is no JSON, ends the loop after the pass and is no error, unlike at /playhead, where an
    // unusable body gives 400.
    const std::pair<QByteArray, LoopEnding> cases[] = {
        {R"({"after":"cue"})", LoopEnding::afterCue},
        {R"({"after":"cue","more":[]})", LoopEnding::afterCue},
        {{}, LoopEnding::afterPass},
        {"{}", LoopEnding::afterPass},
        {R"({"after":"pass"})", LoopEnding::afterPass},
        {R"({"after":"Cue"})", LoopEnding::afterPass},
        {R"({"after":" cue"})", LoopEnding::afterPass},
        {R"({"after":5})", LoopEnding::afterPass},
        {R"({"after":null})", LoopEnding::afterPass},
        {R"(["cue"])", LoopEnding::afterPass},
        {"after=cue", LoopEnding::afterPass},
    };
    for (const auto& [body, ending] : cases) {
        SCOPED_TRACE(body.toStdString());
        // Starts the loop afresh, as an ending asked for in the round before would otherwise still
        // be set. The assertion below makes sure that it is gone.
        engine.stopAll();
        engine.setPlayhead(id("B"));
        engine.go();
        ASSERT_EQ(engine.loopEnding(id("G")), std::nullopt);
        const HTTPResponse response = send("POST", "/end-loop", body);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(engine.loopEnding(id("G")), ending);
        EXPECT_EQ(text(response.body), stateBody());
    }
}

TEST_F(RemoteRouterTest, PlayheadMovesByIdOrBySaturatedOffset)
{
    const QByteArray c = uuidText(id("C")).toUtf8();
    struct Case {
        const char* from;
        QByteArray body;
        const char* to;
    };
    // The target is the position plus the offset, held between the first and the last cue. Without
    // a playhead counting starts one past the end: with four cues -1 gives index 3, S, and -3
    // gives index 1, B, while 0 would be index 4 and is held at S. The largest 64-bit offsets are
    // valid too, so adding them to a position must not overflow. A valid cueID goes before an
    // offset; a cueID of null counts as absent.
    const Case cases[] = {
        {nullptr, R"({"offset":-1})", "S"},
        {nullptr, R"({"offset":0})", "S"},
        {nullptr, R"({"offset":-3})", "B"},
        {"A", R"({"offset":1})", "B"},
        {"A", R"({"offset":1,"extra":"x"})", "B"},
        {"C", R"({"offset":-2})", "A"},
        {"C", R"({"offset":-100})", "A"},
        {"B", R"({"offset":100})", "S"},
        {"B", R"({"offset":1.0})", "C"},
        {"B", R"({"offset":9223372036854775807})", "S"},
        {"B", R"({"offset":-9223372036854775808})", "A"},
        {nullptr, R"({"offset":9223372036854775807})", "S"},
        {nullptr, R"({"offset":-9223372036854775808})", "A"},
        {"C", R"({"note":"-9223372036854775809\"","offset":-9223372036854775808})", "A"},
        {"C", R"({"offset":-9.223372036854775808e18})", "A"},
        {"A", R"({"cueID":")" + c + R"("})", "C"},
        {"A", R"({"cueID":")" + c.toLower() + R"("})", "C"},
        {"A", R"({"cueID":")" + c + R"(","offset":-9})", "C"},
        {"A", R"({"cueID":null,"offset":2})", "C"},
    };
    // Whole numbers may also be written as 1.0 or with an exponent. In the case with "note", a
    // number that is too small stands inside a string, with an escaped quote after it; it must not
    // be taken for the offset.
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.from ? testCase.from : "none") + ' ' + testCase.body.toStdString());
        // Set before each case, since the request before has moved the playhead. A null pointer
        // stands for no playhead.
        engine.setPlayhead(testCase.from ? std::optional(id(testCase.from)) : std::nullopt);
        const HTTPResponse response = send("POST", "/playhead", testCase.body);
        EXPECT_EQ(response.status, 200);
        EXPECT_EQ(playhead(), testCase.to);
        EXPECT_EQ(text(response.body), stateBody());
    }
}

} // namespace
} // namespace vorlane::test

/*
 * Checks pairing by PIN from the drawing of the PIN to the stored device list: comparing, renewing
 * and locking PINs, handing out tokens, and loading, migrating and removing devices. The clock,
 * storage and random source belong to the test, so time moves when the test says so, saves can
 * fail on demand and random words can be scripted. Calling make() again on the same storage plays
 * a restart. Because storage must hold digests and no clear tokens, several tests search its raw
 * bytes as well as the parsed list.
 */
#include "Remote/RemotePairing.h"

#include "Foundation/Json.h"
#include "support/ManualClock.h"
#include "support/MemoryPairingStorage.h"
#include "support/ScriptedSecureRandom.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using test::ManualClock;
using test::MemoryPairingStorage;
using test::ScriptedSecureRandom;

// Seconds from 1970 to 2001, the epoch of the stored dates.
constexpr double kReferenceDate = 978'307'200.0;

// The pointer leads into the result passed in, so that result must outlive it. With a temporary it
// may only be compared with nullptr inside the same expression.
const PairingSuccess* success(const PairingResult& result)
{
    return std::get_if<PairingSuccess>(&result);
}

// False for a success and also for other errors, so a lock or a failed save does not pass for a
// wrong PIN.
bool isWrongPIN(const PairingResult& result)
{
    const auto* error = std::get_if<PairingError>(&result);
    return error && std::holds_alternative<PairingError::WrongPIN>(error->payload);
}

// Empty for a success and for errors other than a lock; a comparison with the expected end
// therefore also proves that the answer was a lock.
std::optional<Instant> lockedUntil(const PairingResult& result)
{
    const auto* error = std::get_if<PairingError>(&result);
    if (!error) {
        return std::nullopt;
    }
    if (const auto* locked = std::get_if<PairingError::Locked>(&error->payload)) {
        return locked->until;
    }
    return std::nullopt;
}

// Gives a well-formed PIN of four digits that differs from the one passed in, so the attempt fails
// by its value and not by its form. For 1234 it is 9999, for 9999 it is 0000.
QString wrong(const QString& pin)
{
    return pin == QStringLiteral("9999") ? QStringLiteral("0000") : QStringLiteral("9999");
}

// Absent or unreadable data gives an empty array, just as an empty list does. Tests that need to
// tell these apart compare the bytes themselves.
QJsonArray stored(const MemoryPairingStorage& storage)
{
    return QJsonDocument::fromJson(storage.data.value_or(QByteArray())).array();
}

class RemotePairingTest : public ::testing::Test {
protected:
    std::unique_ptr<RemotePairing> make() { return std::make_unique<RemotePairing>(storage, clock, random); }

    // The quarter second shows that fractions survive storing. A double holds it exactly, so the
    // tests can compare dates for equality without a tolerance.
    ManualClock clock{1'700'000'000.25};
    MemoryPairingStorage storage;
    ScriptedSecureRandom random;
};

TEST_F(RemotePairingTest, RightPINPairsOnceAndStoresOnlyTheDigest)
{
    const auto pairing = make();
    const QString pin = pairing->pin();
    // The spies are attached after the first PIN was drawn, so they count just what the pairing
    // itself sets off.
    QSignalSpy pins(pairing.get(), &RemotePairing::pinChanged);
    QSignalSpy devices(pairing.get(), &RemotePairing::devicesChanged);

    const PairingResult result = pairing->pair(pin, QStringLiteral("Tablet Halle 3"));
    ASSERT_NE(success(result), nullptr);
    const PairingSuccess& paired = *success(result);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(paired.token).hasMatch());
    EXPECT_EQ(paired.device.name, QStringLiteral("Tablet Halle 3"));
    EXPECT_EQ(paired.device.pairedAt, clock.now());
    EXPECT_EQ(paired.device.tokenDigest, RemotePairing::tokenDigest(paired.token));
    EXPECT_EQ(pairing->devices(), std::vector<PairedDevice>{paired.device});
    EXPECT_EQ(pairing->device(paired.token), paired.device);
    EXPECT_EQ(devices.count(), 1);

    // Every PIN serves for one pairing only.
    EXPECT_NE(pairing->pin(), pin);
    EXPECT_EQ(pins.count(), 1);
    // Sending the spent PIN again is an ordinary wrong attempt; there is no separate answer for a
    // PIN that was used before.
    EXPECT_TRUE(isWrongPIN(pairing->pair(pin, QString())));

    ASSERT_TRUE(storage.data.has_value());
    EXPECT_FALSE(storage.data->contains(paired.token.toLatin1()));
    const QJsonArray list = stored(storage);
    ASSERT_EQ(list.size(), 1);
    const QJsonObject entry = list[0].toObject();
    // QJsonObject returns its keys sorted, so this compares the exact set: a clear "token" key
    // beside the digest would fail here.
    EXPECT_EQ(entry.keys(), (QStringList{"id", "name", "pairedAt", "tokenDigest"}));
    EXPECT_EQ(entry[QStringLiteral("id")].toString(), paired.device.id.toString(QUuid::WithoutBraces).toUpper());
    // Dates are stored as seconds since 2001: 1 700 000 000.25 - 978 307 200 = 721 392 800.25.
    EXPECT_EQ(entry[QStringLiteral("pairedAt")].toDouble(), clock.now() - kReferenceDate);
    EXPECT_EQ(entry[QStringLiteral("tokenDigest")].toString(), paired.device.tokenDigest);
}

TEST_F(RemotePairingTest, ThePINMustMatchExactly)
{
    // The PIN is compared as text, without trimming and without reading it as a number. With a
    // leading 0 added, 1234 becomes 01234, which is the same number but still a wrong PIN. An
    // empty PIN counts as a failed attempt like the others.
    const struct {
        const char* name;
        QString (*sent)(const QString& pin);
    } cases[] = {
        {"trailing blank", [](const QString& pin) { return pin + u' '; }},
        {"leading blank", [](const QString& pin) { return u' ' + pin; }},
        {"line end", [](const QString& pin) { return pin + u'\n'; }},
        {"empty", [](const QString&) { return QString(); }},
        {"one digit more", [](const QString& pin) { return u'0' + pin; }},
        {"one digit less", [](const QString& pin) { return pin.first(3); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new pairing for each case starts with no failed attempts. With a shared one the count
        // would grow from case to case and the fifth would lock it.
        const auto pairing = make();
        const QString pin = pairing->pin();
        EXPECT_TRUE(isWrongPIN(pairing->pair(c.sent(pin), QString())));
        EXPECT_EQ(pairing->failedAttempts(), 1);
        EXPECT_EQ(pairing->pin(), pin);
    }
}

TEST_F(RemotePairingTest, FourWrongPINsThenTheRightOnePair)
{
    const auto pairing = make();
    const QString pin = pairing->pin();
    // Four failures are one short of the lock. The PIN stays the same until then, so somebody who
    // mistyped it can still use the one on display.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(isWrongPIN(pairing->pair(wrong(pin), QString())));
    }
    EXPECT_EQ(pairing->failedAttempts(), 4);
    EXPECT_EQ(pairing->pin(), pin);
    EXPECT_NE(success(pairing->pair(pin, QString())), nullptr);
    // Success clears the count, so earlier slips do not bring a later lock nearer.
    EXPECT_EQ(pairing->failedAttempts(), 0);
    EXPECT_EQ(pairing->lockedUntil(), std::nullopt);
}

TEST_F(RemotePairingTest, FiveWrongPINsLockWithoutCountingFurtherAttempts)
{
    const auto pairing = make();
    const QString firstPIN = pairing->pin();
    const Instant start = clock.now();
    for (int i = 0; i < 5; ++i) {
        // The fifth attempt brings on the lock but is itself still answered as a wrong PIN; the
        // answer "locked" begins with the attempt after it.
        EXPECT_TRUE(isWrongPIN(pairing->pair(wrong(firstPIN), QString()))) << "attempt " << i + 1;
        clock.advance(1.0);
    }
    // The attempts fall at start + 0 to start + 4, since the clock moves on after each one. The
    // lock runs for 60 seconds from the fifth, so it ends at start + 64, although the clock
    // already stands at start + 5 here.
    const Instant lockEnd = start + 4.0 + 60.0;
    EXPECT_EQ(pairing->lockedUntil(), lockEnd);
    const QString newPIN = pairing->pin();
    // Locking also draws a new PIN, so what was learned from the five failed guesses is worth
    // nothing afterwards.
    EXPECT_NE(newPIN, firstPIN);

    // During the lock not even the new PIN is compared, and nothing is counted.
    clock.set(lockEnd - 0.001);
    EXPECT_EQ(lockedUntil(pairing->pair(newPIN, QString())), lockEnd);
    EXPECT_EQ(lockedUntil(pairing->pair(wrong(newPIN), QString())), lockEnd);
    // The count went back to 0 when the lock began. Were attempts counted during the lock, it
    // would be 2 here.
    EXPECT_EQ(pairing->failedAttempts(), 0);
    EXPECT_EQ(pairing->pin(), newPIN);
    EXPECT_TRUE(pairing->devices().empty());

    // The end itself no longer belongs to the lock: a millisecond earlier the right PIN is
    // refused, at exactly this instant it pairs.
    clock.set(lockEnd);
    EXPECT_NE(success(pairing->pair(newPIN, QString())), nullptr);
}

TEST_F(RemotePairingTest, EveryFurtherLockDoublesUntilAPairingSucceeds)
{
    const auto pairing = make();
    // Runs into one lock, returns its length and leaves the clock at its end, so that the next
    // call starts unlocked. The clock stands still during the attempts, which makes the difference
    // to start the pure length of the lock. Without a lock the result is 0, which matches none of
    // the expected values.
    const auto lockOnce = [&] {
        const Instant start = clock.now();
        for (int i = 0; i < RemotePairing::maxFailedAttempts; ++i) {
            // The PIN is read again for each attempt because every lock replaces it; a wrong PIN
            // kept from an earlier round could happen to be the new right one.
            EXPECT_TRUE(isWrongPIN(pairing->pair(wrong(pairing->pin()), QString())));
        }
        const double length = pairing->lockedUntil().value_or(start) - start;
        clock.set(start + length);
        return length;
    };
    // From 60 the length doubles five times to 1920. The next doubling would give 3840, so the
    // limit of 3600 applies and stays in force for further locks.
    for (const double expected : {60.0, 120.0, 240.0, 480.0, 960.0, 1920.0, 3600.0, 3600.0}) {
        EXPECT_EQ(lockOnce(), expected);
    }
    ASSERT_NE(success(pairing->pair(pairing->pin(), QString())), nullptr);
    EXPECT_EQ(lockOnce(), 60.0);
}

TEST_F(RemotePairingTest, DeviceNames)
{
    const QString e = QStringLiteral("e\u0301"); // one character of two code units
    // Three emoji of two code units each and two joiners: eight units that count as one character.
    // Sixty of them take 480 units, so maxNameUnits cannot go below that without breaking this
    // case. The joiners must also survive the removal of invisible marks.
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA");
    // A name passes through several steps whose order matters. Line breaks and tabs become blanks,
    // control characters and direction marks go, the ends are trimmed, and only then is the length
    // cut: two blanks and 61 letters give 60 letters, not 58. A name with nothing left becomes
    // "Gerät", also when it held nothing but marks.
    const struct {
        const char* name;
        QString sent;
        QString stored;
    } cases[] = {
        {"trimmed", QStringLiteral(" \t iPad Anna \r\n"), QStringLiteral("iPad Anna")},
        {"inner blanks kept", QStringLiteral("Stand  B"), QStringLiteral("Stand  B")},
        {"other white space trimmed", QStringLiteral("\u00A0Kasse\u3000"), QStringLiteral("Kasse")},
        {"empty", QString(), QStringLiteral("Gerät")},
        {"blanks only", QStringLiteral("   "), QStringLiteral("Gerät")},
        {"line ends only", QStringLiteral("\n\r\n"), QStringLiteral("Gerät")},
        {"exactly 60", QString(60, u'x'), QString(60, u'x')},
        {"80 cut to 60", QString(20, u'a') + QString(60, u'b'), QString(20, u'a') + QString(40, u'b')},
        {"combining marks stay with their letter", e.repeated(80), e.repeated(60)},
        {"emoji sequences count once", family.repeated(61), family.repeated(60)},
        {"flags count once", flag.repeated(70), flag.repeated(60)},
        {"cut after trimming", QStringLiteral("  ") + QString(61, u'z'), QString(60, u'z')},
        {"line breaks inside become blanks", QStringLiteral("iPad\nAnna\u2028B\u0085C\tD"),
            QStringLiteral("iPad Anna B C D")},
        {"control characters removed", QStringLiteral("A\u0000B\u0007C\u007FD\u0080E\u009FF"), QStringLiteral("ABCDEF")},
        {"direction marks removed", QStringLiteral("\u202Egnp.exe"), QStringLiteral("gnp.exe")},
        {"every direction mark", QStringLiteral("a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i\u200Ej\u200Fk\u061C"),
            QStringLiteral("abcdefghijk")},
        {"only marks", QStringLiteral("\u202E\u2066\u0001"), QStringLiteral("Gerät")},
        {"endless combining marks cut by code units", QStringLiteral("a") + QString(20'000, QChar(0x0301)),
            QStringLiteral("a") + QString(RemotePairing::maxNameUnits - 1, QChar(0x0301))},
        {"whole characters kept within the code unit cap", (QStringLiteral("x") + QString(29, QChar(0x0301))).repeated(60),
            (QStringLiteral("x") + QString(29, QChar(0x0301))).repeated(RemotePairing::maxNameUnits / 30)},
        {"a surrogate pair is never split", QStringLiteral("a") + QStringLiteral("\U0001D167").repeated(RemotePairing::maxNameUnits),
            QStringLiteral("a") + QStringLiteral("\U0001D167").repeated((RemotePairing::maxNameUnits - 1) / 2)},
    };
    // Two limits apply: 60 characters as a reader sees them, and maxNameUnits code units, because
    // a single character can carry any number of combining marks. The second limit keeps whole
    // characters where it can, so of blocks of 30 units maxNameUnits / 30 remain. One oversized
    // character is cut inside, but not between the halves of a surrogate pair; an odd unit left
    // over stays unused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RemotePairing::deviceName(c.sent), c.stored);
    }

    // The table calls deviceName directly; this shows that pair() sends the name through it too.
    const auto pairing = make();
    const PairingResult result = pairing->pair(pairing->pin(), QStringLiteral("  "));
    ASSERT_NE(success(result), nullptr);
    EXPECT_EQ(success(result)->device.name, QStringLiteral("Gerät"));
}

TEST_F(RemotePairingTest, TwoDevicesAndRemoval)
{
    const auto pairing = make();
    const PairingResult first = pairing->pair(pairing->pin(), QStringLiteral("A"));
    clock.advance(10.0);
    // The PIN has to be asked for again, as the first pairing used up the previous one.
    const PairingResult second = pairing->pair(pairing->pin(), QStringLiteral("B"));
    ASSERT_NE(success(first), nullptr);
    ASSERT_NE(success(second), nullptr);
    const PairingSuccess& a = *success(first);
    const PairingSuccess& b = *success(second);
    EXPECT_NE(a.device.id, b.device.id);
    EXPECT_NE(a.token, b.token);
    EXPECT_EQ(pairing->devices(), (std::vector<PairedDevice>{a.device, b.device}));
    EXPECT_EQ(pairing->device(a.token), a.device);
    EXPECT_EQ(pairing->device(b.token), b.device);
    // The digest is taken over the text of the token. In capitals it is the same hexadecimal
    // number but another text, and so finds no device.
    EXPECT_EQ(pairing->device(a.token.toUpper()), std::nullopt);
    EXPECT_EQ(pairing->device(QString()), std::nullopt);

    QSignalSpy changes(pairing.get(), &RemotePairing::devicesChanged);
    EXPECT_TRUE(pairing->remove(a.device.id));
    EXPECT_EQ(pairing->device(a.token), std::nullopt);
    EXPECT_EQ(pairing->device(b.token), b.device);
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(stored(storage).size(), 1);
    EXPECT_EQ(stored(storage)[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("B"));

    // An unknown id changes nothing but is saved all the same.
    const int saves = storage.saveCount;
    // The return value tells whether the list was saved, not whether the id was known. The signal,
    // by contrast, is sent only when a device really went.
    EXPECT_TRUE(pairing->remove(QUuid::createUuid()));
    EXPECT_EQ(storage.saveCount, saves + 1);
    EXPECT_EQ(changes.count(), 1);

    // The list survives a restart.
    const auto restarted = make();
    EXPECT_EQ(restarted->devices(), std::vector<PairedDevice>{b.device});
    EXPECT_EQ(restarted->device(b.token), b.device);
}

TEST_F(RemotePairingTest, FailedSaveKeepsTheOldListAndHandsOutNoToken)
{
    const auto pairing = make();
    const PairingResult kept = pairing->pair(pairing->pin(), QStringLiteral("A"));
    ASSERT_NE(success(kept), nullptr);
    // Kept to compare byte for byte: a save that fails must not leave a partly written list
    // behind.
    const QByteArray before = *storage.data;

    storage.failsSaves = true;
    QSignalSpy changes(pairing.get(), &RemotePairing::devicesChanged);
    const QString pin = pairing->pin();
    const PairingResult result = pairing->pair(pin, QStringLiteral("B"));
    const auto* error = std::get_if<PairingError>(&result);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(std::holds_alternative<PairingError::NotSaved>(error->payload));
    EXPECT_EQ(pairing->devices(), std::vector<PairedDevice>{success(kept)->device});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(*storage.data, before);
    // The right PIN is spent even though the pairing failed, but it does not count as a failed
    // attempt. A retry therefore needs the new PIN.
    EXPECT_NE(pairing->pin(), pin);
    EXPECT_EQ(pairing->failedAttempts(), 0);

    storage.failsSaves = false;
    EXPECT_NE(success(pairing->pair(pairing->pin(), QStringLiteral("B"))), nullptr);
    EXPECT_EQ(pairing->devices().size(), 2u);

    // A removed device loses access at once, even when the list cannot be stored.
    storage.failsSaves = true;
    // Here a failed save has the opposite effect to pairing: pair() takes the new device back,
    // while remove() keeps it out of the list in memory and merely reports false.
    EXPECT_FALSE(pairing->remove(success(kept)->device.id));
    EXPECT_EQ(pairing->device(success(kept)->token), std::nullopt);
}

TEST_F(RemotePairingTest, OlderListWithClearTokensIsStoredAgainAsDigests)
{
    // One entry for each form: a clear token, a digest with an id in small letters, and an empty
    // clear token.
    storage.data = QByteArray(R"([
        {"id": "11111111-2222-3333-4444-555555555555", "name": "Alt", "token": "old-secret", "pairedAt": 700000000.5},
        {"id": "aaaaaaaa-2222-3333-4444-555555555555", "name": "Neu", "pairedAt": 0,
         "tokenDigest": "ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212"},
        {"id": "bbbbbbbb-2222-3333-4444-555555555555", "name": "Leer", "token": "", "pairedAt": 1}
    ])");
    const auto pairing = make();
    ASSERT_EQ(pairing->devices().size(), 3u);
    const PairedDevice old = pairing->devices()[0];
    EXPECT_EQ(old.id, QUuid::fromString(QStringLiteral("11111111-2222-3333-4444-555555555555")));
    EXPECT_EQ(old.name, QStringLiteral("Alt"));
    EXPECT_EQ(old.pairedAt, 700000000.5 + kReferenceDate);
    // The clear token was turned into its digest while loading, so a tablet paired under the older
    // form keeps working without pairing again.
    EXPECT_EQ(pairing->device(QStringLiteral("old-secret")), old);
    // The stored digest is the SHA-256 of "abc", which is why "abc" serves as the token of the
    // second device.
    EXPECT_EQ(pairing->device(QStringLiteral("abc")), pairing->devices()[1]);
    // The entry with the empty token is loaded as a device, yet an empty token must not open it.
    EXPECT_EQ(pairing->device(QString()), std::nullopt);

    // The whole list is converted in one save, not in one for each entry.
    EXPECT_EQ(storage.saveCount, 1);
    EXPECT_FALSE(storage.data->contains("old-secret"));
    for (const QJsonValue& entry : stored(storage)) {
        EXPECT_FALSE(entry.toObject().contains(QStringLiteral("token")));
        EXPECT_TRUE(entry.toObject().contains(QStringLiteral("tokenDigest")));
    }
    EXPECT_EQ(stored(storage)[0].toObject()[QStringLiteral("id")].toString(), QStringLiteral("11111111-2222-3333-4444-555555555555"));
    // Ids are written in capitals, so the small letters of the loaded list are gone after the
    // conversion.
    EXPECT_EQ(stored(storage)[1].toObject()[QStringLiteral("id")].toString(), QStringLiteral("AAAAAAAA-2222-3333-4444-555555555555"));

    // A list already of digests is not written again at start.
    const auto restarted = make();
    EXPECT_EQ(storage.saveCount, 1);
    EXPECT_EQ(restarted->devices(), pairing->devices());
}

// An entry that carries a digest and still its clear token (a half-migrated
// list, or one edited by hand) is stored again without the token.
TEST_F(RemotePairingTest, AClearTokenBesideADigestIsNotKept)
{
    storage.data = QByteArray(R"([{"id": "11111111-2222-3333-4444-555555555555", "name": "Beides", "pairedAt": 0,
        "token": "old-secret", "tokenDigest": "ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212"}])");
    const auto pairing = make();
    ASSERT_EQ(pairing->devices().size(), 1u);
    // Had the clear token been preferred, its digest would have replaced the stored one and "abc"
    // would find nothing.
    EXPECT_EQ(pairing->device(QStringLiteral("abc")), pairing->devices()[0]) << "the digest counts";
    EXPECT_EQ(storage.saveCount, 1);
    EXPECT_FALSE(storage.data->contains("old-secret"));
    EXPECT_FALSE(stored(storage)[0].toObject().contains(QStringLiteral("token")));
}

TEST_F(RemotePairingTest, StoredDataThatIsNoListGivesNoDevicesAndIsReplaced)
{
    // Text that is no JSON, a single object where a list is expected, and a list that breaks off
    // before its end. The last two contain a clear token, which is why unreadable data is
    // overwritten and not left in place.
    const char* values[] = {
        "not json",
        R"({"id": "11111111-2222-3333-4444-555555555555", "token": "old-secret"})",
        R"([{"id": "11111111-2222-3333-4444-555555555555", "token": "old-secret")",
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        storage.data = QByteArray(value);
        // The storage lives on through the loop, so the count is reset to see the one save of this
        // round.
        storage.saveCount = 0;
        const auto pairing = make();
        EXPECT_TRUE(pairing->devices().empty());
        EXPECT_EQ(storage.saveCount, 1);
        EXPECT_EQ(*storage.data, QByteArray("[]"));
    }
}

// One entry that cannot be read used to make the whole list unreadable, and
// so never stored again: a token of the older form stayed in clear for good.
TEST_F(RemotePairingTest, UnreadableEntriesAreDroppedAndTheRestStoredAsDigests)
{
    const char* digest = "ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212";
    // In turn: neither token nor digest, an id that is no UUID, a name and a date of the wrong
    // type, and two values that are no objects.
    const char* broken[] = {
        R"({"id": "11111111-2222-3333-4444-555555555555", "name": "Ohne Token", "pairedAt": 0})",
        R"({"id": "nope", "name": "A", "token": "secret-2", "pairedAt": 0})",
        R"({"id": "11111111-2222-3333-4444-555555555555", "name": 5, "token": "secret-2", "pairedAt": 0})",
        R"({"id": "11111111-2222-3333-4444-555555555555", "name": "A", "token": "secret-2", "pairedAt": "heute"})",
        "7",
        "null",
    };
    for (const char* entry : broken) {
        SCOPED_TRACE(entry);
        // The broken entry stands between two good ones, so reading must go on after it and not
        // just keep what came before.
        storage.data = QByteArray(R"([{"id": "AAAAAAAA-2222-3333-4444-555555555555", "name": "Alt", "token": "old-secret", "pairedAt": 1}, )")
            + entry
            + R"(, {"id": "BBBBBBBB-2222-3333-4444-555555555555", "name": "Neu", "pairedAt": 2, "tokenDigest": ")" + digest
            + R"("}])";
        storage.saveCount = 0;
        const auto pairing = make();
        ASSERT_EQ(pairing->devices().size(), 2u);
        EXPECT_EQ(pairing->device(QStringLiteral("old-secret")), pairing->devices()[0]);
        EXPECT_EQ(pairing->device(QStringLiteral("abc")), pairing->devices()[1]);
        EXPECT_EQ(storage.saveCount, 1);
        // The search for "secret" finds both "old-secret" and "secret-2": the token of the dropped
        // entry must vanish too.
        EXPECT_FALSE(storage.data->contains("secret")) << storage.data->constData();
        EXPECT_EQ(stored(storage).size(), 2);

        const auto restarted = make();
        EXPECT_EQ(restarted->devices(), pairing->devices());
        EXPECT_EQ(storage.saveCount, 1) << "a clean list is not written again";
    }
}

TEST_F(RemotePairingTest, RenewedPINNotifiesOnlyWhenItChanged)
{
    // Scripted before make(), because the constructor already draws the first PIN.
    random.script({1234});
    const auto pairing = make();
    EXPECT_EQ(pairing->pin(), QStringLiteral("1234"));
    QSignalSpy pins(pairing.get(), &RemotePairing::pinChanged);
    // The first renewal draws 1234 again, the PIN already shown, and sends no signal. The second
    // draws 56, which is padded to four digits.
    random.script({1234, 56});
    pairing->renewPIN();
    EXPECT_EQ(pins.count(), 0);
    pairing->renewPIN();
    EXPECT_EQ(pairing->pin(), QStringLiteral("0056"));
    ASSERT_EQ(pins.count(), 1);
    EXPECT_EQ(pins[0][0].toString(), QStringLiteral("0056"));
}

TEST(RemotePairingSecretsTest, PINsAreFourDigitsWithoutModuloBias)
{
    // A word becomes a PIN by its remainder modulo 10 000, padded with zeros: 10 000 gives 0000,
    // and 4 294 959 999, the largest word accepted, gives 9999.
    const struct {
        std::initializer_list<quint32> words;
        const char* pin;
    } cases[] = {
        {{7}, "0007"},
        {{10'000}, "0000"},
        {{4'294'959'999u}, "9999"},
        // 4 294 960 000 is the largest multiple of 10 000 below 2^32: it and
        // everything above would make 0000 to 7295 likelier, so they are drawn again.
        {{4'294'960'000u, 4'294'967'295u, 42}, "0042"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pin);
        ScriptedSecureRandom random;
        random.script(c.words);
        EXPECT_EQ(RemotePairing::makePIN(random), QLatin1StringView(c.pin));
        // 1000 is what this source returns once its script is used up. A word left over would
        // appear here in its place.
        EXPECT_EQ(random.generate(), 1000u) << "every scripted word was used";
    }
}

TEST(RemotePairingSecretsTest, TokensCarry32RandomBytesAndDigestsAreSha256)
{
    ScriptedSecureRandom random;
    // Each word supplies four bytes, the lowest first: 0x03020100 becomes 00010203. Eight words
    // make 32 bytes, or 64 hexadecimal digits.
    random.script({0x03020100, 0x07060504, 0x0b0a0908, 0x0f0e0d0c, 0x13121110, 0x17161514, 0x1b1a1918, 0x1f1e1d1c});
    EXPECT_EQ(RemotePairing::makeToken(random),
        QStringLiteral("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"));

    // The published SHA-256 values for "abc" and for empty input, in small letters. The stored
    // lists in the tests above rely on the first.
    EXPECT_EQ(RemotePairing::tokenDigest(QStringLiteral("abc")),
        QStringLiteral("ba7636373b41d9e2f21ad155e806639ad2ece9a3b7841b1c721466f4d865d212"));
    EXPECT_EQ(RemotePairing::tokenDigest(QString()),
        QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
}

} // namespace
} // namespace vorlane

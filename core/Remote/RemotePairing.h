#pragma once

#include "Foundation/Clock.h"
#include "Remote/PairedDevice.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

namespace vorlane {
class PairingStorage;
class SecureRandom;

// Why a pairing was refused.
struct PairingError {
    // Too many wrong PINs: no PIN is compared or counted until `until`.
    struct Locked {
        Instant until = 0.0;
        friend bool operator==(const Locked&, const Locked&) = default;
    };
    struct WrongPIN {
        friend bool operator==(const WrongPIN&, const WrongPIN&) = default;
    };
    // The right PIN, but the device list could not be stored: no token is
    // handed out that would be forgotten at the next start.
    struct NotSaved {
        friend bool operator==(const NotSaved&, const NotSaved&) = default;
    };

    std::variant<Locked, WrongPIN, NotSaved> payload;
    friend bool operator==(const PairingError&, const PairingError&) = default;
};

struct PairingSuccess {
    PairedDevice device;
    QString token; // in clear here and nowhere else
    friend bool operator==(const PairingSuccess&, const PairingSuccess&) = default;
};

using PairingResult = std::variant<PairingSuccess, PairingError>;

// The pairing store: the current PIN, the lock after repeated wrong PINs and
// the list of paired tablets, which persists on this machine (never in a
// project). Created once at launch and shared by the remote router, server and
// window. Main thread only.
class RemotePairing final : public QObject {
    Q_OBJECT
public:
    // Wrong PINs in a row that start a lock.
    static constexpr int maxFailedAttempts = 5;
    // The first lock; each further one before a successful pairing lasts twice
    // as long, up to maxLockDuration, so that a patient guesser cannot try all
    // 10 000 PINs during a fair.
    static constexpr double lockDuration = 60.0;
    static constexpr double maxLockDuration = 3600.0;
    // Device names are cut to this many user-perceived characters, and to
    // this many UTF-16 code units: one character can carry any number of
    // combining marks.
    static constexpr int maxNameLength = 60;
    static constexpr int maxNameUnits = 1024;

    // Reads the stored list. It is stored again at once, as digests only,
    // when an entry held its token in clear (the older form) or could not be
    // read (it is dropped, the others kept); stored data that is no list at
    // all gives an empty list, stored so as well.
    RemotePairing(PairingStorage& storage, const Clock& clock, SecureRandom& random, QObject* parent = nullptr);

    const QString& pin() const { return m_pin; }
    const std::vector<PairedDevice>& devices() const { return m_devices; }
    int failedAttempts() const { return m_failedAttempts; }
    std::optional<Instant> lockedUntil() const { return m_lockedUntil; }

    // Checks the PIN exactly and, when it is right, adds a device named after
    // `deviceName` (trimmed, cut, "Gerät" when blank) and makes a new PIN.
    PairingResult pair(const QString& pin, const QString& deviceName);
    // The device that owns the token; none for an empty or unknown token.
    std::optional<PairedDevice> device(const QString& token) const;
    // Forgets every device with that id; its token is refused from now on.
    // False when the changed list could not be stored.
    bool remove(const QUuid& id);
    void renewPIN();

    // Four decimal digits, uniform over 0000 to 9999.
    static QString makePIN(SecureRandom& random);
    // 32 random bytes as 64 lower-case hexadecimal characters.
    static QString makeToken(SecureRandom& random);
    // SHA-256 of the token's UTF-8 bytes, as 64 lower-case hexadecimal characters.
    static QString tokenDigest(const QString& token);
    // The stored name of a device: line breaks and tabs become blanks, other
    // control characters and the marks that change the direction of text are
    // removed; then trimmed of white space, cut to maxNameLength user-perceived
    // characters and maxNameUnits code units, "Gerät" when nothing is left.
    static QString deviceName(const QString& sent);

Q_SIGNALS:
    void pinChanged(const QString& pin);
    void devicesChanged(const std::vector<PairedDevice>& devices);

private:
    void load();
    bool save(const std::vector<PairedDevice>& devices);
    void setPIN(const QString& pin);
    void setDevices(std::vector<PairedDevice> devices);

    PairingStorage& m_storage;
    const Clock& m_clock;
    SecureRandom& m_random;
    QString m_pin;
    std::vector<PairedDevice> m_devices;
    int m_failedAttempts = 0;
    std::optional<Instant> m_lockedUntil;
    int m_locksSincePairing = 0;
};

} // namespace vorlane

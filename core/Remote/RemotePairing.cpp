#include "Remote/RemotePairing.h"

#include "Foundation/Json.h"
#include "Foundation/Tr.h"
#include "Remote/PairingStorage.h"
#include "Remote/SecureRandom.h"

#include <QCryptographicHash>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

QByteArrayView bytesOf(QStringView text)
{
    return QByteArrayView(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

// Takes the same time for every pair of equal length, wherever they differ, so
// that answer times tell nothing about how much of a PIN or digest was right.
// Lengths are no secret: PINs and digests have fixed lengths.
bool constantTimeEquals(QStringView a, QStringView b)
{
    const QByteArrayView left = bytesOf(a);
    const QByteArrayView right = bytesOf(b);
    if (left.size() != right.size()) {
        return false;
    }
    volatile unsigned char difference = 0;
    for (qsizetype i = 0; i < left.size(); ++i) {
        difference = difference | static_cast<unsigned char>(left[i] ^ right[i]);
    }
    return difference == 0;
}

} // namespace

RemotePairing::RemotePairing(PairingStorage& storage, const Clock& clock, SecureRandom& random, QObject* parent)
    : QObject(parent)
    , m_storage(storage)
    , m_clock(clock)
    , m_random(random)
    , m_pin(makePIN(random))
{
    load();
}

void RemotePairing::load()
{
    const std::optional<QByteArray> data = m_storage.load();
    if (!data) {
        return;
    }
    bool heldClearTokens = false;
    try {
        const JsonReader in(JsonReader::parse(*data));
        m_devices = in.elements(decodePairedDevice);
        for (qsizetype i = 0; i < in.size(); ++i) {
            // Also an entry that has its digest already but kept the token.
            heldClearTokens = heldClearTokens || in.at(i).contains("token");
        }
    } catch (const DecodingError&) {
        m_devices.clear();
        return;
    }
    if (heldClearTokens) {
        // Best effort: when this fails the next successful save removes them.
        save(m_devices);
    }
}

bool RemotePairing::save(const std::vector<PairedDevice>& devices)
{
    QByteArray data;
    try {
        data = jsonBytesCompact(toJsonValue(devices));
    } catch (const EncodingError&) {
        return false;
    }
    return m_storage.save(data);
}

PairingResult RemotePairing::pair(const QString& pin, const QString& deviceName)
{
    const Instant now = m_clock.now();
    if (m_lockedUntil && now < *m_lockedUntil) {
        return PairingError{PairingError::Locked{*m_lockedUntil}};
    }

    if (!constantTimeEquals(pin, m_pin)) {
        ++m_failedAttempts;
        if (m_failedAttempts >= maxFailedAttempts) {
            m_failedAttempts = 0;
            const int doublings = std::min(m_locksSincePairing, 16);
            m_lockedUntil = now + std::min(lockDuration * std::ldexp(1.0, doublings), maxLockDuration);
            ++m_locksSincePairing;
            renewPIN();
        }
        return PairingError{PairingError::WrongPIN{}};
    }

    m_failedAttempts = 0;
    m_lockedUntil.reset();
    const QString token = makeToken(m_random);
    const PairedDevice device{QUuid::createUuid(), RemotePairing::deviceName(deviceName), tokenDigest(token), now};
    std::vector<PairedDevice> devices = m_devices;
    devices.push_back(device);
    // Whoever sent this PIN now knows it was right: it is spent either way.
    renewPIN();
    if (!save(devices)) {
        return PairingError{PairingError::NotSaved{}};
    }
    m_locksSincePairing = 0;
    setDevices(std::move(devices));
    return PairingSuccess{device, token};
}

std::optional<PairedDevice> RemotePairing::device(const QString& token) const
{
    if (token.isEmpty()) {
        return std::nullopt;
    }
    const QString digest = tokenDigest(token);
    for (const PairedDevice& device : m_devices) {
        if (constantTimeEquals(digest, device.tokenDigest)) {
            return device;
        }
    }
    return std::nullopt;
}

bool RemotePairing::remove(const QUuid& id)
{
    std::vector<PairedDevice> devices = m_devices;
    std::erase_if(devices, [&](const PairedDevice& device) { return device.id == id; });
    // The device loses access now even if the list cannot be stored.
    setDevices(devices);
    return save(devices);
}

void RemotePairing::renewPIN()
{
    setPIN(makePIN(m_random));
}

QString RemotePairing::makePIN(SecureRandom& random)
{
    // Values at and above the largest multiple of 10 000 below 2^32 are drawn
    // again: taking them modulo 10 000 would favour the low PINs.
    constexpr quint32 range = 10'000;
    constexpr quint32 limit = quint32((quint64(1) << 32) - (quint64(1) << 32) % range);
    quint32 value = random.generate();
    while (value >= limit) {
        value = random.generate();
    }
    return QStringLiteral("%1").arg(value % range, 4, 10, QLatin1Char('0'));
}

QString RemotePairing::makeToken(SecureRandom& random)
{
    QByteArray bytes;
    bytes.reserve(32);
    for (int word = 0; word < 8; ++word) {
        const quint32 value = random.generate();
        for (int shift = 0; shift < 32; shift += 8) {
            bytes.append(static_cast<char>((value >> shift) & 0xFF));
        }
    }
    return QString::fromLatin1(bytes.toHex());
}

QString RemotePairing::tokenDigest(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString RemotePairing::deviceName(const QString& sent)
{
    const QString name = sent.trimmed();
    if (name.isEmpty()) {
        return vtr("Gerät");
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    for (int count = 0; count < maxNameLength; ++count) {
        if (graphemes.toNextBoundary() < 0) {
            return name;
        }
    }
    return name.first(graphemes.position());
}

void RemotePairing::setPIN(const QString& pin)
{
    if (pin == m_pin) {
        return;
    }
    m_pin = pin;
    Q_EMIT pinChanged(m_pin);
}

void RemotePairing::setDevices(std::vector<PairedDevice> devices)
{
    if (devices == m_devices) {
        return;
    }
    m_devices = std::move(devices);
    Q_EMIT devicesChanged(m_devices);
}

} // namespace vorlane

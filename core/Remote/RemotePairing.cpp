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

enum class NameCharacter { kept, lineBreak, removed };

// Device names are shown in lists and labels: control characters, and the
// invisible marks that turn the direction of text (so that a name reads
// reversed), have no place there. Line breaks become blanks.
NameCharacter nameCharacterClass(char16_t unit)
{
    switch (unit) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return NameCharacter::lineBreak;
    default:
        break;
    }
    const bool isControl = unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
    const bool isDirectionMark = unit == 0x061C || unit == 0x200E || unit == 0x200F
        || (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
    return isControl || isDirectionMark ? NameCharacter::removed : NameCharacter::kept;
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
    // Each entry on its own: one that cannot be read must neither take the
    // others with it nor keep a token of the older form in clear for good.
    bool needsRewrite = false;
    try {
        const JsonReader in(JsonReader::parse(*data));
        for (qsizetype i = 0; i < in.size(); ++i) {
            try {
                const JsonReader entry = in.at(i);
                m_devices.push_back(decodePairedDevice(entry));
                // Also an entry that has its digest already but kept the token.
                needsRewrite = needsRewrite || entry.contains("token");
            } catch (const DecodingError&) {
                needsRewrite = true;
            }
        }
    } catch (const DecodingError&) {
        // Not a list at all: nothing in it can ever be read again.
        m_devices.clear();
        needsRewrite = true;
    }
    if (needsRewrite) {
        // Best effort: when this fails the next successful save rewrites it.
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
    QString cleaned;
    cleaned.reserve(sent.size());
    for (const QChar unit : sent) {
        switch (nameCharacterClass(unit.unicode())) {
        case NameCharacter::kept:
            cleaned.append(unit);
            break;
        case NameCharacter::lineBreak:
            cleaned.append(u' ');
            break;
        case NameCharacter::removed:
            break;
        }
    }
    const QString name = cleaned.trimmed();
    if (name.isEmpty()) {
        return vtr("Gerät");
    }
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype end = 0;
    for (int count = 0; count < maxNameLength; ++count) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0 || next > maxNameUnits) {
            break;
        }
        end = next;
    }
    if (end == 0) {
        // One character of endless combining marks: cut inside it, but never
        // between the halves of a surrogate pair.
        end = std::min(name.size(), qsizetype(maxNameUnits));
        if (end < name.size() && name[end].isLowSurrogate()) {
            --end;
        }
    }
    return name.first(end);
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

/*
 * Reads typed settings out of loosely typed storage and keeps them through QSettings. The two free
 * functions work on any store and turn missing or malformed values into the caller's fallback,
 * while the class opens a short-lived QSettings for each access.
 */
#include "System/SettingsStore.h"

#include <QSettings>

#include <charconv>
#include <cmath>

namespace vorlane {

bool boolSetting(const SettingsStore& settings, const QString& key, bool fallback)
{
    const QVariant value = settings.value(key);
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    // The match is exact and case-sensitive, so "True", "1" or a stored integer 1 gives the
    // fallback.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"true") {
            return true;
        }
        if (text == u"false") {
            return false;
        }
    }
    return fallback;
}

double numberSetting(const SettingsStore& settings, const QString& key, double fallback)
{
    const QVariant value = settings.value(key);
    double number = fallback;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        number = value.toDouble();
        break;
    case QMetaType::QString: {
        const QByteArray text = value.toString().toLatin1();
        double parsed = 0.0;
        const auto [end, error] = std::from_chars(text.constData(), text.constData() + text.size(), parsed);
        // The whole text must parse: "0.25" gives 0.25, but "0.25x", " 1" and "+1" give the
        // fallback.
        if (error != std::errc() || end != text.constData() + text.size() || text.isEmpty()) {
            return fallback;
        }
        number = parsed;
        break;
    }
    default:
        return fallback;
    }
    // Needed even after a clean parse, since from_chars accepts "inf" and "nan".
    return std::isfinite(number) ? number : fallback;
}

QSettingsStore::QSettingsStore(QString fileName) : m_fileName(std::move(fileName)) {}

std::unique_ptr<QSettings> QSettingsStore::settings() const
{
    if (m_fileName) {
        return std::make_unique<QSettings>(*m_fileName, QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QStringLiteral("ostravelk"), QStringLiteral("Vorlane"));
}

QVariant QSettingsStore::value(const QString& key) const
{
    return settings()->value(key);
}

void QSettingsStore::setValue(const QString& key, const QVariant& value)
{
    // The temporary is destroyed as this statement ends, which writes the change out.
    settings()->setValue(key, value);
}

void QSettingsStore::remove(const QString& key)
{
    // QSettings also removes the key's children: removing "a" drops "a/b".
    settings()->remove(key);
}

} // namespace vorlane

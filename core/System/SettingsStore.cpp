#include "System/SettingsStore.h"

#include <QSettings>

namespace vorlane {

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
    settings()->setValue(key, value);
}

void QSettingsStore::remove(const QString& key)
{
    settings()->remove(key);
}

} // namespace vorlane

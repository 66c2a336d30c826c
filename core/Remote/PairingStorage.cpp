#include "Remote/PairingStorage.h"

#include <QSettings>

namespace vorlane {

SettingsPairingStorage::SettingsPairingStorage(QString fileName)
    : m_fileName(std::move(fileName))
{
}

std::unique_ptr<QSettings> SettingsPairingStorage::settings() const
{
    if (m_fileName) {
        return std::make_unique<QSettings>(*m_fileName, QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QStringLiteral("ostravelk"), QStringLiteral("Vorlane"));
}

std::optional<QByteArray> SettingsPairingStorage::load() const
{
    const QVariant value = settings()->value(QLatin1StringView(key));
    if (value.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return value.toByteArray();
}

bool SettingsPairingStorage::save(const QByteArray& data)
{
    const QString name = QLatin1StringView(key);
    const std::unique_ptr<QSettings> store = settings();
    const QVariant previous = store->value(name);
    store->setValue(name, data);
    store->sync();
    if (store->status() == QSettings::NoError) {
        return true;
    }
    // Unsaved changes stay pending in the settings shared by the process: put
    // the old value back, or a later write of other settings would store the
    // list that was refused here.
    if (previous.isValid()) {
        store->setValue(name, previous);
    } else {
        store->remove(name);
    }
    return false;
}

} // namespace vorlane

#include "System/SettingsHub.h"

namespace vorlane {
namespace {

// A bool or number stored in an INI file reads back as its text, so such a
// value is the same when its text is: true is "true", 0.25 is "0.25".
bool hubHoldsAlready(const QVariant& stored, const QVariant& value)
{
    if (!stored.isValid()) {
        return false;
    }
    if (stored.metaType() != value.metaType() && stored.typeId() == QMetaType::QString
        && value.canConvert<QString>()) {
        return stored.toString() == value.toString();
    }
    return stored == value;
}

} // namespace

SettingsHub::SettingsHub(SettingsStore& store, QObject* parent) : QObject(parent), m_store(store) {}

QVariant SettingsHub::value(const QString& key) const
{
    return m_store.value(key);
}

void SettingsHub::setValue(const QString& key, const QVariant& value)
{
    if (hubHoldsAlready(m_store.value(key), value)) {
        return;
    }
    m_store.setValue(key, value);
    Q_EMIT changed(key);
}

void SettingsHub::remove(const QString& key)
{
    if (!m_store.value(key).isValid()) {
        return;
    }
    m_store.remove(key);
    Q_EMIT changed(key);
}

} // namespace vorlane

#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace vorlane {

// A per-machine key-value store of settings. Services take it as an interface
// so that tests never touch the user's settings.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // An invalid value when the key holds nothing.
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// A Boolean setting: a stored bool, or the text "true" or "false" as the INI
// file keeps it. Nothing stored, or anything else, reads as the fallback.
bool boolSetting(const SettingsStore& settings, const QString& key, bool fallback);
// A finite number, stored as a number or as its text; else the fallback.
double numberSetting(const SettingsStore& settings, const QString& key, double fallback);

// The application's settings (organisation "ostravelk", application "Vorlane"),
// or an INI file of its own.
class QSettingsStore final : public SettingsStore {
public:
    QSettingsStore() = default;
    explicit QSettingsStore(QString fileName);

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

private:
    // A fresh object per access: QSettings keeps the first error it met.
    std::unique_ptr<QSettings> settings() const;

    std::optional<QString> m_fileName;
};

} // namespace vorlane

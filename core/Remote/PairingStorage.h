#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace vorlane {

// Where the list of paired devices is kept between runs: one value of bytes.
class PairingStorage {
public:
    virtual ~PairingStorage() = default;
    // The stored bytes; none when nothing is stored.
    virtual std::optional<QByteArray> load() const = 0;
    // Replaces the stored bytes. False when they could not be written; the
    // previous bytes then stay what a later load returns.
    virtual bool save(const QByteArray& data) = 0;
};

// The machine's settings, under the key "remotePairedDevices". A value that
// is not of bytes counts as nothing stored.
class SettingsPairingStorage final : public PairingStorage {
public:
    static constexpr const char* key = "remotePairedDevices";

    // The application's settings.
    SettingsPairingStorage() = default;
    // An INI file of its own, for tests.
    explicit SettingsPairingStorage(QString fileName);

    std::optional<QByteArray> load() const override;
    bool save(const QByteArray& data) override;

private:
    // A fresh object per access: QSettings keeps the first error it met, so
    // a long-lived one would report every later save as failed.
    std::unique_ptr<QSettings> settings() const;

    std::optional<QString> m_fileName;
};

} // namespace vorlane

#pragma once

#include "System/SettingsStore.h"

#include <QObject>
#include <QString>
#include <QVariant>

namespace vorlane {

// The one door to the settings that every window writes through, so that a
// panel setting changed in one window reaches all the others at once: each
// write that changes a stored value announces its key.
//
// Main thread only. The store must outlive the hub.
class SettingsHub final : public QObject, public SettingsStore {
    Q_OBJECT
public:
    explicit SettingsHub(SettingsStore& store, QObject* parent = nullptr);

    QVariant value(const QString& key) const override;
    // Writing the value a key already holds announces nothing: a window that
    // echoes a setting back must not start a round of updates.
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

Q_SIGNALS:
    void changed(const QString& key);

private:
    SettingsStore& m_store;
};

} // namespace vorlane

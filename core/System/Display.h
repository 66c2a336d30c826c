#pragma once

#include "Model/OutputSurface.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vorlane {

// One connected screen as the application sees it. The display service makes
// these from the system's screens; the routing finds stored screens among them
// by identity, never by number.
struct Display {
    // The application's number of the screen; it stays with the screen while the
    // screen is connected and is never stored.
    quint32 id = 0;
    // The screen's name as the system reports it (the connector on Linux).
    QString name;
    // Tells this screen apart from every other screen of the machine; none when
    // there is nothing to derive it from.
    std::optional<QString> uuid;
    // The primary screen, which carries the control window.
    bool isControlScreen = false;

    // The form in which projects and the routing table remember the screen.
    ScreenIdentity identity() const { return ScreenIdentity{uuid, name}; }

    friend bool operator==(const Display&, const Display&) = default;
};

// Combines the id, the name, the presence of a uuid and the uuid, then the flag.
size_t qHash(const Display& display, size_t seed = 0) noexcept;

} // namespace vorlane

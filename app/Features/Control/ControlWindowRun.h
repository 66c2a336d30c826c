#pragma once

#include <QString>
#include <QUuid>

#include <optional>

namespace vorlane {

// What the control windows of one run of the program share, made once by the
// application and handed to every window.
struct ControlWindowRun {
    // The saved playback session was offered to a window of a saved project.
    bool didRestoreSession = false;

    // The window that owned the engine when it closed, with its package: its
    // show plays on, and a window that opens the same package takes it over.
    struct ClosedOwner {
        QUuid windowID;
        QString packagePath; // canonical
    };
    std::optional<ClosedOwner> closedOwner;

    // The path that names a package whichever way it was reached: symbolic
    // links resolved, no trailing slash. A path that does not exist is only
    // cleaned.
    static QString canonicalPackagePath(const QString& path);
};

} // namespace vorlane

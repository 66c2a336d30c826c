#pragma once

#include "App/DocumentController.h"
#include "Features/Control/ControlWindow.h"
#include "OutputsFixture.h"
#include "System/SettingsHub.h"
#include "System/SettingsStore.h"

#include <QTemporaryDir>

namespace vorlane::test {

// A new project for a control window over the fake screens and the real
// output window manager of OutputsFixture, with settings of its own.
class ControlWindowOutputsFixture : public OutputsFixture {
protected:
    ControlWindowOutputsFixture() { start(); }

    ControlWindow::Services services()
    {
        ControlWindow::Services given;
        given.routing = &routing;
        given.displays = displays.get();
        given.outputWindows = manager.get();
        return given;
    }

    OpenProject project{ProjectDocument(), std::nullopt, QStringLiteral("Unbenannt"), time};
    QTemporaryDir settingsFolder;
    QSettingsStore store{settingsFolder.filePath(QStringLiteral("Vorlane.conf"))};
    SettingsHub hub{store};
};

} // namespace vorlane::test

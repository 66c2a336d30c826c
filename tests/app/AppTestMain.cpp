#include "Rendering/WebEngineModule.h"
#include "System/ProcessEnd.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

// Application tests need a QApplication for widgets and Qt Quick. The platform
// comes from QT_QPA_PLATFORM (offscreen unless a test runs on the X server).
int main(int argc, char* argv[])
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication::setOrganizationName(QStringLiteral("ostravelk"));
    QApplication::setApplicationName(QStringLiteral("Vorlane"));
    int status = 0;
    {
        QApplication application(argc, argv);
        vorlane::WebEngineModule::setFolders({QStringLiteral(VORLANE_WEB_MODULE_DIR)});
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    // As the program does: the exit handlers of Qt's sound output may abort.
    vorlane::endProcess(status);
}

#include "Rendering/WebEngineModule.h"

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
    QApplication application(argc, argv);
    vorlane::WebEngineModule::setFolders({QStringLiteral(VORLANE_WEB_MODULE_DIR)});
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

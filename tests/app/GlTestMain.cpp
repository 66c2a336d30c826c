#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "Rendering/WebEngineModule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Skips every test when there is no X server, unless the test run demands one.
class NoDisplay final : public ::testing::Environment {
public:
    void SetUp() override { GTEST_SKIP() << "no X server for OpenGL tests (set VORLANE_TEST_DISPLAY)"; }
};

} // namespace

// OpenGL tests run on a real X server: the Xvfb that scripts/test starts and
// names in VORLANE_TEST_DISPLAY.
int main(int argc, char* argv[])
{
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS();
    }
    QByteArray display = qgetenv("VORLANE_TEST_DISPLAY");
    if (display.isEmpty()) {
        display = qgetenv("DISPLAY");
    }
    if (display.isEmpty()) {
        if (qEnvironmentVariableIsSet("VORLANE_REQUIRE_GL")) {
            std::fprintf(stderr, "VORLANE_REQUIRE_GL is set but there is no X server\n");
            return 1;
        }
        ::testing::AddGlobalTestEnvironment(new NoDisplay);
        return RUN_ALL_TESTS();
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication::setOrganizationName(QStringLiteral("ostravelk"));
    QApplication::setApplicationName(QStringLiteral("Vorlane"));
    QApplication application(argc, argv);
    // As the program does before its first output window: the tests' windows
    // share with the web engine, which they load as the program does.
    vorlane::WebEngineModule::setFolders({QStringLiteral(VORLANE_WEB_MODULE_DIR)});
    vorlane::WebEngineModule::shareOpenGLContexts();
    return RUN_ALL_TESTS();
}

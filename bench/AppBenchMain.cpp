#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include "Rendering/WebEngineModule.h"
#include "System/HeapReuse.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// Benchmarks of the application module draw with OpenGL and so need an X
// server: the one named by VORLANE_TEST_DISPLAY (the Xvfb of scripts/test), else
// DISPLAY. Without one they say so and measure nothing.
int main(int argc, char* argv[])
{
    // The process the benchmarks measure is set up like the application's.
    vorlane::prepareHeap(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    QByteArray display = qgetenv("VORLANE_TEST_DISPLAY");
    if (display.isEmpty()) {
        display = qgetenv("DISPLAY");
    }
    if (display.isEmpty()) {
        std::fprintf(stderr, "no X server for OpenGL benchmarks (set VORLANE_TEST_DISPLAY or DISPLAY)\n");
        return 0;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication::setOrganizationName(QStringLiteral("ostravelk"));
    QApplication::setApplicationName(QStringLiteral("Vorlane"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication application(argc, argv);
    // Set up as the program's first output window finds it; the web engine's
    // module is loaded from the build, as the program loads it.
    vorlane::WebEngineModule::setFolders({QStringLiteral(VORLANE_WEB_MODULE_DIR)});
    vorlane::WebEngineModule::shareOpenGLContexts();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

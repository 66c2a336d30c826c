#include "App/AppInfo.h"
#include "App/CorvantaApp.h"
#include "Storage/PackagePreread.h"
#include "System/HeapReuse.h"
#include "System/SingleInstance.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // The large pages follow once the first window is on screen (see the
    // delegate's launch): they would slow the start down.
    vorlane::prepareHeapBounds();
    // The packages named at the start are read while the window system and
    // the windows come up: a large project is decoded by the time its window
    // needs it.
    QStringList startPaths;
    for (int i = 1; i < argc; ++i) {
        startPaths << QString::fromLocal8Bit(argv[i]);
    }
    vorlane::PackagePreread preread(startPaths);
    // Output windows warp and blend with OpenGL shaders and geometry.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication::setOrganizationName(QStringLiteral("ostravelk"));
    QApplication::setApplicationName(QStringLiteral("Vorlane"));
    // The menu entry the desktop shows for the windows (and the icon it takes).
    QGuiApplication::setDesktopFileName(QStringLiteral("de.ostravelk.vorlane"));
    // The OpenGL contexts that web pages share come with the first project,
    // the web engine with its first page (see WebEngineModule), neither
    // before the welcome window.
    QApplication application(argc, argv);
    // Every argument names a project package or archive to open.
    const QStringList paths = QApplication::arguments().mid(1);

    // One program per user: a second start hands its paths to the first. A
    // measuring run stands on its own.
    vorlane::SingleInstance instance;
    const bool isMeasuring = qEnvironmentVariableIsSet("VORLANE_QUIT_AFTER_START");
    if (!isMeasuring) {
        switch (instance.claim(paths)) {
        case vorlane::SingleInstance::Role::primary:
            break;
        case vorlane::SingleInstance::Role::handedOver:
            // The first program opens the packages: this one ends at once
            // instead of waiting for its own reading ahead of them.
            std::fflush(nullptr);
            std::_Exit(0);
        case vorlane::SingleInstance::Role::failed:
            std::fputs("Vorlane läuft bereits, antwortet aber nicht.\n", stderr);
            return 1;
        }
    }

    vorlane::Theme::applyTo(application);
    vorlane::CorvantaApp::installGermanQtTexts(application);

    vorlane::AppDelegate::Options options;
    options.isTestHost = vorlane::AppInfo::isTestHost();
    options.preread = &preread;
    vorlane::CorvantaApp app(std::move(options));
    if (!isMeasuring) {
        QObject::connect(&instance, &vorlane::SingleInstance::pathsReceived, &app,
            [&app](const QStringList& handed) { app.openPaths(handed); });
        instance.listen();
    }
    app.start(paths);
    if (app.isQuitting()) {
        return 0;
    }
    if (isMeasuring) {
        QTimer::singleShot(0, &app, [&app] { app.quit(vorlane::QuitReason::system); });
    }
    return QApplication::exec();
}

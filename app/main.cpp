#include "App/AppInfo.h"
#include "App/CorvantaApp.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>
#include <QTimer>

int main(int argc, char* argv[])
{
    // Output windows warp and blend with OpenGL shaders and geometry.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QApplication::setOrganizationName(QStringLiteral("ostravelk"));
    QApplication::setApplicationName(QStringLiteral("Vorlane"));
    QApplication application(argc, argv);
    vorlane::Theme::applyTo(application);
    vorlane::CorvantaApp::installGermanQtTexts(application);

    vorlane::AppDelegate::Options options;
    options.isTestHost = vorlane::AppInfo::isTestHost();
    vorlane::CorvantaApp app(std::move(options));
    // Every argument names a project package to open.
    app.start(QApplication::arguments().mid(1));
    if (app.isQuitting()) {
        return 0;
    }
    if (qEnvironmentVariableIsSet("VORLANE_QUIT_AFTER_START")) {
        QTimer::singleShot(0, &app, [&app] { app.quit(vorlane::QuitReason::system); });
    }
    return QApplication::exec();
}

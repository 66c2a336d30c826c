#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("ostravelk"));
    QApplication::setApplicationName(QStringLiteral("Vorlane"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vorlane"));
    window.resize(800, 500);
    window.show();
    if (qEnvironmentVariableIsSet("VORLANE_QUIT_AFTER_START")) {
        QTimer::singleShot(0, &application, &QApplication::quit);
    }
    return QApplication::exec();
}

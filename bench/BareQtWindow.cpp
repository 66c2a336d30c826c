// The yardstick of the start-up benchmark: the least a Qt Widgets program does
// to show a window, with no library of its own. It shows a main window with a
// label and quits on its first turn of the event loop, as the application
// does when VORLANE_QUIT_AFTER_START is set.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Willkommen"));
    window.setCentralWidget(new QLabel(QStringLiteral("Willkommen")));
    window.resize(800, 500);
    window.show();
    QTimer::singleShot(0, &application, &QApplication::quit);
    return QApplication::exec();
}

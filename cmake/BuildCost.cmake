# What keeps the compiler's time down: precompiled headers of the outside
# libraries every file of a target includes, and tests built at -O1.
#
# The precompiled headers hold only headers of the standard library, Qt and
# GoogleTest, never our own, so an edit of a project header does not rebuild
# them. They are force-included, which can hide a missing include; the build
# with sanitizers in scripts/test turns them off (CMAKE_DISABLE_PRECOMPILE_HEADERS)
# and so still compiles every core file on its own.

set(VORLANE_PCH_STD
    <algorithm> <array> <cmath> <functional> <limits> <map> <memory> <optional>
    <set> <string> <utility> <variant> <vector>)

set(VORLANE_PCH_QTCORE
    <QByteArray> <QDir> <QFile> <QFileInfo> <QHash> <QJsonArray> <QJsonDocument>
    <QJsonObject> <QJsonValue> <QObject> <QPointer> <QString> <QStringList> <QUrl> <QUuid>)

set(VORLANE_PCH_QTGUI
    <QAction> <QApplication> <QGuiApplication> <QHBoxLayout> <QIcon> <QImage> <QLabel>
    <QMainWindow> <QMessageBox> <QPainter> <QPushButton> <QQuickItem> <QVBoxLayout>
    <QWidget> <QWindow>)

set(VORLANE_PCH_TEST
    <gtest/gtest.h> <QCoreApplication> <QSignalSpy> <QTemporaryDir> <QTest>)

# A test executable or library: built at -O1 (the bulk of a test's compile time
# is code generation, and tests gain nothing from -O2), with the headers named.
function(vorlane_test_target target)
    target_compile_options(${target} PRIVATE -O1)
    target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

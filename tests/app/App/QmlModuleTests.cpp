#include "App/QmlModule.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

// A view that QML refuses (a property clash, a missing type) loads nothing, and
// a window made from it would stay black or, worse, crash at start.
TEST(QmlModuleTest, EveryViewOfTheModuleCompiles)
{
    const QString root = QStringLiteral(":/qt-project.org/imports/Vorlane/");
    QQmlEngine engine;
    int compiled = 0;
    QDirIterator files(root, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next().mid(root.size());
        SCOPED_TRACE(path.toStdString());
        QQmlComponent component(&engine, qmlModuleUrl(path));
        EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
        ++compiled;
    }
    // The output view and its parts at least.
    EXPECT_GE(compiled, 10);
}

} // namespace
} // namespace vorlane

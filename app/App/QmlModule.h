#pragma once

#include <QStringView>
#include <QUrl>

namespace vorlane {

// The address of a file of the application's QML module "Vorlane", given by its
// path below app/ ("Features/Output/OutputView.qml"). Every program that shows a
// view of the module finds its files through here; that also links the module's
// type registration into the program, so `import Vorlane` works in every engine.
QUrl qmlModuleUrl(QStringView path);

} // namespace vorlane

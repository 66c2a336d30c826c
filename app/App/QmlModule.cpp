#include "App/QmlModule.h"

#include <QString>

// Generated with the module: registers its C++ types when an engine first
// imports it.
void qml_register_types_Vorlane();

namespace vorlane {

QUrl qmlModuleUrl(QStringView path)
{
    // A static library drops an object file that nothing refers to, and with it
    // the module's registration; this reference keeps it in.
    volatile auto registration = &qml_register_types_Vorlane;
    Q_UNUSED(registration)
    return QUrl(QStringLiteral("qrc:/qt-project.org/imports/Vorlane/") + path.toString());
}

} // namespace vorlane

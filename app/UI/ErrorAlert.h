#pragma once

#include <QString>

class QWidget;

namespace vorlane {

// Shows a failure modally over parent: the title as the alert's text and the
// error's description below it, with one "OK" button. Descriptions name files
// and folders, so both are shown as written, never read as markup.
void showErrorAlert(QWidget* parent, const QString& title, const QString& message);

} // namespace vorlane

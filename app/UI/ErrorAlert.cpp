#include "UI/ErrorAlert.h"

#include "Foundation/Tr.h"

#include <QMessageBox>
#include <QTextDocument>

namespace vorlane {

void showErrorAlert(QWidget* parent, const QString& title, const QString& message)
{
    QMessageBox alert(QMessageBox::Warning, title, title, QMessageBox::NoButton, parent);
    alert.setTextFormat(Qt::PlainText);
    // The informative text has no format of its own: it follows Qt's guess,
    // which would take a name like "<b>x" for markup.
    alert.setInformativeText(Qt::convertFromPlainText(message, Qt::WhiteSpaceNormal));
    alert.addButton(vtr("OK"), QMessageBox::AcceptRole);
    // Over its own window, like every alert: the other windows stay usable.
    alert.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    alert.exec();
}

} // namespace vorlane

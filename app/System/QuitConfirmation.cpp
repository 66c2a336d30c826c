#include "System/QuitConfirmation.h"

#include "Foundation/Tr.h"

#include <QMessageBox>
#include <QPushButton>

namespace vorlane::QuitConfirmation {

std::unique_ptr<QMessageBox> makeAlert(bool isOutputActive, QWidget* parent)
{
    auto alert = std::make_unique<QMessageBox>(parent);
    alert->setIcon(isOutputActive ? QMessageBox::Critical : QMessageBox::Warning);
    alert->setWindowTitle(vtr("Vorlane wirklich beenden?"));
    alert->setText(vtr("Vorlane wirklich beenden?"));
    alert->setInformativeText(isOutputActive
            ? vtr("Auf dem Ausgang läuft gerade Inhalt. Beim Beenden wird der Bildschirm sofort leer.")
            : vtr("Alle Ausgänge werden geschlossen."));
    alert->setTextFormat(Qt::PlainText);
    QPushButton* quit = alert->addButton(vtr("Beenden"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert->addButton(vtr("Abbrechen"), QMessageBox::RejectRole);
    alert->setDefaultButton(quit);
    alert->setEscapeButton(cancel);
    return alert;
}

bool confirm(bool isOutputActive, QWidget* parent)
{
    const std::unique_ptr<QMessageBox> alert = makeAlert(isOutputActive, parent);
    alert->exec();
    return alert->clickedButton() == alert->defaultButton();
}

} // namespace vorlane::QuitConfirmation

/*
 * Builds and runs the two modal questions asked before quitting, one for the general case and one
 * for a running job. Each confirm function takes an alert from its builder, runs it and compares
 * the clicked button with the default button. The builder's choice of default and the comparison
 * therefore belong together: the general alert defaults to quitting, the job alert to cancelling,
 * and the two comparisons are opposite.
 */
#include "System/QuitConfirmation.h"

#include "Foundation/Tr.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace vorlane::QuitConfirmation {

namespace {

constexpr int minimumTextWidth = 460;

// A message box is only as wide as its title line, which breaks the
// informative text into many short lines; this width holds it in two.
void widenQuitAlert(QMessageBox& alert)
{
    // When the layout is not a grid the cast gives null and the alert keeps its own width.
    if (auto* grid = qobject_cast<QGridLayout*>(alert.layout())) {
        grid->addItem(new QSpacerItem(minimumTextWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
            1, grid->columnCount());
    }
}

} // namespace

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
    widenQuitAlert(*alert);
    return alert;
}

bool confirm(bool isOutputActive, QWidget* parent)
{
    const std::unique_ptr<QMessageBox> alert = makeAlert(isOutputActive, parent);
    alert->exec();
    // The default button is the quitting one here, so Escape, which counts as the cancel button,
    // gives false.
    return alert->clickedButton() == alert->defaultButton();
}

std::unique_ptr<QMessageBox> makeJobAlert(const QString& question, QWidget* parent)
{
    auto alert = std::make_unique<QMessageBox>(parent);
    alert->setIcon(QMessageBox::Warning);
    alert->setWindowTitle(question);
    alert->setText(question);
    alert->setInformativeText(
        vtr("Beim Beenden wird der Vorgang abgebrochen; was er bisher geschrieben hat, wird entfernt."));
    // The question comes from the caller; as plain text, a "<" in it is not read as markup.
    alert->setTextFormat(Qt::PlainText);
    alert->addButton(vtr("Beenden"), QMessageBox::AcceptRole);
    QPushButton* cancel = alert->addButton(vtr("Abbrechen"), QMessageBox::RejectRole);
    alert->setDefaultButton(cancel);
    alert->setEscapeButton(cancel);
    widenQuitAlert(*alert);
    return alert;
}

bool confirmStoppingJob(const QString& question, QWidget* parent)
{
    const std::unique_ptr<QMessageBox> alert = makeJobAlert(question, parent);
    alert->exec();
    // The default button is cancel here, so a different button means quitting. No clicked button
    // at all counts as a refusal, hence the null test.
    return alert->clickedButton() != nullptr && alert->clickedButton() != alert->defaultButton();
}

} // namespace vorlane::QuitConfirmation

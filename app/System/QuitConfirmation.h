#pragma once

#include <memory>

class QString;

class QMessageBox;
class QWidget;

namespace vorlane::QuitConfirmation {

// The question before the operator quits: "Vorlane wirklich beenden?", worded
// by whether some output shows content (critical then, as the screens go
// black at once; a warning otherwise), with "Beenden" as the default button
// and "Abbrechen". Escape or closing the alert counts as "Abbrechen".
std::unique_ptr<QMessageBox> makeAlert(bool isOutputActive, QWidget* parent = nullptr);

// Runs the alert modally; true only when "Beenden" was chosen.
bool confirm(bool isOutputActive, QWidget* parent = nullptr);

// The question before quitting while a long file job runs: question is the
// job's ("Export läuft noch …"); "Beenden" stops the job and removes what it
// wrote, "Abbrechen" (the default, as the job is lost otherwise) lets it go on.
std::unique_ptr<QMessageBox> makeJobAlert(const QString& question, QWidget* parent = nullptr);

// Runs that alert modally; true only when "Beenden" was chosen.
bool confirmStoppingJob(const QString& question, QWidget* parent = nullptr);

} // namespace vorlane::QuitConfirmation

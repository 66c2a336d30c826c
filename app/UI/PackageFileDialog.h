#pragma once

#include <QFileDialog>
#include <QString>

namespace vorlane {

// Qt's own file dialog, in which a project package (a folder) is chosen like a
// file: a double-click or Return on it, or typing its name, chooses it instead
// of stepping into it, so that nobody ends up saving into a package.
//
// To open, only a package can be chosen: another folder is refused with an
// alert and the dialog stays open. To save, the name typed is proposed with
// the package extension; whether the place may be used is the caller's to say.
class PackageFileDialog final : public QFileDialog {
    Q_OBJECT
public:
    enum class Purpose { open, save };

    // folder: where the dialog starts; name: the name proposed for saving.
    PackageFileDialog(Purpose purpose, QWidget* parent, const QString& title, const QString& folder,
        const QString& name = QString());

    // The package chosen (absolute); empty before the dialog was accepted.
    QString chosenPath() const { return m_chosen; }

    // Runs the dialog; the chosen path, or empty when it was cancelled.
    QString run();

public Q_SLOTS:
    void accept() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(const QString& path);
    void enteredFolder(const QString& folder);
    void nameSaveButton();

    Purpose m_purpose;
    QString m_chosen;
};

} // namespace vorlane

#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

namespace vorlane {

// The name patterns of every file a project can take as a medium: pictures,
// videos, sounds, HTML pages and ZIP archives of web pages, by the system's
// content types.
QStringList importablePatterns();

// Whether the operator typed a path ending in "/" into the dialog's name
// field: that asks to go to the folder, as in every file dialog, not to take it.
bool typedFolderToOpen(const QFileDialog& dialog);

// Qt's own file dialog, for one file or one folder (a web page): a folder is
// taken when it is chosen with the accept button, and entered with a
// double-click.
class MediumFileDialog final : public QFileDialog {
    Q_OBJECT
public:
    explicit MediumFileDialog(QWidget* parent);

    // The file or folder chosen; empty before the dialog was accepted.
    QString chosenPath() const { return m_chosen; }

public Q_SLOTS:
    void accept() override;

Q_SIGNALS:
    void chosen(const QString& path);

private:
    QString m_chosen;
};

} // namespace vorlane

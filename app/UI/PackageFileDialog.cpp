#include "UI/PackageFileDialog.h"

#include "Foundation/Tr.h"
#include "Storage/PackageLocation.h"
#include "UI/ErrorAlert.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace vorlane {

namespace {

QString withExtension(QString path)
{
    const QString suffix = QLatin1Char('.') + PackageLocation::extension;
    if (!path.endsWith(suffix, Qt::CaseInsensitive)) {
        path += suffix;
    }
    return path;
}

} // namespace

PackageFileDialog::PackageFileDialog(
    Purpose purpose, QWidget* parent, const QString& title, const QString& folder, const QString& name)
    : QFileDialog(parent, title), m_purpose(purpose)
{
    // Only Qt's own dialog lets a package be chosen like a file.
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowModality(Qt::WindowModal);
    if (purpose == Purpose::open) {
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::Directory);
        setLabelText(QFileDialog::Accept, vtr("Öffnen"));
        // Qt words a folder dialog for folders ("Verzeichnis", "Verzeichnisse");
        // here the folders are projects. Every folder stays listed.
        setLabelText(QFileDialog::FileName, vtr("Projekt:"));
    } else {
        setAcceptMode(QFileDialog::AcceptSave);
        setFileMode(QFileDialog::AnyFile);
        setDefaultSuffix(PackageLocation::extension);
        setLabelText(QFileDialog::Accept, vtr("Speichern"));
    }
    setLabelText(QFileDialog::Reject, vtr("Abbrechen"));
    setNameFilter(vtr("Vorlane-Projekt (*.%1)").arg(PackageLocation::extension));
    if (purpose == Purpose::save) {
        // Qt names the button "Öffnen" whenever the name is that of a folder;
        // a package is saved over, not stepped into. This runs after Qt's own
        // update of the button on every change of the name.
        if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            connect(name, &QLineEdit::textChanged, this, &PackageFileDialog::nameSaveButton);
            // Qt leaves a folder's name out of the name field; a package
            // clicked in the list is what a Return saves over, so it shows.
            connect(this, &QFileDialog::currentChanged, this, [this, name](const QString& path) {
                if (PackageLocation::isPackage(path)) {
                    name->setText(QFileInfo(path).fileName());
                }
                nameSaveButton();
            });
        }
        // A click changes the selection after the current item, and Qt names
        // the button again then.
        if (auto* view = findChild<QAbstractItemView*>(QStringLiteral("listView")); view && view->selectionModel()) {
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, &PackageFileDialog::nameSaveButton);
        }
    }
    setDirectory(folder);
    if (!name.isEmpty()) {
        selectFile(name);
    }
    // A double-click or Return on a package in the list or the details view is
    // taken before the dialog steps into it. Other ways in (the side bar, the
    // history) end in enteredFolder.
    for (const char* name : {"listView", "treeView"}) {
        if (auto* view = findChild<QAbstractItemView*>(QLatin1String(name))) {
            view->installEventFilter(this);
            view->viewport()->installEventFilter(this);
        }
    }
    connect(this, &QFileDialog::directoryEntered, this, &PackageFileDialog::enteredFolder);
}

bool PackageFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    QModelIndex index;
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* view = qobject_cast<QAbstractItemView*>(watched->parent());
        const auto* click = static_cast<QMouseEvent*>(event);
        if (view && watched == view->viewport() && click->button() == Qt::LeftButton) {
            index = view->indexAt(click->position().toPoint());
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* view = qobject_cast<QAbstractItemView*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (view && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            index = view->currentIndex();
        }
    }
    if (index.isValid()) {
        const QString path = index.data(QFileSystemModel::FilePathRole).toString();
        if (!path.isEmpty() && PackageLocation::isPackage(path)) {
            choose(path);
            return true;
        }
    }
    return QFileDialog::eventFilter(watched, event);
}

QString PackageFileDialog::run()
{
    return exec() == QDialog::Accepted ? m_chosen : QString();
}

void PackageFileDialog::nameSaveButton()
{
    const QStringList selected = selectedFiles();
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* button = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    if (button && !selected.isEmpty() && PackageLocation::isPackage(selected.constFirst())) {
        button->setText(vtr("Speichern"));
    }
}

void PackageFileDialog::enteredFolder(const QString& folder)
{
    if (!m_chosen.isEmpty() || !PackageLocation::isPackage(folder)) {
        return;
    }
    // Outside the view's own event handling: the dialog steps back out.
    QTimer::singleShot(0, this, [this, folder] { choose(folder); });
}

void PackageFileDialog::choose(const QString& path)
{
    m_chosen = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Should the dialog be shown again, it stands where the package lies.
    setDirectory(QFileInfo(m_chosen).absolutePath());
    QDialog::accept();
}

void PackageFileDialog::accept()
{
    const QStringList selected = selectedFiles();
    if (selected.isEmpty()) {
        return;
    }
    const QString path = QDir::cleanPath(QFileInfo(selected.constFirst()).absoluteFilePath());
    const QFileInfo info(path);
    if (info.isDir() && PackageLocation::isPackage(path)) {
        choose(path);
        return;
    }
    if (m_purpose == Purpose::save) {
        if (info.isDir()) {
            // An ordinary folder: step into it, as the name asks.
            QFileDialog::accept();
            return;
        }
        m_chosen = withExtension(path);
        QDialog::accept();
        return;
    }
    showErrorAlert(this, vtr("Kein Vorlane-Projekt"),
        vtr("„%1“ ist kein Vorlane-Projekt: Der Ordner enthält keine project.json.").arg(info.fileName()));
}

} // namespace vorlane

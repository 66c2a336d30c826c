#include "Features/Inspector/MediumFileDialog.h"

#include "Foundation/Tr.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>

namespace vorlane {

QStringList importablePatterns()
{
    static const QStringList patterns = [] {
        QStringList result;
        const QMimeDatabase database;
        for (const QMimeType& type : database.allMimeTypes()) {
            const QString name = type.name();
            // Exact names for pages and archives: office documents are ZIP
            // files too, but no web pages.
            const bool isMedium = name.startsWith(QLatin1String("image/")) || name.startsWith(QLatin1String("video/"))
                || name.startsWith(QLatin1String("audio/")) || name == QLatin1String("text/html")
                || name == QLatin1String("application/zip");
            if (isMedium) {
                result += type.globPatterns();
            }
        }
        result.removeDuplicates();
        result.sort();
        return result;
    }();
    return patterns;
}

bool typedFolderToOpen(const QFileDialog& dialog)
{
    const auto* typed = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    return typed && typed->text().trimmed().endsWith(u'/');
}

MediumFileDialog::MediumFileDialog(QWidget* parent) : QFileDialog(parent, vtr("Datei wählen …"))
{
    // Only Qt's own dialog can take a folder from the accept button while
    // showing files.
    setOption(QFileDialog::DontUseNativeDialog);
    setWindowModality(Qt::WindowModal);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters({vtr("Medien (%1)").arg(importablePatterns().join(QLatin1Char(' '))), vtr("Alle Dateien (*)")});
    setLabelText(QFileDialog::Accept, vtr("Öffnen"));
    setLabelText(QFileDialog::Reject, vtr("Abbrechen"));
}

void MediumFileDialog::accept()
{
    if (typedFolderToOpen(*this)) {
        QFileDialog::accept();
        return;
    }
    const QStringList selected = selectedFiles();
    const QString path = selected.isEmpty() ? QString() : selected.front();
    const QFileInfo info(path);
    // A selected folder is a web page; the folder the dialog shows is where
    // the operator is, not a choice.
    const bool isChosenFolder = info.isDir() && QDir(path) != directory();
    if (!path.isEmpty() && (isChosenFolder || info.isFile())) {
        m_chosen = info.absoluteFilePath();
        QDialog::accept();
        Q_EMIT chosen(m_chosen);
        return;
    }
    QFileDialog::accept();
}

} // namespace vorlane

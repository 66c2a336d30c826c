#pragma once

#include "Features/CueList/DocumentBindings.h"

#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QDialog;
class QFileDialog;
class QLineEdit;
class QMimeData;
class QPushButton;
class QStackedWidget;

namespace vorlane {

class CueEngine;
class ImportErrorAlert;
class MediaLibraryEmptyState;
class MediaRow;
class PanelHeader;
class ReorderableList;
class ThumbnailService;
class WebArchiveUnpacker;

// The project's media at the leading edge of the control window: imports
// files and web pages into the package, adds live pages by their address,
// lists the media with thumbnail, name and kind, turns the selected ones into
// cues, removes them and is where media are dragged from. Every change is one
// write of the document, so each is one undo step; the panel keeps only its
// selection and its dialogs.
class MediaLibraryView final : public QWidget {
    Q_OBJECT
public:
    struct Context {
        DocumentBinding document;
        std::function<std::optional<QString>()> packagePath; // none: not saved yet
        CueEngine& engine;
        const WebArchiveUnpacker& unpacker;
        ThumbnailService* thumbnails = nullptr; // none: the panel makes its own
        // Turns the media into cues; the window decides where they go.
        std::function<void(const QSet<QUuid>&)> onAddCues;
    };

    explicit MediaLibraryView(Context context, QWidget* parent = nullptr);
    ~MediaLibraryView() override;

    // Shows the project as the document holds it now.
    void refresh();

    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& ids);

    // Imports the local files of a drop at the media index; false when the
    // data holds no local file.
    bool dropFiles(const QMimeData& data, qsizetype index);

    PanelHeader* header() const { return m_header; }
    ReorderableList* list() const { return m_list; }
    MediaLibraryEmptyState* emptyState() const { return m_empty; }
    bool showsEmptyState() const;
    MediaRow* row(const QUuid& mediumID) const;
    QAction* addCuesAction() const { return m_addCues; }
    QAction* addWebPageAction() const { return m_addWebPage; }
    QAction* addMediaAction() const { return m_addMedia; }
    ImportErrorAlert* importAlert() const { return m_importAlert; }
    // The dialogs, made when first opened.
    QFileDialog* fileDialog() const { return m_fileDialog; }
    QDialog* webAddressDialog() const { return m_webDialog; }
    QLineEdit* webAddressField() const { return m_webAddress; }
    QPushButton* webAddressAddButton() const { return m_webAdd; }
    QPushButton* webAddressCancelButton() const { return m_webCancel; }

    // The content types the file dialog offers, in this order: images,
    // videos, sounds, folders, HTML and ZIP.
    static const QStringList& importableTypes();

public Q_SLOTS:
    void openFileDialog();
    void openWebAddressDialog();

Q_SIGNALS:
    void selectionChanged(const QSet<QUuid>& ids);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const ProjectDocument& document() const { return m_context.document.get(); }
    void importMedia(const QStringList& paths, qsizetype index);
    void addWebPage();
    void remove(const QSet<QUuid>& ids);
    void reorder(const QList<QUuid>& ids);
    void updateRows();
    // Makes or updates the rows of the visible part of the list and a margin
    // around it: a row is a widget, and thousands of them would hold up the
    // window's start.
    void makeVisibleRows();
    void updateLive();
    void changeSelection(const QSet<QUuid>& ids);

    Context m_context;
    ThumbnailService* m_thumbnails;
    QSet<QUuid> m_selection;
    PanelHeader* m_header;
    QAction* m_addCues;
    QAction* m_addWebPage;
    QAction* m_addMedia;
    QStackedWidget* m_stack;
    MediaLibraryEmptyState* m_empty;
    ReorderableList* m_list;
    ImportErrorAlert* m_importAlert;
    QFileDialog* m_fileDialog = nullptr;
    QDialog* m_webDialog = nullptr;
    QLineEdit* m_webAddress = nullptr;
    QPushButton* m_webAdd = nullptr;
    QPushButton* m_webCancel = nullptr;
};

// What the panel shows while the project has no media: a hint that takes
// files dropped anywhere on it.
class MediaLibraryEmptyState final : public QWidget {
    Q_OBJECT
public:
    using Drop = std::function<void(const QMimeData& data)>;

    explicit MediaLibraryEmptyState(Drop drop, QWidget* parent = nullptr);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Drop m_drop;
};

} // namespace vorlane

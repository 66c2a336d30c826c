/*
 * Shows the project's media as a list and turns each user action into a change of the document. An
 * action copies the document, changes the copy, writes it back through the binding in one go and
 * then calls refresh(), which reads everything again from the document. The list holds only ids in
 * document order; the visible content comes from row widgets that makeVisibleRows() creates around
 * the scrolled position. Selection passes through changeSelection(), whichever side it started
 * from. The engine's signal only updates the live marks of rows that already exist.
 */
#include "Features/Library/MediaLibraryView.h"

#include "Features/Inspector/MediumFileDialog.h"
#include "Features/Library/MediaRow.h"
#include "Foundation/Error.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "UI/EmptyStateLayout.h"
#include "UI/ImportErrorAlert.h"
#include "UI/PanelHeader.h"
#include "UI/ReorderableList.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"
#include "UI/ThumbnailService.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlane {

namespace {

// Keeps the order of the drop. An empty result covers both a drop without URLs and one whose URLs
// are all remote, so the caller has a single case to test.
QStringList localFilesOfDrop(const QMimeData& data)
{
    QStringList paths;
    if (!data.hasUrls()) {
        return paths;
    }
    for (const QUrl& url : data.urls()) {
        // Only files on this machine can be copied into the package.
        if (url.isLocalFile()) {
            paths.append(url.toLocalFile());
        }
    }
    return paths;
}

// The file name patterns of every content type the import takes.
QString importNameFilter()
{
    QStringList patterns;
    const QMimeDatabase database;
    for (const QMimeType& type : database.allMimeTypes()) {
        bool isImportable = false;
        for (const QString& accepted : MediaLibraryView::importableTypes()) {
            // An entry ending in a slash matches by prefix, any other entry only by the full name:
            // "image/" takes image/png, while "text/html" takes just itself.
            if (accepted.endsWith(u'/') ? type.name().startsWith(accepted) : type.name() == accepted) {
                isImportable = true;
                break;
            }
        }
        if (isImportable) {
            patterns.append(type.globPatterns());
        }
    }
    // Several content types can share a pattern, and each should stand in the filter once.
    patterns.removeDuplicates();
    // The space-separated patterns in parentheses are the form Qt parses; the text before them is
    // only the label.
    return vtr("Medien") + QStringLiteral(" (") + patterns.join(u' ') + QStringLiteral(")");
}

// Qt's own file dialog, in which a chosen folder is taken as it is (a web
// page) instead of being opened; double-clicking still opens it. The desktop
// dialogs choose either files or folders, never both at once.
class MediaFileDialog final : public QFileDialog {
public:
    using Chosen = std::function<void(const QStringList& paths)>;

    MediaFileDialog(Chosen chosen, QWidget* parent) : QFileDialog(parent), m_chosen(std::move(chosen))
    {
        // The choice of folders depends on the accept() override below, which a desktop dialog
        // would bypass.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
        setAcceptMode(QFileDialog::AcceptOpen);
        setWindowTitle(vtr("Medien hinzufügen"));
        setNameFilter(importNameFilter());
    }

    void accept() override
    {
        // A typed folder that is to be opened goes to the base class, and no paths are reported.
        if (typedFolderToOpen(*this)) {
            QFileDialog::accept();
            return;
        }
        // The folder the dialog shows is where the operator is, not a choice
        // (with nothing selected Qt reports it): a folder is a web page only
        // when it was picked itself.
        QStringList paths = selectedFiles();
        const QDir shown = directory();
        // With /home/media shown and nothing selected, selectedFiles() gives /home/media itself,
        // which is dropped here; a picked /home/media/page stays. If nothing is left, the return
        // below keeps the dialog open.
        paths.removeIf([&shown](const QString& path) { return QFileInfo(path).isDir() && QDir(path) == shown; });
        if (paths.isEmpty()) {
            return;
        }
        const bool allExist = !paths.isEmpty()
            && std::all_of(paths.begin(), paths.end(), [](const QString& path) { return QFileInfo::exists(path); });
        if (!allExist) {
            // Lets the dialog say what is wrong with a typed name.
            QFileDialog::accept();
            return;
        }
        // Goes past QFileDialog::accept(), which would enter a chosen folder instead of returning
        // it. The dialog is closed before the callback runs, so an alert raised by the import does
        // not appear behind it.
        QDialog::accept();
        m_chosen(paths);
    }

private:
    Chosen m_chosen;
};

} // namespace

// Builds both pages, the empty hint and the list, and fills them with the refresh() at the end,
// once all widgets and actions exist. The context's engine and unpacker are held by reference and
// must outlive the view. A drop on the empty hint imports at index 0, the only position an empty
// project has.
MediaLibraryView::MediaLibraryView(Context context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_thumbnails(m_context.thumbnails),
      m_header(new PanelHeader(vtr("Medien"), this)), m_stack(new QStackedWidget(this)),
      m_empty(new MediaLibraryEmptyState([this](const QMimeData& data) { dropFiles(data, 0); }, this)),
      m_list(nullptr), m_importAlert(new ImportErrorAlert(this))
{
    // A service handed in stays the caller's; one made here is a child of the view and goes with
    // it.
    if (!m_thumbnails) {
        m_thumbnails = new ThumbnailService(this);
    }
    m_addCues = new QAction(systemSymbol(u"text.badge.plus"), vtr("Als Cues hinzufügen"), this);
    m_addCues->setToolTip(vtr("Für die ausgewählten Medien Cues am Ende der Cue-Liste anlegen"));
    // From here on changeSelection() decides whether the action is enabled.
    m_addCues->setEnabled(false);
    connect(m_addCues, &QAction::triggered, this, [this] {
        if (!m_selection.isEmpty() && m_context.onAddCues) {
            m_context.onAddCues(m_selection);
        }
    });
    m_addWebPage = new QAction(systemSymbol(u"globe"), vtr("Webseite (Adresse) hinzufügen"), this);
    m_addWebPage->setToolTip(vtr(
        "Live-Webseite über ihre Adresse hinzufügen; lokale Seiten als Ordner, HTML-Datei oder ZIP über +"));
    connect(m_addWebPage, &QAction::triggered, this, &MediaLibraryView::openWebAddressDialog);
    m_addMedia = new QAction(systemSymbol(u"plus"), vtr("Medien hinzufügen"), this);
    connect(m_addMedia, &QAction::triggered, this, &MediaLibraryView::openFileDialog);
    for (QAction* action : {m_addCues, m_addWebPage, m_addMedia}) {
        // Never the keyboard focus: the space bar must stay GO.
        m_header->addActionButton(action)->setFocusPolicy(Qt::NoFocus);
    }

    // The list asks this function for its items' data. Only the size is answered, because the row
    // widgets draw everything else; the height must agree with MediaRow::rowHeight(), on which
    // makeVisibleRows() bases its page size.
    m_list = new ReorderableList(
        [](const QUuid&, int role) -> QVariant {
            if (role == Qt::SizeHintRole) {
                return QSize(1, MediaRow::rowHeight());
            }
            return {};
        },
        this);
    m_list->setFrameShape(QFrame::NoFrame);
    // Holds because each item reports the same height above.
    m_list->setUniformItemSizes(true);
    // Rows are made as they come into view.
    m_list->viewport()->installEventFilter(this);
    // Scrolling can bring rows into view that have no widget yet, and without this they would stay
    // blank.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeVisibleRows(); });
    m_list->setDropFormats({QStringLiteral("text/uri-list")});
    m_list->setInsertHandler([this](const QMimeData& data, int index) { dropFiles(data, index); });
    m_list->setRemoveHandler([this](const QSet<QUuid>& ids) { remove(ids); });
    // Works on the ids the list passes, not on m_selection, as does the menu below.
    m_list->setPrimaryAction([this](const QSet<QUuid>& ids) {
        if (m_context.onAddCues) {
            m_context.onAddCues(ids);
        }
    });
    m_list->setMenu([this](QMenu& menu, const QSet<QUuid>& ids) {
        QAction* add = menu.addAction(systemSymbol(u"text.badge.plus"), vtr("Als Cues hinzufügen"));
        // The ids are captured by value: the action fires after this function has returned, when
        // the reference would no longer be valid.
        connect(add, &QAction::triggered, this, [this, ids] {
            if (m_context.onAddCues) {
                m_context.onAddCues(ids);
            }
        });
        QAction* removal = menu.addAction(systemSymbol(u"trash"), vtr("Entfernen"));
        connect(removal, &QAction::triggered, this, [this, ids] { remove(ids); });
    });
    connect(m_list, &ReorderableList::selectedIdsChanged, this, [this](const QSet<QUuid>& ids) { changeSelection(ids); });
    connect(m_list, &ReorderableList::itemsReordered, this, [this](const QList<QUuid>& ids) { reorder(ids); });

    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_list);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(m_header);
    stack->addWidget(m_stack, 1);

    // The live outline follows what the outputs show.
    connect(&m_context.engine, &CueEngine::channelsChanged, this, [this] { updateLive(); });
    // Does the first fill, which also chooses the page of the stack.
    refresh();
}

MediaLibraryView::~MediaLibraryView()
{
    // The base class would break this connection only after the members here are destroyed, and a
    // signal in between would run updateLive() on them. The engine must therefore still exist at
    // this point.
    disconnect(&m_context.engine, nullptr, this, nullptr);
}

// Serves both the file dialog's filter and outside callers. The list is built on first use and
// stays valid for the life of the process, so returning a reference is fine.
const QStringList& MediaLibraryView::importableTypes()
{
    // A trailing slash stands for every type of that group.
    static const QStringList types{QStringLiteral("image/"), QStringLiteral("video/"), QStringLiteral("audio/"),
        QStringLiteral("inode/directory"), QStringLiteral("text/html"), QStringLiteral("application/zip")};
    return types;
}

void MediaLibraryView::refresh()
{
    updateRows();
}

bool MediaLibraryView::showsEmptyState() const
{
    return m_stack->currentWidget() == m_empty;
}

// Gives null in two cases: the medium is not in the list, or its row has not come near the visible
// part yet. Callers have to expect the second one in any long list.
MediaRow* MediaLibraryView::row(const QUuid& mediumID) const
{
    const qsizetype index = m_list->items().indexOf(mediumID);
    if (index < 0) {
        return nullptr;
    }
    return qobject_cast<MediaRow*>(m_list->indexWidget(m_list->model()->index(int(index), 0)));
}

// The order matters: the items must be set before makeVisibleRows(), which addresses rows by their
// media index, and the selection is read last, once the list has settled on its new items.
void MediaLibraryView::updateRows()
{
    const std::vector<Medium>& media = document().project.media;
    m_header->setCount(int(media.size()));
    m_stack->setCurrentWidget(media.empty() ? static_cast<QWidget*>(m_empty) : m_list);

    QList<QUuid> ids;
    ids.reserve(qsizetype(media.size()));
    for (const Medium& medium : media) {
        ids.append(medium.id);
    }
    m_list->setItems(ids);
    makeVisibleRows();
    // Takes over whatever selection the list has left after its items changed, and reports it only
    // if it differs.
    changeSelection(m_list->selectedIds());
}

// Expects the list to hold the media in document order, since one index serves both. Rows outside
// the range are left as they are, so widgets made earlier stay while the user scrolls on.
void MediaLibraryView::makeVisibleRows()
{
    const std::vector<Medium>& media = document().project.media;
    const qsizetype count = qsizetype(media.size());
    // Rows are all of one height; a list not laid out yet counts as a page of
    // some dozens.
    const int height = std::max(1, MediaRow::rowHeight());
    // An empty list has no item at this point, and the range then starts at 0.
    const QModelIndex top = m_list->indexAt(QPoint(1, 1));
    const qsizetype firstShown = top.isValid() ? top.row() : 0;
    // With a viewport 600 high and rows of 60, 600 / 60 + 1 = 11 is raised to 32. If row 100 is at
    // the top, the range runs from 100 - 32 = 68 up to, but not including, 100 + 64 = 164, cut to
    // the number of media.
    const qsizetype page = std::max<qsizetype>(32, m_list->viewport()->height() / height + 1);
    const qsizetype first = std::max<qsizetype>(0, firstShown - page);
    const qsizetype end = std::min(count, firstShown + 2 * page);

    const std::optional<QString> package = m_context.packagePath ? m_context.packagePath() : std::nullopt;
    for (qsizetype index = first; index < end; ++index) {
        const Medium& medium = media[size_t(index)];
        std::optional<QUrl> url;
        // Without a path the URL stays empty and the row is made all the same, with its name and
        // kind.
        if (const std::optional<QString> path = document().media.url(medium, package)) {
            url = QUrl::fromLocalFile(*path);
        }
        const bool isLive = m_context.engine.isShowing(medium.id);
        const QModelIndex modelIndex = m_list->model()->index(int(index), 0);
        // A new order of the list drops the rows' widgets; they come back here.
        if (auto* existing = qobject_cast<MediaRow*>(m_list->indexWidget(modelIndex))) {
            // Cheap to repeat on every scroll step, as setMedium() returns at once when nothing
            // changed.
            existing->setMedium(medium, url);
            existing->setLive(isLive);
            continue;
        }
        auto* row = new MediaRow(*m_thumbnails, medium, url, isLive);
        // The row swallows the press on its thumbnail, so the selection has to be made here. A
        // medium already selected leaves it untouched, which keeps a selection of several when one
        // of them is pressed.
        connect(row, &MediaRow::thumbnailPressed, this, [this](const QUuid& id) {
            if (!m_selection.contains(id)) {
                m_list->setSelectedIds({id});
                changeSelection({id});
            }
        });
        // The list takes ownership of the widget.
        m_list->setIndexWidget(modelIndex, row);
    }
}

// A taller viewport shows more rows without any scrolling. The event is only watched, so it still
// goes on to its target.
bool MediaLibraryView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        makeVisibleRows();
    }
    return QWidget::eventFilter(watched, event);
}

void MediaLibraryView::updateLive()
{
    for (const Medium& medium : document().project.media) {
        // Rows without a widget are skipped; makeVisibleRows() asks the engine for their state
        // when it creates them.
        if (MediaRow* shown = row(medium.id)) {
            shown->setLive(m_context.engine.isShowing(medium.id));
        }
    }
}

void MediaLibraryView::setSelection(const QSet<QUuid>& ids)
{
    m_list->setSelectedIds(ids);
    // Reads the selection back so that m_selection matches what the list really took. If the list
    // has already signalled the change, this call finds an equal set and emits nothing.
    changeSelection(m_list->selectedIds());
}

// The one place that writes m_selection. Several paths can report the same change, and the
// comparison lets selectionChanged go out once for it.
void MediaLibraryView::changeSelection(const QSet<QUuid>& ids)
{
    m_addCues->setEnabled(!ids.isEmpty());
    if (ids == m_selection) {
        return;
    }
    m_selection = ids;
    Q_EMIT selectionChanged(m_selection);
}

bool MediaLibraryView::dropFiles(const QMimeData& data, qsizetype index)
{
    const QStringList paths = localFilesOfDrop(data);
    if (paths.isEmpty()) {
        return false;
    }
    // From here the drop counts as handled, even if files fail to import; those failures show up
    // in the alert.
    importMedia(paths, index);
    return true;
}

void MediaLibraryView::importMedia(const QStringList& paths, qsizetype index)
{
    // Importing into a copy means the binding sees one write however many files there are. The
    // copy is written back even when some paths failed.
    ProjectDocument changed = document();
    const ProjectDocument::ImportResult result = changed.importMedia(paths, index, m_context.unpacker);
    m_context.document.set(std::move(changed));
    refresh();
    QStringList messages;
    for (const std::shared_ptr<const Error>& failure : result.failures) {
        messages.append(failure->description());
    }
    // Also called with an empty list when nothing failed.
    m_importAlert->setMessages(messages);
}

void MediaLibraryView::openFileDialog()
{
    if (!m_fileDialog) {
        m_fileDialog = new MediaFileDialog(
            [this](const QStringList& paths) {
                // The end of the list is worked out when files are chosen, not when the dialog is
                // made, because the dialog is kept and reused while the media change.
                importMedia(paths, qsizetype(document().project.media.size()));
            },
            this);
        m_fileDialog->setWindowModality(Qt::WindowModal);
    }
    m_fileDialog->open();
}

void MediaLibraryView::openWebAddressDialog()
{
    if (!m_webDialog) {
        m_webDialog = new QDialog(this);
        m_webDialog->setWindowTitle(vtr("Webseite hinzufügen"));
        m_webDialog->setWindowModality(Qt::WindowModal);
        auto* stack = new QVBoxLayout(m_webDialog);
        auto* title = new QLabel(vtr("Webseite hinzufügen"), m_webDialog);
        title->setFont(Theme::font(Theme::TextStyle::Headline));
        stack->addWidget(title);
        auto* message = new QLabel(vtr("Die Seite wird live geladen und braucht Netz. Für den Betrieb ohne Netz die "
                                       "Seite als Ordner, HTML-Datei oder ZIP hinzufügen."),
            m_webDialog);
        message->setWordWrap(true);
        stack->addWidget(message);
        m_webAddress = new QLineEdit(m_webDialog);
        m_webAddress->setPlaceholderText(QStringLiteral("https://example.org"));
        m_webAddress->setMinimumWidth(320);
        stack->addWidget(m_webAddress);
        auto* buttons = new QDialogButtonBox(m_webDialog);
        m_webAdd = buttons->addButton(vtr("Hinzufügen"), QDialogButtonBox::AcceptRole);
        m_webCancel = buttons->addButton(vtr("Abbrechen"), QDialogButtonBox::RejectRole);
        m_webAdd->setDefault(true);
        stack->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, m_webDialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, m_webDialog, &QDialog::reject);
        // Runs after the dialog has closed, so an error alert does not compete with it.
        connect(m_webDialog, &QDialog::accepted, this, [this] { addWebPage(); });
        // Cancelling in any way forgets what was typed.
        connect(m_webDialog, &QDialog::rejected, this, [this] { m_webAddress->clear(); });
    }
    m_webAddress->setFocus();
    m_webDialog->open();
}

void MediaLibraryView::addWebPage()
{
    // Has to be read before the field is cleared.
    const QString typed = m_webAddress->text();
    // The next opening starts empty, whatever happens here.
    m_webAddress->clear();
    ProjectDocument changed = document();
    try {
        // A refused address throws; the changed copy is then discarded and the document stays as
        // it was.
        changed.addLivePage(typed);
    } catch (const Error& error) {
        m_importAlert->setMessages({error.description()});
        return;
    }
    m_context.document.set(std::move(changed));
    refresh();
}

// The ids come from the list's handler or its menu and need not equal the selection. Selected
// media that are not removed stay selected: {A, B} without {B} leaves {A}.
void MediaLibraryView::remove(const QSet<QUuid>& ids)
{
    if (ids.isEmpty()) {
        return;
    }
    ProjectDocument changed = document();
    changed.project.removeMedia(ids);
    m_context.document.set(std::move(changed));
    QSet<QUuid> kept = m_selection;
    kept.subtract(ids);
    // Set before refresh(), which ends by reporting the list's selection; otherwise removed ids
    // could still be reported there.
    m_list->setSelectedIds(kept);
    refresh();
    changeSelection(kept);
}

// Brings the media into the order the list reports without losing any. With A, B, C, D in the
// document and C, A, B from the list, the result is C, A, B, D.
void MediaLibraryView::reorder(const QList<QUuid>& ids)
{
    ProjectDocument changed = document();
    QHash<QUuid, Medium> byID;
    for (const Medium& medium : changed.project.media) {
        byID.insert(medium.id, medium);
    }
    std::vector<Medium> reordered;
    reordered.reserve(changed.project.media.size());
    for (const QUuid& id : ids) {
        const auto found = byID.find(id);
        if (found != byID.end()) {
            reordered.push_back(found.value());
            // Taking the entry out makes a repeated id count once, and what remains in the map is
            // what the list left out. Ids not in the document are passed over.
            byID.erase(found);
        }
    }
    // Media the list did not know yet keep their place at the end.
    for (const Medium& medium : changed.project.media) {
        if (byID.contains(medium.id)) {
            reordered.push_back(medium);
        }
    }
    // An unchanged order is not written, so it leaves no undo step.
    if (reordered == changed.project.media) {
        // The list dropped its rows' widgets when it reordered itself.
        refresh();
        return;
    }
    changed.project.media = std::move(reordered);
    m_context.document.set(std::move(changed));
    refresh();
}

MediaLibraryEmptyState::MediaLibraryEmptyState(Drop drop, QWidget* parent) : QWidget(parent), m_drop(std::move(drop))
{
    setAcceptDrops(true);
    layOutEmptyState(this, u"square.and.arrow.down", vtr("Medien hierher ziehen"),
        vtr("Bilder, Videos und Webseiten (Ordner, HTML, ZIP) aus dem Dateimanager "
            "ablegen oder mit + auswählen. Doppelklick legt einen Cue an."));
}

void MediaLibraryEmptyState::dragEnterEvent(QDragEnterEvent* event)
{
    // Takes any URL for now; whether one is a local file is checked only on the drop, in
    // localFilesOfDrop().
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void MediaLibraryEmptyState::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls()) {
        event->acceptProposedAction();
    }
}

void MediaLibraryEmptyState::dropEvent(QDropEvent* event)
{
    // The data belongs to the running drag, so the handler must finish with it before returning. A
    // successful import switches the stack to the list, which only hides this widget, so the event
    // can still be used afterwards.
    m_drop(*event->mimeData());
    event->acceptProposedAction();
}

} // namespace vorlane

/*
 * Runs a window-modal dialog that edits the layers of one cue with a canvas, a layer list and an
 * inspector for the selected layer. Cue and document are reached through bindings: an edit copies
 * the value, changes the copy, sets it back and calls refresh, which brings the canvas, the
 * library menu, the list and the inspector into line with what the bindings then return. The
 * selection is held in m_selection and must be stored before the parts that show it are rebuilt.
 * The preview's start time is kept apart from the cue and never written to it.
 */
#include "Features/LayerEditor/LayerEditorView.h"

#include "Core/Storage/ZipWebArchiveUnpacker.h"
#include "Features/LayerEditor/LayerCanvas.h"
#include "Features/LayerEditor/LayerInspector.h"
#include "Foundation/Tr.h"
#include "Rendering/RenderServices.h"
#include "System/HotkeyService.h"
#include "UI/ImportErrorAlert.h"
#include "UI/PanelHeader.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeDatabase>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlane {

namespace {

QFrame* layerEditorDivider(Qt::Orientation orientation)
{
    auto* line = new QFrame;
    line->setFrameShape(orientation == Qt::Vertical ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QIcon layerSymbol(const Layer& layer)
{
    // The index is the position of the content's type among its alternatives, so these cases must
    // follow that order; every index above 3 gets the clock.
    switch (layer.content.index()) {
    case 0: return systemSymbol(u"textformat");
    case 1: return systemSymbol(u"photo");
    case 2: return systemSymbol(u"seal");
    case 3: return systemSymbol(u"qrcode");
    default: return systemSymbol(u"clock");
    }
}

// The name patterns of every picture type the import takes.
QStringList imagePatterns()
{
    // Built on the first call and kept, as the lookup goes through every supported type. Types can
    // share a pattern, hence the removal of duplicates.
    static const QStringList patterns = [] {
        QStringList result;
        const QMimeDatabase database;
        for (const QByteArray& type : QImageReader::supportedMimeTypes()) {
            result += database.mimeTypeForName(QString::fromLatin1(type)).globPatterns();
        }
        result.removeDuplicates();
        result.sort();
        return result;
    }();
    return patterns;
}

// Compared in blocks: pictures may be large, and most differ early.
bool sameBytes(const QString& first, const QString& second)
{
    QFile a(first);
    QFile b(second);
    // A file that cannot be opened counts as different, and unequal sizes settle the matter
    // without reading.
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size()) {
        return false;
    }
    // 65,536 bytes: two files of 150,000 bytes are compared in two full blocks and a last one of
    // 18,928.
    constexpr qint64 block = 1 << 16;
    while (!a.atEnd()) {
        if (a.read(block) != b.read(block)) {
            return false;
        }
    }
    return b.atEnd();
}

} // namespace

Layer LayerEditorView::newText()
{
    return Layer::text(vtr("Neuer Text"));
}

Layer LayerEditorView::newLogo()
{
    return Layer::logo();
}

Layer LayerEditorView::newQRCode()
{
    return Layer::qrCode(QStringLiteral("https://"));
}

Layer LayerEditorView::newClock()
{
    TextStyle appearance;
    appearance.text = vtr("Beginn in ");
    appearance.size = 64;
    return Layer::clock(ClockStyle(ClockStyle::Mode::countdownToNextCue, 540, true, ClockStyle::Finish::hold,
        vtr("Jetzt"), vtr("Kein weiterer Programmpunkt"), appearance));
}

Layer LayerEditorView::newImage(const QUuid& mediumID)
{
    return Layer::image(mediumID);
}

LayerEditorView::LayerEditorView(Binding<Cue> cue, DocumentBinding document, std::optional<QString> package,
    RenderServices* services, QWidget* parent)
    : QDialog(parent), m_cue(std::move(cue)), m_document(std::move(document)), m_package(std::move(package)),
      m_unpacker(std::make_unique<ZipWebArchiveUnpacker>())
{
    setWindowTitle(vtr("Texte & Ebenen bearbeiten …"));
    setWindowModality(Qt::WindowModal);
    // The show goes on while layers are edited: the playback keys reach the
    // engine, as from the output setup.
    setProperty(HotkeyService::passesKeysProperty, true);
    // The stage needs at least 672 and the sidebar takes 320, together 992, which leaves 8 for the
    // divider between them.
    setMinimumSize(1000, 560);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Theme::surfaceDark());
    setPalette(palette);
    m_importErrors = new ImportErrorAlert(this);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* stage = new QWidget;
    buildStage(stage, services);
    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(320);
    buildSidebar(sidebar);
    row->addWidget(stage, 1);
    row->addWidget(layerEditorDivider(Qt::Vertical));
    row->addWidget(sidebar);
    stack->addLayout(row, 1);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 12);
    bar->addStretch(1);
    m_done = new QPushButton(vtr("Fertig"));
    m_done->setDefault(true);
    // Edits are written through the bindings as they are made, so accepting only closes the dialog
    // and has nothing left to store.
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(m_done);
    stack->addWidget(layerEditorDivider(Qt::Horizontal));
    stack->addLayout(bar);

    // The canvas reports what the mouse did and stores nothing itself. These handlers need the
    // list and the detail column, so they are set once both halves are built.
    m_canvas->onSelect = [this](const std::optional<QUuid>& id) { select(id); };
    m_canvas->onMove = [this](const QUuid& id, RelativePoint position) { moveLayer(id, position); };
    resize(1100, 640);
    // The first fill of the canvas, library menu and list; it touches widgets from both build
    // methods and so comes last.
    refresh();
}

LayerEditorView::~LayerEditorView()
{
    // Deleted while this object is still whole, not with the other children in the base
    // destructor, when the members are gone. Without a picker this does nothing.
    delete m_imagePicker;
}

void LayerEditorView::buildStage(QWidget* stage, RenderServices* services)
{
    auto* column = new QVBoxLayout(stage);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // The canvas's minimum width plus the column's margins of 16 on either side.
    stage->setMinimumWidth(640 + 32);
    m_canvas = new LayerCanvas(services, stage);
    column->addWidget(m_canvas, 1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(8);
    m_preview = new QPushButton(systemSymbol(u"play.fill"), vtr("Animation ansehen"));
    m_restart = new QPushButton(systemSymbol(u"arrow.counterclockwise"), vtr("Neu starten"));
    m_stop = new QPushButton(systemSymbol(u"stop.fill"), vtr("Bearbeiten"));
    // Read from the clock of the canvas's own services, which also times its frames, so that start
    // and drawing share one time scale. It is asked at the click, not here.
    const auto now = [this] { return m_canvas->services().clock().now(); };
    // Starting and restarting are the same step, a new start time; showPreview shows only the
    // button that fits.
    connect(m_preview, &QPushButton::clicked, this, [this, now] { setAnimationStart(now()); });
    connect(m_restart, &QPushButton::clicked, this, [this, now] { setAnimationStart(now()); });
    connect(m_stop, &QPushButton::clicked, this, [this] { setAnimationStart(std::nullopt); });
    m_hint = new QLabel;
    m_hint->setFont(Theme::font(Theme::TextStyle::Caption));
    QPalette palette = m_hint->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    m_hint->setPalette(palette);
    controls->addWidget(m_preview);
    controls->addWidget(m_restart);
    controls->addWidget(m_stop);
    controls->addStretch(1);
    controls->addWidget(m_hint);
    column->addLayout(controls);
    showPreview();
}

void LayerEditorView::buildSidebar(QWidget* sidebar)
{
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new PanelHeader(vtr("Ebenen"));
    m_addMenu = new QMenu(vtr("Ebene hinzufügen"), this);
    m_addMenu->addAction(systemSymbol(u"textformat"), vtr("Text"), this, [this] { add(newText()); });
    m_addMenu->addAction(systemSymbol(u"seal"), vtr("Vorlane-Logo"), this, [this] { add(newLogo()); });
    m_addMenu->addAction(systemSymbol(u"qrcode"), vtr("QR-Code"), this, [this] { add(newQRCode()); });
    m_addMenu->addAction(systemSymbol(u"clock"), vtr("Uhr / Countdown"), this, [this] { add(newClock()); });
    m_addMenu->addAction(systemSymbol(u"folder"), vtr("Bild aus Datei …"), this, &LayerEditorView::pickImage);
    // Left empty here: refresh fills it anew, since the images in the project can change while the
    // dialog is open.
    m_libraryMenu = m_addMenu->addMenu(vtr("Bild aus Bibliothek"));
    auto* addButton = new QToolButton;
    addButton->setIcon(systemSymbol(u"plus"));
    addButton->setToolTip(vtr("Ebene hinzufügen"));
    addButton->setAutoRaise(true);
    // The button has no action of its own, so a plain click opens the menu.
    addButton->setPopupMode(QToolButton::InstantPopup);
    addButton->setMenu(m_addMenu);
    addButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    m_header->addTrailingWidget(addButton);
    column->addWidget(m_header);

    m_list = new QListWidget;
    m_list->setFixedHeight(140);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        // showLayers clears and reselects the items, which sends this signal too. Taken as a
        // choice, that would drop the selection and rebuild the list from within its own rebuild.
        if (m_isShowing) {
            return;
        }
        const QList<QListWidgetItem*> chosen = m_list->selectedItems();
        // The id is copied out of the item first, because select rebuilds the list and deletes the
        // item.
        select(chosen.isEmpty() ? std::nullopt : std::optional<QUuid>(chosen.first()->data(Qt::UserRole).toUuid()));
    });
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        QListWidgetItem* item = m_list->itemAt(point);
        if (!item) {
            return;
        }
        // Kept by value: popup returns at once, and the item may be gone by the time the entry is
        // chosen.
        const QUuid id = item->data(Qt::UserRole).toUuid();
        auto* menu = new QMenu(m_list);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(systemSymbol(u"trash"), vtr("Löschen"), this, [this, id] { remove(id); });
        menu->popup(m_list->viewport()->mapToGlobal(point));
    });
    auto* deletion = new QAction(vtr("Löschen"), m_list);
    deletion->setShortcuts({QKeySequence::Delete, QKeySequence(Qt::Key_Backspace)});
    // The keys delete a layer only while the list has the focus, so Backspace elsewhere in the
    // dialog keeps its usual meaning.
    deletion->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(deletion, &QAction::triggered, this, [this] {
        if (m_selection) {
            remove(*m_selection);
        }
    });
    m_list->addAction(deletion);
    column->addWidget(m_list);
    column->addWidget(layerEditorDivider(Qt::Horizontal));

    // Holds the placeholder and the inspector; showInspector hides one when it shows the other.
    m_detail = new QVBoxLayout;
    m_detail->setContentsMargins(0, 0, 0, 0);
    m_empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto* symbol = new QLabel;
    symbol->setPixmap(systemSymbol(u"square.3.layers.3d").pixmap(40, 40));
    symbol->setAlignment(Qt::AlignCenter);
    auto* title = new QLabel(vtr("Keine Ebene gewählt"));
    title->setObjectName(QStringLiteral("emptyTitle"));
    title->setFont(Theme::font(Theme::TextStyle::Title3));
    title->setAlignment(Qt::AlignCenter);
    auto* description = new QLabel(vtr("Mit + Text oder Bild hinzufügen."));
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    emptyColumn->addWidget(symbol);
    emptyColumn->addWidget(title);
    emptyColumn->addWidget(description);
    emptyColumn->addStretch(1);
    m_detail->addWidget(m_empty, 1);
    column->addLayout(m_detail, 1);
}

std::vector<Medium> LayerEditorView::imageMedia() const
{
    std::vector<Medium> images;
    for (const Medium& medium : m_document.get().project.media) {
        if (medium.kind == Medium::Kind::image) {
            images.push_back(medium);
        }
    }
    return images;
}

void LayerEditorView::refresh()
{
    const Cue cue = m_cue.get();
    const ProjectDocument& document = m_document.get();
    std::optional<PlayableMedium> item;
    // A cue may have no medium, or name one the project does not hold. Either way the item stays
    // empty and the canvas shows black behind the layers.
    if (cue.mediumID) {
        if (const Medium* medium = document.project.medium(*cue.mediumID)) {
            item = document.media.playable(*medium, m_package);
        }
    }
    // The layers go in before the selection, so that a newly added layer is already known when its
    // outline is marked as selected.
    m_canvas->setContent(item, document.media.renderLayers(cue.layers, document.project, m_package));
    m_canvas->setSelection(m_selection);

    m_libraryMenu->clear();
    const std::vector<Medium> images = imageMedia();
    for (const Medium& medium : images) {
        const QUuid id = medium.id;
        QAction* entry = m_libraryMenu->addAction(QString(), this, [this, id] { add(newImage(id)); });
        // A single ampersand in a menu text marks a shortcut letter and is not shown; doubled, it
        // appears as itself, so a file named "Q&A" keeps its name.
        entry->setText(QString(medium.displayName).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    m_libraryMenu->setEnabled(!images.empty());
    showLayers();
    showInspector();
}

void LayerEditorView::showLayers()
{
    const Cue cue = m_cue.get();
    m_header->setCount(int(cue.layers.size()));
    m_isShowing = true;
    m_list->clear();
    // The cue holds its layers bottom first, while the list shows the top one first: background,
    // logo, text is listed as text, logo, background.
    for (auto shared = cue.layers.rbegin(); shared != cue.layers.rend(); ++shared) {
        const Layer& layer = *shared;
        // Only the first line of the title fits the row; the tooltip has the whole. Splitting an
        // empty title still gives one empty part, so there is a first one to take.
        auto* item = new QListWidgetItem(layerSymbol(layer), layer.title().split(QLatin1Char('\n')).constFirst());
        item->setData(Qt::UserRole, layer.id);
        item->setToolTip(layer.title());
        m_list->addItem(item);
        if (m_selection == layer.id) {
            item->setSelected(true);
            m_list->setCurrentItem(item);
        }
    }
    m_isShowing = false;
}

void LayerEditorView::showInspector()
{
    const Cue cue = m_cue.get();
    const auto found = std::find_if(cue.layers.begin(), cue.layers.end(),
        [this](const Layer& layer) { return m_selection && layer.id == *m_selection; });
    // A selection whose layer is no longer in the cue counts as none, which brings the placeholder
    // back.
    const std::optional<QUuid> inspected = found != cue.layers.end() ? std::optional<QUuid>((*found)->id) : std::nullopt;
    // Rebuilding on every refresh would replace the fields in the middle of an entry, as each
    // write of the inspector ends in refresh. Only another layer, or none, gets past this.
    if (inspected == m_inspected && (m_inspector || !inspected)) {
        return; // the inspector shows its own writes already
    }
    m_inspected = inspected;
    if (m_inspector) {
        m_inspector->hide();
        // Hiding takes the old inspector out of the layout at once; deleting it later lets calls
        // still running inside it finish.
        m_inspector->deleteLater();
        m_inspector = nullptr;
    }
    if (!inspected) {
        m_empty->show();
        return;
    }
    m_empty->hide();
    const QUuid id = *inspected;
    // The getter's answer once the layer is gone from the cue: the old inspector lives on until
    // the event loop deletes it and may still ask.
    const Layer made = **found;
    // Both functions look the layer up by id in the current cue, since each edit sets a new cue
    // and a pointer or an index would go stale.
    Binding<Layer> layer{
        [this, id, made] {
            const Cue now = m_cue.get();
            for (const Layer& each : now.layers) {
                if (each.id == id) {
                    return each;
                }
            }
            return made;
        },
        [this, id](const Layer& changed) {
            // Starts from the cue as it is now, so edits made to other layers since the inspector
            // was built are kept.
            Cue copy = m_cue.get();
            copy.updateLayer(id, [&](Layer& each) { each = changed; });
            m_cue.set(copy);
            refresh();
        },
    };
    m_inspector = new LayerInspector(std::move(layer), imageMedia(), m_canvas->services());
    m_detail->addWidget(m_inspector, 1);
}

void LayerEditorView::showPreview()
{
    const bool running = m_animationStart.has_value();
    m_preview->setVisible(!running);
    m_restart->setVisible(running);
    m_stop->setVisible(running);
    m_hint->setText(running ? vtr("Vorschau läuft wie auf dem Ausgang.") : vtr("Ebenen mit der Maus verschieben."));
}

void LayerEditorView::setAnimationStart(const std::optional<Instant>& start)
{
    // Stored before showPreview, which reads it to choose the buttons and the hint.
    m_animationStart = start;
    m_canvas->setAnimationStart(start);
    showPreview();
}

void LayerEditorView::select(const std::optional<QUuid>& layerID)
{
    // The cue itself is unchanged, so list, inspector and outlines are enough and a full refresh
    // is not needed. If the click came from the canvas, its setSelection finds nothing to do.
    m_selection = layerID;
    m_canvas->setSelection(layerID);
    showLayers();
    showInspector();
}

void LayerEditorView::add(const Layer& layer)
{
    Cue copy = m_cue.get();
    // The end of the list is the top of the picture, so a new layer covers the others.
    copy.layers.push_back(layer);
    m_cue.set(copy);
    // Selected before refresh, so that the list marks the new layer and the inspector opens on it
    // in the same pass.
    m_selection = layer.id;
    refresh();
}

void LayerEditorView::remove(const QUuid& layerID)
{
    Cue copy = m_cue.get();
    std::erase_if(copy.layers, [&](const Layer& layer) { return layer.id == layerID; });
    m_cue.set(copy);
    // Only the removed layer's own selection is cleared; removing another one leaves the inspector
    // where it is.
    if (m_selection == layerID) {
        m_selection.reset();
    }
    refresh();
}

void LayerEditorView::moveLayer(const QUuid& layerID, RelativePoint position)
{
    Cue copy = m_cue.get();
    // Runs for every step of a drag. The refresh that follows is what moves the layer on screen,
    // because the canvas draws only what it is handed.
    copy.updateLayer(layerID, [&](Layer& layer) { layer.position = position; });
    m_cue.set(copy);
    refresh();
}

void LayerEditorView::pickImage()
{
    // One picker at a time: a second request brings the open one to the front.
    if (m_imagePicker) {
        m_imagePicker->raise();
        return;
    }
    m_imagePicker = new QFileDialog(this, vtr("Bild aus Datei …"));
    m_imagePicker->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog, as the media library's: one filter for every picture
    // type, in the operator's language, instead of one per type.
    m_imagePicker->setOption(QFileDialog::DontUseNativeDialog);
    m_imagePicker->setFileMode(QFileDialog::ExistingFile);
    m_imagePicker->setAcceptMode(QFileDialog::AcceptOpen);
    // The patterns stand in the brackets separated by spaces, the form Qt expects, as in "Bilder
    // (*.jpg *.png)".
    m_imagePicker->setNameFilter(vtr("Bilder (%1)").arg(imagePatterns().join(QLatin1Char(' '))));
    m_imagePicker->setLabelText(QFileDialog::Accept, vtr("Öffnen"));
    m_imagePicker->setLabelText(QFileDialog::Reject, vtr("Abbrechen"));
    // Sent only when a file is accepted, so cancelling adds nothing. Since open returns at once,
    // the choice can arrive only through this signal.
    connect(m_imagePicker, &QFileDialog::fileSelected, this, &LayerEditorView::addImage);
    m_imagePicker->open();
}

std::optional<QUuid> LayerEditorView::libraryImage(const QString& path) const
{
    const QFileInfo picked(path);
    if (!picked.isFile()) {
        return std::nullopt;
    }
    const ProjectDocument& document = m_document.get();
    for (const Medium& medium : imageMedia()) {
        const std::optional<QString> stored = document.media.url(medium, m_package);
        if (!stored) {
            continue;
        }
        const QFileInfo held(*stored);
        // The cheap test comes first: only a stored file of exactly the same size goes on to the
        // comparison of contents.
        if (!held.isFile() || held.size() != picked.size()) {
            continue;
        }
        // Canonical paths resolve links, so the same file reached by two ways needs no reading. A
        // copy under another name is still found by its bytes.
        if (held.canonicalFilePath() == picked.canonicalFilePath() || sameBytes(held.filePath(), picked.filePath())) {
            return medium.id;
        }
    }
    return std::nullopt;
}

void LayerEditorView::addImage(const QString& path)
{
    // A picture the project already holds is used again instead of being imported twice; messages
    // from an earlier import are cleared.
    if (const std::optional<QUuid> held = libraryImage(path)) {
        m_importErrors->setMessages({});
        add(newImage(*held));
        return;
    }
    // The import works on a copy that replaces the document only if it brought in a medium, so a
    // failed one leaves the document as it was.
    ProjectDocument copy = m_document.get();
    ProjectDocument::ImportResult result =
        copy.importMedia(QStringList{path}, qsizetype(copy.project.media.size()), *m_unpacker);
    if (!result.media.empty()) {
        m_document.set(std::move(copy));
    }
    QStringList messages;
    for (const auto& failure : result.failures) {
        messages.append(failure->description());
    }
    // Set after every import, so an empty list clears what an earlier attempt left.
    m_importErrors->setMessages(messages);
    if (!result.media.empty()) {
        // The document with the new medium is already set, so the refresh inside add can find the
        // picture for the layer.
        add(newImage(result.media.front().id));
    } else {
        refresh();
    }
}

} // namespace vorlane

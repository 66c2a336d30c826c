#pragma once

#include "Features/CueList/DocumentBindings.h"
#include "Foundation/Clock.h"

#include <QDialog>
#include <QFileDialog>
#include <QPointer>

#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace vorlane {
class ImportErrorAlert;
class LayerCanvas;
class LayerInspector;
class PanelHeader;
class RenderServices;
class WebArchiveUnpacker;

// The sheet in which the operator edits the overlay layers of one cue: the
// live canvas with the animation preview on the left; on the right the layers,
// top-most first, the menu that adds layers and the inspector of the selected
// one. Every change is written into the cue at once, one write each, so undo
// records it; there is no cancel, and "Fertig" only closes the sheet. An image
// taken from a file is also imported into the project's media, unless the
// library holds that image already.
class LayerEditorView final : public QDialog {
    Q_OBJECT
public:
    // services: those of the output windows; none: the canvas makes its own.
    // The bindings' owners and the services must outlive the sheet.
    LayerEditorView(Binding<Cue> cue, DocumentBinding document, std::optional<QString> package,
        RenderServices* services = nullptr, QWidget* parent = nullptr);
    ~LayerEditorView() override;

    // Shows the cue as it is now, after a change made elsewhere.
    void refresh();

    const std::optional<QUuid>& selection() const { return m_selection; }
    void select(const std::optional<QUuid>& layerID);
    bool isPreviewing() const { return m_animationStart.has_value(); }

    // What the add menu's entries do.
    void add(const Layer& layer);
    void remove(const QUuid& layerID);
    // Imports the file and, when it became a medium, adds it as an image
    // layer; an image medium of the same file or the same bytes is reused.
    void addImage(const QString& path);
    void pickImage();

    LayerCanvas* canvas() const { return m_canvas; }
    LayerInspector* inspector() const { return m_inspector; }
    QListWidget* layerList() const { return m_list; }
    PanelHeader* header() const { return m_header; }
    QMenu* addMenu() const { return m_addMenu; }
    QMenu* libraryMenu() const { return m_libraryMenu; }
    QLabel* hint() const { return m_hint; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* restartButton() const { return m_restart; }
    QPushButton* stopButton() const { return m_stop; }
    QPushButton* doneButton() const { return m_done; }
    QWidget* emptyState() const { return m_empty; }
    ImportErrorAlert& importErrors() { return *m_importErrors; }
    QFileDialog* imagePicker() const { return m_imagePicker; }

    // The new layers of the add menu, with their fixed starting values.
    static Layer newText();
    static Layer newLogo();
    static Layer newQRCode();
    static Layer newClock();
    static Layer newImage(const QUuid& mediumID);

private:
    void buildSidebar(QWidget* sidebar);
    void buildStage(QWidget* stage, RenderServices* services);
    void showLayers();
    void showInspector();
    void showPreview();
    void setAnimationStart(const std::optional<Instant>& start);
    void moveLayer(const QUuid& layerID, RelativePoint position);
    std::vector<Medium> imageMedia() const;
    // The image medium holding that very picture, if the library has one.
    std::optional<QUuid> libraryImage(const QString& path) const;

    Binding<Cue> m_cue;
    DocumentBinding m_document;
    std::optional<QString> m_package;
    std::unique_ptr<WebArchiveUnpacker> m_unpacker;
    std::optional<QUuid> m_selection;
    std::optional<Instant> m_animationStart;
    std::optional<QUuid> m_inspected;

    LayerCanvas* m_canvas = nullptr;
    QLabel* m_hint = nullptr;
    QPushButton* m_preview = nullptr;
    QPushButton* m_restart = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_done = nullptr;
    PanelHeader* m_header = nullptr;
    QMenu* m_addMenu = nullptr;
    QMenu* m_libraryMenu = nullptr;
    QListWidget* m_list = nullptr;
    QVBoxLayout* m_detail = nullptr;
    QWidget* m_empty = nullptr;
    LayerInspector* m_inspector = nullptr;
    ImportErrorAlert* m_importErrors = nullptr;
    QPointer<QFileDialog> m_imagePicker;
    bool m_isShowing = false;
};

} // namespace vorlane

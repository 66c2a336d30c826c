#pragma once

#include "Foundation/NextTurn.h"
#include "Model/OutputDefinition.h"
#include "Model/OutputSurface.h"
#include "System/Display.h"

#include <QUuid>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vorlane {
class OpenProject;
class OutputWindowManager;
class ScreenPicker;
class SurfaceCanvas;
class SurfaceEditorSettings;

// The face of the output setup that lays one output out on its devices: the
// kind of surface, a template or a free layout on a canvas, the segments with
// name, screen and corner pins, and the bezel or blend settings.
//
// It keeps no copy of the surface: every change is one write of the project
// (so the control window records it for undo and merges a quick run of them),
// and everything shown is read back from the project, the routing and the
// screens on each of their changes. Screens go only into this machine's routing.
//
// The output's windows show the test pattern for as long as the editor lives;
// the sheet makes it when the face comes up and deletes it when the face goes,
// and then the flag the output had before comes back.
//
// Main thread only.
class SurfaceEditorView final : public QWidget {
    Q_OBJECT
public:
    enum class DragKind { move, resize };

    // One line of the segment list.
    struct SegmentRow {
        QUuid segmentID;
        QLabel* number = nullptr;
        QLineEdit* name = nullptr;
        ScreenPicker* screen = nullptr;
        QPushButton* corners = nullptr;
        QToolButton* remove = nullptr;
    };

    // project and outputWindows must outlive the editor.
    SurfaceEditorView(OpenProject& project, OutputWindowManager& outputWindows, const QUuid& outputID,
        std::function<void(const QUuid& segmentID)> onEditCorners, std::function<void()> onClose,
        QWidget* parent = nullptr);
    ~SurfaceEditorView() override;

    // "Fläche 3840 × 1080 px", with the compensated size where it differs; empty
    // without a size.
    static QString sizeDescription(const OutputSurface& surface);

    const QUuid& outputID() const { return m_outputID; }
    // None when the project has no such output (any more).
    const OutputDefinition* output() const;
    // The output's surface, or a single device under the output's id.
    OutputSurface surface() const;
    // The connected screens other than the control screen, in list order.
    std::vector<Display> externalDisplays() const;
    // The size of one device: the first segment's screen, else the first
    // external screen, else 1920 × 1080.
    PixelSize deviceSize() const;
    QString sizeDescription() const { return sizeDescription(surface()); }
    // What the layout picker shows.
    SurfaceTemplate shownTemplate() const;
    bool prefersFreeLayout() const { return m_prefersFreeLayout; }
    const std::optional<QUuid>& selectedSegment() const { return m_selectedSegment; }
    // The name of the segment's connected screen, or "kein Gerät".
    QString screenName(const QUuid& segmentID) const;
    // The segment's screen when it is connected and not the control screen.
    std::optional<Display> editableDevice(const QUuid& segmentID) const;

    // The operator's edits, each one write of the project.
    void chooseKind(SurfaceKind kind);
    void chooseTemplate(SurfaceTemplate surfaceTemplate);
    void addSegment();
    void removeSegment(const QUuid& segmentID);
    void renameSegment(const QUuid& segmentID, const QString& name);
    void selectSegment(const QUuid& segmentID);
    // One change of a drag on a tile or its handle; translation in units of the
    // surface (points divided by the canvas size). The region at the first
    // change stays the start for the whole drag, so written regions never feed back.
    void drag(const QUuid& segmentID, DragKind kind, Size translation);
    void endDrag();

    // The bezel and blend values as the settings show them: stored values, or
    // the defaults of a new wall or blend. Overlaps in percent.
    BezelCompensation bezel() const;
    void setBezelValue(double BezelCompensation::*member, double millimeters);
    SoftEdge softEdge() const;
    void setSoftEdgeValue(double SoftEdge::*member, double value);
    double allOverlapsPercent() const;
    void setAllOverlapsPercent(double percent);
    double overlapPercent(const QUuid& segmentID, SegmentEdge edge) const;
    void setOverlapPercent(const QUuid& segmentID, SegmentEdge edge, double percent);

    QLabel* title() const { return m_title; }
    QAbstractButton* kindButton(SurfaceKind kind) const;
    QAbstractButton* templateButton(SurfaceTemplate surfaceTemplate) const;
    QWidget* singleText() const { return m_singleText; }
    QWidget* wallEditor() const { return m_wallEditor; }
    // Shows sizeDescription(), broken after its comma where it is too long for one line.
    QLabel* sizeLabel() const { return m_sizeLabel; }
    SurfaceCanvas* canvas() const { return m_canvas; }
    const std::vector<SegmentRow>& segmentRows() const { return m_rows; }
    SurfaceEditorSettings* settings() const { return m_settings; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* doneButton() const { return m_done; }

    // Shows the project, the routing and the screens as they are now.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void write(const std::function<void(OutputSurface&)>& change);
    void rebuildRows();
    void updateRows();
    // Runs a turn after a refresh, once the inner layouts have taken in the change.
    void fitHeight();

    OpenProject& m_project;
    OutputWindowManager& m_outputWindows;
    QUuid m_outputID;
    std::function<void(const QUuid&)> m_onEditCorners;
    std::function<void()> m_onClose;

    bool m_prefersFreeLayout = false;
    std::optional<QUuid> m_selectedSegment;
    std::optional<Rect> m_dragStart;
    bool m_testPatternBefore = false;
    quint64 m_refreshes = 0;

    QLabel* m_title;
    QButtonGroup* m_kinds;
    QButtonGroup* m_templates;
    QWidget* m_templatePicker;
    QWidget* m_singleText;
    QWidget* m_wallEditor;
    QLabel* m_sizeLabel;
    SurfaceCanvas* m_canvas;
    QGridLayout* m_grid;
    std::vector<SegmentRow> m_rows;
    SurfaceEditorSettings* m_settings;
    QPushButton* m_add;
    QPushButton* m_done;
    NextTurn m_fitHeight{this, [this] { fitHeight(); }};
};

} // namespace vorlane

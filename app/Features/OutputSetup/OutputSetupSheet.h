#pragma once

#include "Model/CornerPinEditor.h"
#include "Model/OutputDefinition.h"
#include "System/Display.h"

#include <QDialog>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vorlane {
class OpenProject;
class OutputDot;
class OutputRouting;
class OutputWindowManager;

// The sheet "Ausgänge" of one project: its outputs with name and screen, and,
// in place of that list, the surface editor of one output or the corner-pin
// editor of one device. Output edits go through the project, so each is an
// undo step; screens go only into this machine's routing. Which face shows is
// decided again on every change of the project, the routing, the screens and
// the output windows.
//
// While it is open the playback keys still reach the engine, and the output
// windows keep control-screen windows back that would be up only for a test
// pattern.
//
// Main thread only.
class OutputSetupSheet final : public QDialog {
    Q_OBJECT
public:
    enum class Face { list, surfaceEditor, cornerEditor };

    // The device whose corner pin is edited, with its size in pixels.
    struct CornerTarget {
        OutputDefinition output;
        OutputSegment segment;
        Display device;
        PixelSize size;
    };
    using SurfaceEditorMaker = std::function<QWidget*(
        const QUuid& outputID, std::function<void(const QUuid& segmentID)> onEditCorners, std::function<void()> onClose)>;
    using CornerEditorMaker = std::function<QWidget*(
        const CornerTarget& target, const CornerPinEditor& initial, std::function<void()> onClose)>;

    // One row of the list face.
    struct Row {
        QUuid outputID;
        OutputDot* dot = nullptr;
        QLineEdit* name = nullptr;
        QWidget* screenCell = nullptr; // a screen picker, or the label of a video wall
        QPushButton* surface = nullptr;
        QPushButton* corners = nullptr;
        QToolButton* remove = nullptr;
    };

    // The connected external screen of the segment; none for the preview, an
    // unplugged screen or the control screen.
    static std::optional<Display> editableDevice(
        const QUuid& segmentID, const OutputRouting& routing, const std::vector<Display>& displays);

    // Both must outlive the sheet.
    OutputSetupSheet(OpenProject& project, OutputWindowManager& outputWindows, QWidget* parent = nullptr);
    ~OutputSetupSheet() override;

    // The editors; without, a stand-in that only leads back.
    void setSurfaceEditorMaker(SurfaceEditorMaker maker);
    void setCornerEditorMaker(CornerEditorMaker maker);

    Face face() const { return m_face; }
    QWidget* currentFace() const;
    std::optional<CornerTarget> cornerEditorTarget() const;

    const std::vector<Row>& rows() const { return m_rows; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* identifyButton() const { return m_identify; }
    QPushButton* doneButton() const { return m_done; }

    void addOutput();
    void renameOutput(const QUuid& outputID, const QString& name);
    void removeOutput(const QUuid& outputID);
    void editSurface(const QUuid& outputID);
    void editCorners(const QUuid& outputID, const QUuid& segmentID);
    // Flashes every output's name on its screens, in the engine's show.
    void identify();

    // Decides the face again and brings the list up to date.
    void refresh();

private:
    struct CornerEditing {
        QUuid outputID;
        QUuid segmentID;
    };

    QWidget* makeListFace();
    void rebuildRows();
    void updateRows();
    void showFace(Face face, QWidget* widget);
    QWidget* standIn(const QString& title, std::function<void()> onClose);

    OpenProject& m_project;
    OutputWindowManager& m_outputWindows;
    SurfaceEditorMaker m_makeSurfaceEditor;
    CornerEditorMaker m_makeCornerEditor;
    std::optional<CornerEditing> m_cornerEditing;
    std::optional<QUuid> m_surfaceEditing;
    Face m_face = Face::list;
    QUuid m_editorKey; // the output or segment the shown editor belongs to
    QStackedWidget* m_faces;
    QWidget* m_list;
    QWidget* m_editor = nullptr;
    QPointer<QWidget> m_leaving; // an editor on its way out, deleted on a later turn
    QWidget* m_grid;
    std::vector<Row> m_rows;
    std::vector<std::pair<QUuid, std::vector<QUuid>>> m_rowKeys; // output and its segments
    QPushButton* m_add;
    QPushButton* m_identify;
    QPushButton* m_done;
};

} // namespace vorlane

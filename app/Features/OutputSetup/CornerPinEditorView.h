#pragma once

#include "Features/OutputSetup/OutputSetupSheet.h"
#include "Model/CornerPinEditor.h"
#include "Model/OutputDefinition.h"
#include "System/Display.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vorlane {
class CornerPinCanvas;
class OpenProject;
class OutputWindowManager;

// The face of the output setup sheet that adjusts the corner pin of one device
// in one segment, shown live on the device. Nothing reaches the project until
// "Fertig"; "Abbrechen" leaves it as it was.
//
// From construction to destruction the output shows its test pattern (or,
// with "Inhalt zeigen", its content) and its controller draws the segment's
// window with the edited pin. Destruction takes the preview away and gives the
// test pattern back the state it had before, whatever the toggle shows. An
// output without a window controller is edited and saved all the same.
//
// Return saves, Escape cancels; the playback keys keep working.
//
// Main thread only.
class CornerPinEditorView final : public QWidget {
    Q_OBJECT
public:
    // Everything given by reference must outlive the view.
    CornerPinEditorView(OpenProject& project, OutputWindowManager& outputWindows, OutputDefinition output,
        OutputSegment segment, Display device, const CornerPinEditor& initial, std::function<void()> onClose,
        QWidget* parent = nullptr);
    ~CornerPinEditorView() override;

    // The sheet's maker of this editor.
    static OutputSetupSheet::CornerEditorMaker maker(OpenProject& project, OutputWindowManager& outputWindows);

    const CornerPinEditor& editor() const { return m_editor; }
    bool testPatternBefore() const { return m_testPatternBefore; }

    CornerPinCanvas* canvas() const { return m_canvas; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* deviceLabel() const { return m_device; }
    QLabel* positionLabel() const { return m_position; }
    QCheckBox* showsContentToggle() const { return m_showsContent; }
    // None when no other device of the segment has a usable calibration.
    QToolButton* adoptMenu() const { return m_adopt; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* doneButton() const { return m_done; }

    // Starts from another device's stored pin; an unusable one is ignored.
    void adopt(const CornerPin& pin);
    void reset();
    void save();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void begin();
    void end();
    // Hands back to the sheet, which then takes the editor away.
    void leave();
    void editorChanged();
    void showPreview();

    OpenProject& m_project;
    OutputWindowManager& m_outputWindows;
    const OutputDefinition m_output;
    const OutputSegment m_segment;
    const Display m_deviceValue;
    CornerPinEditor m_editor;
    CornerPin m_previewedPin;
    std::function<void()> m_onClose;
    bool m_testPatternBefore = false;

    CornerPinCanvas* m_canvas;
    QLabel* m_title;
    QLabel* m_device;
    QLabel* m_position;
    QCheckBox* m_showsContent;
    QToolButton* m_adopt = nullptr;
    QPushButton* m_reset;
    QPushButton* m_cancel;
    QPushButton* m_done;
};

} // namespace vorlane

#pragma once

#include "Features/CueList/DocumentBindings.h"
#include "Features/Inspector/InspectorContext.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QColor;
class QFormLayout;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace vorlane {

class ActionCueEditor;
class ImportErrorAlert;
class MediumFileDialog;
class WebArchiveUnpacker;

// The general tab of the inspector: number, name, note and colour of the
// primary cue, and its medium or, for a control cue, its action. It keeps no
// copy of the cue: setContext shows the values of the context, and every
// change goes out at once as one edit through the context. Fields the operator
// is typing in keep their text while the same value comes back.
//
// Picking a file imports it at the end of the project's media and points the
// cue at it; the cue's old medium stays in the project.
class InspectorGeneralTab final : public QWidget {
    Q_OBJECT
public:
    // The interface's symbol name of the medium button and the menu entries,
    // kept as a property of each, since an icon does not tell it.
    static constexpr const char* symbolNameProperty = "symbolName";

    // The document must stay valid as long as the tab.
    explicit InspectorGeneralTab(DocumentBinding document, QWidget* parent = nullptr);
    ~InspectorGeneralTab() override;

    void setContext(const InspectorContext& context);

    QLineEdit* numberField() const { return m_number; }
    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* notesField() const { return m_notes; }
    QToolButton* colorButton() const { return m_color; }
    QToolButton* removeColorButton() const { return m_removeColor; }
    // The medium menu's button; hidden for a control cue.
    QToolButton* mediumButton() const { return m_medium; }
    // Its entries are made from the project each time it opens.
    QMenu* mediumMenu() const { return m_mediumMenu; }
    // Shown for a control cue in the medium's place.
    ActionCueEditor* actionEditor() const { return m_action; }
    ImportErrorAlert* importErrors() const { return m_importErrors; }
    // The open file picker, if any.
    MediumFileDialog* filePicker() const;
    // The colour that the colour button shows.
    QColor shownColor() const;

    // What the colour picker does with a colour chosen in it.
    void pickColor(const QColor& color);
    // Opens the file picker of "Datei wählen …".
    void pickFile();
    // Imports the file or folder and points the primary cue at the new medium.
    void relink(const QString& path);

private:
    void sendEdit(const CueEdit& edit);
    void fillMediumMenu();
    void updateNotesHeight();
    void openColorPicker();

    DocumentBinding m_document;
    std::unique_ptr<WebArchiveUnpacker> m_unpacker;
    InspectorContext m_context;
    QFormLayout* m_form;
    QLineEdit* m_number;
    QLineEdit* m_name;
    QPlainTextEdit* m_notes;
    QToolButton* m_color;
    QToolButton* m_removeColor;
    QWidget* m_colorRow;
    QToolButton* m_medium;
    QMenu* m_mediumMenu;
    ActionCueEditor* m_action;
    ImportErrorAlert* m_importErrors;
    QPointer<MediumFileDialog> m_picker;
};

} // namespace vorlane

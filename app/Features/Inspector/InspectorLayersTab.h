#pragma once

#include "Features/CueList/DocumentBindings.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QDialog;
class QFormLayout;
class QLabel;
class QPushButton;

namespace vorlane {

// The layers tab of the inspector: how many layers the one selected cue has,
// how many of them move, and the button that opens the layer editor over the
// cue. The editor writes the cue's layers through the cue binding, not as
// edits; the counts are read from the binding on every update.
class InspectorLayersTab final : public QWidget {
    Q_OBJECT
public:
    // The document must stay valid as long as the tab.
    explicit InspectorLayersTab(DocumentBinding document, QWidget* parent = nullptr);
    ~InspectorLayersTab() override;

    // The cue shown; package is where its media live (none before saving).
    void setCue(Binding<Cue> cue, std::optional<QString> package);

    QLabel* layerCount() const { return m_layers; }
    QLabel* animatedCount() const { return m_animated; }
    QPushButton* editButton() const { return m_edit; }
    // Whether the layer editor sheet is open, and the sheet while it is.
    bool isEditing() const { return m_isEditing; }
    QDialog* sheet() const { return m_sheet; }

    // Opens the layer editor over the cue, as the button does.
    void openEditor();

private:
    void showCounts();

    DocumentBinding m_document;
    std::optional<Binding<Cue>> m_cue;
    std::optional<QString> m_package;
    bool m_isEditing = false;
    QFormLayout* m_form;
    QLabel* m_layers;
    QLabel* m_animated;
    QPushButton* m_edit;
    QPointer<QDialog> m_sheet;
};

} // namespace vorlane

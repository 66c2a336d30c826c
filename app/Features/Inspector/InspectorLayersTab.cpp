/*
 * Shows the two layer counts of a cue and opens the layer editor for it. setCue stores the binding
 * that both the counts and the editor use, so the editor writes to the cue the counts are read
 * from. When the editor finishes, the counts are read again and another one may be opened.
 */
#include "Features/Inspector/InspectorLayersTab.h"

#include "Features/LayerEditor/LayerEditorView.h"
#include "Foundation/Tr.h"
#include "UI/SystemSymbol.h"

#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace vorlane {

InspectorLayersTab::InspectorLayersTab(DocumentBinding document, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_form(new QFormLayout(this)), m_layers(new QLabel),
      m_animated(new QLabel), m_edit(new QPushButton(systemSymbol(u"textformat"), QString()))
{
    // The ampersand is part of the title, not the mark of a shortcut letter.
    m_edit->setText(vtr("Texte & Ebenen bearbeiten …").replace(QLatin1Char('&'), QStringLiteral("&&")));
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->addRow(vtr("Ebenen"), m_layers);
    m_form->addRow(vtr("Animiert"), m_animated);
    m_form->addRow(QString(), m_edit);
    m_edit->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(m_edit, &QPushButton::clicked, this, &InspectorLayersTab::openEditor);
}

InspectorLayersTab::~InspectorLayersTab()
{
    // The sheet's parent is the window, not this tab, so it would outlive the tab. If it has
    // already closed, the pointer is null and nothing happens.
    delete m_sheet;
}

void InspectorLayersTab::setCue(Binding<Cue> cue, std::optional<QString> package)
{
    m_cue = std::move(cue);
    m_package = std::move(package);
    showCounts();
}

void InspectorLayersTab::showCounts()
{
    // Before the first setCue there is no cue to count.
    if (!m_cue) {
        m_layers->clear();
        m_animated->clear();
        return;
    }
    const Cue cue = m_cue->get();
    // Five layers of which two have an animation that is not static show as 5 and 2.
    const auto animated = std::count_if(
        cue.layers.begin(), cue.layers.end(), [](const Layer& layer) { return !layer.animation.isStatic(); });
    m_layers->setText(QString::number(cue.layers.size()));
    m_animated->setText(QString::number(animated));
}

void InspectorLayersTab::openEditor()
{
    // A second click while the sheet is open must not stack another editor.
    if (m_isEditing || !m_cue) {
        return;
    }
    m_isEditing = true;
    auto* editor = new LayerEditorView(*m_cue, m_document, m_package, nullptr, window());
    editor->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = editor;
    connect(m_sheet, &QDialog::finished, this, [this] {
        m_isEditing = false;
        showCounts();
    });
    m_sheet->open();
}

} // namespace vorlane

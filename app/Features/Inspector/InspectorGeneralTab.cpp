/*
 * Fills the form of the general tab from a context and turns what the operator changes into cue
 * edits. setContext stores the context and writes its values into the widgets with their signals
 * held back, so that showing a cue does not edit it. Changes by hand go through sendEdit to the
 * handler of the stored context, and the result comes back as a new context. Choosing a file takes
 * a longer way: relink first writes a document with the imported media, then sends the edit that
 * links the cue to it.
 */
#include "Features/Inspector/InspectorGeneralTab.h"

#include "Core/Storage/ZipWebArchiveUnpacker.h"
#include "Features/Inspector/ActionCueEditor.h"
#include "Features/Inspector/FormLabelColumn.h"
#include "Features/Inspector/MediumFileDialog.h"
#include "Foundation/Tr.h"
#include "UI/ImportErrorAlert.h"
#include "UI/MediumKindSymbol.h"
#include "UI/ModelColor.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QColorDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

constexpr int notesMinimumLines = 2;
constexpr int notesMaximumLines = 6;

// The menu's title: the medium's name, else why there is none.
QString generalMediumTitle(const CueRowModel& model)
{
    if (model.medium) {
        return model.medium->displayName;
    }
    // A cue with a mediumID but no medium in the model has lost it; a cue without an ID never
    // names one and is titled as a control cue.
    return model.cue.mediumID ? vtr("Medium fehlt") : vtr("Steuer-Cue");
}

// Draws at 32 × 20, the icon size the colour button is given, so the swatch is not scaled. The
// half pixel of inset puts the one pixel wide outline on whole pixels: from 0.5 to 31.5 across, it
// covers 0 to 32.
QIcon colorSwatch(const QColor& color)
{
    QPixmap pixmap(32, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::textSecondary(), 1.0));
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 31.0, 19.0), 4.0, 4.0);
    return QIcon(pixmap);
}

// Shows the text unless the field holds it already: the cursor of someone
// typing stays where it is.
void showGeneralText(QLineEdit* field, const QString& text)
{
    if (field->text() != text) {
        const QSignalBlocker blocker(field);
        field->setText(text);
    }
}

} // namespace

InspectorGeneralTab::InspectorGeneralTab(DocumentBinding document, QWidget* parent)
    : QWidget(parent), m_document(std::move(document)), m_unpacker(std::make_unique<ZipWebArchiveUnpacker>()),
      m_form(new QFormLayout(this)), m_number(new QLineEdit), m_name(new QLineEdit), m_notes(new QPlainTextEdit),
      m_color(new QToolButton), m_removeColor(new QToolButton), m_colorRow(new QWidget), m_medium(new QToolButton),
      m_mediumMenu(new QMenu(this)), m_action(nullptr), m_importErrors(new ImportErrorAlert(this))
{
    const auto send = [this](const CueEdit& edit) { sendEdit(edit); };
    // Made here and not in the initialiser list, since its callback needs send. It has no parent
    // yet; adding it to the form below gives it one.
    m_action = new ActionCueEditor([send](const CueAction& action) { send({CueEdit::Action{action}}); });
    m_form->setContentsMargins(0, 0, 0, 0);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Tab leaves the note for the next field instead of inserting a tab character.
    m_notes->setTabChangesFocus(true);
    m_notes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_notes->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_color->setAccessibleName(vtr("Farbe"));
    m_color->setToolTip(vtr("Farbe"));
    m_color->setIconSize(QSize(32, 20));
    m_color->setAutoRaise(true);
    m_removeColor->setIcon(systemSymbol(u"xmark.circle"));
    m_removeColor->setText(vtr("Keine"));
    m_removeColor->setToolTip(vtr("Farbe entfernen"));
    m_removeColor->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_removeColor->setAutoRaise(true);
    auto* colorRow = new QHBoxLayout(m_colorRow);
    colorRow->setContentsMargins(0, 0, 0, 0);
    colorRow->setSpacing(8);
    colorRow->addWidget(m_color, 0, Qt::AlignVCenter);
    colorRow->addWidget(m_removeColor, 0, Qt::AlignVCenter);
    colorRow->addStretch(1);

    m_medium->setMenu(m_mediumMenu);
    // A press opens the menu at once; the button has no click action of its own.
    m_medium->setPopupMode(QToolButton::InstantPopup);
    m_medium->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_medium->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_form->addRow(vtr("Nummer"), m_number);
    m_form->addRow(vtr("Name"), m_name);
    m_form->addRow(vtr("Notiz"), m_notes);
    m_form->addRow(vtr("Farbe"), m_colorRow);
    m_form->addRow(vtr("Medium"), m_medium);
    m_form->addRow(m_action);
    // The action's rows stand in the medium's place: one label column for
    // both forms.
    const QStringList labels = QStringList{vtr("Nummer"), vtr("Name"), vtr("Notiz"), vtr("Farbe"), vtr("Medium")}
        + ActionCueEditor::rowLabels();
    // The widest label of both forms sets the column, so the fields do not shift sideways when the
    // medium row gives way to the action's rows.
    const int labelWidth = widestLabel(fontMetrics(), labels);
    setLabelColumn(*m_form, labelWidth);
    m_action->setLabelWidth(labelWidth);

    // Every change of a text is an edit of its own; the undo history joins
    // a burst of them into one step.
    connect(m_number, &QLineEdit::textEdited, this, [send](const QString& text) { send({CueEdit::Number{text}}); });
    // textEdited reports typing but not setText, so a name shown by setContext does not come back
    // as an edit.
    connect(m_name, &QLineEdit::textEdited, this, [send](const QString& text) { send({CueEdit::Name{text}}); });
    // Unlike textEdited of the line fields, textChanged also fires when the program sets the text.
    // setContext therefore blocks it and updates the height itself.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this, send] {
        updateNotesHeight();
        send({CueEdit::Notes{m_notes->toPlainText()}});
    });
    connect(m_color, &QToolButton::clicked, this, &InspectorGeneralTab::openColorPicker);
    connect(m_removeColor, &QToolButton::clicked, this, [send] { send({CueEdit::Color{std::nullopt}}); });
    // Filling the menu just before it shows lets it list the media the project has at that moment.
    connect(m_mediumMenu, &QMenu::aboutToShow, this, &InspectorGeneralTab::fillMediumMenu);
    updateNotesHeight();
}

// Stands here because the header only declares WebArchiveUnpacker, and the unique_ptr needs the
// complete type to delete it.
InspectorGeneralTab::~InspectorGeneralTab() = default;

// Can run in the middle of an edit sent from this tab, since an edit leads to a new context. The
// context is stored before anything is shown, because shownColor() reads the colour from it.
void InspectorGeneralTab::setContext(const InspectorContext& context)
{
    m_context = context;
    const CueRowModel& model = context.model;
    const Cue& cue = model.cue;
    const bool isSingle = context.count <= 1;

    // The number comes back trimmed of blanks: a field being typed in keeps
    // the blank its owner just typed.
    const bool isTypingNumber = m_number->hasFocus() && m_number->text().trimmed() == cue.number;
    // With "12 " typed and "12" coming back, the field is left alone. If "13" comes back instead,
    // it is replaced even while it has the focus.
    if (!isTypingNumber) {
        showGeneralText(m_number, cue.number);
    }
    showGeneralText(m_name, cue.name);
    // Seen while the cue has no name of its own: the name the model shows for it then.
    m_name->setPlaceholderText(model.displayName());
    m_number->setEnabled(isSingle);
    m_name->setEnabled(isSingle);
    // Setting the same text again would move the cursor to the start and clear the field's own
    // undo steps. Without the blocker the shown note would be sent back as an edit.
    if (m_notes->toPlainText() != cue.notes) {
        const QSignalBlocker blocker(m_notes);
        m_notes->setPlainText(cue.notes);
        updateNotesHeight();
    }

    m_color->setIcon(colorSwatch(shownColor()));
    m_removeColor->setEnabled(cue.color.has_value());

    // The action decides which of the two rows is visible, not the medium: a cue with neither
    // still shows the medium button.
    const bool isControl = cue.action.has_value();
    m_form->setRowVisible(m_medium, !isControl);
    m_form->setRowVisible(m_action, isControl);
    if (isControl) {
        m_action->setAction(*cue.action, cue, m_document.get().project);
    } else {
        m_medium->setText(generalMediumTitle(model));
        const QString symbol = model.isMissing() ? QStringLiteral("exclamationmark.triangle.fill")
                                                 : QStringLiteral("photo.on.rectangle");
        m_medium->setIcon(systemSymbol(symbol));
        m_medium->setProperty(symbolNameProperty, symbol);
        m_medium->setEnabled(isSingle);
        m_medium->setToolTip(isSingle ? vtr("Medium ersetzen oder fehlende Datei neu verknüpfen")
                                      : vtr("Medium nur bei einem Cue ersetzen"));
    }
}

// Null again once the dialog has closed and deleted itself, because m_picker is a QPointer.
MediumFileDialog* InspectorGeneralTab::filePicker() const
{
    return m_picker;
}

// A cue without a colour shows the highlight colour, which is also where the colour picker then
// starts; the cue itself stays without one until a colour is picked.
QColor InspectorGeneralTab::shownColor() const
{
    const std::optional<RGBAColor>& color = m_context.model.cue.color;
    return color ? platformColor(*color) : Theme::highlight();
}

void InspectorGeneralTab::pickColor(const QColor& color)
{
    // The picker offers no opacity: the colour is stored opaque.
    QColor opaque = color;
    if (opaque.isValid()) {
        opaque.setAlphaF(1.0f);
    }
    sendEdit(CueEdit{CueEdit::Color{modelColor(opaque)}});
}

void InspectorGeneralTab::openColorPicker()
{
    auto* dialog = new QColorDialog(shownColor(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    dialog->setWindowTitle(vtr("Farbe"));
    // colorSelected comes when the dialog is accepted, so cancelling leaves the cue's colour as it
    // was.
    connect(dialog, &QColorDialog::colorSelected, this, &InspectorGeneralTab::pickColor);
    dialog->open();
}

void InspectorGeneralTab::fillMediumMenu()
{
    // Deletes the entries of the last opening together with their connections.
    m_mediumMenu->clear();
    for (const Medium& medium : m_document.get().project.media) {
        QAction* entry = m_mediumMenu->addAction(systemSymbol(mediumKindSymbol(medium.kind)), medium.displayName);
        // The name as it is: an ampersand is no mnemonic here.
        entry->setText(QString(medium.displayName).replace(QLatin1Char('&'), QLatin1String("&&")));
        entry->setIconVisibleInMenu(true);
        entry->setProperty(symbolNameProperty, mediumKindSymbol(medium.kind));
        entry->setData(medium.id);
        // The id is captured by value: the reference to the medium points into a project that may
        // have been replaced by the time the entry is chosen.
        connect(entry, &QAction::triggered, this, [this, id = medium.id] { sendEdit(CueEdit{CueEdit::Medium{id}}); });
    }
    m_mediumMenu->addSeparator();
    QAction* pick = m_mediumMenu->addAction(systemSymbol(u"folder"), vtr("Datei wählen …"));
    pick->setIconVisibleInMenu(true);
    connect(pick, &QAction::triggered, this, &InspectorGeneralTab::pickFile);
}

void InspectorGeneralTab::pickFile()
{
    // One picker at a time: a second request brings the open one to the front. After it closes,
    // the pointer is null and a new one is made.
    if (m_picker) {
        m_picker->raise();
        return;
    }
    m_picker = new MediumFileDialog(this);
    m_picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_picker, &MediumFileDialog::chosen, this, &InspectorGeneralTab::relink);
    m_picker->open();
}

// Works on a copy of the document and writes it back before the edit goes out, because the edit
// names a medium that the project must already hold. An empty path does nothing.
void InspectorGeneralTab::relink(const QString& path)
{
    if (path.isEmpty()) {
        return;
    }
    ProjectDocument document = m_document.get();
    // The count of media is the position after the last one: with four media, at 0 to 3, the
    // import starts at 4.
    const auto index = qsizetype(document.project.media.size());
    const ProjectDocument::ImportResult result = document.importMedia({path}, index, *m_unpacker);
    m_document.set(std::move(document));
    QStringList messages;
    for (const auto& failure : result.failures) {
        messages.append(failure->description());
    }
    m_importErrors->setMessages(messages);
    // An import may fail for the path and still get here; without a new medium the cue keeps its
    // old one. Of several new media the first is linked.
    if (!result.media.empty()) {
        sendEdit(CueEdit{CueEdit::Medium{result.media.front().id}});
    }
}

void InspectorGeneralTab::sendEdit(const CueEdit& edit)
{
    // A copy: applying the edit hands the tab a new context, and with it a
    // new handler, while this one still runs.
    const CueEditHandler handler = m_context.onEdit;
    if (handler) {
        handler(edit);
    }
}

void InspectorGeneralTab::updateNotesHeight()
{
    // Grows with its lines (wrapped ones too) from two to six, then scrolls.
    const QFontMetrics metrics(m_notes->font());
    int lines = 0;
    // A block is one paragraph, and its layout counts the lines it wraps into: one paragraph over
    // three lines and a short one make four. A block without a layout yet counts as one line.
    for (QTextBlock block = m_notes->document()->begin(); block.isValid(); block = block.next()) {
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    }
    // An empty note still gets two lines, a note of nine lines gets six and scrolls.
    const int shown = std::clamp(lines, notesMinimumLines, notesMaximumLines);
    // The frame, the document's margin above and below, and the style's
    // spacing around the viewport (without it the scroll bar shows early).
    const int frame = 2 * m_notes->frameWidth() + int(std::ceil(2 * m_notes->document()->documentMargin())) + 4;
    const int height = shown * metrics.lineSpacing() + frame;
    // The minimum is compared too: a field that merely happens to have this height is not fixed to
    // it yet.
    if (m_notes->height() != height || m_notes->minimumHeight() != height) {
        m_notes->setFixedHeight(height);
    }
    // Up to six lines everything shows; the scroll bar only takes room then.
    m_notes->setVerticalScrollBarPolicy(lines > notesMaximumLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

} // namespace vorlane

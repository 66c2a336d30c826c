/*
 * Edits one device's corner pin on a private copy and mirrors every change to the output's window.
 * The canvas, adopt and reset all work on the same m_editor and end in editorChanged, which
 * refreshes the texts and sends the pin on to the window when it differs from the last one sent.
 * Only save writes to the project. Save and cancel both close through the callback; the preview
 * itself is taken away by the destructor, so it ends however the view goes.
 */
#include "Features/OutputSetup/CornerPinEditorView.h"

#include "App/DocumentController.h"
#include "Features/Output/OutputWindowController.h"
#include "Features/Output/OutputWindowManager.h"
#include "Features/OutputSetup/CornerPinCanvas.h"
#include "Foundation/Tr.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorlane {

namespace {

constexpr int cornerEditorWidth = 720;
// Measured from the view's edge to the picture, not to the canvas: the picture may be 720 - 2 * 24
// = 672 wide.
constexpr int cornerEditorMargin = 24;
constexpr int cornerEditorSpacing = 16;

// Plain text keeps a project's or device's name from being read as markup. The label has no parent
// yet; the layout it is added to hands it to the view.
QLabel* cornerEditorLabel(const QString& text, Theme::TextStyle style, bool isSecondary)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Theme::font(style));
    if (isSecondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::textSecondary());
        label->setPalette(palette);
    }
    return label;
}

// Lays out rows as wide as the picture, while the canvas around it is wider
// by its handles' margin on either side.
QVBoxLayout* cornerEditorBlock(int spacing)
{
    auto* block = new QVBoxLayout;
    block->setContentsMargins(CornerPinCanvas::handleMargin, 0, CornerPinCanvas::handleMargin, 0);
    block->setSpacing(spacing);
    return block;
}

QPushButton* cornerEditorButton(const QString& text)
{
    auto* button = new QPushButton(text);
    // Return belongs to "Fertig" alone, whichever button has the focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

// The order at the end matters: m_previewedPin starts equal to the editor's pin, so the first
// editorChanged fills in the texts without touching the output, and begin then sends the first
// preview. Both use widgets made above them.
CornerPinEditorView::CornerPinEditorView(OpenProject& project, OutputWindowManager& outputWindows,
    OutputDefinition output, OutputSegment segment, Display device, const CornerPinEditor& initial,
    std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_project(project)
    , m_outputWindows(outputWindows)
    , m_output(std::move(output))
    , m_segment(std::move(segment))
    , m_deviceValue(std::move(device))
    , m_editor(initial)
    , m_previewedPin(initial.pin())
    , m_onClose(std::move(onClose))
{
    setFixedWidth(cornerEditorWidth);
    auto* stack = new QVBoxLayout(this);
    // The canvas reaches 13 beyond the picture on both sides, so the side margins shrink by as
    // much: 24 - 13 = 11 leaves 720 - 22 = 698, which is the widest picture, 672, plus two handle
    // margins of 13.
    stack->setContentsMargins(cornerEditorMargin - CornerPinCanvas::handleMargin, cornerEditorMargin,
        cornerEditorMargin - CornerPinCanvas::handleMargin, cornerEditorMargin);
    stack->setSpacing(0);

    QString title = vtr("Ecken anpassen – %1").arg(m_output.name);
    if (!m_segment.name.isEmpty()) {
        title += QStringLiteral(", ") + m_segment.name;
    }
    m_title = cornerEditorLabel(title, Theme::TextStyle::Title2, false);
    QFont titleFont = m_title->font();
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    const PixelSize size = m_editor.deviceSize();
    // All three values go into one arg call, which fills the places in a single pass, so a "%2"
    // inside a device name stays as it is.
    m_device = cornerEditorLabel(
        vtr("Gerät: %1 (%2 × %3)").arg(m_deviceValue.name, QString::number(size.width), QString::number(size.height)),
        Theme::TextStyle::Callout, true);
    QVBoxLayout* top = cornerEditorBlock(cornerEditorSpacing);
    top->addWidget(m_title);
    top->addWidget(m_device);
    stack->addLayout(top);

    // The handles' margin already parts the canvas from its neighbours.
    stack->addSpacing(cornerEditorSpacing - CornerPinCanvas::handleMargin);
    m_canvas = new CornerPinCanvas(m_editor, cornerEditorWidth - 2 * cornerEditorMargin);
    // By the time this signal arrives the canvas has already worked on m_editor, which it shares
    // by reference; what is left is to bring labels, button and preview up to date.
    connect(m_canvas, &CornerPinCanvas::edited, this, [this] { editorChanged(); });
    stack->addWidget(m_canvas, 0, Qt::AlignHCenter);
    stack->addSpacing(cornerEditorSpacing - CornerPinCanvas::handleMargin);

    QVBoxLayout* bottom = cornerEditorBlock(cornerEditorSpacing);
    auto* hints = new QVBoxLayout;
    hints->setSpacing(4);
    // Stays empty until editorChanged at the end of the constructor writes the first position.
    m_position = cornerEditorLabel(QString(), Theme::TextStyle::Callout, false);
    m_position->setFont(Theme::monospacedFont(Theme::TextStyle::Callout));
    hints->addWidget(m_position);
    hints->addWidget(cornerEditorLabel(vtr("1–4 oder Tab wählt die Ecke, Pfeile schieben um 1 px, Umschalt + Pfeile um "
                                           "%1 px. GO, Black und Strg+. wirken weiter.")
                                           .arg(CornerPinEditor::largeStep),
        Theme::TextStyle::Caption, true));
    hints->addWidget(cornerEditorLabel(vtr("Die Ecken lassen sich nur nach innen schieben. Reicht das nicht, am Beamer "
                                           "mit Zoom oder Lens-Shift nachhelfen."),
        Theme::TextStyle::Caption, true));
    bottom->addLayout(hints);

    auto* controls = new QHBoxLayout;
    m_showsContent = new QCheckBox(vtr("Inhalt zeigen"));
    m_showsContent->setToolTip(vtr("Statt des Testbilds den laufenden Inhalt auf dem Gerät zeigen"));
    // The box starts unchecked, which matches the test pattern that begin turns on. Toggling
    // touches only the test pattern, so the pin preview stays in place over the content too.
    connect(m_showsContent, &QCheckBox::toggled, this,
        [this](bool showsContent) { m_outputWindows.setShowsTestPattern(!showsContent, m_output.id); });
    controls->addWidget(m_showsContent);

    // The device being edited is left out, as its own pin is already the starting point. With no
    // other calibration the button is not made and m_adopt stays null.
    const std::vector<DeviceCalibration> others = m_segment.calibrationsOtherThan(m_deviceValue.identity());
    if (!others.empty()) {
        m_adopt = new QToolButton;
        m_adopt->setText(vtr("Von Gerät übernehmen"));
        m_adopt->setToolTip(vtr("Korrektur eines anderen Geräts als Ausgangspunkt nehmen"));
        m_adopt->setPopupMode(QToolButton::InstantPopup);
        auto* menu = new QMenu(m_adopt);
        for (const DeviceCalibration& calibration : others) {
            // A device name is shown as it is: "&" would make a mnemonic.
            QString label = calibration.device.name;
            label.replace(u'&', QStringLiteral("&&"));
            // Copied into the handler by value, since the list of calibrations is gone once the
            // constructor returns while the menu lives on.
            const CornerPin pin = calibration.cornerPin;
            connect(menu->addAction(label), &QAction::triggered, this, [this, pin] { adopt(pin); });
        }
        m_adopt->setMenu(menu);
        controls->addWidget(m_adopt);
    }

    m_reset = cornerEditorButton(vtr("Zurücksetzen"));
    m_reset->setIcon(systemSymbol(u"arrow.uturn.backward"));
    m_reset->setToolTip(vtr("Volles Bild ohne Korrektur"));
    connect(m_reset, &QPushButton::clicked, this, [this] { reset(); });
    controls->addWidget(m_reset);
    controls->addStretch(1);
    m_cancel = cornerEditorButton(vtr("Abbrechen"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    controls->addWidget(m_cancel);
    m_done = cornerEditorButton(vtr("Fertig"));
    // Only the look of the default action: Return is taken in keyPressEvent.
    // Set while the view is not yet in the sheet, it leaves the sheet's own
    // default button alone.
    m_done->setDefault(true);
    connect(m_done, &QPushButton::clicked, this, [this] { save(); });
    controls->addWidget(m_done);
    bottom->addLayout(controls);
    stack->addLayout(bottom);
    stack->addStretch(1);

    // Has to come before begin and after m_reset and m_position exist, as it sets both.
    editorChanged();
    begin();
}

// Runs end while the members are still alive, since it needs m_output and the stored test pattern
// state. The close callback is not called from here.
CornerPinEditorView::~CornerPinEditorView()
{
    end();
}

// The returned function holds references to the project and the window manager, so both must
// outlive it as well as the views it makes. Each view copies its target and its starting editor,
// and is handed over without a parent.
OutputSetupSheet::CornerEditorMaker CornerPinEditorView::maker(OpenProject& project, OutputWindowManager& outputWindows)
{
    return [&project, &outputWindows](const OutputSetupSheet::CornerTarget& target, const CornerPinEditor& initial,
               std::function<void()> onClose) -> QWidget* {
        return new CornerPinEditorView(
            project, outputWindows, target.output, target.segment, target.device, initial, std::move(onClose));
    };
}

// The old test pattern state must be read before the pattern is switched on, or end would restore
// the editor's own setting. Without a controller the state counts as off.
void CornerPinEditorView::begin()
{
    const OutputWindowController* controller = m_outputWindows.controller(m_output.id);
    m_testPatternBefore = controller && controller->showsTestPattern();
    m_outputWindows.setShowsTestPattern(true, m_output.id);
    showPreview();
    m_canvas->setFocus(Qt::OtherFocusReason);
}

// Looks the controller up again instead of keeping a pointer from begin, since the output's window
// may have come or gone in between. The test pattern is restored through the manager even when
// there is no controller.
void CornerPinEditorView::end()
{
    if (OutputWindowController* controller = m_outputWindows.controller(m_output.id)) {
        controller->setCornerPinPreview(std::nullopt);
    }
    m_outputWindows.setShowsTestPattern(m_testPatternBefore, m_output.id);
}

// Records the pin before looking for a controller, so an output without one does not count as
// having an unsent change each time the selection moves.
void CornerPinEditorView::showPreview()
{
    m_previewedPin = m_editor.pin();
    if (OutputWindowController* controller = m_outputWindows.controller(m_output.id)) {
        controller->setCornerPinPreview(CornerPinPreview{m_segment.id, m_editor.pin()});
    }
}

// Follows each edit, selection change, adopt and reset. Corners count from 0 in the editor and
// from 1 on screen, so corner 0 reads "Ecke 1". A mere change of selection leaves the pin equal to
// m_previewedPin: the canvas is repainted but the output gets nothing new.
void CornerPinEditorView::editorChanged()
{
    const auto [x, y] = m_editor.selectedCornerInPixels();
    m_position->setText(vtr("Ecke %1: %2 px, %3 px")
                            .arg(QString::number(m_editor.selectedCorner() + 1), QString::number(x), QString::number(y)));
    m_reset->setEnabled(!m_editor.pin().isIdentity());
    m_canvas->update();
    if (m_editor.pin() != m_previewedPin) {
        showPreview();
    }
}

// Refreshes whether or not the editor took the pin; after a refused one the comparison in
// editorChanged finds nothing to send.
void CornerPinEditorView::adopt(const CornerPin& pin)
{
    m_editor.adopt(pin);
    editorChanged();
}

void CornerPinEditorView::reset()
{
    m_editor.reset();
    editorChanged();
}

// Changes a copy of the whole project and sets it back in one step. The pin is filed under output,
// segment and device identity, so the same segment keeps separate pins for other devices. Leaving
// comes last, because the callback may take this view away.
void CornerPinEditorView::save()
{
    // Also an unchanged pin is written: the project keeps exactly what the
    // device shows now.
    Project project = m_project.project();
    project.setCornerPin(m_editor.pin(), m_output.id, m_segment.id, m_deviceValue.identity());
    m_project.setProject(std::move(project));
    leave();
}

void CornerPinEditorView::cancel()
{
    leave();
}

// Must stay the last step of its callers: once the callback has run, the view's members should not
// be used. An empty callback is allowed and leaves the view open.
void CornerPinEditorView::leave()
{
    if (m_onClose) {
        m_onClose();
    }
}

// Gets the keys that the focused child has ignored. The keypad flag is masked out because Enter on
// the number pad carries it; with Shift, Ctrl or Alt held, Return and Escape are not taken here.
void CornerPinEditorView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        save();
        return;
    }
    if (modifiers == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        cancel();
        return;
    }
    // The base class ignores the event, which lets it travel on to the parent widget.
    QWidget::keyPressEvent(event);
}

void CornerPinEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Arrow keys work at once, also when the sheet shows the editor later.
    m_canvas->setFocus(Qt::OtherFocusReason);
}

} // namespace vorlane

/*
 * Shows the outputs of the engine's show in one of two forms, cards with previews or a strip of
 * dots, with one collapse button that moves between them. Signals from the engine, the manager,
 * the displays, the routing and the controllers end in refresh(), which rebuilds the cards or dots
 * if the output IDs changed and then updates them in place. Only one of m_cards and m_dots is
 * filled at a time, in the order of the show, so one index links an output, its colour and its
 * widget. A click merely emits collapseRequested; the form changes when setCollapsed() is called.
 */
#include "Features/OutputSetup/OutputsColumn.h"

#include "Features/Output/OutputWindowController.h"
#include "Features/Output/OutputWindowManager.h"
#include "Features/OutputSetup/OutputCard.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "Playback/CueShow.h"
#include "System/DisplayService.h"
#include "System/OutputRouting.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorlane {
namespace {

// A tool tip shows text that looks like markup as markup: a name is meant as typed.
QString plainToolTip(const QString& text)
{
    // Ordinary names pass unchanged. A name such as "<b>Links</b>" is escaped and wrapped, so the
    // tool tip shows its brackets, and the pre style keeps runs of spaces.
    if (!Qt::mightBeRichText(text)) {
        return text;
    }
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}

} // namespace

// refresh() takes the empty text as the sign to hide the warning in both forms, so no separate
// flag is kept. A count of 3 gives the empty text, 4 the first warning.
QString OutputsColumn::parallelVideoWarning(int count)
{
    if (count < 4) {
        return {};
    }
    return vtr("%1 Videos gleichzeitig – Wiedergabe kann ruckeln").arg(count);
}

// The order at the end matters. Both forms and their layouts must exist before applyCollapsed()
// places the button and builds the outputs, and refresh() then fills in what the new cards or dots
// show.
OutputsColumn::OutputsColumn(OutputWindowManager& outputWindows, PreviewMaker makePreview, QWidget* parent)
    : QWidget(parent)
    , m_outputWindows(outputWindows)
    , m_makePreview(std::move(makePreview))
{
    m_collapseButton = new QToolButton;
    m_collapseButton->setAutoRaise(true);
    m_collapseButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_collapseButton->setMinimumSize(28, 28);
    // Asks for the opposite of the current form. m_isCollapsed keeps its value until
    // setCollapsed() is called, so a holder that ignores the signal leaves the column as it is.
    connect(m_collapseButton, &QToolButton::clicked, this, [this] { Q_EMIT collapseRequested(!m_isCollapsed); });

    // Expanded: the header, a divider and the scrolling cards.
    m_expanded = new QWidget;
    auto* expandedStack = new QVBoxLayout(m_expanded);
    expandedStack->setContentsMargins(0, 0, 0, 0);
    expandedStack->setSpacing(0);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(12, 8, 12, 8);
    auto* title = new QLabel(vtr("Ausgaben"));
    title->setFont(Theme::font(Theme::TextStyle::Headline));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    m_header = new QVBoxLayout; // holds the button while expanded
    m_header->setContentsMargins(0, 0, 0, 0);
    headerRow->addLayout(m_header);
    expandedStack->addLayout(headerRow);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    expandedStack->addWidget(divider);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // The cards follow the width of the viewport, so they need no horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* cards = new QWidget;
    m_cardStack = new QVBoxLayout(cards);
    m_cardStack->setContentsMargins(12, 12, 12, 12);
    m_cardStack->setSpacing(16);
    // The warning is a label of symbol and text, the symbol at the first line.
    m_parallelWarningRow = new QWidget;
    auto* warningRow = new QHBoxLayout(m_parallelWarningRow);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(4);
    m_parallelWarning = new QLabel;
    m_parallelWarning->setFont(Theme::font(Theme::TextStyle::Caption));
    m_parallelWarning->setWordWrap(true);
    QPalette warningPalette = m_parallelWarning->palette();
    warningPalette.setColor(QPalette::WindowText, Theme::warning());
    m_parallelWarning->setPalette(warningPalette);
    m_parallelWarningSymbol = new QLabel;
    // As high as one text line of the label, so the symbol stays level with the first line when
    // the warning wraps.
    m_parallelWarningSymbol->setPixmap(QPixmap::fromImage(systemSymbolImage(u"exclamationmark.triangle.fill",
        QFontMetrics(m_parallelWarning->font()).height(), Theme::warning())));
    warningRow->addWidget(m_parallelWarningSymbol, 0, Qt::AlignTop);
    warningRow->addWidget(m_parallelWarning, 1);
    m_cardStack->addWidget(m_parallelWarningRow);
    // Must stay the last item, as rebuildOutputs() inserts at count() - 1. With the warning row
    // and this stretch the count is 2, so the first card goes to index 1 and the second to index
    // 2.
    m_cardStack->addStretch(1);
    scroll->setWidget(cards);
    expandedStack->addWidget(scroll, 1);

    // Collapsed: the button, a dot per output and the warning symbol.
    m_collapsed = new QWidget;
    m_strip = new QVBoxLayout(m_collapsed);
    m_strip->setContentsMargins(0, 8, 0, 8);
    m_strip->setSpacing(12);
    m_dotStack = new QVBoxLayout;
    m_dotStack->setSpacing(12);
    m_dotStack->setAlignment(Qt::AlignHCenter);
    m_collapsedWarning = new QLabel;
    m_collapsedWarning->setPixmap(
        QPixmap::fromImage(systemSymbolImage(u"exclamationmark.triangle.fill", 14, Theme::warning())));
    m_collapsedWarning->setAlignment(Qt::AlignHCenter);
    m_strip->addLayout(m_dotStack);
    m_strip->addWidget(m_collapsedWarning, 0, Qt::AlignHCenter);
    m_strip->addStretch(1);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_expanded);
    stack->addWidget(m_collapsed);

    CueEngine& engine = outputWindows.engine();
    const auto changed = [this] { refresh(); };
    connect(&engine, &CueEngine::showChanged, this, changed);
    connect(&engine, &CueEngine::blackOutputIDsChanged, this, changed);
    connect(&engine, &CueEngine::channelsChanged, this, changed);
    // A refresh() alone would not do here, because new controllers have no connection to this
    // column yet.
    connect(&outputWindows, &OutputWindowManager::controllersChanged, this, [this] {
        watchControllers();
        refresh();
    });
    connect(&outputWindows.displays(), &DisplayService::displaysChanged, this, changed);
    connect(&outputWindows.displays(), &DisplayService::screensChanged, this, changed);
    connect(&outputWindows.routing(), &OutputRouting::assignmentsChanged, this, changed);
    // The signal reports later changes only, so the controllers that exist already are connected
    // by this call.
    watchControllers();
    applyCollapsed();
    refresh();
}

// An unchanged value returns early, which spares the cards and their live previews a rebuild.
// After a change refresh() has to follow applyCollapsed(), because the new cards and dots get
// their colours, names and state there.
void OutputsColumn::setCollapsed(bool collapsed)
{
    if (collapsed == m_isCollapsed) {
        return;
    }
    m_isCollapsed = collapsed;
    applyCollapsed();
    refresh();
}

// Separate from setCollapsed() because the constructor needs the same setup for the initial value,
// which the comparison there would skip.
void OutputsColumn::applyCollapsed()
{
    setFixedWidth(m_isCollapsed ? collapsedWidth : expandedWidth);
    if (m_isCollapsed) {
        m_collapseButton->setText(vtr("Ausgaben einblenden"));
        m_collapseButton->setIcon(systemSymbol(u"chevron.left"));
        m_collapseButton->setToolTip(vtr("Ausgaben mit Vorschau einblenden"));
        // Adding the button to the layout of the other form takes it out of the old one and gives
        // it a new parent, so a single button serves both. Index 0 keeps it above the dots.
        m_strip->insertWidget(0, m_collapseButton, 0, Qt::AlignHCenter);
    } else {
        m_collapseButton->setText(vtr("Ausgaben einklappen"));
        m_collapseButton->setIcon(systemSymbol(u"chevron.right"));
        m_collapseButton->setToolTip(vtr("Ausgaben auf schmale Leiste einklappen"));
        m_header->addWidget(m_collapseButton);
    }
    m_collapseButton->setAccessibleName(m_collapseButton->text());
    m_expanded->setVisible(!m_isCollapsed);
    m_collapsed->setVisible(m_isCollapsed);
    // Previews live only in the expanded form.
    rebuildOutputs();
}

std::vector<OutputCard*> OutputsColumn::cards() const
{
    return m_cards;
}

std::vector<OutputDot*> OutputsColumn::dots() const
{
    return m_dots;
}

// m_controllerWatch is the context of the connections, so deleting it cuts the whole set at once.
// Without that, a controller that stays in the set would be connected again with each change and
// call refresh() several times. On the first call the pointer is null, which delete accepts.
void OutputsColumn::watchControllers()
{
    // A fresh context for every set of controllers, so that closed ones drop out.
    delete m_controllerWatch;
    m_controllerWatch = new QObject(this);
    for (const auto& [id, controller] : m_outputWindows.controllers()) {
        connect(controller, &OutputWindowController::showsTestPatternChanged, m_controllerWatch,
            [this] { refresh(); });
    }
}

// The old widgets are deleted at once, so they have left their layout and their previews are gone
// before new ones are made. m_outputIDs records the IDs that the new set was built for.
void OutputsColumn::rebuildOutputs()
{
    for (OutputCard* card : m_cards) {
        delete card;
    }
    for (OutputDot* dot : m_dots) {
        delete dot;
    }
    m_cards.clear();
    m_dots.clear();
    m_outputIDs.clear();
    const std::vector<OutputDefinition>& outputs = m_outputWindows.engine().show().outputs;
    for (const OutputDefinition& output : outputs) {
        m_outputIDs.push_back(output.id);
        if (m_isCollapsed) {
            auto* dot = new OutputDot(10);
            m_dotStack->addWidget(dot, 0, Qt::AlignHCenter);
            m_dots.push_back(dot);
        } else {
            QWidget* preview = m_makePreview ? m_makePreview(output.id) : nullptr;
            auto* card = new OutputCard(output.id, m_outputWindows, preview);
            // Before the stretch at the end.
            m_cardStack->insertWidget(m_cardStack->count() - 1, card);
            m_cards.push_back(card);
        }
    }
}

void OutputsColumn::refresh()
{
    CueEngine& engine = m_outputWindows.engine();
    const std::vector<OutputDefinition>& outputs = engine.show().outputs;
    std::vector<QUuid> ids;
    ids.reserve(outputs.size());
    for (const OutputDefinition& output : outputs) {
        ids.push_back(output.id);
    }
    // The comparison includes the order, so two swapped outputs cause a rebuild while a new name
    // does not. Afterwards there is one card or dot per output, which the indexing below relies
    // on.
    if (ids != m_outputIDs) {
        rebuildOutputs();
    }

    const QString warning = parallelVideoWarning(engine.parallelVideoCount());
    m_parallelWarning->setText(warning);
    m_parallelWarningRow->setVisible(!m_isCollapsed && !warning.isEmpty());
    // The collapsed strip has no room for the sentence, so it sits in the symbol's tool tip.
    m_collapsedWarning->setToolTip(warning);
    m_collapsedWarning->setVisible(m_isCollapsed && !warning.isEmpty());

    // The position sets the colour: the third output gets index 2. The rows of the setup sheet
    // count the same way, so both show the same colour as long as project and show have the same
    // order.
    for (size_t i = 0; i < outputs.size(); ++i) {
        const int colorIndex = static_cast<int>(i);
        if (m_isCollapsed) {
            OutputDot* dot = m_dots[i];
            dot->setColor(Theme::outputColor(colorIndex));
            // Set on each pass, so the ring also disappears when the output leaves the engine's
            // black set.
            dot->setRinged(engine.blackOutputIDs().contains(outputs[i].id));
            dot->setToolTip(plainToolTip(outputs[i].name));
        } else {
            m_cards[i]->refresh(outputs[i], colorIndex);
        }
    }
}

} // namespace vorlane

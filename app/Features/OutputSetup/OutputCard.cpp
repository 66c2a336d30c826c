/*
 * Shows the state of one output as a card and passes its clicks on. The card holds no state of the
 * show itself: refresh reads engine, routing and windows anew and spreads the results over the
 * widgets, while the two buttons only ask the engine or the window manager for a switch. Two free
 * functions decide what the status line says and whether the corner-pin mark shows, from their
 * arguments alone. Until the first refresh the name and status are empty, so a new card needs one
 * before it is shown.
 */
#include "Features/OutputSetup/OutputCard.h"

#include "Features/Control/BlackButton.h"
#include "Features/Output/OutputWindowController.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "Playback/CueShow.h"
#include "System/DisplayService.h"
#include "System/OutputRouting.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vorlane {
namespace {

constexpr int cardPreviewWidth = 236; // the column's 260 less its margins
// Integer arithmetic rounds down: 236 * 9 / 16 gives 132, not 132.75.
constexpr int cardPreviewHeight = cardPreviewWidth * 9 / 16;
constexpr double cardPreviewRadius = 6;

// The colour is baked into the pixmap, so a later change of colour needs a new image, as refresh
// does for the status icon.
QLabel* cardSymbolLabel(const QString& symbol, const QColor& color, int pixels)
{
    auto* label = new QLabel;
    label->setPixmap(QPixmap::fromImage(systemSymbolImage(symbol, pixels, color)));
    return label;
}

} // namespace

// Rounds the preview off: paints what lies outside the rounded rectangle in
// the card's background and strokes the outline over it. Drawn over the
// preview rather than masking it, since a Qt Quick preview is composed as a
// texture that ignores widget masks.
class OutputPreviewCorners final : public QWidget {
public:
    // Lies over the whole preview, so it must let the mouse through to what is below and must not
    // fill its own background, which would hide the picture.
    explicit OutputPreviewCorners(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

    void setOutline(const QColor& color)
    {
        m_outline = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        // Pulled in by half a pixel because a 1 wide pen is centred on its path: a line at 0.5
        // covers exactly the pixels from 0 to 1 and is not cut off at the widget's edge.
        rounded.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardPreviewRadius, cardPreviewRadius);
        QPainterPath outside;
        outside.addRect(QRectF(rect()));
        // Only the four corners and the thin rim outside the path are filled. The outline is drawn
        // afterwards so that it lies over the edge of this fill.
        painter.fillPath(outside.subtracted(rounded), palette().window());
        painter.setPen(QPen(m_outline, 1));
        painter.drawPath(rounded);
    }

private:
    QColor m_outline;
};

// The order of the tests is the ranking: an output that is black with its test pattern on reads
// "Black", and its screen is not looked at. The last line catches each status that is neither live
// nor disconnected.
OutputStatusLine outputStatusLine(bool isBlack, bool showsTestPattern, const OutputStatus& status)
{
    if (isBlack) {
        return {QStringLiteral("Black"), QStringLiteral("rectangle.fill"), Theme::critical()};
    }
    if (showsTestPattern) {
        return {vtr("Testbild"), QStringLiteral("squareshape.split.2x2.dotted"), Theme::highlight()};
    }
    if (const auto* live = std::get_if<OutputStatus::Live>(&status.value)) {
        return {vtr("Live auf %1").arg(live->displayName), QStringLiteral("display"), Theme::textSecondary()};
    }
    if (const auto* gone = std::get_if<OutputStatus::Disconnected>(&status.value)) {
        return {vtr("„%1“ getrennt – Vorschau").arg(gone->screenName), QStringLiteral("exclamationmark.triangle.fill"),
            Theme::critical()};
    }
    return {vtr("Kein Bildschirm – Vorschau"), QStringLiteral("exclamationmark.triangle.fill"), Theme::warning()};
}

// The pin is asked for by the identity of the display the segment is routed to now, so one stored
// for some other device does not raise the mark. Segments without a display are passed over; one
// warped segment is enough.
bool showsCornerPinMark(const CueShow& show, const QUuid& outputID, const OutputRouting& routing,
    const std::vector<Display>& displays)
{
    for (const OutputSegment& segment : show.segments(outputID)) {
        const std::optional<Display> display = routing.display(segment.id, displays);
        if (display && !segment.cornerPin(display->identity()).isIdentity()) {
            return true;
        }
    }
    return false;
}

OutputDot::OutputDot(int diameter, QWidget* parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    // Room for the ring around the dot.
    setFixedSize(16, 16);
}

// Compared first, since a card's refresh sets the colour every time and an equal one needs no
// repaint.
void OutputDot::setColor(const QColor& color)
{
    if (color != m_color) {
        m_color = color;
        update();
    }
}

void OutputDot::setRinged(bool ringed)
{
    if (ringed != m_isRinged) {
        m_isRinged = ringed;
        update();
    }
}

void OutputDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(centre, m_diameter / 2.0, m_diameter / 2.0);
    // A 2 wide pen on radius 7 covers 6 to 8 from the centre and so just fits the 16 wide widget.
    // A dot of diameter 10 ends at 5, which leaves a gap of 1 to the ring.
    if (m_isRinged) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::critical(), 2.0));
        painter.drawEllipse(centre, 7.0, 7.0);
    }
}

TestPatternToggle::TestPatternToggle(std::function<void()> action, QWidget* parent)
    : QToolButton(parent)
    , m_action(std::move(action))
{
    setCheckable(true);
    setText(vtr("Testbild"));
    setIcon(systemSymbol(u"squareshape.split.2x2.dotted"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont caption = Theme::font(Theme::TextStyle::Caption);
    caption.setWeight(QFont::DemiBold);
    setFont(caption);
    setToolTip(vtr("Vorlane-Testbild auf diesem Bildschirm zeigen (Ecken, Schärfe, Helligkeit, Seitenverhältnis)"));
    // Qt has already flipped the checked state when clicked arrives. If the action leads to setOn
    // before it returns, the new flag is shown; otherwise the button falls back to the old one
    // until setOn is called. Example: off, clicked, checked by Qt, no setOn yet, so unchecked
    // again.
    connect(this, &QToolButton::clicked, this, [this] {
        if (m_action) {
            m_action();
        }
        // What shows next is the output's flag, whatever the click made of it.
        setChecked(m_isOn);
    });
}

// The flag is kept apart from the checked state, which a click changes by itself. Setting the
// state here does not emit clicked, so the action is not run again.
void TestPatternToggle::setOn(bool on)
{
    m_isOn = on;
    setChecked(on);
}

// A given preview is put into the frame's layout and belongs to the card from then on. The order
// of adding sets the rows from top to bottom: header, preview, status, actions.
OutputCard::OutputCard(const QUuid& outputID, OutputWindowManager& outputWindows, QWidget* preview, QWidget* parent)
    : QWidget(parent)
    , m_outputID(outputID)
    , m_outputWindows(outputWindows)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_dot = new OutputDot(10);
    m_name = new QLabel;
    m_name->setTextFormat(Qt::PlainText);
    m_name->setFont(Theme::font(Theme::TextStyle::Headline));
    m_name->setMinimumWidth(0);
    m_cornerPinMark = cardSymbolLabel(QStringLiteral("perspective"), Theme::highlight(), 14);
    m_cornerPinMark->setToolTip(
        vtr("Eckenkorrektur aktiv für dieses Gerät (ändern unter „Ausgänge …“ → „Ecken anpassen …“)"));
    m_frameRateMark = cardSymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), Theme::warning(), 14);
    header->addWidget(m_dot);
    header->addWidget(m_name, 1);
    header->addWidget(m_cornerPinMark);
    header->addWidget(m_frameRateMark);
    stack->addLayout(header);

    m_previewFrame = new QWidget;
    m_previewFrame->setObjectName(QStringLiteral("outputPreviewFrame"));
    m_previewFrame->setFixedSize(cardPreviewWidth, cardPreviewHeight);
    auto* frameLayout = new QVBoxLayout(m_previewFrame);
    // Leaves a rim of 1 for the outline, so the preview gets 234 by 130.
    frameLayout->setContentsMargins(1, 1, 1, 1);
    if (preview) {
        frameLayout->addWidget(preview);
    }
    // Not part of the layout, as it has to cover the preview and not sit below it. The frame's
    // size is fixed, so setting the geometry once is enough; raising keeps it above the preview.
    m_corners = new OutputPreviewCorners(m_previewFrame);
    m_corners->setGeometry(0, 0, cardPreviewWidth, cardPreviewHeight);
    m_corners->raise();
    stack->addWidget(m_previewFrame);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(4);
    m_statusIcon = new QLabel;
    m_status = new QLabel;
    m_status->setTextFormat(Qt::PlainText);
    m_status->setFont(Theme::font(Theme::TextStyle::Caption));
    statusRow->addWidget(m_statusIcon);
    statusRow->addWidget(m_status, 1);
    stack->addLayout(statusRow);

    // Gathers both buttons in one widget so that refresh can hide the whole row at once.
    m_actions = new QWidget;
    auto* actionsRow = new QHBoxLayout(m_actions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(8);
    m_black = new BlackButton(QStringLiteral("Black"), true);
    m_black->setToolTip(vtr("Nur diesen Ausgang schwarz schalten (Umschalt+B für den Ausgang am Abspielkopf)"));
    // Only asks the engine; the button's own look is set by refresh from the engine's set of black
    // outputs.
    connect(m_black, &QAbstractButton::clicked, this,
        [this] { m_outputWindows.engine().toggleBlack(m_outputID); });
    m_testPattern = new TestPatternToggle([this] { m_outputWindows.toggleTestPattern(m_outputID); });
    actionsRow->addWidget(m_black);
    actionsRow->addWidget(m_testPattern);
    actionsRow->addStretch(1);
    stack->addWidget(m_actions);
}

// An output without a window controller counts as not showing the pattern.
bool OutputCard::showsTestPattern() const
{
    const OutputWindowController* controller = m_outputWindows.controller(m_outputID);
    return controller && controller->showsTestPattern();
}

// Can be called as often as needed: outline and status line are compared with what is shown, so a
// repeat without changes neither repaints the corners nor renders the symbol anew.
void OutputCard::refresh(const OutputDefinition& output, int colorIndex)
{
    CueEngine& engine = m_outputWindows.engine();
    const QColor& color = Theme::outputColor(colorIndex);
    m_dot->setColor(color);
    m_name->setText(output.name);

    const std::vector<Display>& displays = m_outputWindows.displays().displays();
    m_cornerPinMark->setVisible(showsCornerPinMark(engine.show(), m_outputID, m_outputWindows.routing(), displays));
    // One optional drives both mark and tooltip: no warning hides the mark and clears the text, so
    // an old warning cannot linger.
    const std::optional<QString> frameRateWarning = m_outputWindows.frameRateCheck(m_outputID).warning();
    m_frameRateMark->setVisible(frameRateWarning.has_value());
    m_frameRateMark->setToolTip(frameRateWarning.value_or(QString()));

    const OutputStatus status = m_outputWindows.status(m_outputID);
    const bool isLive = std::holds_alternative<OutputStatus::Live>(status.value);
    if (color != m_outline) {
        m_outline = color;
        m_corners->setOutline(color);
    }
    m_previewFrame->setToolTip(isLive ? vtr("Vorschau: zeigt denselben Stand wie der Bildschirm.")
                                      : vtr("Vorschau: Dieser Ausgang hat keinen Bildschirm, die Show läuft hier weiter."));

    const bool isBlack = engine.blackOutputIDs().contains(m_outputID);
    const bool testPattern = showsTestPattern();
    const OutputStatusLine line = outputStatusLine(isBlack, testPattern, status);
    // The stored line starts with an empty symbol and outputStatusLine always names one, so the
    // first refresh gets past this test. A change of colour or symbol alone also counts.
    if (line != m_statusLine) {
        m_statusLine = line;
        m_status->setText(line.text);
        QPalette palette = m_status->palette();
        palette.setColor(QPalette::WindowText, line.color);
        m_status->setPalette(palette);
        m_statusIcon->setPixmap(QPixmap::fromImage(systemSymbolImage(line.symbol, 12, line.color)));
    }

    // Black is offered on a screen other than the control screen. The row itself also shows while
    // the test pattern is on, so on the control screen or without a display the pattern can still
    // be switched off; then the toggle stands there without the black button.
    const std::optional<Display> display = m_outputWindows.display(m_outputID);
    const bool onExternalScreen = display && !display->isControlScreen;
    m_black->setVisible(onExternalScreen);
    m_black->setActive(isBlack);
    m_testPattern->setOn(testPattern);
    m_actions->setVisible(onExternalScreen || testPattern);
}

} // namespace vorlane

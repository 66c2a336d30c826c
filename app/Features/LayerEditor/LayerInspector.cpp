/*
 * Shows one layer as a scrolling form and turns what the operator does in a control into a write
 * through the layer binding. rebuild() reads the layer once and lays out the rows its kind and
 * settings call for; the build methods set values first and connect signals after, so setting up a
 * form writes nothing. Handlers end in write(), which changes a fresh copy of the layer and stores
 * it whole. shape() condenses the settings that decide which rows exist: when it differs after a
 * write, the form is built anew in a later turn of the event loop, otherwise the controls stay.
 * Colours are picked through small swatch buttons that report the choice by signal.
 */
#include "Features/LayerEditor/LayerInspector.h"

#include "Features/Inspector/ScheduleEditor.h"
#include "Foundation/Tr.h"
#include "Rendering/QRCodeImage.h"
#include "Rendering/RenderServices.h"
#include "UI/DurationField.h"
#include "UI/ModelColor.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

#include <cmath>

namespace vorlane {

namespace {

// Sliders count in these steps of their value, so that they move smoothly.
constexpr double inspectorSizeSteps = 10.0;
// With these factors a text size of 12 to 300 becomes a slider range of 120 to 3000, and a width
// of 0.05 to 1 becomes 50 to 1000.
constexpr double inspectorWidthSteps = 1000.0;

// Returns a reference into the given layer, valid until its content is replaced. A layer of
// another kind first gets default content of the wanted kind, so std::get cannot throw.
TextStyle& inspectorTextStyle(Layer& layer, bool inClock)
{
    if (inClock) {
        if (!std::holds_alternative<Layer::Clock>(layer.content)) {
            layer.content = Layer::Clock{};
        }
        return std::get<Layer::Clock>(layer.content).style.appearance;
    }
    if (!std::holds_alternative<Layer::Text>(layer.content)) {
        layer.content = Layer::Text{};
    }
    return std::get<Layer::Text>(layer.content).style;
}

// The same rule for any content kind: a mismatch is replaced by a default-made Kind before the
// reference is handed out. Callers pass a copy of the layer, so nothing reaches the cue until that
// copy is set.
template <class Kind>
Kind& inspectorContent(Layer& layer)
{
    if (!std::holds_alternative<Kind>(layer.content)) {
        layer.content = Kind{};
    }
    return std::get<Kind>(layer.content);
}

// The switch has no default, so a compiler can warn when an enumerator is added; the empty string
// after it covers values outside the enumeration.
QString finishTitle(ClockStyle::Finish finish)
{
    switch (finish) {
    case ClockStyle::Finish::hold: return vtr("Bei 0:00 stehen bleiben");
    case ClockStyle::Finish::hide: return vtr("Ausblenden");
    case ClockStyle::Finish::text: return vtr("Text zeigen");
    }
    return {};
}

QString correctionTitle(QRCodeStyle::Correction correction)
{
    switch (correction) {
    case QRCodeStyle::Correction::low: return vtr("Niedrig (7 %)");
    case QRCodeStyle::Correction::medium: return vtr("Mittel (15 %)");
    case QRCodeStyle::Correction::quartile: return vtr("Hoch (25 %)");
    case QRCodeStyle::Correction::high: return vtr("Sehr hoch (30 %)");
    }
    return {};
}

QString effectTitle(LayerAnimation::Effect effect)
{
    switch (effect) {
    case LayerAnimation::Effect::none: return vtr("Keiner");
    case LayerAnimation::Effect::blink: return vtr("Blinken");
    case LayerAnimation::Effect::pulse: return vtr("Pulsieren");
    }
    return {};
}

// The state is set before any caller connects toggled, so creating the box does not count as an
// edit.
QCheckBox* inspectorToggle(bool on)
{
    auto* toggle = new QCheckBox;
    toggle->setChecked(on);
    return toggle;
}

// Recolours just WindowText, the palette role a QLabel draws its text with. Word wrap lets long
// notes grow downwards instead of widening the form.
QLabel* inspectorCaption(const QString& text, const QColor& colour)
{
    auto* label = new QLabel(text);
    label->setFont(Theme::font(Theme::TextStyle::Caption));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

} // namespace

// A button that wears its colour as its own background. withOpacity decides whether the dialog
// offers alpha and whether a picked alpha is kept.
LayerColorButton::LayerColorButton(const RGBAColor& color, bool withOpacity, QWidget* parent)
    : QPushButton(parent), m_color(color), m_withOpacity(withOpacity)
{
    setFixedSize(44, 22);
    showColor();
    connect(this, &QPushButton::clicked, this, &LayerColorButton::openDialog);
}

// Takes over a colour, repaints the swatch and then emits colorPicked, even when the colour equals
// the old one. An invalid QColor becomes white.
void LayerColorButton::choose(const QColor& color)
{
    RGBAColor picked = color.isValid() ? modelColor(color) : RGBAColor::white;
    // Without opacity a colour is stored fully opaque: one handed in with alpha 0.4 ends up with
    // 1.0.
    if (!m_withOpacity) {
        picked.alpha = 1.0;
    }
    m_color = picked;
    showColor();
    Q_EMIT colorPicked(m_color);
}

// The open picker is a child of this button, so it is looked up rather than kept in a member that
// could dangle. Null when none is open.
QColorDialog* LayerColorButton::dialog() const
{
    return findChild<QColorDialog*>();
}

// The background uses the form with alpha, #AARRGGBB, which style sheets understand; the tooltip
// names alpha only where the operator can choose it.
void LayerColorButton::showColor()
{
    const QColor shown = platformColor(m_color);
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid palette(mid); border-radius: 4px; }")
                      .arg(shown.name(QColor::HexArgb)));
    setToolTip(shown.name(m_withOpacity ? QColor::HexArgb : QColor::HexRgb));
}

void LayerColorButton::openDialog()
{
    // A second click brings the open picker to the front, so one button has one dialog at most.
    if (QColorDialog* open = dialog()) {
        open->raise();
        return;
    }
    auto* picker = new QColorDialog(platformColor(m_color), this);
    // Deleting on close is what makes dialog() return null again; a merely hidden picker would be
    // found and raised instead of a new one being opened with the current colour.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->setOption(QColorDialog::ShowAlphaChannel, m_withOpacity);
    connect(picker, &QColorDialog::colorSelected, this, &LayerColorButton::choose);
    // open() returns at once, so the result arrives through colorSelected, which is emitted on
    // acceptance. Cancelling leaves the colour as it was.
    picker->open();
}

// Takes the list of image media as it is at construction; buildImage() offers exactly that list.
// The layer itself is read through the binding each time it is needed.
LayerInspector::LayerInspector(
    Binding<Layer> layer, std::vector<Medium> imageMedia, const RenderServices& services, QWidget* parent)
    : QScrollArea(parent), m_layer(std::move(layer)), m_imageMedia(std::move(imageMedia)), m_services(services)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // The sidebar is narrow: fields shrink rather than scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rebuild();
}

// The font database is asked once, on first use, and the list is shared by all inspectors. Fonts
// installed later are missing from it until the program restarts.
const QStringList& LayerInspector::fontFamilies()
{
    static const QStringList families = QFontDatabase::families();
    return families;
}

// Builds a key of what decides the rows, not of the values in them. A text layer without box,
// entrance, effect or time limit gives its content index followed by 0|1|1|0; switching the box on
// turns the first 0 into 1. Size, colours and typed text are left out, so dragging or typing never
// replaces the control in use. A new condition on a row in a build method needs its part here, or
// the row would not appear when the setting changes.
QString LayerInspector::shape(const Layer& layer) const
{
    QStringList parts{QString::number(layer.content.index())};
    if (const auto* text = std::get_if<Layer::Text>(&layer.content)) {
        parts << QString::number(text->style.background.has_value());
    } else if (const auto* clock = std::get_if<Layer::Clock>(&layer.content)) {
        parts << QString::number(int(clock->style.mode)) << QString::number(int(clock->style.finish))
              << QString::number(clock->style.appearance.background.has_value());
    } else if (const auto* code = std::get_if<Layer::QRCode>(&layer.content)) {
        parts << QString::number(code->style.background.has_value());
    } else if (const auto* image = std::get_if<Layer::Image>(&layer.content)) {
        parts << image->mediumID.toString(); // "Medium fehlt" goes once another is picked
    }
    // Whether there is an entrance or effect matters, not which one: going from fade to zoom keeps
    // the form, going from none to fade adds the "Dauer" row.
    parts << QString::number(layer.animation.entrance == LayerAnimation::Entrance::none)
          << QString::number(layer.animation.effect == LayerAnimation::Effect::none)
          << QString::number(layer.animation.visibleFor.has_value());
    return parts.join(QLatin1Char('|'));
}

// The single way from the controls into the cue. It starts from the layer as it is now, not as it
// was when the form was built, so changes made elsewhere to other settings survive; one call makes
// one set().
void LayerInspector::write(const std::function<void(Layer&)>& change)
{
    Layer layer = m_layer.get();
    change(layer);
    m_layer.set(layer);
    // Needed here because the QR text and correction are not part of the shape, so no rebuild
    // would refresh the status line.
    updateQRStatus();
    // Compares what the binding returns after the set, not the local copy. The timer has this
    // inspector as its context, so it does not fire once the inspector is gone.
    if (shape(m_layer.get()) != m_shape) {
        // Not at once: the control that wrote is still in its signal.
        QTimer::singleShot(0, this, [this] {
            // Checked again because several writes can queue several timers before the first runs.
            // The first rebuild updates m_shape and the rest then find nothing to do; a setting
            // switched back in the meantime needs no rebuild either.
            if (shape(m_layer.get()) != m_shape) {
                rebuild();
            }
        });
    }
}

// Replaces the whole form. The styles passed to the build methods are references into the local
// copy below, which ends with this function, so signal handlers must not capture them.
void LayerInspector::rebuild()
{
    const Layer layer = m_layer.get();
    m_shape = shape(layer);
    // takeWidget() hands ownership of the old form back to us. It is hidden at once and deleted
    // later by the event loop.
    if (QWidget* old = takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    // The label belonged to the old form. It stays null for every kind but the QR code, which is
    // how updateQRStatus() knows that there is nothing to show.
    m_qrStatus = nullptr;
    m_content = new QWidget;
    m_form = new QFormLayout(m_content);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // One branch for each kind of content. The last one serves the logo, which has no settings of
    // its own and gets a caption instead.
    std::visit(
        [&](const auto& content) {
            using Kind = std::decay_t<decltype(content)>;
            if constexpr (std::is_same_v<Kind, Layer::Text>) {
                buildText(content.style, vtr("Text"), false);
            } else if constexpr (std::is_same_v<Kind, Layer::Image>) {
                buildImage(content.mediumID);
            } else if constexpr (std::is_same_v<Kind, Layer::QRCode>) {
                buildQRCode(content.style);
            } else if constexpr (std::is_same_v<Kind, Layer::Clock>) {
                buildClock(content.style);
                // A clock's label and look are a TextStyle too, so the text rows are reused; true
                // sends their edits to the clock's appearance.
                buildText(content.style.appearance, vtr("Beschriftung davor"), true);
            } else {
                m_form->addRow(inspectorCaption(vtr("Vorlane-Logo (helle Variante)"), Theme::textSecondary()));
            }
        },
        layer.content);
    buildAnimation(layer.animation, std::holds_alternative<Layer::Text>(layer.content));
    buildPlace(layer);
    // Runs after all rows exist so that it reaches every combo box, nested ones included. Their
    // minimum width then follows eight characters rather than the longest entry, such as a long
    // font name, which would push the form wider than the sidebar.
    for (QComboBox* choice : m_content->findChildren<QComboBox*>()) {
        choice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        choice->setMinimumContentsLength(8);
    }
    setWidget(m_content);
    // Comes last because buildQRCode() creates its status label empty.
    updateQRStatus();
}

void LayerInspector::addSection(const QString& title)
{
    auto* header = new QLabel(title);
    header->setFont(Theme::font(Theme::TextStyle::Headline));
    // Marks real section titles, so that rowLabels() can tell them from other labels that span a
    // row, such as the logo caption.
    header->setProperty("inspectorSection", true);
    m_form->addRow(header);
}

void LayerInspector::addRow(const QString& label, QWidget* field)
{
    m_form->addRow(label, field);
}

// Lists section titles and row labels from top to bottom. Rows added with an empty label, such as
// the QR status or the centre button, are left out.
QStringList LayerInspector::rowLabels() const
{
    QStringList labels;
    if (!m_form) {
        return labels;
    }
    for (int row = 0; row < m_form->rowCount(); ++row) {
        if (QLayoutItem* label = m_form->itemAt(row, QFormLayout::LabelRole)) {
            auto* text = qobject_cast<QLabel*>(label->widget());
            if (text && !text->text().isEmpty()) {
                labels << text->text();
            }
        } else if (QLayoutItem* spanning = m_form->itemAt(row, QFormLayout::SpanningRole)) {
            auto* text = qobject_cast<QLabel*>(spanning->widget());
            if (text && text->property("inspectorSection").toBool()) {
                labels << text->text();
            }
        }
    }
    return labels;
}

// Finds the first row whose label has exactly this text, as shown in the current language. Section
// titles span their row and do not match, so "Text" gives the text editor. For "Größe" the result
// is the container of slider and number, not the slider.
QWidget* LayerInspector::field(const QString& label) const
{
    if (!m_form) {
        return nullptr;
    }
    for (int row = 0; row < m_form->rowCount(); ++row) {
        QLayoutItem* labelItem = m_form->itemAt(row, QFormLayout::LabelRole);
        auto* text = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
        if (text && text->text() == label) {
            QLayoutItem* fieldItem = m_form->itemAt(row, QFormLayout::FieldRole);
            return fieldItem ? fieldItem->widget() : nullptr;
        }
    }
    return nullptr;
}

QString LayerInspector::qrStatus() const
{
    // isHidden() asks about the label itself, whereas isVisible() would also be false while the
    // window is not shown yet.
    return m_qrStatus && !m_qrStatus->isHidden() ? m_qrStatus->text() : QString();
}

// Has three outcomes: a quiet note for empty content, a warning when no code can be made, and a
// hidden label when the code is fine.
void LayerInspector::updateQRStatus()
{
    if (!m_qrStatus) {
        return;
    }
    const Layer layer = m_layer.get();
    const auto* code = std::get_if<Layer::QRCode>(&layer.content);
    // The layer may have changed its kind while the form for the old one still stands.
    if (!code) {
        return;
    }
    QPalette palette = m_qrStatus->palette();
    // Tested before the image, so that an empty field is not reported as too long.
    if (!code->style.hasContent()) {
        m_qrStatus->setText(vtr("Ohne Inhalt bleibt die Ebene in der Ausgabe leer."));
        palette.setColor(QPalette::WindowText, Theme::textSecondary());
    } else if (m_services.codes().image(code->style).isNull()) {
        // What the output draws: no code at all.
        m_qrStatus->setText(vtr("Inhalt ist zu lang für einen QR-Code."));
        palette.setColor(QPalette::WindowText, Theme::warning());
    } else {
        m_qrStatus->clear();
        m_qrStatus->hide();
        return;
    }
    m_qrStatus->setPalette(palette);
    // An earlier call may have hidden the label, so setting the text alone would not bring it
    // back.
    m_qrStatus->show();
}

// Builds the text rows for a text layer or, with inClock, for the label of a clock. inClock is
// also captured by edit, so each write looks up the right style anew in the current layer.
void LayerInspector::buildText(const TextStyle& style, const QString& textTitle, bool inClock)
{
    addSection(vtr("Text"));
    const auto edit = [this, inClock](std::function<void(TextStyle&)> change) {
        write([&](Layer& layer) { change(inspectorTextStyle(layer, inClock)); });
    };

    auto* text = new QPlainTextEdit(style.text);
    const int line = text->fontMetrics().lineSpacing();
    // Room for four lines plus 12 pixels: a line spacing of 16 gives 76.
    text->setFixedHeight(line * 4 + 12);
    // Tab moves on to the next control instead of being typed into the text.
    text->setTabChangesFocus(true);
    connect(text, &QPlainTextEdit::textChanged, this, [edit, text] {
        const QString typed = text->toPlainText();
        edit([&](TextStyle& s) { s.text = typed; });
    });
    addRow(textTitle, text);

    auto* font = new QComboBox;
    // This entry carries no data, which later stands for "no font name". The separator takes index
    // 1, so the families start at 2.
    font->addItem(vtr("System (%1)").arg(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()));
    font->insertSeparator(1);
    for (const QString& family : fontFamilies()) {
        font->addItem(family, family);
    }
    // A font this machine lacks matches no entry and stays stored.
    font->setCurrentIndex(style.fontName ? font->findData(*style.fontName) : 0);
    // activated comes from the operator's choice and not from setCurrentIndex(), so a missing font
    // is not overwritten just by showing the layer.
    connect(font, &QComboBox::activated, this, [edit, font](int index) {
        const QVariant family = font->itemData(index);
        edit([&](TextStyle& s) {
            s.fontName = family.isValid() ? std::optional<QString>(family.toString()) : std::nullopt;
        });
    });
    addRow(vtr("Schrift"), font);

    auto* sizeRow = new QWidget;
    auto* sizeLayout = new QHBoxLayout(sizeRow);
    sizeLayout->setContentsMargins(0, 0, 0, 0);
    auto* size = new QSlider(Qt::Horizontal);
    size->setRange(int(12 * inspectorSizeSteps), int(300 * inspectorSizeSteps));
    // Rounds to the nearest step: 47.25 becomes 473, that is 47.3. The stored size stays 47.25
    // until the slider is moved.
    size->setValue(int(std::lround(style.size * inspectorSizeSteps)));
    auto* number = new QLabel(QString::number(static_cast<long long>(std::trunc(style.size))));
    number->setObjectName(QStringLiteral("sizeNumber"));
    number->setFont(Theme::monospacedFont(Theme::TextStyle::Body));
    number->setFixedWidth(36);
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Each slider step is written, and the number is updated here by hand because a new size does
    // not rebuild the form. The number is cut, not rounded: 47.3 shows as 47.
    connect(size, &QSlider::valueChanged, this, [edit, number](int value) {
        const double pixels = value / inspectorSizeSteps;
        number->setText(QString::number(static_cast<long long>(std::trunc(pixels))));
        edit([&](TextStyle& s) { s.size = pixels; });
    });
    sizeLayout->addWidget(size, 1);
    sizeLayout->addWidget(number);
    addRow(vtr("Größe"), sizeRow);

    auto* bold = inspectorToggle(style.isBold);
    connect(bold, &QCheckBox::toggled, this, [edit](bool on) { edit([&](TextStyle& s) { s.isBold = on; }); });
    addRow(vtr("Fett"), bold);

    auto* colour = new LayerColorButton(style.color, true);
    connect(colour, &LayerColorButton::colorPicked, this,
        [edit](const RGBAColor& picked) { edit([&](TextStyle& s) { s.color = picked; }); });
    addRow(vtr("Farbe"), colour);

    auto* alignment = new QWidget;
    auto* alignmentLayout = new QHBoxLayout(alignment);
    alignmentLayout->setContentsMargins(0, 0, 0, 0);
    alignmentLayout->setSpacing(0);
    // A button group is exclusive by default, so checking one segment releases the others. The ids
    // are the enum values themselves, which lets the click handler cast straight back.
    auto* group = new QButtonGroup(alignment);
    const std::pair<const char16_t*, TextStyle::Alignment> segments[] = {
        {u"text.alignleft", TextStyle::Alignment::leading},
        {u"text.aligncenter", TextStyle::Alignment::center},
        {u"text.alignright", TextStyle::Alignment::trailing},
    };
    for (const auto& [symbol, value] : segments) {
        auto* button = new QToolButton;
        button->setIcon(systemSymbol(symbol));
        button->setCheckable(true);
        button->setChecked(style.alignment == value);
        group->addButton(button, int(value));
        alignmentLayout->addWidget(button);
    }
    alignmentLayout->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this,
        [edit](int id) { edit([&](TextStyle& s) { s.alignment = TextStyle::Alignment(id); }); });
    addRow(vtr("Ausrichtung"), alignment);

    auto* shadow = inspectorToggle(style.hasShadow);
    connect(shadow, &QCheckBox::toggled, this, [edit](bool on) { edit([&](TextStyle& s) { s.hasShadow = on; }); });
    addRow(vtr("Schatten"), shadow);

    auto* box = inspectorToggle(style.background.has_value());
    // Switching on starts with black at 60 % opacity; the colour of a box switched off before is
    // not remembered. The change alters the shape, so the "Boxfarbe" row comes or goes with it.
    connect(box, &QCheckBox::toggled, this, [edit](bool on) {
        edit([&](TextStyle& s) {
            s.background = on ? std::optional<RGBAColor>(RGBAColor{0, 0, 0, 0.6}) : std::nullopt;
        });
    });
    addRow(vtr("Hinterlegte Box"), box);
    if (style.background) {
        auto* boxColour = new LayerColorButton(*style.background, true);
        connect(boxColour, &LayerColorButton::colorPicked, this,
            [edit](const RGBAColor& picked) { edit([&](TextStyle& s) { s.background = picked; }); });
        addRow(vtr("Boxfarbe"), boxColour);
    }
}

// Adds the rows that fit the clock's mode. Both mode and finish are part of the shape, so choosing
// another one brings the matching rows.
void LayerInspector::buildClock(const ClockStyle& style)
{
    addSection(vtr("Uhr"));
    const auto edit = [this](std::function<void(ClockStyle&)> change) {
        write([&](Layer& layer) { change(inspectorContent<Layer::Clock>(layer).style); });
    };
    using Mode = ClockStyle::Mode;

    auto* mode = new QComboBox;
    for (Mode each : {Mode::time, Mode::countdownToTime, Mode::countdownToNextCue, Mode::nextCue}) {
        mode->addItem(title(each), int(each));
    }
    mode->setCurrentIndex(mode->findData(int(style.mode)));
    connect(mode, &QComboBox::activated, this, [edit, mode](int index) {
        edit([&](ClockStyle& s) {
            s.mode = Mode(mode->itemData(index).toInt());
            // The editor's own countdown label reads wrong before a time of
            // day or a programme item, so it follows the mode; a label the
            // operator wrote stays.
            const QString countdownLabel = vtr("Beginn in ");
            // Going from a countdown to the time of day clears an untouched "Beginn in "; going
            // back fills it in again. A label such as "Noch " stays both ways. The new label
            // becomes visible because the mode change also rebuilds the form.
            const bool countsDown = s.mode == Mode::countdownToTime || s.mode == Mode::countdownToNextCue;
            if (!countsDown && s.appearance.text == countdownLabel) {
                s.appearance.text.clear();
            } else if (countsDown && s.appearance.text.isEmpty()) {
                s.appearance.text = countdownLabel;
            }
        });
    });
    addRow(vtr("Anzeige"), mode);

    if (style.mode == Mode::countdownToTime) {
        // The same view of a minute of the day as a cue's start time, so
        // both read alike on the day the clocks change.
        const Binding<QTime> time = timeOfDay(
            Binding<qint64>{[this] {
                // Works on a copy, so a layer that is no longer a clock yields the default minute
                // here without being changed.
                Layer layer = m_layer.get();
                return inspectorContent<Layer::Clock>(layer).style.targetMinute;
            },
                [edit](const qint64& minute) { edit([&](ClockStyle& s) { s.targetMinute = minute; }); }},
            m_services.calendar(), m_services.clock());
        auto* target = new QTimeEdit;
        target->setDisplayFormat(QStringLiteral("HH:mm"));
        target->setTime(time.get());
        // The binding is captured by value, as the local one ends with this function while the
        // editor lives on.
        connect(target, &QTimeEdit::timeChanged, this, [time](QTime changed) { time.set(changed); });
        addRow(vtr("Bis"), target);
    }
    // Seconds apply to the time of day and to both countdowns; the mode that names the next cue
    // has none to show.
    if (style.mode != Mode::nextCue) {
        auto* seconds = inspectorToggle(style.showsSeconds);
        connect(seconds, &QCheckBox::toggled, this,
            [edit](bool on) { edit([&](ClockStyle& s) { s.showsSeconds = on; }); });
        addRow(vtr("Sekunden"), seconds);
    }
    // What happens at zero matters to countdowns alone, and the replacement text just when the
    // finish is set to show one.
    if (style.mode == Mode::countdownToTime || style.mode == Mode::countdownToNextCue) {
        using Finish = ClockStyle::Finish;
        auto* finish = new QComboBox;
        for (Finish each : {Finish::hold, Finish::hide, Finish::text}) {
            finish->addItem(finishTitle(each), int(each));
        }
        finish->setCurrentIndex(finish->findData(int(style.finish)));
        connect(finish, &QComboBox::activated, this, [edit, finish](int index) {
            edit([&](ClockStyle& s) { s.finish = Finish(finish->itemData(index).toInt()); });
        });
        addRow(vtr("Bei 0"), finish);
        if (style.finish == Finish::text) {
            auto* finished = new QLineEdit(style.finishedText);
            connect(finished, &QLineEdit::textEdited, this,
                [edit](const QString& text) { edit([&](ClockStyle& s) { s.finishedText = text; }); });
            addRow(vtr("Text bei 0"), finished);
        }
    }
    // Both modes depend on a following planned cue, so they need a text for when there is none.
    if (style.mode == Mode::countdownToNextCue || style.mode == Mode::nextCue) {
        auto* fallback = new QLineEdit(style.fallbackText);
        connect(fallback, &QLineEdit::textEdited, this,
            [edit](const QString& text) { edit([&](ClockStyle& s) { s.fallbackText = text; }); });
        addRow(vtr("Ohne geplanten Cue"), fallback);
        QLabel* hint = inspectorCaption(vtr("Nutzt Cues mit „Startet um Uhrzeit“."), Theme::textSecondary());
        hint->setObjectName(QStringLiteral("clockHint"));
        m_form->addRow(QString(), hint);
    }
}

void LayerInspector::buildQRCode(const QRCodeStyle& style)
{
    addSection(vtr("QR-Code"));
    const auto edit = [this](std::function<void(QRCodeStyle&)> change) {
        write([&](Layer& layer) { change(inspectorContent<Layer::QRCode>(layer).style); });
    };

    // textEdited reports typing but not setText(), unlike textChanged.
    auto* text = new QLineEdit(style.text);
    text->setPlaceholderText(vtr("https://…"));
    connect(text, &QLineEdit::textEdited, this,
        [edit](const QString& typed) { edit([&](QRCodeStyle& s) { s.text = typed; }); });
    addRow(vtr("Inhalt (URL oder Text)"), text);
    // Kept in a member so that updateQRStatus() can change it after every write without building
    // the form again.
    m_qrStatus = inspectorCaption(QString(), Theme::textSecondary());
    m_qrStatus->setObjectName(QStringLiteral("qrStatus"));
    m_form->addRow(QString(), m_qrStatus);

    using Correction = QRCodeStyle::Correction;
    auto* correction = new QComboBox;
    for (Correction each : {Correction::low, Correction::medium, Correction::quartile, Correction::high}) {
        correction->addItem(correctionTitle(each), int(each));
    }
    correction->setCurrentIndex(correction->findData(int(style.correction)));
    connect(correction, &QComboBox::activated, this, [edit, correction](int index) {
        edit([&](QRCodeStyle& s) { s.correction = Correction(correction->itemData(index).toInt()); });
    });
    addRow(vtr("Fehlerkorrektur"), correction);

    // The code's own colour is offered without opacity, whereas the area behind it may be
    // translucent.
    auto* foreground = new LayerColorButton(style.foreground, false);
    connect(foreground, &LayerColorButton::colorPicked, this,
        [edit](const RGBAColor& picked) { edit([&](QRCodeStyle& s) { s.foreground = picked; }); });
    addRow(vtr("Farbe"), foreground);

    auto* light = inspectorToggle(style.background.has_value());
    // Switching on starts from white each time; without a background the style holds no colour at
    // all.
    connect(light, &QCheckBox::toggled, this, [edit](bool on) {
        edit([&](QRCodeStyle& s) { s.background = on ? std::optional<RGBAColor>(RGBAColor::white) : std::nullopt; });
    });
    addRow(vtr("Helle Fläche mit Rand"), light);
    if (style.background) {
        auto* area = new LayerColorButton(*style.background, true);
        connect(area, &LayerColorButton::colorPicked, this,
            [edit](const RGBAColor& picked) { edit([&](QRCodeStyle& s) { s.background = picked; }); });
        addRow(vtr("Flächenfarbe"), area);
    }
}

// Offers the known image media by name with their id as data. A medium that is not among them gets
// an entry of its own, so that findData() below still finds the current id.
void LayerInspector::buildImage(const QUuid& mediumID)
{
    auto* picker = new QComboBox;
    bool found = false;
    for (const Medium& medium : m_imageMedia) {
        picker->addItem(medium.displayName, medium.id);
        found = found || medium.id == mediumID;
    }
    if (!found) {
        // The medium is gone: the layer keeps its id until another is picked.
        picker->addItem(vtr("Medium fehlt"), mediumID);
    }
    picker->setCurrentIndex(picker->findData(mediumID));
    connect(picker, &QComboBox::activated, this, [this, picker](int index) {
        const QUuid id = picker->itemData(index).toUuid();
        // Replaces the whole content, as the medium's id is all that is set on an image layer
        // here.
        write([&](Layer& layer) { layer.content = Layer::Image{id}; });
    });
    addRow(vtr("Bild"), picker);
}

// Adds the animation rows for any kind of layer. isText is true for text layers but not for
// clocks, although those carry a text style as well.
void LayerInspector::buildAnimation(const LayerAnimation& animation, bool isText)
{
    addSection(vtr("Animation"));
    const auto edit = [this](std::function<void(LayerAnimation&)> change) {
        write([&](Layer& layer) { change(layer.animation); });
    };
    using Entrance = LayerAnimation::Entrance;
    using Effect = LayerAnimation::Effect;

    auto* entrance = new QComboBox;
    for (Entrance each : {Entrance::none, Entrance::fade, Entrance::slideUp, Entrance::slideDown, Entrance::slideLeft,
             Entrance::slideRight, Entrance::zoom, Entrance::typewriter}) {
        if (each == Entrance::typewriter && !isText) {
            continue; // only a text can be typed out
        }
        entrance->addItem(title(each), int(each));
    }
    entrance->setCurrentIndex(entrance->findData(int(animation.entrance)));
    connect(entrance, &QComboBox::activated, this, [edit, entrance](int index) {
        edit([&](LayerAnimation& a) { a.entrance = Entrance(entrance->itemData(index).toInt()); });
    });
    addRow(vtr("Erscheinen"), entrance);

    // Makes one row with a seconds field. It captures the surroundings by reference and is
    // therefore used within this function alone; the signal handler copies edit and store, which
    // it needs later.
    const auto duration = [&](const QString& label, double lower, double upper, double step, double value,
                              std::function<void(LayerAnimation&, double)> store) {
        auto* field = new DurationField(lower, upper, step, 64);
        field->setSeconds(value);
        connect(field, &DurationField::secondsEdited, this,
            [edit, store](double seconds) { edit([&](LayerAnimation& a) { store(a, seconds); }); });
        addRow(label, field);
    };
    duration(vtr("Verzögerung"), 0.0, 30.0, 0.5, animation.delay, [](LayerAnimation& a, double s) { a.delay = s; });
    // Without an entrance there is nothing whose length could be set; the delay above is offered
    // in either case.
    if (animation.entrance != Entrance::none) {
        duration(vtr("Dauer"), 0.1, 5.0, 0.1, animation.duration, [](LayerAnimation& a, double s) { a.duration = s; });
    }

    auto* effect = new QComboBox;
    for (Effect each : {Effect::none, Effect::blink, Effect::pulse}) {
        effect->addItem(effectTitle(each), int(each));
    }
    effect->setCurrentIndex(effect->findData(int(animation.effect)));
    connect(effect, &QComboBox::activated, this, [edit, effect](int index) {
        edit([&](LayerAnimation& a) { a.effect = Effect(effect->itemData(index).toInt()); });
    });
    addRow(vtr("Effekt"), effect);
    if (animation.effect != Effect::none) {
        duration(vtr("Tempo"), 0.3, 5.0, 0.1, animation.effectPeriod,
            [](LayerAnimation& a, double s) { a.effectPeriod = s; });
    }

    auto* fadeOut = inspectorToggle(animation.visibleFor.has_value());
    connect(fadeOut, &QCheckBox::toggled, this, [edit](bool on) {
        // Always the same start, not the limit switched off before.
        edit([&](LayerAnimation& a) { a.visibleFor = on ? std::optional<double>(5.0) : std::nullopt; });
    });
    addRow(vtr("Wieder ausblenden"), fadeOut);
    // The row appears after the rebuild that follows switching the limit on, and then starts at 5
    // seconds. Editing it keeps the limit set; the box above is what removes it.
    if (animation.visibleFor) {
        duration(vtr("nach"), 0.5, 600.0, 1.0, *animation.visibleFor,
            [](LayerAnimation& a, double s) { a.visibleFor = s; });
    }
}

// Placement shared by all kinds of layer. The width is stored as a fraction, so 0.333 puts the
// slider at 333, and slider value 500 writes 0.5.
void LayerInspector::buildPlace(const Layer& layer)
{
    addSection(vtr("Platz"));
    auto* width = new QSlider(Qt::Horizontal);
    width->setRange(int(0.05 * inspectorWidthSteps), int(inspectorWidthSteps));
    width->setValue(int(std::lround(layer.width * inspectorWidthSteps)));
    connect(width, &QSlider::valueChanged, this,
        [this](int value) { write([&](Layer& l) { l.width = value / inspectorWidthSteps; }); });
    addRow(vtr("Breite"), width);

    auto* centre = new QPushButton(systemSymbol(u"align.horizontal.center"), vtr("Mittig ausrichten"));
    centre->setObjectName(QStringLiteral("centreButton"));
    // Changes x alone, so the layer keeps its height on the canvas.
    connect(centre, &QPushButton::clicked, this, [this] { write([](Layer& l) { l.position.x = 0.5; }); });
    m_form->addRow(QString(), centre);
}

} // namespace vorlane

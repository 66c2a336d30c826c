/*
 * Builds and runs the header line of a cue group, where its name, mode, order, crossfade, output
 * and folding are edited. Most controls read the group afresh from the binding, change one field
 * and pass it to write, which stores it and displays what the binding then returns. The output is
 * the exception: it goes to a separate callback, because it concerns the group's cues. Status,
 * loop ending, total and outputs come from the values handed to setGroup. Since display also runs
 * after each write, it must set the controls without setting off another edit.
 */
#include "Features/CueList/CueGroupHeaderRow.h"

#include "Features/CueList/CueRowPainter.h"
#include "Features/CueList/CueStatusIcon.h"
#include "Features/CueList/SymbolCache.h"
#include "Foundation/Tr.h"
#include "Model/TimeFormat.h"
#include "UI/DurationField.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace vorlane {

namespace {

constexpr int rowSpacing = 8;
constexpr int buttonSize = 28;

QLabel* captionLabel(const QString& text, const QColor& color, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = Theme::font(Theme::TextStyle::Caption);
    font.setWeight(weight);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QToolButton* symbolButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(buttonSize, buttonSize);
    button->setIconSize(QSize(16, 16));
    // Clicking a button leaves the keyboard focus where it was, for example in the name field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}


} // namespace

GroupBracketTop::GroupBracketTop(QWidget* parent) : QWidget(parent)
{
    // The width is the one the column layout reserves for the bracket in the cue rows; the height
    // follows the row.
    setFixedWidth(CueColumnLayout::bracketWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void GroupBracketTop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    CueRowPainter::paintBracketTop(painter, rect());
}

// Defined here because destroying the unique_ptr in `m_symbols` needs the complete SymbolCache
// type.
CueGroupHeaderRow::~CueGroupHeaderRow() = default;

CueGroupHeaderRow::CueGroupHeaderRow(
    Binding<CueGroup> group, CueGroupHeaderValues values, SetOutput onSetOutput, QWidget* parent)
    : QWidget(parent),
      m_status(new CueStatusIcon(std::nullopt, this)),
      m_bracketTop(new GroupBracketTop(this)),
      m_name(new QLineEdit(this)),
      m_mode(new QComboBox(this)),
      m_repeat(new QSpinBox(this)),
      m_shuffle(symbolButton(this)),
      m_badge(new QWidget(this)),
      m_badgeText(captionLabel(QString(), Theme::highlight(), QFont::DemiBold, m_badge)),
      m_crossfade(new DurationField(CueGroup::crossfadeRange.lower, CueGroup::crossfadeRange.upper, std::nullopt, 64,
          this)),
      m_output(new QComboBox(this)),
      m_total(new QLabel(this)),
      m_collapse(symbolButton(this)),
      m_symbols(std::make_unique<SymbolCache>())
{
    setMinimumHeight(CueRowPainter::rowHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, 0, inset, 0);
    row->setSpacing(rowSpacing);

    row->addWidget(m_status);
    // The bracket spans the whole height; the row's spacing puts it where the
    // cue rows draw theirs.
    row->addWidget(m_bracketTop);
    row->addWidget(captionLabel(vtr("GRUPPE"), Theme::groupBracket(), QFont::Bold, this));

    m_name->setPlaceholderText(vtr("Gruppenname"));
    m_name->setAccessibleName(vtr("Gruppenname"));
    m_name->setFont(Theme::font(Theme::TextStyle::Headline));
    m_name->setFrame(false);
    m_name->setMinimumWidth(100);
    // The name is the only item with a stretch factor, so it takes the spare width of the row.
    row->addWidget(m_name, 1);

    auto* modes = new QHBoxLayout;
    modes->setSpacing(4);
    m_mode->setAccessibleName(vtr("Modus"));
    m_mode->addItem(vtr("Loop ∞"));
    m_mode->addItem(vtr("n-mal"));
    m_mode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    modes->addWidget(m_mode);
    // setRange can itself change the value and emit valueChanged. The handler is connected further
    // down, so building the row writes nothing.
    m_repeat->setRange(int(CueGroup::repeatRange.lower), int(CueGroup::repeatRange.upper));
    m_repeat->setSingleStep(1);
    m_repeat->setSuffix(vtr("×"));
    m_repeat->setFont(Theme::monospacedFont(Theme::TextStyle::Body));
    m_repeat->setToolTip(vtr("Wie oft die Gruppe läuft, danach gilt „Danach“ des letzten Cues"));
    modes->addWidget(m_repeat);
    row->addLayout(modes);

    m_shuffle->setCheckable(true);
    m_shuffle->setAccessibleName(vtr("Zufällige Reihenfolge"));
    row->addWidget(m_shuffle);

    auto* badge = new QHBoxLayout(m_badge);
    badge->setContentsMargins(0, 0, 0, 0);
    badge->setSpacing(4);
    auto* badgeIcon = new QLabel(m_badge);
    badgeIcon->setPixmap(
        QPixmap::fromImage(m_symbols->image(QStringLiteral("arrow.turn.down.right"), 14, Theme::highlight())));
    badge->addWidget(badgeIcon);
    badge->addWidget(m_badgeText);
    m_badge->setToolTip(vtr("„Loop beenden“: danach gilt „Danach“ des letzten Cues der Gruppe"));
    row->addWidget(m_badge);

    row->addWidget(captionLabel(vtr("Überbl."), Theme::textSecondary(), QFont::Normal, this));
    m_crossfade->setToolTip(vtr("Überblendung zwischen den Cues der Gruppe (0 = harter Schnitt)"));
    row->addWidget(m_crossfade);

    m_output->setAccessibleName(vtr("Ausgang"));
    m_output->setToolTip(vtr("Ausgang für alle Cues der Gruppe"));
    m_output->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(m_output);

    m_total->setTextFormat(Qt::PlainText);
    m_total->setFont(Theme::monospacedFont(Theme::TextStyle::Body));
    QPalette secondary = m_total->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    m_total->setPalette(secondary);
    m_total->setToolTip(vtr("Summe von Warten und Dauer aller Cues der Gruppe"));
    row->addWidget(m_total);

    row->addWidget(m_collapse);

    // textEdited reports typing only, not the setText in display, so showing a name does not write
    // it back.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        CueGroup group = m_group.get();
        group.name = text;
        write(group);
    });
    // Entry 0 is the loop, entry 1 the count. Picking the mode already in force writes nothing:
    // otherwise choosing the count again on a group with 5 passes would set it back to 2.
    connect(m_mode, &QComboBox::activated, this, [this](int index) {
        CueGroup group = m_group.get();
        const bool isLoop = std::holds_alternative<CueGroup::Loop>(group.mode.value());
        if (index == 0 && !isLoop) {
            group.mode = CueGroup::Loop{};
            write(group);
        } else if (index == 1 && isLoop) {
            // A group switched to counting starts at two passes.
            group.mode = CueGroup::RepeatCount{2};
            write(group);
        }
    });
    // valueChanged also fires for values set by code, so a count equal to the stored one is
    // dropped here. A looping group has no count, so any value that arrives turns it into a
    // counting one; display therefore blocks the signal.
    connect(m_repeat, &QSpinBox::valueChanged, this, [this](int value) {
        CueGroup group = m_group.get();
        if (group.mode.repeatCount() == value) {
            return;
        }
        group.mode = CueGroup::RepeatCount{value};
        write(group);
    });
    // The click has already flipped the button's own check mark. The stored flag is what gets
    // inverted, and display then sets the mark from the group, so the two cannot drift apart.
    connect(m_shuffle, &QToolButton::clicked, this, [this] {
        CueGroup group = m_group.get();
        group.isShuffled = !group.isShuffled;
        write(group);
    });
    connect(m_crossfade, &DurationField::secondsEdited, this, [this](double seconds) {
        CueGroup group = m_group.get();
        group.crossfade = seconds;
        write(group);
    });
    connect(m_output, &QComboBox::activated, this, [this](int index) {
        // The entry for mixed outputs carries no data and becomes nullopt. It exists only while
        // the group has no shared output, so picking it equals the current value and sends
        // nothing, as does picking the shared output again. `m_values` is not changed here; a new
        // shared output arrives through setGroup.
        const QVariant value = m_output->itemData(index);
        const std::optional<QUuid> chosen = value.isValid() ? std::optional(value.toUuid()) : std::nullopt;
        if (m_onSetOutput && chosen != m_values.outputID) {
            m_onSetOutput(chosen);
        }
    });
    connect(m_collapse, &QToolButton::clicked, this, [this] {
        CueGroup group = m_group.get();
        group.isCollapsed = !group.isCollapsed;
        write(group);
    });

    // Comes last because it displays at once and touches every control created above.
    setGroup(std::move(group), std::move(values), std::move(onSetOutput));
}

void CueGroupHeaderRow::setGroup(Binding<CueGroup> group, CueGroupHeaderValues values, SetOutput onSetOutput)
{
    m_group = std::move(group);
    m_values = std::move(values);
    m_onSetOutput = std::move(onSetOutput);
    refresh();
}

void CueGroupHeaderRow::refresh()
{
    // A binding without a getter shows an empty group instead of calling an empty function.
    display(m_group.get ? m_group.get() : CueGroup::empty(QUuid(), QString()));
}

void CueGroupHeaderRow::write(const CueGroup& group)
{
    if (m_group.set) {
        m_group.set(group);
    }
    // Displays what the binding returns, not the group passed in. If nothing was stored, for
    // instance without a setter, the controls go back to the old values.
    refresh();
}

QIcon CueGroupHeaderRow::tinted(const QString& symbol, const QColor& color)
{
    return QIcon(QPixmap::fromImage(m_symbols->image(symbol, 16, color)));
}

void CueGroupHeaderRow::display(const CueGroup& group)
{
    // The cast holds because the constructor creates `m_status` as a CueStatusIcon.
    static_cast<CueStatusIcon*>(m_status)->setStatus(m_values.status);

    // While the user types, the stored name usually equals the text already shown. Setting it
    // again would move the cursor to the end and clear the selection and undo history. For a name
    // changed elsewhere the cursor position is restored; if the new name is too short for it, the
    // cursor stays at the end.
    if (m_name->text() != group.name) {
        const int cursor = m_name->cursorPosition();
        m_name->setText(group.name);
        m_name->setCursorPosition(cursor);
    }

    const std::optional<qint64> count = group.mode.repeatCount();
    m_mode->setCurrentIndex(count ? 1 : 0);
    {
        // For a looping group the box is set to the lowest count although it is hidden. Unblocked,
        // that change would reach the valueChanged handler and turn the loop into a count.
        const QSignalBlocker quiet(m_repeat);
        m_repeat->setValue(int(count.value_or(CueGroup::repeatRange.lower)));
    }
    m_repeat->setVisible(count.has_value());

    m_shuffle->setChecked(group.isShuffled);
    m_shuffle->setIcon(tinted(QStringLiteral("shuffle"), group.isShuffled ? Theme::highlight() : Theme::textSecondary()));
    m_shuffle->setToolTip(group.isShuffled ? vtr("Zufällige Reihenfolge an: jeder Durchlauf neu gemischt")
                                           : vtr("Zufällige Reihenfolge aus: Cues laufen in Listenfolge"));

    m_badge->setVisible(m_values.ending.has_value());
    if (m_values.ending) {
        m_badgeText->setText(
            *m_values.ending == LoopEnding::afterCue ? vtr("endet nach Cue") : vtr("endet nach Durchlauf"));
    }

    m_crossfade->setSeconds(group.crossfade);

    const auto outputs = std::pair(m_values.outputID, m_values.outputs);
    // The list is refilled only when the shared output or the outputs differ from those last
    // shown, because clearing it on each refresh would disturb an open list.
    if (outputs != m_shownOutputs) {
        m_shownOutputs = outputs;
        m_output->clear();
        if (!m_values.outputID) {
            m_output->addItem(vtr("gemischt"));
        }
        // The shared output may be gone from the project: then none shows.
        int chosen = -1;
        if (!m_values.outputID) {
            chosen = 0;
        }
        for (const OutputDefinition& output : m_values.outputs) {
            if (m_values.outputID == output.id) {
                // The count before adding is the index the new entry will get. With a shared
                // output and two entries, the second is added when the count is 1, so `chosen`
                // becomes 1.
                chosen = m_output->count();
            }
            m_output->addItem(output.name, output.id);
        }
        m_output->setCurrentIndex(chosen);
    }

    m_total->setText(QStringLiteral("Σ ") +
                     (m_values.totalDuration ? TimeFormatStyle().format(*m_values.totalDuration) : QStringLiteral("–")));

    m_collapse->setIcon(tinted(group.isCollapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"),
        Theme::textOnDark()));
    m_collapse->setToolTip(group.isCollapsed ? vtr("Gruppe aufklappen") : vtr("Gruppe zuklappen"));
    // The button has only an icon, so the action it would perform next also serves as its
    // accessible name.
    m_collapse->setAccessibleName(m_collapse->toolTip());
}

} // namespace vorlane

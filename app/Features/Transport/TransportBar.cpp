/*
 * Shows what GO will start next, along with warnings and the schedule, and passes the operator's
 * buttons on to the cue engine. Clicks call the engine directly and do not touch the widgets; the
 * engine, the timetable and the settings report changes by signal, and each of these leads to
 * refresh, which sets the whole bar from their current state. Settings are cached by readSettings,
 * which therefore has to run before refresh. The loop button takes a detour through eventFilter,
 * because its click also depends on the modifier keys.
 */
#include "Features/Transport/TransportBar.h"

#include "Features/Control/BlackButton.h"
#include "Features/Remote/RemoteStatusBadge.h"
#include "Features/Transport/TransportSettings.h"
#include "Foundation/Tr.h"
#include "Playback/CueEngine.h"
#include "Playback/CueTimetable.h"
#include "System/SettingsHub.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vorlane {

namespace {

// A symbol beside a caption line in one colour; returns the row, the text
// label through `text`.
QWidget* transportLabelRow(QStringView symbol, const QColor& color, QLabel*& text)
{
    // Made without a parent: the row is owned once the caller's layout puts it into a window, and
    // icon and text belong to the row through its own layout.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const QFont font = Theme::font(Theme::TextStyle::Caption);
    // The symbol is drawn as high as a line of the font, so it lines up with the text.
    const int size = QFontMetrics(font).height();
    auto* icon = new QLabel;
    icon->setPixmap(QPixmap::fromImage(systemSymbolImage(symbol, size, color)));
    text = new QLabel;
    text->setTextFormat(Qt::PlainText);
    text->setFont(font);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, color);
    text->setPalette(palette);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    return row;
}

QToolButton* transportButton(const QString& title, QStringView symbol, const QString& help)
{
    auto* button = new QToolButton;
    button->setText(title);
    button->setIcon(systemSymbol(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setToolTip(help);
    // Keeps the keyboard focus away, so Space cannot press this button when it is meant as GO.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// makeNotice runs in the initialiser list and also creates m_acknowledge, which the body connects
// further down. m_black takes the engine out of m_context, so m_context must be declared, and
// thereby initialised, before it.
TransportBar::TransportBar(Context context, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_keyNotice(makeNotice()), m_go(new QPushButton(vtr("GO"))),
      m_loop(transportButton(vtr("Loop beenden"), u"arrow.turn.down.right",
          vtr("Loop nach diesem Durchlauf beenden, danach gilt „Danach“ des letzten Cues (L; Alt- oder Strg-Klick "
              "oder Umschalt+L: nach dem laufenden Cue)"))),
      m_pause(transportButton(vtr("Pause"), u"pause.fill", vtr("Alle laufenden Cues anhalten bzw. fortsetzen (P)"))),
      m_stop(transportButton(
          vtr("Stopp alle"), u"stop.fill", vtr("Alle Cues beenden, der Abspielkopf bleibt (Strg+. Notfall-Stopp)"))),
      m_black(new BlackAllButton(m_context.engine))
{
    QFont goFont = Theme::font(Theme::TextStyle::Title2);
    goFont.setBold(true);
    m_go->setFont(goFont);
    m_go->setMinimumSize(88, 36);
    m_go->setToolTip(vtr("Cue am Abspielkopf starten (Leertaste)"));
    // Space is the single key for GO, never a press of the focused button.
    m_go->setFocusPolicy(Qt::NoFocus);
    m_go->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 6px; padding: 0 16px; }"
                                       "QPushButton:pressed { background: %3; }"
                                       "QPushButton:disabled { background: %4; color: %5; }")
                            .arg(Theme::live().name(), Theme::textOnDark().name(), Theme::live().darker(130).name(),
                                Theme::subtle().name(), Theme::textSecondary().name()));

    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(16);
    row->addWidget(m_go, 0, Qt::AlignVCenter);
    row->addWidget(makeNextCueBlock(), 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Without a remote server there is no badge and m_remoteBadge is not set here.
    if (m_context.remoteServer) {
        m_remoteBadge = new RemoteStatusBadge(*m_context.remoteServer, m_context.openRemoteWindow, this);
        row->addWidget(m_remoteBadge, 0, Qt::AlignVCenter);
    }
    row->addWidget(m_loop, 0, Qt::AlignVCenter);
    row->addWidget(m_pause, 0, Qt::AlignVCenter);
    row->addWidget(m_stop, 0, Qt::AlignVCenter);
    row->addWidget(m_black, 0, Qt::AlignVCenter);

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_keyNotice);
    stack->addLayout(row);

    CueEngine& engine = m_context.engine;
    // The claim, where one is given, comes before GO, so it has been made by the time the cue
    // starts.
    connect(m_go, &QPushButton::clicked, this, [this] {
        if (m_context.claim) {
            m_context.claim();
        }
        m_context.engine.go();
    });
    // Window managers often take Alt-clicks for themselves: Strg does as well.
    m_loop->installEventFilter(this);
    connect(m_loop, &QToolButton::clicked, this, [this] {
        // QToolButton::clicked does not tell which keys were held, so the modifiers noted by
        // eventFilter are used. An Alt-click ends the loop after the running cue, a plain click
        // after the pass.
        const bool afterCue = (m_loopClickModifiers & (Qt::AltModifier | Qt::ControlModifier)) != 0;
        // Cleared after use, so a later click made without the mouse does not inherit Alt or Strg
        // from this one.
        m_loopClickModifiers = {};
        m_context.engine.endLoop(afterCue ? LoopEnding::afterCue : LoopEnding::afterPass);
    });
    // The engine is the context object here and for stopAll, so both connections end with it and
    // the captured reference is not used afterwards.
    connect(m_pause, &QToolButton::clicked, &engine, [&engine] { engine.togglePause(); });
    connect(m_stop, &QToolButton::clicked, &engine, [&engine] { engine.stopAll(); });
    // The notice is not hidden here. The stored value comes back through SettingsHub::changed, and
    // refresh then hides it.
    connect(m_acknowledge, &QPushButton::clicked, this,
        [this] { m_context.settings.setValue(TransportSettings::acknowledgedKeyChangeKey, true); });

    // One handler serves all these signals, as refresh reads everything anew and does not need to
    // know what changed.
    const auto follow = [this] { refresh(); };
    connect(&engine, &CueEngine::playheadIDChanged, this, follow);
    connect(&engine, &CueEngine::runningChanged, this, follow);
    connect(&engine, &CueEngine::pausedChanged, this, follow);
    connect(&engine, &CueEngine::showChanged, this, follow);
    connect(&engine, &CueEngine::missingCueIDChanged, this, follow);
    connect(&engine, &CueEngine::inactiveTargetCueIDChanged, this, follow);
    if (m_context.timetable) {
        connect(m_context.timetable, &CueTimetable::nextStartChanged, this, follow);
        connect(m_context.timetable, &CueTimetable::skippedCueIDChanged, this, follow);
    }
    // Other settings do not affect the bar and are passed over by their key.
    connect(&m_context.settings, &SettingsHub::changed, this, [this](const QString& key) {
        if (key == TransportSettings::tradeShowModeKey || key == TransportSettings::scheduleActiveKey
            || key == TransportSettings::acknowledgedKeyChangeKey) {
            readSettings();
            refresh();
        }
    });
    // Signals report later changes only, so the starting state has to be read once by hand.
    readSettings();
    refresh();
}

void TransportBar::readSettings()
{
    m_isTradeShowMode = TransportSettings::isTradeShowMode(m_context.settings);
    m_isScheduleActive = TransportSettings::isScheduleActive(m_context.settings);
    // Defaults to false, so the notice about the keys shows until it has been acknowledged once.
    m_didAcknowledgeKeyChange = boolSetting(m_context.settings, TransportSettings::acknowledgedKeyChangeKey, false);
}

QWidget* TransportBar::makeNotice()
{
    auto* notice = new QWidget;
    // The name lets the style sheet below address this widget alone; a rule without it would tint
    // the labels and the button inside as well.
    notice->setObjectName(QStringLiteral("keyNotice"));
    notice->setAttribute(Qt::WA_StyledBackground);
    QColor tint = Theme::highlight();
    tint.setAlphaF(0.2f);
    notice->setStyleSheet(QStringLiteral("#keyNotice { background: rgba(%1, %2, %3, 20%); }")
                              .arg(tint.red())
                              .arg(tint.green())
                              .arg(tint.blue()));
    auto* row = new QHBoxLayout(notice);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    const QFont font = Theme::font(Theme::TextStyle::Callout);
    auto* icon = new QLabel;
    icon->setPixmap(QPixmap::fromImage(
        systemSymbolImage(u"keyboard", QFontMetrics(font).height(), Theme::textOnDark())));
    m_keyNoticeText = new QLabel(vtr("Neue Tasten: <b>Leertaste = GO</b>, <b>P = Pause/Fortsetzen</b>. B, Esc und "
                                     "Strg+. bleiben wie bisher."));
    // Rich text for the bold key names. The labels that show cue names use plain text instead, so
    // a name containing markup appears as typed.
    m_keyNoticeText->setTextFormat(Qt::RichText);
    m_keyNoticeText->setFont(font);
    m_acknowledge = new QPushButton(vtr("Verstanden"));
    m_acknowledge->setFocusPolicy(Qt::NoFocus);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(m_keyNoticeText, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_acknowledge, 0, Qt::AlignVCenter);
    return notice;
}

// Builds the rows without their changing texts. The four below the cue name start out with their
// symbol and colour, and refresh fills them and hides those with nothing to say.
QWidget* TransportBar::makeNextCueBlock()
{
    auto* block = new QWidget;
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    auto* title = new QLabel(vtr("Als Nächstes"));
    title->setFont(Theme::font(Theme::TextStyle::Caption));
    QPalette secondary = title->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    title->setPalette(secondary);
    m_nextCue = new QLabel;
    m_nextCue->setTextFormat(Qt::PlainText);
    m_nextCue->setFont(Theme::font(Theme::TextStyle::Headline));
    // The call returns the row, for showing and hiding, and sets m_missingText to the label
    // inside, for the words. The three rows below work the same way.
    m_missing = transportLabelRow(u"exclamationmark.triangle.fill", Theme::critical(), m_missingText);
    m_schedule = transportLabelRow(u"clock", Theme::textSecondary(), m_scheduleText);
    m_schedule->setToolTip(vtr("Nächster Start nach Zeitplan"));
    m_skipped = transportLabelRow(u"clock.badge.exclamationmark", Theme::warning(), m_skippedText);
    m_inactive = transportLabelRow(u"exclamationmark.circle", Theme::warning(), m_inactiveText);
    stack->addWidget(title);
    stack->addWidget(m_nextCue);
    stack->addWidget(m_missing);
    stack->addWidget(m_schedule);
    stack->addWidget(m_skipped);
    stack->addWidget(m_inactive);
    return block;
}

// Can be called at any time and as often as wanted: it reads the engine, the timetable and the
// cached settings and starts nothing in them.
void TransportBar::refresh()
{
    const CueEngine& engine = m_context.engine;
    // Without a name lookup the cue names are empty, and the messages appear without them.
    const auto name = [this](const QUuid& id) { return m_context.cueNames ? m_context.cueNames(id) : QString(); };
    const bool isTradeShowMode = m_isTradeShowMode;

    m_keyNotice->setVisible(!m_didAcknowledgeKeyChange);

    const std::optional<QUuid> playhead = engine.playheadID();
    // No playhead means the end of the list: GO is then greyed out and the text says so.
    m_go->setEnabled(playhead.has_value());
    m_nextCue->setText(playhead ? name(*playhead) : vtr("Ende der Liste"));

    const std::optional<QUuid> missing = engine.missingCueID();
    m_missing->setVisible(missing.has_value());
    m_missingText->setText(missing ? vtr("Cue %1: Medium fehlt").arg(name(*missing)) : QString());

    const std::optional<ScheduledStart> next = m_context.timetable ? m_context.timetable->nextStart() : std::nullopt;
    // A start that is known is still kept back unless trade show mode or the schedule is on.
    const bool showsSchedule = next && (isTradeShowMode || m_isScheduleActive);
    m_schedule->setVisible(showsSchedule);
    if (showsSchedule) {
        // The date is in seconds since the epoch with a fraction, Qt wants whole milliseconds:
        // 12.3456 becomes 12346. The result is in local time, and the locale decides between 12
        // and 24 hours.
        const QTime time = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(next->date * 1000.0))).time();
        m_scheduleText->setText(vtr("%1 Cue %2").arg(QLocale().toString(time, QLocale::ShortFormat), name(next->cueID)));
    }
    // No timetable is treated like one that has skipped nothing.
    const std::optional<QUuid> skipped = m_context.timetable ? m_context.timetable->skippedCueID() : std::nullopt;
    m_skipped->setVisible(skipped.has_value());
    m_skippedText->setText(
        skipped ? vtr("Cue %1: Start nach Uhrzeit wegen Pause ausgelassen").arg(name(*skipped)) : QString());

    const std::optional<QUuid> inactive = engine.inactiveTargetCueID();
    m_inactive->setVisible(inactive.has_value());
    m_inactiveText->setText(inactive ? vtr("Cue %1: Ziel läuft nicht, übersprungen").arg(name(*inactive)) : QString());

    // The button is there just while the engine has a loop that can be ended, and the row closes
    // up without it.
    m_loop->setVisible(!engine.loopTargets().empty());
    // Trade show mode takes the pause button away. Otherwise it stays in place and is merely
    // disabled while no cue is running, so the buttons beside it do not jump.
    m_pause->setVisible(!isTradeShowMode);
    m_pause->setEnabled(!engine.running().empty());
    // Text and symbol name what the next click will do, not the present state: a paused engine
    // shows "Fortsetzen" with the play symbol.
    m_pause->setText(engine.isPaused() ? vtr("Fortsetzen") : vtr("Pause"));
    m_pause->setIcon(systemSymbol(engine.isPaused() ? u"play.fill" : u"pause.fill"));
}

bool TransportBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_loop && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        // The filter sees the release before the button does, and thus before clicked is emitted.
        // As the release overwrites the press, the keys held when the mouse is let go decide.
        m_loopClickModifiers = static_cast<QMouseEvent*>(event)->modifiers();
    }
    // The event is only looked at and then passed on; returning true here would keep it from the
    // button, and no click would follow.
    return QWidget::eventFilter(watched, event);
}

} // namespace vorlane

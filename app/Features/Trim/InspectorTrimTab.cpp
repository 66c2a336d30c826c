/*
 * Lets the operator trim a cue and listen to the result. The tab does not change the cue itself:
 * drags, fields and buttons become a CueEdit that goes out through the context's handler, and the
 * new values come back through setState(). That call either shows a message, when the medium has
 * no usable length, or builds the editor and fills it with showValues(). The head position is the
 * tab's own state; while the preview plays, a timer calls showHead() to follow the sound instead.
 * Widgets of the editor exist only while m_editor is set.
 */
#include "Features/Trim/InspectorTrimTab.h"

#include "Features/Trim/FilmstripView.h"
#include "Features/Trim/TrimTrack.h"
#include "Features/Trim/WaveformView.h"
#include "Foundation/Tr.h"
#include "Model/TimeFormat.h"
#include "UI/DurationField.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vorlane {

namespace {

constexpr int trimWideTrackHeight = 110;
constexpr int trimCompactTrackHeight = 64;
constexpr int trimPointFieldWidth = 72;

// Plain text keeps Qt from reading markup into the string. The label has no parent yet; the layout
// it is added to gives it one.
QLabel* trimSecondaryLabel(const QString& text)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::textSecondary());
    label->setPalette(palette);
    return label;
}

QLabel* trimValueLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget* trimLabelled(const QString& title, QWidget* value)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new QLabel(title));
    layout->addWidget(value);
    return row;
}

} // namespace

// Gathers what the tab needs to know and stops at the first gap: a cue without a known medium
// gives an empty result, and a medium without a path still tells whether it is a video. Without a
// length service the length stays empty.
TrimMedium trimMedium(
    const ProjectDocument& document, const Cue& cue, const std::optional<QString>& package, MediaLengths* lengths)
{
    TrimMedium medium;
    const Medium* found = cue.mediumID ? document.project.medium(*cue.mediumID) : nullptr;
    if (!found) {
        return medium;
    }
    medium.isVideo = found->kind == Medium::Kind::video;
    const std::optional<QString> path = document.media.url(*found, package);
    if (!path) {
        return medium;
    }
    medium.url = QUrl::fromLocalFile(*path);
    if (lengths) {
        medium.length = lengths->length(medium.url);
        // A file that is gone or has no readable length would otherwise leave
        // the tab waiting for a length that never comes.
        const MediaLengthState state = lengths->state(*medium.url);
        if (state == MediaLengthState::missing || state == MediaLengthState::unreadable) {
            medium.failure = state;
        }
    }
    return medium;
}

InspectorTrimTab::InspectorTrimTab(const TrimServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_preview(services.mixer), m_message(trimSecondaryLabel(QString()))
{
    m_message->setObjectName(QStringLiteral("trimMessage"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_message);

    // A precise timer keeps to the millisecond, where Qt's default may drift by a few percent and
    // make the head move unevenly.
    m_frames.setInterval(frameIntervalMs);
    m_frames.setTimerType(Qt::PreciseTimer);
    connect(&m_frames, &QTimer::timeout, this, &InspectorTrimTab::showHead);
    connect(&m_preview, &TrimPreview::isPlayingChanged, this, [this](bool isPlaying) {
        // Redraws follow the preview only while it plays.
        if (isPlaying) {
            m_frames.start();
        } else {
            m_frames.stop();
        }
        // Switches the button between start and stop and, after the end, puts the head back to
        // where it was before the preview.
        if (m_editor) {
            showValues();
        }
    });
}

InspectorTrimTab::~InspectorTrimTab()
{
    // Stopped here, while the timer and the editor still exist, because the handler of
    // isPlayingChanged uses both.
    m_preview.stop();
}

// Runs for each new context, also as the answer to an edit sent from this tab. If medium, length,
// kind and width mode are unchanged, the editor stays and just gets new values; building it anew
// would break off a running drag, take the focus from a field and request the frames or the
// waveform again.
void InspectorTrimTab::setState(const InspectorContext& context, const TrimMedium& medium, bool isWide)
{
    const bool wasEditable = m_editor != nullptr;
    // Has to be compared before the members below take the new values, or it would be true for
    // every medium.
    const bool sameEditor = wasEditable && medium.url == m_medium.url && medium.length == m_medium.length
        && medium.isVideo == m_medium.isVideo && isWide == m_isWide;
    m_context = context;
    m_medium = medium;
    m_isWide = isWide;

    const bool isEditable = medium.url && medium.length && *medium.length > 0.0;
    if (!isEditable) {
        // Stopped before the editor goes. The handler of isPlayingChanged may still call
        // showValues() with the new medium, which is why derive() accepts a missing length.
        m_preview.stop();
        dropEditor();
        // The order matters: without a file there is no length to wait for, and a known failure
        // must win over the text that promises a length.
        if (!medium.url) {
            m_message->setText(vtr("Medium fehlt"));
        } else if (medium.failure) {
            m_message->setText(describe(*medium.failure));
        } else {
            m_message->setText(vtr("Länge wird ermittelt …"));
        }
        m_message->show();
        return;
    }
    m_message->hide();
    if (!sameEditor) {
        dropEditor();
        buildEditor();
    }
    showValues();
}

// Works out the values for display from the cue and the length of the medium, without storing
// them, so they cannot go stale after an edit.
InspectorTrimTab::Derived InspectorTrimTab::derive() const
{
    const Cue& cue = m_context.model.cue;
    Derived derived;
    derived.length = m_medium.length.value_or(0.0);
    derived.trim = cue.trim(derived.length);
    // Without an out point the range runs to the end of the medium: with a length of 10 s and an
    // in point of 2 s it is 8 s, and with an out point of 7 s it is 5 s. An out point before the
    // in point gives 0 rather than a negative duration.
    derived.duration = std::max(0.0, cue.outPoint.value_or(derived.length) - cue.inPoint);
    derived.fades = cue.audioLevel().fades(derived.duration);
    return derived;
}

// The position of the preview counts only while it plays and can name one. It is not copied to
// m_head, so the head returns to its own place when the preview stops.
double InspectorTrimTab::shownPosition() const
{
    if (m_preview.isPlaying()) {
        if (const std::optional<double> position = m_preview.position()) {
            return *position;
        }
    }
    return m_head;
}

// The second line appears from two marked cues on and tells which edits reach all of them.
QString InspectorTrimTab::caption(const AudioLevel::Fades& fades, int count)
{
    QString text = vtr("Fade ein %1 · aus %2 – Dreiecke ziehen")
                       .arg(TimeFormat::string(fades.in), TimeFormat::string(fades.out));
    if (count >= 2) {
        text += QLatin1Char('\n')
            + vtr("In/Out gelten nur für den ersten Cue, Zurücksetzen und Fades für alle markierten.");
    }
    return text;
}

// Expects a medium with a path and a length, which setState() has checked, and no editor in place.
// The widgets are created first and then arranged for the wide or the compact form. Values that
// depend on the cue stay empty until showValues() runs, so that call has to follow.
void InspectorTrimTab::buildEditor()
{
    const double length = *m_medium.length;
    m_editor = new QWidget;
    m_editor->setObjectName(QStringLiteral("trimEditor"));

    m_track = new TrimTrack;
    // The overhang at the top is added to the height, so the picture area itself keeps 110 or 64
    // pixels.
    m_track->setFixedHeight((m_isWide ? trimWideTrackHeight : trimCompactTrackHeight) + TrimTrack::overhang.top());
    if (m_medium.isVideo) {
        m_track->setBackground(new FilmstripView(m_services.thumbnails, *m_medium.url, length));
    } else {
        m_track->setBackground(new WaveformView(m_services.waveforms, *m_medium.url));
    }
    connect(m_track, &TrimTrack::inDragged, this, [this](double t) { sendEdit({CueEdit::InPoint{t}}); });
    connect(m_track, &TrimTrack::outDragged, this, [this](double t) { sendEdit({CueEdit::OutPoint{t}}); });
    // A fade never runs past the trimmed range; the edit holds it to 0 … 60 s.
    connect(m_track, &TrimTrack::fadeInDragged, this,
        [this](double t) { sendEdit({CueEdit::FadeIn{std::min(t, derive().duration)}}); });
    connect(m_track, &TrimTrack::fadeOutDragged, this,
        [this](double t) { sendEdit({CueEdit::FadeOut{std::min(t, derive().duration)}}); });
    // Moving the head is no edit of the cue, so it stays in the tab and nothing is sent.
    connect(m_track, &TrimTrack::headDragged, this, [this](double t) {
        m_head = t;
        showHead();
    });

    m_original = trimValueLabel("trimOriginal");
    m_original->setText(TimeFormat::string(length));
    m_headValue = trimValueLabel("trimHead");
    m_duration = trimValueLabel("trimDuration");
    m_duration->setFont(Theme::monospacedFont(Theme::TextStyle::Body));

    // Builds the row for one trim point, a field and a button, and stores both through the
    // references. Field and button share makeEdit, which turns seconds into the matching edit; the
    // connections keep copies of it because they outlive this function.
    const auto pointRow = [this, length](DurationField*& field, QToolButton*& set, auto makeEdit) {
        field = new DurationField(0.0, length, std::nullopt, trimPointFieldWidth);
        connect(field, &DurationField::secondsEdited, this,
            [this, makeEdit](double seconds) { sendEdit(makeEdit(seconds)); });
        set = new QToolButton;
        set->setText(vtr("Setzen auf Kopf"));
        set->setIcon(systemSymbol(u"arrow.down.to.line"));
        set->setToolButtonStyle(Qt::ToolButtonIconOnly);
        set->setAutoRaise(true);
        set->setToolTip(vtr("Auf die Position des Abspielkopfs setzen"));
        // The position is read at the click, so during a preview the point is set to the moment
        // being heard.
        connect(set, &QToolButton::clicked, this,
            [this, makeEdit] { sendEdit(makeEdit(shownPosition())); });
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(field);
        layout->addWidget(set);
        return row;
    };
    QWidget* inRow = pointRow(m_inField, m_inSet, [](double t) { return CueEdit{CueEdit::InPoint{t}}; });
    QWidget* outRow = pointRow(m_outField, m_outSet, [](double t) { return CueEdit{CueEdit::OutPoint{t}}; });

    m_previewButton = new QPushButton;
    m_previewButton->setObjectName(QStringLiteral("trimPreviewButton"));
    m_previewButton->setToolTip(vtr("Spielt nur den getrimmten Bereich mit Lautstärke und Fades"));
    connect(m_previewButton, &QPushButton::clicked, this, &InspectorTrimTab::togglePreview);
    m_resetButton = new QPushButton(systemSymbol(u"arrow.uturn.backward"), vtr("Zurücksetzen"));
    m_resetButton->setObjectName(QStringLiteral("trimResetButton"));
    m_resetButton->setToolTip(vtr("Volle Länge des Mediums"));
    connect(m_resetButton, &QPushButton::clicked, this, [this] { sendEdit({CueEdit::ResetTrim{}}); });

    m_caption = trimSecondaryLabel(QString());
    m_caption->setObjectName(QStringLiteral("trimCaption"));
    m_caption->setFont(Theme::font(Theme::TextStyle::Caption));
    m_caption->setWordWrap(true);

    // Both forms have to place every widget made above: a widget gets its parent from the layout,
    // and one left out would neither show nor be deleted with the editor.
    auto* stack = new QVBoxLayout(m_editor);
    if (m_isWide) {
        stack->setContentsMargins(16, 16, 16, 16);
        stack->setSpacing(12);
        stack->addWidget(m_track);
        auto* row = new QHBoxLayout;
        row->setSpacing(24);
        row->addWidget(trimLabelled(vtr("Original"), m_original));
        row->addWidget(trimLabelled(vtr("Kopf"), m_headValue));
        row->addWidget(trimLabelled(vtr("In"), inRow));
        row->addWidget(trimLabelled(vtr("Out"), outRow));
        row->addWidget(trimLabelled(vtr("Dauer = Out − In"), m_duration));
        row->addStretch(1);
        row->addWidget(m_previewButton);
        row->addWidget(m_resetButton);
        stack->addLayout(row);
    } else {
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(8);
        auto* original = new QHBoxLayout;
        original->addWidget(new QLabel(vtr("Original")));
        original->addStretch(1);
        original->addWidget(m_original);
        stack->addLayout(original);
        stack->addSpacing(12);
        stack->addWidget(m_track);
        auto* grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        const std::pair<QString, QWidget*> rows[] = {{vtr("Kopf"), m_headValue}, {vtr("In"), inRow},
            {vtr("Out"), outRow}, {vtr("Dauer = Out − In"), m_duration}};
        int line = 0;
        for (const auto& [title, value] : rows) {
            grid->addWidget(new QLabel(title), line, 0, Qt::AlignLeft | Qt::AlignVCenter);
            grid->addWidget(value, line, 1, Qt::AlignLeft | Qt::AlignVCenter);
            ++line;
        }
        grid->setColumnStretch(1, 1);
        stack->addLayout(grid);
        auto* actions = new QHBoxLayout;
        actions->addWidget(m_previewButton);
        actions->addStretch(1);
        actions->addWidget(m_resetButton);
        stack->addLayout(actions);
    }
    stack->addWidget(m_caption);
    // Gives the editor the tab as its parent. The message label stays in the same layout, hidden
    // while the editor shows.
    layout()->addWidget(m_editor);
}

void InspectorTrimTab::dropEditor()
{
    if (!m_editor) {
        return;
    }
    // It may hold the field whose edit led here: it goes once control is back
    // in the event loop.
    m_editor->hide();
    m_editor->deleteLater();
    // The pointers are cleared at once although the widgets live a little longer: showHead() and
    // the handler of isPlayingChanged test m_editor alone before they use the others.
    m_editor = nullptr;
    m_track = nullptr;
    m_original = m_headValue = m_duration = m_caption = nullptr;
    m_inField = m_outField = nullptr;
    m_inSet = m_outSet = nullptr;
    m_previewButton = m_resetButton = nullptr;
}

// Needs an editor; the callers see to that. It fills all widgets from the cue, so a value the edit
// has limited replaces what was typed or dragged.
void InspectorTrimTab::showValues()
{
    const Derived derived = derive();
    const Cue& cue = m_context.model.cue;
    m_track->setValues(TrimTrackValues{derived.length, derived.trim, derived.fades, shownPosition()});
    m_headValue->setText(TimeFormat::string(shownPosition()));
    m_inField->setSeconds(derived.trim.inPoint);
    m_outField->setSeconds(cue.outPoint.value_or(derived.length));
    m_duration->setText(TimeFormat::string(derived.duration));
    const bool isPlaying = m_preview.isPlaying();
    m_previewButton->setText(isPlaying ? vtr("Stopp") : vtr("Vorhören"));
    m_previewButton->setIcon(systemSymbol(isPlaying ? u"stop.fill" : u"play.fill"));
    // An out point counts as a trim even if it lies at the very end of the medium, since resetting
    // would still remove it.
    m_resetButton->setEnabled(cue.inPoint > 0.0 || cue.outPoint.has_value());
    m_caption->setText(caption(derived.fades, m_context.count));
}

// The small update for timer ticks and head drags, which leaves fields, fades and buttons alone. A
// tick may arrive without an editor.
void InspectorTrimTab::showHead()
{
    if (!m_editor) {
        return;
    }
    const double shown = shownPosition();
    m_track->setHead(shown);
    const QString text = TimeFormat::string(shown);
    // Ticks that give the same text leave the label untouched.
    if (m_headValue->text() != text) {
        m_headValue->setText(text);
    }
}

void InspectorTrimTab::togglePreview()
{
    if (m_preview.isPlaying()) {
        m_preview.stop();
        return;
    }
    if (!m_medium.url) {
        return;
    }
    // The settings are read when the preview starts. For a 10 s medium with an in point of 2 s and
    // no out point, it starts at 2 s with a play length of 8 s and an empty end time.
    const Derived derived = derive();
    const Cue& cue = m_context.model.cue;
    PlaybackSettings playback;
    playback.scaling = ContentScaling::fit;
    playback.audio = cue.audioLevel();
    playback.playLength = std::max(0.0, cue.outPoint.value_or(derived.length) - cue.inPoint);
    playback.startTime = cue.inPoint;
    playback.endTime = cue.outPoint;
    m_preview.play(*m_medium.url, playback);
}

void InspectorTrimTab::hideEvent(QHideEvent* event)
{
    // A window that is only minimised keeps playing; a tab taken away stops.
    if (!event->spontaneous()) {
        m_preview.stop();
    }
    QWidget::hideEvent(event);
}

// Does nothing if the context has no handler. After the call the cue and even the editor may be
// different ones, so callers should not use values read before it.
void InspectorTrimTab::sendEdit(const CueEdit& edit) const
{
    // A copy: applying the edit hands the tab a new context while this runs.
    const CueEditHandler handler = m_context.onEdit;
    if (handler) {
        handler(edit);
    }
}

} // namespace vorlane

/*
 * Builds the welcome page: action buttons on the left, recent projects above a display and key
 * summary on the right. The constructor creates the widgets first, because showDisplays() and
 * refresh() fill them afterwards. refresh() rebuilds the rows from the recent paths and sets up
 * the continue button from the last project in the settings; it runs once at construction and
 * again when the program shows the view. Rows, continue button and sample all end in open(), which
 * passes the path to the document controller.
 */
#include "Features/Welcome/WelcomeView.h"

#include "App/AppInfo.h"
#include "App/DocumentController.h"
#include "Core/Storage/SampleImages.h"
#include "Foundation/Error.h"
#include "Foundation/Tr.h"
#include "Storage/FileReplacement.h"
#include "Storage/SampleProject.h"
#include "System/DisplayService.h"
#include "System/SessionStore.h"
#include "UI/AppIconImage.h"
#include "UI/ErrorAlert.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"
#include "UI/VorlaneWordmark.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStyleOptionButton>
#include <QVBoxLayout>

namespace vorlane {

namespace {

// Shared by the rows, the heading and the info block, so that their left edges line up.
constexpr int rowPadding = 16;
// Used by both sizeHint() and paintEvent() of a row; if they differed, the second line would no
// longer fit the row's height.
constexpr int rowLineGap = 4;

// The file name of a path without its last extension; a leading dot starts no
// extension.
QString withoutExtension(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "show.backup.ext" becomes "show.backup". A dot at 0, as in ".ext", or none at all (-1)
    // leaves the name whole.
    return dot > 0 ? name.left(dot) : name;
}

// Day, short month and year in the locale's order, without the weekday: the
// locale's long date with its month names shortened.
QString dayMonthYearPattern(const QLocale& locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    // "dddd, d. MMMM yyyy" loses "dddd, " and ends as "d. MMM yyyy". Four letters are required, so
    // the day of the month, "d" or "dd", stays.
    pattern.remove(weekday);
    pattern.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return pattern.trimmed();
}

// Hour and minute, with the AM/PM mark where the locale uses a 12-hour clock:
// the locale's short time without seconds.
QString hourMinutePattern(const QLocale& locale)
{
    QString pattern = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression seconds(QStringLiteral("[:.]s{1,2}"));
    // "h:mm:ss AP" becomes "h:mm AP"; the separator goes with the seconds, so none is left
    // dangling. A pattern without seconds passes unchanged.
    pattern.remove(seconds);
    return pattern;
}

// Also colours the lines of makeDivider(), since Qt draws a plain frame line in the window text
// colour.
void setTextColor(QWidget& widget, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

// The label has no parent yet; the caller must put it into a layout, which passes it to the widget
// that will own it.
QLabel* makeLabel(const QString& text, Theme::TextStyle style, const QColor& color)
{
    auto* label = new QLabel(text);
    // By default a QLabel guesses whether its text is markup; display names shown through it must
    // appear literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Theme::font(style));
    setTextColor(*label, color);
    return label;
}

QLabel* makeSymbol(QStringView symbol, int size)
{
    auto* label = new QLabel;
    label->setFixedSize(size, size);
    label->setPixmap(systemSymbol(symbol).pixmap(size, size));
    return label;
}

QFrame* makeDivider(QFrame::Shape shape)
{
    auto* line = new QFrame;
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    QColor color = Theme::textSecondary();
    color.setAlphaF(0.35);
    setTextColor(*line, color);
    return line;
}

// A large button whose symbol and title sit at its leading edge.
class WelcomeButton final : public QPushButton {
public:
    WelcomeButton(const QString& title, QStringView symbol, QWidget* parent = nullptr)
        : QPushButton(systemSymbol(symbol), title, parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setIconSize(QSize(16, 16));
    }

    // The prominent form: filled with the highlight colour, white text.
    void setProminent()
    {
        // Sets just the flag and the text colour; the fill is drawn in paintEvent(), which takes
        // the text colour of both forms from the palette.
        m_isProminent = true;
        QPalette palette = this->palette();
        palette.setColor(QPalette::ButtonText, Qt::white);
        setPalette(palette);
    }

    QSize sizeHint() const override
    {
        // The 40 covers what paintEvent() spends beside icon and text, 12 + 12 at the sides and 8
        // between them, and leaves 8 spare. With a text 100 wide the hint is 16 + 100 + 40 = 156.
        const QFontMetrics metrics(font());
        // A large control with 4 more above and below its label.
        return QSize(iconSize().width() + metrics.horizontalAdvance(text()) + 40, std::max(metrics.height(), 16) + 20);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_isProminent) {
            // Flat: the style's gradient would pale the colour behind the white text.
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(isDown() ? Theme::highlight().darker(125) : Theme::highlight());
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        } else {
            QStyleOptionButton option;
            initStyleOption(&option);
            // Text and icon are emptied so that the style contributes the bevel alone; the label
            // is drawn below at the leading edge.
            option.text.clear();
            option.icon = QIcon();
            style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        }

        // A button 272 wide has its icon at x = 12 and its text from 12 + 16 + 8 = 36, with 224
        // left before the title is elided.
        const QRect content = rect().adjusted(12, 0, -12, 0);
        const QRect iconRect(content.left(), (height() - iconSize().height()) / 2, iconSize().width(),
            iconSize().height());
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QRect textRect = content.adjusted(iconSize().width() + 8, 0, 0, 0);
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    }

private:
    bool m_isProminent = false;
};

} // namespace

// Keeps the order of the paths and drops none: a project that is gone still gets an entry, with
// `exists` false.
std::vector<RecentProject> RecentProject::list(const QStringList& paths)
{
    std::vector<RecentProject> projects;
    projects.reserve(paths.size());
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // A save cut short leaves only the aside copy, which opening recovers.
        RecentProject project{path, std::nullopt, FileReplacement::isPresent(path)};
        // When just the aside copy is there, the path itself has no modification time; `modified`
        // stays empty and detail() returns no text.
        if (project.exists && info.lastModified().isValid()) {
            project.modified = info.lastModified();
        }
        projects.push_back(std::move(project));
    }
    return projects;
}

QString RecentProject::name() const
{
    return withoutExtension(path);
}

QString RecentProject::folder() const
{
    return QDir::toNativeSeparators(QFileInfo(path).path());
}

QString RecentProject::detail(const QLocale& locale) const
{
    if (!exists) {
        return vtr("nicht gefunden");
    }
    if (!modified) {
        return {};
    }
    // Converted before date and time are split, because the day can differ: 23:30 UTC is 00:30 of
    // the next day at UTC+1.
    const QDateTime local = modified->toLocalTime();
    return locale.toString(local.date(), dayMonthYearPattern(locale)) + QStringLiteral(", ")
        + locale.toString(local.time(), hourMinutePattern(locale));
}

// m_detail is computed from m_project, so the class must declare m_project first. It is computed
// once; a changed file shows up when refresh() makes new rows.
RecentProjectRow::RecentProjectRow(RecentProject project, QWidget* parent)
    : QAbstractButton(parent), m_project(std::move(project)), m_detail(m_project.detail())
{
    setText(m_project.name());
    setToolTip(QDir::toNativeSeparators(m_project.path));
    // A disabled button emits no clicked signal, so a missing project stays in the list but cannot
    // be opened.
    setEnabled(m_project.exists);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Makes Qt repaint the row when the pointer enters or leaves; the highlight in paintEvent()
    // depends on it.
    setAttribute(Qt::WA_Hover);
    setCursor(m_project.exists ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // The Tab key reaches the row, but a click gives it no focus, so the focus highlight does not
    // stay behind after a click.
    setFocusPolicy(Qt::TabFocus);
}

// A missing project has its name dimmed here and its detail, "nicht gefunden", set in the critical
// colour by detailColor().
QColor RecentProjectRow::nameColor() const
{
    return m_project.exists ? Theme::textOnDark() : Theme::textSecondary();
}

QColor RecentProjectRow::detailColor() const
{
    return m_project.exists ? Theme::textSecondary() : Theme::critical();
}

// Cuts at the left, so the innermost folders stay readable. The result depends on the row's
// present width and is worked out again at each paint.
QString RecentProjectRow::shownFolder() const
{
    const QFontMetrics metrics(Theme::font(Theme::TextStyle::Caption));
    return metrics.elidedText(m_project.folder(), Qt::ElideLeft, textRect().width());
}

QSize RecentProjectRow::sizeHint() const
{
    const QFontMetrics name(Theme::font(Theme::TextStyle::Body));
    const QFontMetrics caption(Theme::font(Theme::TextStyle::Caption));
    return QSize(200, 2 * 6 + name.height() + rowLineGap + caption.height());
}

QRect RecentProjectRow::textRect() const
{
    return rect().adjusted(rowPadding, 6, -rowPadding, -6);
}

void RecentProjectRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && (underMouse() || isDown() || hasFocus())) {
        QColor hover = Theme::textOnDark();
        hover.setAlphaF(isDown() ? 0.14 : 0.07);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(QRectF(rect()).adjusted(6, 1, -6, -1), 6, 6);
    }

    const QRect area = textRect();
    const QFont nameFont = Theme::font(Theme::TextStyle::Body);
    const QFont captionFont = Theme::font(Theme::TextStyle::Caption);
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics captionMetrics(captionFont);
    const QRect firstLine(area.left(), area.top(), area.width(), nameMetrics.height());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a first line at 6 with
    // height 18 has its bottom at 23, and the second starts at 28.
    const QRect secondLine(area.left(), firstLine.bottom() + 1 + rowLineGap, area.width(), captionMetrics.height());

    // The detail is measured first and shown in full at the right; the name gets what remains.
    const int detailWidth = m_detail.isEmpty() ? 0 : captionMetrics.horizontalAdvance(m_detail);
    painter.setFont(captionFont);
    painter.setPen(detailColor());
    painter.drawText(firstLine, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_detail);

    // In an area 400 wide a detail of 120 leaves 400 - 120 - 12 = 268 for the name. Without a
    // detail there is no gap, and the width never falls below 0 in a narrow row.
    const int nameWidth = std::max(0, area.width() - detailWidth - (detailWidth > 0 ? 12 : 0));
    painter.setFont(nameFont);
    painter.setPen(nameColor());
    painter.drawText(QRect(firstLine.topLeft(), QSize(nameWidth, firstLine.height())),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        nameMetrics.elidedText(text(), Qt::ElideRight, nameWidth));

    painter.setFont(captionFont);
    painter.setPen(Theme::textSecondary());
    painter.drawText(secondLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shownFolder());
}

WelcomeView::WelcomeView(DocumentController& documents, const DisplayService& displays, const SettingsStore& settings,
    OpenWindow openWindow, QWidget* parent)
    : QWidget(parent), m_documents(documents), m_displays(displays), m_settings(settings),
      m_openWindow(std::move(openWindow))
{
    setAutoFillBackground(true);
    setPalette(Theme::darkPalette());
    setFixedSize(800, 500);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeActions(), 0, Qt::AlignVCenter);
    row->addWidget(makeDivider(QFrame::VLine));
    row->addWidget(makeRecentColumn(), 1);

    // displaysChanged reports later changes, so the present displays are shown by hand. The icon
    // and label this writes to were created in makeRecentColumn().
    showDisplays(m_displays.displays());
    connect(&m_displays, &DisplayService::displaysChanged, this,
        [this](const std::vector<Display>& current) { showDisplays(current); });

    // The continue button is the window's default: Return chooses it.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        // A default button answers Return by itself in a QDialog, not in a plain widget, so the
        // shortcuts do that work, wherever in the view the focus is.
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // The shortcuts stay active while the continue button is hidden for lack of a last
            // project.
            if (m_lastProject) {
                m_continueButton->click();
            }
        });
    }

    refresh();
}

QWidget* WelcomeView::makeActions()
{
    auto* version = makeLabel(vtr("Version %1").arg(AppInfo::version()), Theme::TextStyle::Caption,
        Theme::textSecondary());

    // Starts without a title: refresh() names it after the last project or hides it.
    auto* continueButton = new WelcomeButton(QString(), u"play.rectangle");
    continueButton->setProminent();
    continueButton->setDefault(true);
    m_continueButton = continueButton;
    m_newButton = new WelcomeButton(vtr("Neues Projekt"), u"plus.rectangle");
    m_openButton = new WelcomeButton(vtr("Projekt öffnen …"), u"folder");
    m_sampleButton = new WelcomeButton(vtr("Beispielprojekt öffnen"), u"sparkles");
    m_helpButton = new WelcomeButton(vtr("Hilfe"), u"questionmark.circle");

    auto* column = new QWidget;
    column->setFixedWidth(320);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(12);
    stack->addWidget(new AppIconImage(96), 0, Qt::AlignHCenter);
    stack->addWidget(new VorlaneWordmark(34.72, 56), 0, Qt::AlignHCenter);
    stack->addWidget(version, 0, Qt::AlignHCenter);
    stack->addSpacing(8);
    // The order here is the order on screen; adding a button to the layout also gives it its
    // parent.
    for (QPushButton* button : {m_continueButton, m_newButton, m_openButton, m_sampleButton, m_helpButton}) {
        stack->addWidget(button);
    }

    connect(m_continueButton, &QPushButton::clicked, this, [this] {
        // Read at the click and not captured, so the button opens the project that the latest
        // refresh() put in its title.
        if (m_lastProject) {
            open(*m_lastProject);
        }
    });
    connect(m_newButton, &QPushButton::clicked, this, [this] { m_documents.newDocument(); });
    connect(m_openButton, &QPushButton::clicked, this, [this] { m_documents.showOpenDialog(window()); });
    connect(m_sampleButton, &QPushButton::clicked, this, [this] { openSample(); });
    connect(m_helpButton, &QPushButton::clicked, this, [this] {
        // The callback may be empty; the help button then does nothing.
        if (m_openWindow) {
            m_openWindow(QStringLiteral("help"));
        }
    });
    return column;
}

QWidget* WelcomeView::makeRecentColumn()
{
    auto* heading = makeLabel(vtr("Zuletzt geöffnet"), Theme::TextStyle::Headline, Theme::textOnDark());
    heading->setContentsMargins(rowPadding, 0, rowPadding, 0);

    // The note for an empty list.
    m_emptyState = new QWidget;
    auto* note = new QVBoxLayout(m_emptyState);
    note->setSpacing(8);
    note->addStretch(1);
    note->addWidget(makeSymbol(u"doc", 40), 0, Qt::AlignHCenter);
    note->addWidget(
        makeLabel(vtr("Noch keine Projekte"), Theme::TextStyle::Title3, Theme::textOnDark()), 0, Qt::AlignHCenter);
    QLabel* hint = makeLabel(
        vtr("Lege ein neues Projekt an oder öffne das Beispiel."), Theme::TextStyle::Callout, Theme::textSecondary());
    hint->setAlignment(Qt::AlignHCenter);
    hint->setWordWrap(true);
    note->addWidget(hint);
    note->addStretch(1);

    // The list, on the window's own surface.
    auto* rows = new QWidget;
    m_rowsLayout = new QVBoxLayout(rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(2);
    // Has to remain the last item, because refresh() inserts at count() - 1: with the stretch
    // alone the first row goes to 0, the second to 1.
    m_rowsLayout->addStretch(1);
    auto* scroller = new QScrollArea;
    // The layout is already in place, as setWidget() expects. The call also turns on the widget's
    // background fill, so switching that off has to come after it.
    scroller->setWidget(rows);
    // Keeps the rows as wide as the viewport, so long names and folders are elided instead of
    // reaching past the edge.
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    m_list = scroller;

    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 16, 0, 16);
    stack->setSpacing(8);
    stack->addWidget(heading);
    // This note and the list share one place: both have stretch 1, and refresh() shows one and
    // hides the other.
    stack->addWidget(m_emptyState, 1);
    stack->addWidget(m_list, 1);
    stack->addWidget(makeInfo());
    return column;
}

QWidget* WelcomeView::makeInfo()
{
    m_displayIcon = new QLabel;
    m_displayIcon->setFixedSize(16, 16);
    m_displayLabel = makeLabel(QString(), Theme::TextStyle::Caption, Theme::textSecondary());
    m_displayLabel->setWordWrap(true);

    auto* displayRow = new QHBoxLayout;
    displayRow->setSpacing(6);
    // Held at the top, so the icon stays beside the first line when the display names wrap.
    displayRow->addWidget(m_displayIcon, 0, Qt::AlignTop);
    displayRow->addWidget(m_displayLabel, 1);

    auto* keysRow = new QHBoxLayout;
    keysRow->setSpacing(6);
    keysRow->addWidget(makeSymbol(u"keyboard", 16), 0, Qt::AlignTop);
    keysRow->addWidget(makeLabel(vtr("Leertaste GO · B Black · P Pause · Strg+. Notfall-Stopp"),
                           Theme::TextStyle::Caption, Theme::textSecondary()),
        1);

    auto* info = new QWidget;
    auto* stack = new QVBoxLayout(info);
    stack->setContentsMargins(rowPadding, 0, rowPadding, 0);
    stack->setSpacing(4);
    stack->addWidget(makeDivider(QFrame::HLine));
    stack->addSpacing(4);
    stack->addLayout(displayRow);
    stack->addLayout(keysRow);
    return info;
}

QString WelcomeView::displayLine() const
{
    return m_displayLabel->text();
}

QString WelcomeView::displayText(const std::vector<Display>& displays)
{
    QStringList entries;
    for (const Display& display : displays) {
        entries << (display.isControlScreen ? vtr("%1 (Steuerung)").arg(display.name) : display.name);
    }
    const QString joined = entries.join(QStringLiteral(", "));
    // Two displays give "A (Steuerung), B". A single one gets the note that no external display is
    // connected.
    if (displays.size() > 1) {
        return joined;
    }
    return vtr("%1 – kein externer Bildschirm angeschlossen").arg(joined);
}

void WelcomeView::showDisplays(const std::vector<Display>& displays)
{
    // The same limit as in displayText(): from two displays on, symbol and text both stand for an
    // external one being there.
    m_displaySymbol = displays.size() < 2 ? QStringLiteral("display") : QStringLiteral("display.2");
    m_displayIcon->setPixmap(systemSymbol(m_displaySymbol).pixmap(16, 16));
    m_displayLabel->setText(displayText(displays));
}

void WelcomeView::refresh()
{
    for (RecentProjectRow* row : m_rows) {
        // Deleting a row also takes it out of the layout, so the stretch is all that remains there
        // before the new rows go in.
        delete row;
    }
    m_rows.clear();
    const std::vector<RecentProject> recent = RecentProject::list(m_documents.recentPaths());
    for (const RecentProject& project : recent) {
        auto* row = new RecentProjectRow(project);
        // The path is copied into the handler, as `recent` is gone when refresh() returns while
        // the row lives on.
        connect(row, &QAbstractButton::clicked, this, [this, path = project.path] { open(path); });
        // Above the stretch that keeps the rows at the top.
        m_rowsLayout->insertWidget(m_rowsLayout->count() - 1, row);
        m_rows.push_back(row);
    }
    m_emptyState->setVisible(m_rows.empty());
    m_list->setVisible(!m_rows.empty());

    const std::optional<QUrl> last = SessionStore::lastProjectURL(m_settings);
    // Cleared when the settings hold no last project, which also disarms the click handler and the
    // Return shortcuts.
    m_lastProject = last ? std::optional(last->toLocalFile()) : std::nullopt;
    if (m_lastProject) {
        m_continueButton->setText(vtr("„%1“ fortsetzen").arg(withoutExtension(*m_lastProject)));
    }
    m_continueButton->setVisible(m_lastProject.has_value());
}

void WelcomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns; the lists are read again just for shows made by the program.
    if (!event->spontaneous()) {
        refresh();
    }
}

void WelcomeView::open(const QString& path)
{
    m_documents.open(path, true, window());
}

void WelcomeView::openSample()
{
    QString path;
    try {
        // May throw when the sample cannot be created; the alert is then shown and nothing is
        // opened.
        path = SampleProject::ensure(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            bundledSampleImage);
    } catch (const Error& error) {
        showErrorAlert(window(), vtr("Beispielprojekt konnte nicht angelegt werden"), error.description());
        return;
    }
    // Stands outside the try block, so the alert about creating the sample does not cover what
    // happens while opening it.
    open(path);
}

} // namespace vorlane

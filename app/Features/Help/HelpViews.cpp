/*
 * Builds the two help windows and the widgets inside them. The help window keeps one selection, an
 * optional id, and both clicks and code change it through setSelection, which brings the list into
 * line and then has a fresh detail page built. A page holds either the shortcut table or a title
 * with one widget per block, whose inline Markdown is first turned into restricted rich text. The
 * list rows carry their ids as item data, which ties a row to its topic. Windows made by the two
 * functions at the end are remembered in guarded pointers.
 */
#include "Features/Help/HelpViews.h"

#include "Foundation/Tr.h"
#include "UI/SingleWindow.h"
#include "UI/Theme.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

namespace vorlane {

namespace {

constexpr int columnWidth = 640;
constexpr int padding = 24;
constexpr int listWidth = 230;

// Child widgets without a palette of their own inherit this one, so it covers the labels and lists
// inside the window too.
void paintDark(QWidget* window)
{
    window->setPalette(Theme::darkPalette());
    window->setAutoFillBackground(true);
}

// Forcing plain text keeps QLabel from guessing the format: a title or shortcut text that looks
// like markup is shown as typed.
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Takes Markdown, not rich text: the conversion happens here, so passing text that is already
// converted would show its markup. A link opens in the browser only because it is both reachable
// by mouse and marked to open externally.
QLabel* styledLabel(QStringView markdown, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    label->setText(HelpBlocksView::markdown(markdown));
    label->setFont(font);
    label->setWordWrap(true);
    label->setOpenExternalLinks(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    return label;
}

// The dot of a bullet, with its lower edge on the first baseline of the text
// beside it.
class BulletDot final : public QWidget {
public:
    // The height is the ascent of the text font. Aligned to the top beside a label in that font,
    // the widget ends on the first baseline: with an ascent of 15 the dot fills 9 to 15.
    BulletDot(const QFont& textFont, QWidget* parent) : QWidget(parent)
    {
        setFixedSize(diameter, QFontMetrics(textFont).ascent());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::highlight());
        painter.drawEllipse(QRectF(0, height() - diameter, diameter, diameter));
    }

private:
    static constexpr int diameter = 6;
};

// Titles share the heading style. Topics filter their title lines out beforehand, but a view can
// be given blocks straight from the parser, which keeps them.
QWidget* blockWidget(const HelpBlock& block, QWidget* parent)
{
    const QString& text = helpBlockText(block);
    if (std::holds_alternative<HelpHeading>(block) || std::holds_alternative<HelpTitle>(block)) {
        QFont font = Theme::font(Theme::TextStyle::Title3);
        font.setBold(true);
        QLabel* label = styledLabel(text, font, parent);
        // These 8 come on top of the 12 between blocks, so a heading stands 20 below the block
        // before it and nearer to its own text.
        label->setContentsMargins(0, 8, 0, 0);
        return label;
    }
    const QFont body = Theme::font(Theme::TextStyle::Body);
    if (std::holds_alternative<HelpBullet>(block)) {
        auto* row = new QWidget(parent);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        layout->addWidget(new BulletDot(body, row), 0, Qt::AlignTop);
        layout->addWidget(styledLabel(text, body, row), 1);
        return row;
    }
    return styledLabel(text, body, parent);
}

// Escaping comes first, since the tags added afterwards must stay tags. Each style then wraps what
// is there: a bold, linked piece of code becomes a link around bold around code around the escaped
// text.
QString styledFragment(const QString& text, const QTextCharFormat& format, bool inHeading)
{
    QString html = text.toHtmlEscaped();
    if (format.fontFixedPitch()) {
        html = QStringLiteral("<code>%1</code>").arg(html);
    }
    if (format.fontItalic()) {
        html = QStringLiteral("<i>%1</i>").arg(html);
    }
    // A heading line inside a block is structure; its weight is not drawn.
    if (!inHeading && format.fontWeight() > QFont::Normal) {
        html = QStringLiteral("<b>%1</b>").arg(html);
    }
    if (format.fontStrikeOut()) {
        html = QStringLiteral("<s>%1</s>").arg(html);
    }
    if (format.isAnchor() && !format.anchorHref().isEmpty()) {
        // One call fills both places in a single pass. With two chained calls, a sequence such as
        // %2F in the address would be taken for the second placeholder.
        html = QStringLiteral("<a href=\"%1\">%2</a>").arg(format.anchorHref().toHtmlEscaped(), html);
    }
    return html;
}

} // namespace

// The blocks stand in the order given, and the view owns their widgets, so they go when it goes.
HelpBlocksView::HelpBlocksView(const QList<HelpBlock>& blocks, QWidget* parent) : QWidget(parent)
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    for (const HelpBlock& block : blocks) {
        stack->addWidget(blockWidget(block, this));
    }
}

// Lets Qt parse the Markdown into a throwaway document, then walks its blocks and the evenly
// formatted fragments in them and writes each fragment out again with its inline styles. Whatever
// belongs to a block, such as a list number, is not part of a fragment and so drops out. Blocks
// are joined without a separator, which suits the single lines a help block consists of.
QString HelpBlocksView::markdown(QStringView text)
{
    QTextDocument document;
    document.setMarkdown(text.toString(), QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub
                                                                           | QTextDocument::MarkdownNoHTML));
    QString html;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // A help line "### x" reaches this point as a paragraph with its marks. Qt reads it as a
        // level 3 heading, so "x" is drawn without marks and without the weight the heading
        // brought.
        const bool inHeading = block.blockFormat().headingLevel() > 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Pictures are not drawn in help texts (nor loaded from anywhere).
            if (!fragment.isValid() || fragment.charFormat().isImageFormat()) {
                continue;
            }
            QString piece = fragment.text();
            // This character stands for an embedded object in Qt's text and would show up as a
            // stray sign.
            piece.remove(QChar::ObjectReplacementCharacter);
            // Qt stores a hard line break inside a block as a line separator; a blank keeps the
            // words apart and the text running on.
            piece.replace(QChar::LineSeparator, QLatin1Char(' '));
            html += styledFragment(piece, fragment.charFormat(), inHeading);
        }
    }
    // Blanks count as written.
    return QStringLiteral("<span style=\"white-space: pre-wrap;\">%1</span>").arg(html);
}

ShortcutList::ShortcutList(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    QFont keyFont = Theme::monospacedFont(Theme::TextStyle::Body);
    keyFont.setBold(true);
    QColor keyCap = Theme::subtle();
    keyCap.setAlphaF(0.5);
    const QString keyStyle = QStringLiteral("QLabel { background-color: rgba(%1, %2, %3, %4); border-radius: 6px; "
                                            "padding: 4px 8px; }")
                                 .arg(keyCap.red())
                                 .arg(keyCap.green())
                                 .arg(keyCap.blue())
                                 .arg(keyCap.alphaF());
    int row = 0;
    for (const ShortcutInfo& shortcut : ShortcutInfo::all()) {
        auto* keys = new QLabel(shortcut.keys, this);
        keys->setTextFormat(Qt::PlainText);
        keys->setFont(keyFont);
        keys->setStyleSheet(keyStyle);
        auto* action = plainLabel(shortcut.action, Theme::font(Theme::TextStyle::Body), this);
        // The left alignment keeps a key cap as wide as its own keys; without it each cap would
        // stretch to the widest one in the column.
        grid->addWidget(keys, row, 0, Qt::AlignLeft | Qt::AlignVCenter);
        grid->addWidget(action, row, 1, Qt::AlignVCenter);
        ++row;
    }
    // Spare width goes to the descriptions, which wrap, and not to the keys.
    grid->setColumnStretch(1, 1);
}

// The size is worked out last, because it depends on the content added before it.
ShortcutsView::ShortcutsView(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(vtr("Tastenkürzel"));
    setObjectName(QStringLiteral("shortcuts"));
    paintDark(this);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(16);
    QFont titleFont = Theme::font(Theme::TextStyle::Title2);
    titleFont.setBold(true);
    stack->addWidget(plainLabel(vtr("Tastenkürzel"), titleFont, this));
    stack->addWidget(new ShortcutList(this));
    QLabel* note = plainLabel(vtr("Einzeltasten wirken nicht, während in einem Textfeld getippt wird."),
                              Theme::font(Theme::TextStyle::Caption), this);
    // Only the text colour changes; the rest of the palette is copied from the label and set back
    // with it.
    QPalette secondary = note->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    note->setPalette(secondary);
    stack->addWidget(note);
    constexpr int width = 560;
    // Labels that wrap get taller as they get narrower, so the height is asked for at the final
    // width of 560. The plain size hint could be measured at another width and cut off the last
    // lines.
    const int height =
        stack->hasHeightForWidth() ? stack->totalHeightForWidth(width) : stack->totalSizeHint().height();
    setFixedSize(width, height);
}

// Topics loaded from files have ids that begin with "hilfe-", so this id cannot clash with theirs.
const QString HelpView::shortcutsId = QStringLiteral("tastenkuerzel");

// The list is filled before the selection is connected and set: setSelection looks for the row
// among the existing items, and its call at the end builds the first detail page.
HelpView::HelpView(const QList<HelpTopic>& topics, QWidget* parent)
    : QWidget(parent, Qt::Window), m_topics(topics), m_list(new QListWidget(this)), m_scroll(new QScrollArea(this))
{
    setWindowTitle(vtr("Vorlane-Hilfe"));
    setObjectName(QStringLiteral("help"));
    paintDark(this);
    setMinimumSize(820, 520);
    resize(minimumSize());

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_list->setFixedWidth(listWidth);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setTextElideMode(Qt::ElideRight);
    // A sidebar: rows inset from the edges, the selection as a rounded bar.
    m_list->setStyleSheet(QStringLiteral("QListWidget { background: transparent; padding: 8px; }"
                                         "QListWidget::item { padding: 0px 6px; border-radius: 6px; }"
                                         "QListWidget::item:selected { background: %1; color: white; }")
                              .arg(Theme::highlight().name()));
    for (const HelpTopic& topic : m_topics) {
        auto* item = new QListWidgetItem(topic.title, m_list);
        // The id, not the row number or title, is what a selection goes by, so two topics may have
        // the same title.
        item->setData(Qt::UserRole, topic.id);
        item->setToolTip(topic.title);
    }
    auto* shortcuts =
        new QListWidgetItem(QIcon::fromTheme(QStringLiteral("input-keyboard")), vtr("Tastenkürzel"), m_list);
    shortcuts->setData(Qt::UserRole, shortcutsId);
    for (int i = 0; i < m_list->count(); ++i) {
        // Fixes the row height at 28 for topics and the shortcut entry alike.
        m_list->item(i)->setSizeHint(QSize(0, 28));
    }
    row->addWidget(m_list);

    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, Theme::subtle());
    divider->setPalette(line);
    row->addWidget(divider);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    row->addWidget(m_scroll, 1);

    // Following the selection, not the current row: a list that gets the
    // focus makes its first row current without selecting it.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = m_list->selectedItems();
        setSelection(selected.isEmpty() ? std::nullopt : std::optional(selected.first()->data(Qt::UserRole).toString()));
    });
    setSelection(m_topics.isEmpty() ? std::nullopt : std::optional(m_topics.first().id));
}

// Serves both clicks and calls from code. After a click the row is already selected, so the loop
// changes nothing and only the page is rebuilt. After a call the loop moves the selection to the
// matching row; an id without a row clears it.
void HelpView::setSelection(const std::optional<QString>& id)
{
    // The second condition matters at the start: with no topics, none is set while the selection
    // is already none, and the empty page must still be built.
    if (id == m_selection && m_scroll->widget() != nullptr) {
        return;
    }
    m_selection = id;
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        const bool selects = id && item->data(Qt::UserRole).toString() == *id;
        if (item->isSelected() != selects) {
            // Without the block, deselecting the old row would report an empty selection and
            // re-enter this method in the middle of the loop, overwriting the id just stored.
            const QSignalBlocker quiet(m_list);
            item->setSelected(selects);
            if (selects) {
                // Moves the current row, where the arrow keys start from, without touching the
                // selection set above.
                m_list->setCurrentItem(item, QItemSelectionModel::NoUpdate);
            }
        }
    }
    showDetail();
}

// The page is deleted when the next one is set, so do not keep the pointer across a change of
// selection.
QWidget* HelpView::detail() const
{
    return m_scroll->widget();
}

// Builds a new page each time instead of refilling the old one, so scroll position and marked text
// do not carry over. With no selection or an unknown id the column stays empty.
void HelpView::showDetail()
{
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(0, 0, 0, 0);
    pageRow->setSpacing(0);
    auto* column = new QWidget(page);
    // The text gets at most 640 and the padding 24 on each side, 688 in all. In a wider window the
    // rest falls to the stretch on the right, so the column stays at the left.
    column->setMaximumWidth(columnWidth + 2 * padding);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(12);
    pageRow->addWidget(column, 1, Qt::AlignTop);
    pageRow->addStretch(0);

    QFont titleFont = Theme::font(Theme::TextStyle::LargeTitle);
    titleFont.setBold(true);
    // An empty selection equals no id, so it passes this test and the next. The shortcut table is
    // tested first and would win over a topic with the same id.
    if (m_selection == shortcutsId) {
        stack->addWidget(plainLabel(vtr("Tastenkürzel"), titleFont, column));
        stack->addWidget(new ShortcutList(column));
    } else if (m_selection) {
        const auto topic = std::find_if(m_topics.begin(), m_topics.end(),
                                        [this](const HelpTopic& t) { return t.id == *m_selection; });
        if (topic != m_topics.end()) {
            // Titles are shown as written, marks and all.
            stack->addWidget(plainLabel(topic->title, titleFont, column));
            stack->addWidget(new HelpBlocksView(topic->blocks, column));
        }
    }
    // The scroll area takes ownership of the page and deletes the one before it. The page's layout
    // must be in place by now, or the page would not become visible.
    m_scroll->setWidget(page);
    // Setting the page switched its background filling on, so it is switched off again here;
    // together with the viewport's, this lets the dark window show through.
    page->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
}

// The guarded pointer lasts across calls and turns null by itself when the window is deleted. A
// new window takes the bundled topics by default, which reads the help files on first use.
HelpView* showHelpWindow()
{
    static QPointer<HelpView> window;
    return showSingleWindow(window, [] { return closingOnEscape(new HelpView); });
}

// Has a pointer of its own, so both windows can be open side by side.
ShortcutsView* showShortcutsWindow()
{
    static QPointer<ShortcutsView> window;
    return showSingleWindow(window, [] { return closingOnEscape(new ShortcutsView); });
}

} // namespace vorlane

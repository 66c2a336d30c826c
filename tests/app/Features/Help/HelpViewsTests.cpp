/*
 * Checks how help text is drawn and how the help and shortcut windows behave. Rich text is loaded
 * into a text document, so the tests see the drawn words and formats instead of comparing HTML.
 * The window tests collect the label texts of the detail side after each selection and compare
 * them with the topics or the shortcut table. The last test opens the shared windows, closes them
 * and runs the pending deletions by hand, because no event loop is turning.
 */
#include "Features/Help/HelpViews.h"
#include "support/QtPrinters.h"

#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QListWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

QString utf8Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The rich text as a label draws it.
struct Drawn {
    explicit Drawn(const QString& html) { document.setHtml(html); }

    QString plainText() const { return document.toPlainText(); }

    // The format of the first fragment that holds `word`.
    QTextCharFormat formatOf(const QString& word) const
    {
        // A block is split into fragments wherever the format changes, so a word is found only if
        // it lies within one format.
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (it.fragment().text().contains(word)) {
                    return it.fragment().charFormat();
                }
            }
        }
        // Marks the test as failed without ending it; the caller goes on with an empty format.
        ADD_FAILURE() << "not drawn: " << word.toStdString();
        return {};
    }

    QTextDocument document;
};

TEST(HelpBlocksViewTest, DrawsTheInlineStylesOfMarkdown)
{
    // The address holds an '&', which must survive both the way into HTML and the way back out, as
    // the last check shows.
    const Drawn drawn(HelpBlocksView::markdown(
        u"ein *schräges* und **fettes** Wort, `Code`, ~~alt~~ und [die Seite](https://vorlane.example/a?b=1&c=2)"));
    EXPECT_EQ(drawn.plainText(), utf8Text("ein schräges und fettes Wort, Code, alt und die Seite"));
    EXPECT_TRUE(drawn.formatOf(utf8Text("schräges")).fontItalic());
    EXPECT_FALSE(drawn.formatOf(utf8Text("ein")).fontItalic());
    EXPECT_GT(drawn.formatOf(utf8Text("fettes")).fontWeight(), QFont::Normal);
    // The leading blank shows that bold ends right after "fettes".
    EXPECT_EQ(drawn.formatOf(utf8Text(" Wort")).fontWeight(), QFont::Normal);
    // QFontInfo describes the font really used on this machine, so the check covers the match and
    // not just the requested family.
    EXPECT_TRUE(QFontInfo(drawn.formatOf(utf8Text("Code")).font()).fixedPitch());
    EXPECT_FALSE(QFontInfo(drawn.formatOf(utf8Text("ein")).font()).fixedPitch());
    EXPECT_TRUE(drawn.formatOf(utf8Text("alt")).fontStrikeOut());
    const QTextCharFormat link = drawn.formatOf(utf8Text("die Seite"));
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), utf8Text("https://vorlane.example/a?b=1&c=2"));
}

TEST(HelpBlocksViewTest, BlockStructureInsideATextIsNotDrawn)
{
    // A text is drawn as one line of inline text: list numbers, quote marks and heading marks
    // vanish, and the text gets no heading weight. HTML tags and double blanks have to come
    // through unchanged.
    const struct {
        const char* markdown;
        const char* drawn;
    } cases[] = {
        {"1. Schritt eins", "Schritt eins"},
        {"> Ein Zitat", "Ein Zitat"},
        {"* Stern", "Stern"},
        {"### Klein", "Klein"},
        // Markup written as HTML stays text.
        {"<b>roh</b> & <img src=\"x.png\">", "<b>roh</b> & <img src=\"x.png\">"},
        {"Zwei  Blanks", "Zwei  Blanks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markdown);
        const Drawn drawn(HelpBlocksView::markdown(utf8Text(c.markdown)));
        EXPECT_EQ(drawn.plainText(), utf8Text(c.drawn));
        // The first three characters stand for the whole text. In the HTML case they are "<b>",
        // which must itself be drawn in normal weight.
        EXPECT_EQ(drawn.formatOf(QString::fromUtf8(c.drawn).left(3)).fontWeight(), QFont::Normal);
    }
}

// Gives the text as the user sees it: plain labels as they are, others with their markup resolved.
// No widget gives no texts, so an empty detail side needs no special case.
QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    if (widget != nullptr) {
        for (const QLabel* label : widget->findChildren<QLabel*>()) {
            texts.append(label->textFormat() == Qt::PlainText ? label->text() : Drawn(label->text()).plainText());
        }
    }
    return texts;
}

QList<HelpTopic> sampleTopics()
{
    return {
        HelpTopic(utf8Text("hilfe-1"), utf8Text("# Über *Sterne*\n## Abschnitt\n- Punkt mit **fett**\nText")),
        HelpTopic(utf8Text("hilfe-2"), utf8Text("# Zweites Thema\n") + QString(60, QLatin1Char('x')).replace(
                                                                     QLatin1Char('x'), utf8Text("lang "))),
    };
}

TEST(HelpViewTest, StartsOnTheFirstTopicAndShowsItsTitleAsWritten)
{
    HelpView view(sampleTopics());
    view.show();
    EXPECT_EQ(view.selection(), utf8Text("hilfe-1"));
    // The title keeps its stars because it is shown as plain text, while the bullet has its markup
    // resolved.
    EXPECT_EQ(labelTexts(view.detail()),
              (QStringList{utf8Text("Über *Sterne*"), utf8Text("Abschnitt"), utf8Text("Punkt mit fett"), utf8Text("Text")}));
    const QListWidget* list = view.findChild<QListWidget*>();
    // Two topics and the shortcut entry after them.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), utf8Text("Über *Sterne*"));
    EXPECT_EQ(list->item(2)->text(), utf8Text("Tastenkürzel"));
    EXPECT_TRUE(list->item(0)->isSelected());
    EXPECT_EQ(list->width(), 230);
    EXPECT_GE(view.width(), 820);
    EXPECT_GE(view.height(), 520);
}

TEST(HelpViewTest, TheShortcutEntryShowsTheSameTableAsTheShortcutWindow)
{
    HelpView view(sampleTopics());
    QListWidget* list = view.findChild<QListWidget*>();
    // Selecting the list item drives the view, the way a click would, instead of calling
    // setSelection.
    list->item(2)->setSelected(true);
    EXPECT_EQ(view.selection(), HelpView::shortcutsId);
    const QStringList shown = labelTexts(view.detail());
    // One title and 14 rows of two labels each, 29 in all. The window below adds its closing note
    // and has 30.
    ASSERT_EQ(shown.size(), 1 + 2 * 14);
    EXPECT_EQ(shown.first(), utf8Text("Tastenkürzel"));

    const ShortcutsView window;
    const QStringList inWindow = labelTexts(&window);
    ASSERT_EQ(inWindow.size(), 1 + 2 * 14 + 1);
    // Skips the title on both sides and the note in the window, leaving the 28 row labels to
    // compare.
    EXPECT_EQ(inWindow.mid(1, 28), shown.mid(1));
    EXPECT_EQ(inWindow.last(), utf8Text("Einzeltasten wirken nicht, während in einem Textfeld getippt wird."));

    // An id that matches no topic leaves the detail side empty rather than keeping the old text.
    view.setSelection(utf8Text("hilfe-fehlt"));
    EXPECT_TRUE(labelTexts(view.detail()).isEmpty());
}

TEST(HelpViewTest, WithoutTopicsOnlyTheShortcutEntryIsListedAndNothingIsSelected)
{
    HelpView view(QList<HelpTopic>{});
    view.show();
    const QListWidget* list = view.findChild<QListWidget*>();
    ASSERT_EQ(list->count(), 1);
    // The shortcut entry is there but is not selected by itself.
    EXPECT_EQ(view.selection(), std::nullopt);
    EXPECT_TRUE(labelTexts(view.detail()).isEmpty());
    list->item(0)->setSelected(true);
    EXPECT_EQ(labelTexts(view.detail()).size(), 29);
}

TEST(HelpViewTest, ALongParagraphWrapsInItsColumnAndTheRestStaysEmpty)
{
    HelpView view(sampleTopics());
    // Less the 230 of the list, far more than 640 remains, so the paragraph's own limit decides
    // its width and not the window.
    view.resize(1400, 600);
    view.show();
    view.setSelection(utf8Text("hilfe-2"));
    // Lets the pending layout work run; sizes read before it could be stale.
    QApplication::processEvents();
    const QList<QLabel*> labels = view.detail()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    const QLabel* paragraph = labels.at(1);
    EXPECT_LE(paragraph->width(), 640);
    // With the line above, this holds the width between 601 and 640: the column is used, not
    // merely respected.
    EXPECT_GT(paragraph->width(), 600);
    // At least two lines high, so the text wraps instead of being cut off.
    EXPECT_GE(paragraph->height(), 2 * paragraph->fontMetrics().lineSpacing());
    EXPECT_EQ(paragraph->mapTo(view.detail(), QPoint(0, 0)).x(), 24);
}

TEST(ShortcutsViewTest, IsFiveHundredSixtyWideAndShowsEveryRowWhole)
{
    ShortcutsView window;
    window.show();
    EXPECT_EQ(window.width(), 560);
    // Equal limits mean that the window cannot be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.windowTitle(), utf8Text("Tastenkürzel"));
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        SCOPED_TRACE(label->text().toStdString());
        const QRect inWindow(label->mapTo(&window, QPoint(0, 0)), label->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), window.size()).contains(inWindow));
        // A label lower than its text needs at this width would hide lines.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
}

TEST(HelpWindowsTest, EachOpensOnceAndAHelpWindowStartsAfreshAfterClosing)
{
    HelpView* help = showHelpWindow();
    EXPECT_EQ(showHelpWindow(), help);
    EXPECT_EQ(help->windowTitle(), utf8Text("Vorlane-Hilfe"));
    help->setSelection(HelpView::shortcutsId);
    help->close();
    // Runs deferred deletions now. From here on help may dangle, so only the newly returned
    // pointer is used. The fresh start is judged by the selection, since a new window could get
    // the old address.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    HelpView* again = showHelpWindow();
    EXPECT_EQ(again->selection(), HelpTopic::all().first().id);

    ShortcutsView* shortcuts = showShortcutsWindow();
    EXPECT_EQ(showShortcutsWindow(), shortcuts);
    again->close();
    shortcuts->close();
    // Leaves no window behind for the tests that follow.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
} // namespace vorlane

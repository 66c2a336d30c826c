/*
 * Checks how help text becomes blocks, how a topic takes its title and id, which files of a folder
 * become topics and in what order, and that the bundled help and the shortcut table are complete.
 * Parsing is tested on strings, loading on files written to a temporary folder, and the bundled
 * topics against the resource folder itself. The loading tests compare only ids, so order and
 * selection show in one list.
 */
#include "Features/Help/HelpContent.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace vorlane {

// GoogleTest finds this by argument lookup, so it must stay in the namespace of the block type and
// outside the unnamed one below.
void PrintTo(const HelpBlock& block, std::ostream* out)
{
    // Indexed by the variant's index, so the order must match its alternatives; a new kind needs
    // an entry here, or the read runs past the end.
    static const char* const kinds[] = {"title", "heading", "bullet", "paragraph"};
    *out << kinds[block.index()] << '(' << helpBlockText(block).toStdString() << ')';
}

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(HelpBlockTest, EachLineIsClassifiedByHowItBegins)
{
    struct Case {
        const char* line;
        HelpBlock block;
    };
    // A mark counts only with a blank after it, and only one blank belongs to it: "##  zwei" keeps
    // the second blank in its text. Outer white space goes first, so an indented "- " is still a
    // bullet, while "## " shrinks to "##" and is a paragraph.
    const Case cases[] = {
        {"# Titel", HelpTitle{text("Titel")}},
        {"## Abschnitt", HelpHeading{text("Abschnitt")}},
        {"- Punkt", HelpBullet{text("Punkt")}},
        {"Einfacher Text", HelpParagraph{text("Einfacher Text")}},
        {" \t - eingerückt", HelpBullet{text("eingerückt")}},
        {"##  zwei Blanks", HelpHeading{text(" zwei Blanks")}},
        {"#ohne Blank", HelpParagraph{text("#ohne Blank")}},
        {"### drei", HelpParagraph{text("### drei")}},
        {"#### vier", HelpParagraph{text("#### vier")}},
        {"* Stern", HelpParagraph{text("* Stern")}},
        {"1. Zahl", HelpParagraph{text("1. Zahl")}},
        {"-Bindestrich", HelpParagraph{text("-Bindestrich")}},
        // The blank after the mark is trimmed away before the line is read.
        {"- ", HelpParagraph{text("-")}},
        {"## ", HelpParagraph{text("##")}},
        {"\u00A0\u3000Text\u2003\t", HelpParagraph{text("Text")}},
        {"Windows\r", HelpParagraph{text("Windows")}},
        {"- **fett** und `code`", HelpBullet{text("**fett** und `code`")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseHelpBlocks(text(c.line)), QList<HelpBlock>{c.block});
    }
    // Lines of nothing but white space give no block, the no-break space included.
    EXPECT_TRUE(parseHelpBlocks(u" \t\n\n\u00A0\n").isEmpty());
}

TEST(HelpTopicTest, TheFirstTitleNamesTheTopicAndNoTitleIsABlock)
{
    // The first title moves into topic.title, and "Zweiter Titel" is dropped altogether. Blank
    // lines separate nothing, and adjacent lines stay separate paragraphs, which leaves four
    // blocks.
    const HelpTopic topic(text("hilfe-start"),
                          text("# Erste Schritte\n\n## Abschnitt\nZeile eins\nZeile zwei\n\n\n- Punkt\n# Zweiter Titel\n"));
    EXPECT_EQ(topic.id, text("hilfe-start"));
    EXPECT_EQ(topic.title, text("Erste Schritte"));
    const QList<HelpBlock> expected{HelpHeading{text("Abschnitt")}, HelpParagraph{text("Zeile eins")},
                                    HelpParagraph{text("Zeile zwei")}, HelpBullet{text("Punkt")}};
    EXPECT_EQ(topic.blocks, expected);

    const HelpTopic untitled(text("hilfe-ohne"), text("## Abschnitt\nText"));
    // Without a title line the id serves as the title, and both lines remain blocks.
    EXPECT_EQ(untitled.title, text("hilfe-ohne"));
    EXPECT_EQ(untitled.blocks.size(), 2);

    // A topic is its id.
    EXPECT_EQ(HelpTopic(text("hilfe-a"), text("# Eins")), HelpTopic(text("hilfe-a"), text("# Zwei")));
}

class HelpFolderTest : public ::testing::Test {
protected:
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(name));
        // In a helper this leaves only the helper; the calling test is marked as failed but runs
        // on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
        file.write(bytes);
    }

    // The title is the full file name with its suffix, so it differs from the id, which has none.
    void writeTopic(const QString& name) { write(name, "# " + name.toUtf8() + "\nText\n"); }

    QStringList loadedIds() const
    {
        QStringList ids;
        for (const HelpTopic& topic : HelpTopic::load(folder.path())) {
            ids.append(topic.id);
        }
        return ids;
    }

    QTemporaryDir folder;
};

TEST_F(HelpFolderTest, TopicsAreOrderedByFileNameAsText)
{
    for (const char* name : {"hilfe-2.md", "hilfe-10.md", "hilfe-a.md", "hilfe-a-b.md", "hilfe-B.md"}) {
        writeTopic(text(name));
    }
    // Plain text order: "10" comes before "2" because '1' is less than '2', and capital B before
    // small a. "hilfe-a-b.md" comes before "hilfe-a.md" because '-' sorts before '.'; comparing
    // the ids without suffix would turn these two around.
    EXPECT_EQ(loadedIds(), (QStringList{text("hilfe-10"), text("hilfe-2"), text("hilfe-B"), text("hilfe-a-b"),
                                        text("hilfe-a")}));
}

TEST_F(HelpFolderTest, NamesAreComparedByCodePointsAfterComposition)
{
    // "a" with a combining diaeresis is "ä" (U+00E4), which comes after "z";
    // U+FF21 comes before U+1F600, although its UTF-16 unit is the larger one.
    writeTopic(text("hilfe-a\u0308.md"));
    writeTopic(text("hilfe-z.md"));
    // In UTF-16 this character starts with the unit D83D, which is less than FF21. Comparing units
    // would therefore put it before the file below.
    writeTopic(QString::fromUcs4(U"hilfe-\U0001F600.md"));
    writeTopic(text("hilfe-\uFF21.md"));
    // Composition serves the comparison only: the id keeps the separate diaeresis of the file
    // name.
    EXPECT_EQ(loadedIds(), (QStringList{text("hilfe-z"), text("hilfe-a\u0308"), text("hilfe-\uFF21"),
                                        QString::fromUcs4(U"hilfe-\U0001F600")}));
}

TEST_F(HelpFolderTest, OnlyReadableHelpFilesAtTheTopLevelAreTopics)
{
    writeTopic(text("hilfe-1.md"));
    writeTopic(text("hilfe-3.md"));
    // C3 must be followed by a continuation byte, which 28 is not, and FF never occurs in UTF-8.
    // The whole file is left out, not just the bad line.
    write(text("hilfe-2.md"), QByteArray("# Kaputt\n\xC3\x28\xFF\n"));
    // ED A0 80 would encode the surrogate U+D800, which UTF-8 forbids.
    write(text("hilfe-4.md"), QByteArray("# Surrogat \xED\xA0\x80\n"));
    // Prefix and suffix are both matched with regard to case, as this file and the one ending in
    // .MD show.
    writeTopic(text("Hilfe-gross.md"));
    writeTopic(text("hilfe-text.txt"));
    writeTopic(text("hilfe-endung.MD"));
    writeTopic(text("anleitung.md"));
    // A folder with a fitting name is no topic, and folders are not searched for further files.
    ASSERT_TRUE(QDir(folder.path()).mkpath(text("hilfe-ordner.md")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(text("unter")));
    writeTopic(text("unter/hilfe-tief.md"));
    EXPECT_EQ(loadedIds(), (QStringList{text("hilfe-1"), text("hilfe-3")}));

    const QList<HelpTopic> topics = HelpTopic::load(folder.path());
    EXPECT_EQ(topics.first().title, text("hilfe-1.md"));
    // A folder that does not exist gives an empty list, not a failure.
    EXPECT_TRUE(HelpTopic::load(folder.filePath(text("fehlt"))).isEmpty());
}

TEST(HelpTopicTest, TheBundledHelpIsReadInOrderWithATitleForEveryFile)
{
    const QList<HelpTopic>& topics = HelpTopic::all();
    const QStringList files = QDir(text(":/help")).entryList(QDir::Files);
    ASSERT_FALSE(topics.isEmpty());
    // Equal counts mean that no bundled file was dropped for its name or its encoding.
    EXPECT_EQ(topics.size(), files.size());
    for (qsizetype i = 0; i < topics.size(); ++i) {
        SCOPED_TRACE(topics.at(i).id.toStdString());
        EXPECT_TRUE(topics.at(i).id.startsWith(text("hilfe-")));
        // A title equal to the id is the fallback for a text without a title line.
        EXPECT_NE(topics.at(i).title, topics.at(i).id);
        EXPECT_FALSE(topics.at(i).blocks.isEmpty());
        if (i > 0) {
            // Strictly less also rules out two topics with one id. Loading sorts by file name, so
            // bundled names must be ones for which both orders agree.
            EXPECT_LT(topics.at(i - 1).id, topics.at(i).id);
        }
    }
}

TEST(ShortcutInfoTest, TheTableHasItsFourteenRowsInLinuxWording)
{
    const QList<ShortcutInfo>& rows = ShortcutInfo::all();
    // Fatal, because the fixed positions below need all the rows.
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(rows.first(), (ShortcutInfo{text("Leertaste"), text("GO: Cue am Abspielkopf starten")}));
    EXPECT_EQ(rows.at(5), (ShortcutInfo{text("Strg+."), text("Notfall-Stopp: beendet die Wiedergabe immer")}));
    EXPECT_EQ(rows.at(10).keys, text("Strg+Umschalt+M"));
    EXPECT_EQ(rows.last(), (ShortcutInfo{text("F1"), text("Hilfe öffnen")}));
    QStringList keys;
    for (const ShortcutInfo& row : rows) {
        SCOPED_TRACE(row.keys.toStdString());
        for (const char* mac : {"⌘", "⇧", "⌥", "Cmd", "Mac", "Finder"}) {
            EXPECT_FALSE(row.keys.contains(text(mac)));
            EXPECT_FALSE(row.action.contains(text(mac)));
        }
        // No key combination may be listed twice.
        EXPECT_FALSE(keys.contains(row.keys));
        keys.append(row.keys);
    }
}

} // namespace
} // namespace vorlane

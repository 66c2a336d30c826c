#include "Archive/PortableName.h"
#include "support/Utf8.h"

#include <QRandomGenerator>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;

qsizetype bytes(const QString& text)
{
    return text.toUtf8().size();
}

struct ComponentCase {
    QString input;
    QString expected;
};

TEST(PortableNameTest, ComponentMakesAnyNamePortable)
{
    const QString a150(150, u'a');
    const QString x95(95, u'x');
    const QString x90(90, u'x');
    const ComponentCase cases[] = {
        {u("a/b:c?.png"), u("a_b_c_.png")},
        {u("  Bericht .pdf  "), u("Bericht.pdf")},
        {u(".htaccess"), u("_htaccess")},
        {u(".config.json"), u("_config.json")},
        {u("con.txt"), u("_con.txt")},
        {u("Con.txt"), u("_Con.txt")},
        {u("aux"), u("_aux")},
        {u("LPT1.tar.gz"), u("_LPT1.tar.gz")},
        {u("COM0.txt"), u("COM0.txt")},
        {u("COM10"), u("COM10")},
        {u("console.txt"), u("console.txt")},
        // Trimming before the extension uncovers a device name.
        {u("CON .txt"), u("DateiCON.txt")},
        {u(""), u("Datei")},
        {u(" . .. "), u("Datei")},
        {u("."), u("Datei")},
        {u("a\tb\x7F<>|\"*\\.png"), u("a_b_______.png")},
        {u("\u2003\u3000Name\u00A0.png\u2028"), u("Name.png")},
        // Invisible marks that change how a name reads are removed.
        {u("\u202Egnp.exe"), u("gnp.exe")},
        {u("a\u202Ab\u202Bc\u202Cd\u202De\u2066f\u2067g\u2068h\u2069i.png"), u("abcdefghi.png")},
        {u("a\u200Eb\u200Fc\u061Cd.png"), u("abcd.png")},
        {u("Zeile\u2028zwei\u2029drei.txt"), u("Zeilezweidrei.txt")},
        {u("C1\u0080\u0085\u009F.txt"), u("C1.txt")},
        {u("\u202E.htaccess"), u("_htaccess")},
        {u("\u2066con\u2069.txt"), u("_con.txt")},
        {u("\u202E\u202C"), u("Datei")},
        {u("Name. ."), u("Name")},
        {u("Cafe\u0301.png"), u("Caf\u00E9.png")},
        {u("Bild.png"), u("Bild.png")},
        // After the last dot 17 bytes: no extension, the whole name is cut at 100 bytes.
        {x95 + u(".abcdefghijklmnopq"), x95 + u(".abcd")},
        {a150 + u(".mp4"), QString(96, u'a') + u(".mp4")},
        // A two-byte letter that does not fit goes whole.
        {x95 + u("\u00E4.mp4"), x95 + u(".mp4")},
        // So does a flag: two scalars, one user-perceived character.
        {x90 + u("\U0001F1E9\U0001F1EA.mp4"), x90 + u(".mp4")},
        // The cut leaves the last dot 14 bytes from the end: now it separates an
        // extension, and the space before it goes too.
        {QString(84, u'x') + u(" .") + QString(20, u'y'), QString(84, u'x') + u(".") + QString(14, u'y')},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.input.toStdString());
        EXPECT_EQ(PortableName::component(test.input), test.expected);
    }
    EXPECT_EQ(bytes(PortableName::component(a150 + u(".mp4"))), 100);
}

TEST(PortableNameTest, IsPortableHoldsExactlyForUnchangedNames)
{
    const QString name100 = QString(96, u'a') + u(".mp4");
    for (const QString& portable : {u("Bild.png"), u("Caf\u00E9.png"), u("Cafe\u0301.png"), name100, u("COM10")}) {
        SCOPED_TRACE(portable.toStdString());
        EXPECT_TRUE(PortableName::isPortable(portable));
    }
    for (const QString& other : {u(""), u(".htaccess"), u("con"), u("a:b"), u("Name."), u(" Name"), name100 + u("x"),
             u("\u202Egnp.exe"), u("a\u0085b"), u("a\u2067b")}) {
        SCOPED_TRACE(other.toStdString());
        EXPECT_FALSE(PortableName::isPortable(other));
    }
}

TEST(PortableNameTest, ComparisonKeyLowerCasesWithoutFolding)
{
    EXPECT_EQ(PortableName::comparisonKey(u("BILD.PNG")), u("bild.png"));
    EXPECT_EQ(PortableName::comparisonKey(u("Cafe\u0301")), PortableName::comparisonKey(u("CAF\u00C9")));
    // Full mapping: the capital I with dot becomes two scalars.
    EXPECT_EQ(PortableName::comparisonKey(u("\u0130")), u("i\u0307"));
    // Case folding would make the micro sign a Greek mu.
    EXPECT_NE(PortableName::comparisonKey(u("\u00B5.png")), PortableName::comparisonKey(u("\u03BC.png")));
    // Lower-casing T + diaeresis gives a pair that composes only afterwards.
    EXPECT_EQ(PortableName::comparisonKey(u("T\u0308")), u("\u1E97"));
}

struct UniqueCase {
    QStringList inputs;
    QStringList expected;
};

TEST(PortableNameTest, UniqueComponentsNumberCollisions)
{
    const QString a96 = QString(96, u'a');
    const UniqueCase cases[] = {
        {{u("Bild.png"), u("bild.png"), u("BILD.PNG")}, {u("Bild.png"), u("bild-2.png"), u("BILD-3.PNG")}},
        {{u("Clip.mov"), u("Clip.mov")}, {u("Clip.mov"), u("Clip-2.mov")}},
        {{u("\u00B5.png"), u("\u03BC.png")}, {u("\u00B5.png"), u("\u03BC.png")}},
        {{u("Caf\u00E9.png"), u("CAFE\u0301.png")}, {u("Caf\u00E9.png"), u("CAF\u00C9-2.png")}},
        {{u("\u1E97.png"), u("T\u0308.png")}, {u("\u1E97.png"), u("T\u0308-2.png")}},
        {{u("Stra\u00DFe.png"), u("STRA\u1E9EE.png"), u("STRASSE.png")},
            {u("Stra\u00DFe.png"), u("STRA\u1E9EE-2.png"), u("STRASSE.png")}},
        // A numbered result takes part in later collisions; the counter starts again.
        {{u("a.png"), u("a-2.png"), u("a.png"), u("b"), u("b")}, {u("a.png"), u("a-2.png"), u("a-3.png"), u("b"), u("b-2")}},
        {{u("a/b"), u("a:b"), u("a_b")}, {u("a_b"), u("a_b-2"), u("a_b-3")}},
        // A full-length name gives up letters so that the number fits.
        {{a96 + u(".mp4"), a96 + u(".mp4")}, {a96 + u(".mp4"), QString(94, u'a') + u("-2.mp4")}},
        {{u("con"), u("_con")}, {u("_con"), u("_con-2")}},
        // Making room for the number drops a 17-byte character; the dot before "a"
        // then separates an extension, so the space before it goes.
        {{QString(80, u'x') + u(" .aq") + QString(8, QChar(0x301)), QString(80, u'x') + u(" .aq") + QString(8, QChar(0x301))},
            {QString(80, u'x') + u(" .aq") + QString(8, QChar(0x301)), QString(80, u'x') + u(".a-2")}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.inputs.join(u'|').toStdString());
        const QStringList results = PortableName::uniqueComponents(test.inputs);
        ASSERT_EQ(results.size(), test.expected.size());
        for (qsizetype i = 0; i < results.size(); ++i) {
            // Canonically equivalent texts count as the same result.
            EXPECT_EQ(results[i], test.expected[i].normalized(QString::NormalizationForm_C)) << "element " << i;
        }
    }
}

// Names made of the characters that cause trouble: every result must be safe
// on every file system and come back unchanged when made portable again.
TEST(PortableNameTest, ResultsOfTroublesomeNamesKeepEveryRule)
{
    const QStringList pieces = {u("."), u(" "), u("\u00A0"), u("\u2028"), u("\t"), u("\n"), u("/"), u(":"), u("*"),
        u("a"), u("Z"), u("\u00E4"), u("e\u0301"), u("\U0001F3AC"), u("\U0001F1E9\U0001F1EA"), u("con"), u("LPT1"),
        u("\u0301"), u("_"), u("-"), u("\u0130"), u("\u20AC"), u("abcdefghij"), u("\u6F22\u5B57"), u("\u202E"),
        u("\u2069"), u("\u0085")};
    QRandomGenerator random(42);
    for (int round = 0; round < 3000; ++round) {
        QString input;
        const int count = random.bounded(0, 60);
        for (int i = 0; i < count; ++i) {
            input += pieces[random.bounded(pieces.size())];
        }
        SCOPED_TRACE(input.toStdString());
        const QString name = PortableName::component(input);
        ASSERT_FALSE(name.isEmpty());
        EXPECT_LE(bytes(name), PortableName::maxBytes);
        EXPECT_FALSE(name.front().isSpace());
        EXPECT_NE(name.front(), u'.');
        EXPECT_NE(name.back(), u'.');
        EXPECT_FALSE(name.back().isSpace());
        for (const QChar c : name) {
            EXPECT_FALSE(c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F)
                || QStringView(u"<>:\"/\\|?*\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069").contains(c));
        }
        const qsizetype dot = name.lastIndexOf(u'.');
        const bool hasExtension = dot > 0 && dot + 1 < name.size() && bytes(name.sliced(dot + 1)) <= 16;
        if (hasExtension) {
            EXPECT_FALSE(name[dot - 1] == u'.' || name[dot - 1].isSpace());
        }
        EXPECT_EQ(PortableName::component(name), name);
        EXPECT_TRUE(PortableName::isPortable(name));

        QSet<QString> keys;
        for (const QString& unique : PortableName::uniqueComponents({input, input, input})) {
            EXPECT_TRUE(PortableName::isPortable(unique)) << unique.toStdString();
            keys.insert(PortableName::comparisonKey(unique));
        }
        EXPECT_EQ(keys.size(), 3);
    }
}

} // namespace
} // namespace vorlane

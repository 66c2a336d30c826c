/*
 * Compares trimmedBlanks with expected texts, where blanks at both ends go but line breaks stay.
 */
#include "Foundation/Text.h"

#include <QString>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(TextTest, TrimsSpacesAndTabsButKeepsLineBreaks)
{
    struct Case {
        const char16_t* text;
        const char16_t* trimmed;
    };
    // No-break and thin spaces count as blanks too. A leading line break stops the trimming, so
    // the space behind it in "\n Name" survives.
    const Case cases[] = {
        {u"  5\t", u"5"},
        {u"\u00A0Name\u2009", u"Name"},
        {u"Name\n", u"Name\n"},
        {u"\n Name", u"\n Name"},
        {u" \t ", u""},
        {u"a b", u"a b"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(trimmedBlanks(text).toString(), QString::fromUtf16(c.trimmed));
    }
}

} // namespace
} // namespace vorlane

/*
 * Checks that the errors listed here produce the right German sentence with the payload inserted,
 * and that equality looks at both the kind of error and its payload. A table pairs errors made by
 * the factory functions with their full text, and one loop compares description() and what() with
 * it. The second test compares errors in pairs.
 */
#include "Archive/ArchiveError.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;

TEST(ArchiveErrorTest, DescriptionsAreTheGermanSentencesWithTheirPayload)
{
    const struct {
        ArchiveError error;
        QString expected;
    } cases[] = {
        {ArchiveError::newerArchiveVersion(7),
            u("Dieses Archiv stammt aus einer neueren Version von Vorlane (Archivformat 7). Bitte die App aktualisieren.")},
        {ArchiveError::unsafePath(u("?")), u("Das Archiv enthält einen unzulässigen Pfad („?“) und wird nicht geöffnet.")},
        {ArchiveError::duplicateEntry(u("Media/Bild.png")), u("Das Archiv enthält „Media/Bild.png“ mehrfach.")},
        {ArchiveError::unsupportedEntry(u("a.txt")),
            u("„a.txt“ ist komprimiert oder verschlüsselt. Vorlane liest nur selbst erstellte Archive.")},
        {ArchiveError::sourceChanged(u("Media/Clip.mov")),
            u("„Media/Clip.mov“ hat sich während des Exports verändert. Bitte erneut exportieren.")},
        {ArchiveError::unreadableArchive(), u("Die Archivdatei ist beschädigt oder unvollständig.")},
        {ArchiveError::notAVorlaneArchive(), u("Die Datei ist kein Vorlane-Projektarchiv (.vorlane).")},
        // A payload that looks like a placeholder stays as it is.
        {ArchiveError::duplicateEntry(u("%1 %2")), u("Das Archiv enthält „%1 %2“ mehrfach.")},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.expected.toStdString());
        EXPECT_EQ(test.error.description(), test.expected);
        // what() has to give the same sentence encoded as UTF-8, or the umlauts and quotation
        // marks would differ. The temporary byte array lives until the end of the full expression,
        // so its pointer is valid during the comparison.
        EXPECT_STREQ(test.error.what(), test.expected.toUtf8().constData());
    }
}

TEST(ArchiveErrorTest, EqualWhenCaseAndPayloadAreEqual)
{
    EXPECT_EQ(ArchiveError::duplicateEntry(u("a")), ArchiveError::duplicateEntry(u("a")));
    EXPECT_NE(ArchiveError::duplicateEntry(u("a")), ArchiveError::duplicateEntry(u("b")));
    // The payload is the same under two kinds, so comparing payloads alone would call these equal.
    EXPECT_NE(ArchiveError::duplicateEntry(u("a")), ArchiveError::unsupportedEntry(u("a")));
    // Neither error carries a payload, so only the kind can tell them apart.
    EXPECT_NE(ArchiveError::unreadableArchive(), ArchiveError::notAVorlaneArchive());
    EXPECT_NE(ArchiveError::unreadableArchive().description(), ArchiveError::notAVorlaneArchive().description());
    EXPECT_NE(ArchiveError::newerArchiveVersion(2), ArchiveError::newerArchiveVersion(3));
}

} // namespace
} // namespace vorlane

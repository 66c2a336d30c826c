/*
 * Pins down the JSON form of the manifest: the exact bytes written, and what the reader demands
 * and tolerates.
 */
#include "Archive/ArchiveManifest.h"

#include "Foundation/Json.h"
#include "support/JsonTestSupport.h"
#include "support/QtPrinters.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(ArchiveManifestTest, IsWrittenWithSortedKeysAndReadBack)
{
    const ArchiveManifest manifest(QStringLiteral("Messe"), 4);
    JsonWriter out;
    encode(out, manifest);
    const QByteArray bytes = jsonBytesPretty(out);

    EXPECT_EQ(bytes, QByteArray(R"({
    "archiveVersion": 1,
    "format": "de.ostravelk.vorlane.archive",
    "name": "Messe",
    "schemaVersion": 4
}
)"));
    EXPECT_EQ(decodeArchiveManifest(JsonReader(JsonReader::parse(bytes))), manifest);
}

TEST(ArchiveManifestTest, NeedsAllFourKeysAndIgnoresOthers)
{
    const QByteArray full = R"({"archiveVersion": 3, "format": "f", "name": "n", "schemaVersion": 9, "extra": true})";
    // The constructor takes just the name and the schema version, so the other two fields are
    // overwritten. The reader is expected to hand back format "f" and version 3 as they stand,
    // without judging them.
    ArchiveManifest expected(QStringLiteral("n"), 9);
    expected.format = QStringLiteral("f");
    expected.archiveVersion = 3;
    EXPECT_EQ(decodeArchiveManifest(JsonReader(JsonReader::parse(full))), expected);

    for (const char* key : {"archiveVersion", "format", "name", "schemaVersion"}) {
        SCOPED_TRACE(key);
        // Parsed anew on each pass, so that exactly one key is missing at a time and the failure
        // can be put down to it.
        QJsonObject object = QJsonDocument::fromJson(full).object();
        object.remove(QLatin1StringView(key));
        EXPECT_EQ(test::decodingFailure(object, decodeArchiveManifest), DecodingError::Kind::keyNotFound);
    }
}

} // namespace
} // namespace vorlane

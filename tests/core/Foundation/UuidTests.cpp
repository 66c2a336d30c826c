/*
 * Fixes one text form for UUIDs, upper case with hyphens and no braces, and checks that parseUuid
 * reads back what uuidText writes.
 */
#include "Foundation/Uuid.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(UuidTest, TextIsUpperCaseWithoutBraces)
{
    const QUuid id = QUuid::fromString(QStringLiteral("{6f2d1c5e-0b7a-4c8e-9a1d-3e5f7a9b1c2d}"));
    EXPECT_EQ(uuidText(id), QStringLiteral("6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D"));
    EXPECT_EQ(parseUuid(uuidText(id)), id);
    EXPECT_EQ(uuidText(QUuid()), QStringLiteral("00000000-0000-0000-0000-000000000000"));
}

TEST(UuidTest, ParsingRefusesEveryOtherForm)
{
    // The refused forms are braces, 35 and 37 characters, a space for a hyphen, a non-hex Z, empty
    // text and missing hyphens.
    for (const char* text : {"{6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2D}", "6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2", "6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1C2DD",
             "6F2D1C5E 0B7A-4C8E-9A1D-3E5F7A9B1C2D", "6F2D1C5E-0B7A-4C8E-9A1D-3E5F7A9B1CZD", "", "6F2D1C5E0B7A4C8E9A1D3E5F7A9B1C2D"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseUuid(QString::fromLatin1(text)), std::nullopt);
    }
}

} // namespace
} // namespace vorlane

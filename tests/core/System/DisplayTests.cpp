/*
 * Checks that displays count as equal, and hash alike, only when their number, name, uuid and
 * control flag agree, while identity() keeps just the uuid and name. Variants of one shared
 * display are compared with it.
 */
#include "System/Display.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

const QString beamerUuid = QStringLiteral("0E1B3F6A-77C2-5D41-9A0B-2C8E4F5D6A7B");
const Display beamer{7, QStringLiteral("HDMI-1"), beamerUuid, false};

TEST(DisplayTest, EveryFieldCountsForEqualityAndHash)
{
    const Display otherId{8, QStringLiteral("HDMI-1"), beamerUuid, false};
    const Display otherName{7, QStringLiteral("HDMI-2"), beamerUuid, false};
    // No uuid and an empty uuid are different values, so both variants must stay apart in the set
    // and in the hashes.
    const Display noUuid{7, QStringLiteral("HDMI-1"), std::nullopt, false};
    const Display emptyUuid{7, QStringLiteral("HDMI-1"), QString(), false};
    const Display control{7, QStringLiteral("HDMI-1"), beamerUuid, true};

    const QSet<Display> all{beamer, otherId, otherName, noUuid, emptyUuid, control};
    EXPECT_EQ(all.size(), 6);
    // A set tells them apart by equality alone; the hash must see each field too.
    QSet<size_t> hashes;
    // One seed for all, as hashes made with different seeds cannot be compared.
    for (const Display& display : all) {
        hashes.insert(qHash(display, 3));
    }
    EXPECT_EQ(hashes.size(), 6);
    for (const Display& variant : {otherId, otherName, noUuid, emptyUuid, control}) {
        EXPECT_NE(variant, beamer);
    }
    const Display copy = beamer;
    EXPECT_EQ(copy, beamer);
    EXPECT_EQ(qHash(copy, 3), qHash(beamer, 3));
}

TEST(DisplayTest, IdentityIsUuidAndNameWithoutTheNumber)
{
    // Number and control flag both differ from beamer, yet the identity must stay the same.
    const Display renumbered{99, QStringLiteral("HDMI-1"), beamerUuid, true};
    EXPECT_EQ(renumbered.identity(), beamer.identity());
    EXPECT_EQ(beamer.identity(), (ScreenIdentity{beamer.uuid, QStringLiteral("HDMI-1")}));
    const Display noUuid{7, QStringLiteral("HDMI-1"), std::nullopt, false};
    EXPECT_EQ(noUuid.identity(), (ScreenIdentity{std::nullopt, QStringLiteral("HDMI-1")}));
}

} // namespace
} // namespace vorlane

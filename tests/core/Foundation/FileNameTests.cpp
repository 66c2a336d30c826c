/*
 * Checks which texts pass as the name of one file inside a folder, so that joining one to a folder
 * path cannot lead out of that folder.
 */
#include "Foundation/FileName.h"

#include <QString>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(FileNameTest, OnlyOnePathComponentNamesAFile)
{
    struct Case {
        QString name;
        bool isComponent;
    };
    // Only exactly one or two dots are special; three are an ordinary name. The last entry passes
    // its length of 9, since the zero inside would otherwise end the text after "clip".
    const Case cases[] = {
        {QStringLiteral("clip.mov"), true},
        {QStringLiteral(".hidden"), true},
        {QStringLiteral("..."), true},
        {QStringLiteral("a\\b"), true}, // a backslash is an ordinary character here
        {QStringLiteral("Straße 1.png"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("../project.json"), false},
        {QStringLiteral("/etc/passwd"), false},
        {QStringLiteral("Media/clip.mov"), false},
        {QStringLiteral("clip/"), false},
        {QString::fromUtf16(u"clip\0.mov", 9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(isSinglePathComponent(c.name), c.isComponent);
    }
}

} // namespace
} // namespace vorlane

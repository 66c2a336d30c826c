/*
 * Checks the rules for names of archive entries: which paths are safe, which belong to a web
 * page's folder, and which count as duplicates. Failures are compared as whole error values,
 * including the path they name.
 */
#include "Archive/ArchiveEntryNames.h"

#include "Archive/ArchiveError.h"
#include "Archive/ProjectArchive.h"
#include "support/ArchiveTestSupport.h"
#include "support/QtPrinters.h"
#include "support/Utf8.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;

TEST(ArchiveEntryNamesTest, SafePathsHaveOnlyRealComponentsAndOneFinalSlashAtMost)
{
    // Only "." and ".." are barred as components, so "..." passes. A single final slash is
    // allowed, as directory entries have one.
    const struct {
        const char* path;
        bool isSafe;
    } cases[] = {
        {"a/b", true}, {"a/b/", true}, {"...", true}, {".a/b c", true}, {"Ä/ö.png", true},
        {"", false}, {"/a", false}, {"a//b", false}, {"a/b//", false}, {"./a", false}, {"a/./b", false},
        {"a/../b", false}, {"..", false}, {"a\\b", false}, {"a:b", false}, {"a\tb", false}, {"a\x1f", false},
        {"a\x7f", false}, {"/", false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.path);
        if (entry.isSafe) {
            EXPECT_NO_THROW(ProjectArchive::checkSafe(u(entry.path)));
        } else {
            EXPECT_EQ(test::archiveError([&] { ProjectArchive::checkSafe(u(entry.path)); }),
                ArchiveError::unsafePath(u(entry.path)));
        }
    }
}

TEST(ArchiveEntryNamesTest, AWebEntryIsAFileBelowAFolderEndingInWeb)
{
    using WebEntry = ArchiveEntryNames::WebEntry;
    // The first slash splits folder from file, and the file part must not be empty. The ending is
    // matched without regard to case, but the spelling is kept.
    const struct {
        const char* rest;
        std::optional<WebEntry> expected;
    } cases[] = {
        {"Seite.web/index.html", WebEntry{u("Seite.web"), u("index.html")}},
        {"SEITE.WEB/css/a.css", WebEntry{u("SEITE.WEB"), u("css/a.css")}},
        {".web/a", WebEntry{u(".web"), u("a")}},
        {"Seite.web/", std::nullopt},
        {"Seite.web", std::nullopt},
        {"Seite/index.html", std::nullopt},
        {"a.web.b/c", std::nullopt},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.rest);
        EXPECT_EQ(ArchiveEntryNames::webEntry(u(entry.rest)), entry.expected);
    }
}

TEST(ArchiveEntryNamesTest, DirectoryEntriesTakeNoPartInTheDuplicateCheck)
{
    ArchiveEntryNames names;
    EXPECT_FALSE(names.accept(u("Media/")));
    EXPECT_FALSE(names.accept(u("media/")));
    // Still new, because the two directory entries before it were not recorded.
    EXPECT_TRUE(names.accept(u("Media")));
    EXPECT_FALSE(names.accept(u("Media/Seite.web/")));
    EXPECT_TRUE(names.accept(u("Media/Seite.web/index.html")));
    // Names differing only in case collide, and the error carries the later spelling.
    EXPECT_EQ(test::archiveError([&] { names.accept(u("MEDIA")); }), ArchiveError::duplicateEntry(u("MEDIA")));
}

} // namespace
} // namespace vorlane

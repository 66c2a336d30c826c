/*
 * Checks which paths count as a project package and which save-as targets are refused. The tests
 * share a small tree in a temporary folder: a package with the extension, one recognised by its
 * project file alone, an empty folder and a link to the first. They pass paths from that tree to
 * the static functions of PackageLocation and compare the answers, refusals by the start of their
 * German message. Both the target and the open package are plain path strings, so the target need
 * not exist yet.
 */
#include "Storage/PackageLocation.h"

#include "support/FileTree.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;

class PackageLocationTest : public ::testing::Test {
protected:
    // The set-up stands here and not in a constructor because ASSERT_TRUE leaves with a plain
    // return, which gtest allows only in void functions.
    void SetUp() override
    {
        test::writeFile(path("Shows/Messe.vellamoor/project.json"), "{}");
        test::writeFile(path("Shows/Messe.vellamoor/Media/clip.mov"), "clip");
        // A package whose name lost its extension is still one.
        test::writeFile(path("Shows/Alt/project.json"), "{}");
        QDir().mkpath(path("Shows/Leer"));
        ASSERT_TRUE(QFile::link(path("Shows/Messe.vellamoor"), path("Verknüpfung")));
    }
    QString path(const char* relative) const { return m_dir.filePath(u(relative)); }

    // gtest builds a new fixture for each test, so each gets its own folder, and the destructor
    // removes it with its contents.
    QTemporaryDir m_dir;
};

TEST_F(PackageLocationTest, APackageIsAVellamoorFolderOrAFolderWithAProjectFile)
{
    EXPECT_TRUE(PackageLocation::isPackage(path("Shows/Messe.vellamoor")));
    EXPECT_TRUE(PackageLocation::isPackage(path("Shows/Alt")));
    EXPECT_FALSE(PackageLocation::isPackage(path("Shows/Leer")));
    EXPECT_FALSE(PackageLocation::isPackage(path("Shows/Messe.vellamoor/project.json")));
    // The extension alone is not enough: nothing exists at this path.
    EXPECT_FALSE(PackageLocation::isPackage(path("Shows/Nichts.vellamoor")));
    // The target does not exist and has the package extension itself, yet the answer must be the
    // package above it, found two levels up.
    EXPECT_EQ(PackageLocation::enclosingPackage(path("Shows/Messe.vellamoor/Media/neu.vellamoor")),
        path("Shows/Messe.vellamoor"));
    EXPECT_EQ(PackageLocation::enclosingPackage(path("Shows/Leer/neu.vellamoor")), std::nullopt);
}

// Saving replaces the folder at the target as a whole. A package saved inside
// another one was deleted, media and all, by the next save of the outer one.
TEST_F(PackageLocationTest, SaveAsRefusesEveryPlaceWhereASaveWouldDestroyAPackage)
{
    const QString open = path("Shows/Messe.vellamoor");
    // In the rows that go through the link, the message must name the real folder, not
    // „Verknüpfung“. The last row refuses a folder that is no package, since replacing „Shows“
    // would take the open project with it.
    const struct {
        const char* label;
        QString target;
        std::optional<QString> openPackage;
        const char* refusal; // start of the message; null: allowed
    } cases[] = {
        {"beside it", path("Shows/Kopie.vellamoor"), open, nullptr},
        {"a new project anywhere else", path("Shows/Leer/Neu.vellamoor"), std::nullopt, nullptr},
        {"inside the open package", path("Shows/Messe.vellamoor/Kopie.vellamoor"), open, "„Kopie.vellamoor“ liegt im Projekt „Messe.vellamoor“"},
        {"deeper inside it", path("Shows/Messe.vellamoor/Media/Kopie.vellamoor"), open, "„Kopie.vellamoor“ liegt im Projekt „Messe.vellamoor“"},
        {"inside another package", path("Shows/Alt/Kopie.vellamoor"), std::nullopt, "„Kopie.vellamoor“ liegt im Projekt „Alt“"},
        {"inside it through a link", path("Verknüpfung/Kopie.vellamoor"), open, "„Kopie.vellamoor“ liegt im Projekt „Messe.vellamoor“"},
        {"the package itself", open, open, "„Messe.vellamoor“ ist das geöffnete Projekt selbst."},
        {"the package itself through a link", path("Verknüpfung"), open, "„Messe.vellamoor“ ist das geöffnete Projekt selbst."},
        {"the folder that holds it", path("Shows"), open, "„Shows“ enthält das geöffnete Projekt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<QString> refusal = PackageLocation::saveAsRefusal(c.target, c.openPackage);
        if (c.refusal == nullptr) {
            EXPECT_EQ(refusal, std::nullopt);
        } else {
            // Stops here on a missing refusal, because the next line dereferences the optional.
            ASSERT_TRUE(refusal.has_value());
            EXPECT_TRUE(refusal->startsWith(u(c.refusal))) << refusal->toStdString();
        }
    }
}

} // namespace
} // namespace vorlane

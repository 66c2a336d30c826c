/*
 * Checks the order in which export and import flush files and folders to the disk relative to the
 * rename that gives the result its final name. SyncRecorder hooks into the process-wide observer
 * of FileReplacement and notes, for each flush, whether the target already existed. The tests then
 * read the recorded list: contents must come while the target is still absent, and the folder
 * holding the result must come last, once it is there.
 */
#include "Archive/ProjectArchive.h"

#include "Storage/FileReplacement.h"
#include "support/FileTree.h"
#include "support/PackageOnDisk.h"
#include "support/QtPrinters.h"
#include "support/Utf8.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace vorlane {
namespace {

using test::PackageOnDisk;
using test::u;
using test::writeFile;

struct Sync {
    QString path;
    FileReplacement::Synced what;
    bool targetExisted = false; // whether the finished item was already under its name then
};

// Records every flush to the disk and whether the result had its final name
// at that moment: what is flushed after the rename can be lost with it.
class SyncRecorder {
public:
    explicit SyncRecorder(QString target) : m_target(std::move(target))
    {
        // The callback keeps a pointer to this recorder, so the object must stay where it is; that
        // is why copying is deleted below. The existence check has to run inside the callback,
        // because the answer changes with the rename.
        FileReplacement::setSyncObserver([this](const QString& path, FileReplacement::Synced what) {
            syncs.push_back(Sync{path, what, QFileInfo::exists(m_target)});
        });
    }
    // Without this the observer would go on calling into a destroyed recorder at the next flush.
    ~SyncRecorder() { FileReplacement::setSyncObserver({}); }
    SyncRecorder(const SyncRecorder&) = delete;
    SyncRecorder& operator=(const SyncRecorder&) = delete;

    // The index of the flush of path (relative to under) of the kind, -1 when none.
    qsizetype indexOf(const QString& path, FileReplacement::Synced what) const
    {
        for (std::size_t i = 0; i < syncs.size(); ++i) {
            if (syncs[i].path == QDir::cleanPath(path) && syncs[i].what == what) {
                return qsizetype(i);
            }
        }
        return -1;
    }

    // In the order of the flushes, so comparing two indices compares two moments.
    std::vector<Sync> syncs;

private:
    QString m_target;
};

class ProjectArchiveDurabilityTest : public ::testing::Test {
protected:
    QString path(const char* relative) const { return QDir::cleanPath(m_dir.filePath(u(relative))); }

    void makePackage()
    {
        PackageOnDisk package(path("Show.vellamoor"));
        package.add(Medium::Kind::image, u("Bild.png"), "png");
        package.add(Medium::Kind::web, u("Seite.web"));
        // A file in a subfolder gives the import nested folders, whose flush order is checked too.
        writeFile(package.mediaPath(u("Seite.web/index.html")), "<html>");
        writeFile(package.mediaPath(u("Seite.web/css/site.css")), "body{}");
        package.write();
    }

    QTemporaryDir m_dir;
};

TEST_F(ProjectArchiveDurabilityTest, ExportFlushesTheArchiveBeforeItsRenameAndTheFolderAfter)
{
    makePackage();
    const QString archive = path("Show.vorlane");
    SyncRecorder recorder(archive);
    ProjectArchive::exportArchive(path("Show.vellamoor"), archive);

    ASSERT_GE(recorder.syncs.size(), 2u);
    const Sync& file = recorder.syncs.front();
    EXPECT_EQ(file.what, FileReplacement::Synced::file);
    // The part file lies in the folder of the archive itself, which keeps the rename within one
    // file system.
    EXPECT_EQ(QFileInfo(file.path).path(), QDir::cleanPath(m_dir.path()));
    EXPECT_TRUE(file.path.endsWith(u(".vorlane-part"))) << file.path.toStdString();
    EXPECT_FALSE(file.targetExisted);
    const Sync& folder = recorder.syncs.back();
    EXPECT_EQ(folder.what, FileReplacement::Synced::folder);
    EXPECT_EQ(folder.path, QDir::cleanPath(m_dir.path()));
    EXPECT_TRUE(folder.targetExisted);
}

TEST_F(ProjectArchiveDurabilityTest, ImportFlushesEveryFileAndFolderBeforeTheRenameAndTheParentAfter)
{
    makePackage();
    const QString archive = path("Show.vorlane");
    ProjectArchive::exportArchive(path("Show.vellamoor"), archive);
    QDir().mkpath(path("Ziel"));
    const QString package = path("Ziel/Show.vellamoor");
    // Created only after the export, so that the list holds nothing but the flushes of the import.
    SyncRecorder recorder(package);
    const ArchiveImport imported = ProjectArchive::importArchive(archive, path("Ziel"), u("vellamoor"));
    // The recorder watched this very path; were the package named otherwise, targetExisted would
    // say nothing about the rename.
    ASSERT_EQ(imported.packagePath, package);

    // The first path is cut down below, so there must be one. If "Ziel" is /tmp/x/Ziel, with three
    // slashes, sections 0 to 4 are kept, which ends right after the folder directly inside it.
    ASSERT_FALSE(recorder.syncs.empty());
    // The hidden folder the package was built in, as the flushes name it.
    const QString building = recorder.syncs.front().path.section(u'/', 0, path("Ziel").count(u'/') + 1);
    const QString media = building + u("/Media/");
    QString web;
    for (const Medium& medium : imported.project.media) {
        if (medium.kind == Medium::Kind::web) {
            web = media + medium.fileName;
        }
    }
    const QString image = media + imported.project.media[0].fileName;
    using FileReplacement::Synced;
    // Files have to be listed before folders: the loop below settles lastFile first and then holds
    // each folder against it.
    const std::vector<std::pair<QString, Synced>> expected = {
        {building + u("/project.json"), Synced::file},
        {image, Synced::file},
        {web + u("/index.html"), Synced::file},
        {web + u("/css/site.css"), Synced::file},
        {web + u("/css"), Synced::folder},
        {web, Synced::folder},
        {building + u("/Media"), Synced::folder},
        {building, Synced::folder},
    };
    qsizetype lastFile = -1;
    qsizetype previousFolder = -1;
    for (const auto& [item, what] : expected) {
        SCOPED_TRACE(item.toStdString());
        const qsizetype at = recorder.indexOf(item, what);
        ASSERT_GE(at, 0);
        EXPECT_FALSE(recorder.syncs[std::size_t(at)].targetExisted);
        if (what == Synced::file) {
            // Files may be flushed in any order among themselves, so only the latest one counts.
            lastFile = std::max(lastFile, at);
        } else {
            // Files before folders, inner folders before those holding them.
            EXPECT_GT(at, lastFile);
            EXPECT_GT(at, previousFolder);
            previousFolder = at;
        }
    }
    const Sync& parent = recorder.syncs.back();
    EXPECT_EQ(parent.what, Synced::folder);
    EXPECT_EQ(parent.path, path("Ziel"));
    EXPECT_TRUE(parent.targetExisted);
}

} // namespace
} // namespace vorlane
